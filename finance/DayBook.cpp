/*
 * Builds the four day books from one DayBookDefinition each. browse() turns a definition into a
 * BrowseDefinition with two date-ordered tabs. The constructor adds the shared buttons in one
 * fixed order. Each definition is a function-local static, built on first call and returned by
 * reference, so the windows and the export registrations read the same object. Procedures open
 * each book and register its browse for export. Four more procedures run the date-range windows
 * that start the printouts.
 */
#include "DayBook.h"
#include "UpdateBanking.h"
#include "UpdateCheques.h"
#include "UpdateExpenses.h"
#include "UpdateIncome.h"
#include "ui/BrowseRegistry.h"
#include "ui/DateRangeWindow.h"

// Copies the definition's identity and columns across, then derives the tabs and the CSV export
// from the date field, the two keys and the CSV settings.
BrowseDefinition DayBookDefinition::browse() const {
    BrowseDefinition d;
    d.procedure = procedure;
    d.title = caption;
    d.listName = listName;
    d.table = table;
    // Both tabs use an incremental locator on the same date field and differ only in key. The
    // first orders by byDate, the second by youngest. Typing a date therefore locates in either
    // order.
    d.tabs = {{byDateCaption, {}, byDate, Cond(), LocatorKind::Incremental, date},
              {youngestCaption, {}, youngest, Cond(), LocatorKind::Incremental, date}};
    d.columns = columns;
    // The CSV export gets the file name and the field list, in that list's own order. The third
    // member is left empty.
    d.csv = {csvFile, csvFields, {}};
    return d;
}

// The browse definition is built from the book's definition before BrowseWindow constructs. The
// book's form becomes the update form for Insert and Change.
DayBook::DayBook(const DayBookDefinition& definition, QWidget* parent) : BrowseWindow(definition.browse(), parent) {
    resize(640, 520);
    setButtonColumns(4);
    setUpdateForm(definition.form);
    addStandardButton(BrowseAction::Insert);
    addStandardButton(BrowseAction::Change);
    addStandardButton(BrowseAction::Delete);
    // The print button starts the book's date-range procedure. For income that is GetIncomeDR,
    // which runs PrintIncomeByDateRange.
    addProcedureButton(definition.printCaption, {}, definition.printWindow);
    // Export uses the CSV file and fields that browse() placed in d.csv.
    addStandardButton(BrowseAction::Export, {QStringLiteral("Export the browse data to"), QStringLiteral("an Excel (CSV) file")});
    addHelpButton(QStringLiteral("Help"), {QStringLiteral("Help on this window")}, definition.help);
    addStandardButton(BrowseAction::Close);
}

namespace {
// These are shared pictures for the date and amount columns of all four books.
const QString D10 = QStringLiteral("@D10");
const QString N12 = QStringLiteral("@N_12.2");
}  // namespace

const DayBookDefinition& DayBook::income() {
    // The designated initializers must follow DayBookDefinition's member order. The static is
    // built once, on the first call to income(), and then reused.
    static const DayBookDefinition d{.procedure = QStringLiteral("Income"),
                                     .caption = QStringLiteral("Income"),
                                     .listName = QStringLiteral("Browsing the Income file"),
                                     .table = TableId::INCOME,
                                     .date = INK::Date,
                                     .columns = {{INK::Date, QStringLiteral("Date"), D10},
                                                 {INK::Amount, QStringLiteral("Amount"), N12},
                                                 {INK::ReceivedFrom, QStringLiteral("Description"), QStringLiteral("@S30")}},
                                     .byDateCaption = QStringLiteral("&By Date"),
                                     .byDate = INK::KEYDATE,
                                     .youngestCaption = QStringLiteral("&Youngest Day On Top"),
                                     .youngest = INK::KEYYOUNGESTDATEONTOP,
                                     .printCaption = QStringLiteral("&Print Income By Date Range"),
                                     .printWindow = QStringLiteral("GetIncomeDR"),
                                     .csvFile = QStringLiteral("\\Income.CSV"),
                                     .csvFields = {INK::Date, INK::Amount, INK::ReceivedFrom},
                                     .help = QStringLiteral("HELPINCOME"),
                                     .form = &UpdateIncome::edit};
    // A reference to the static is returned, so callers never hold a copy that could drift from
    // it.
    return d;
}

const DayBookDefinition& DayBook::expenses() {
    // The CSV field order (date, amount, reason, mode) differs from the column order (date, mode,
    // amount, reason). The exported file follows csvFields, not the screen.
    static const DayBookDefinition d{.procedure = QStringLiteral("Expenses"),
                                     .caption = QStringLiteral("Expences"),
                                     .listName = QStringLiteral("Browsing the Expences file"),
                                     .table = TableId::EXPENCES,
                                     .date = EXS::Date,
                                     .columns = {{EXS::Date, QStringLiteral("Date"), D10},
                                                 {EXS::Mode, QStringLiteral("Mode"), QStringLiteral("@S10")},
                                                 {EXS::Amount, QStringLiteral("Amount"), N12},
                                                 {EXS::Reason, QStringLiteral("Reason"), QStringLiteral("@S30")}},
                                     .byDateCaption = QStringLiteral("By Date"),
                                     .byDate = EXS::KEYDATE,
                                     .youngestCaption = QStringLiteral("Youngest Day On Top"),
                                     .youngest = EXS::KEYYOUNGESTDATEONTOP,
                                     .printCaption = QStringLiteral("&Print Expenses By Date Range"),
                                     .printWindow = QStringLiteral("GetExpDR"),
                                     .csvFile = QStringLiteral("\\Expences.CSV"),
                                     .csvFields = {EXS::Date, EXS::Amount, EXS::Reason, EXS::Mode},
                                     .help = QStringLiteral("HELPEXPENSES"),
                                     .form = &UpdateExpenses::edit};
    // This is the same static instance on every call.
    return d;
}

const DayBookDefinition& DayBook::cheques() {
    // Cheques export five fields: date, amount, cheque number, issued to, reason. That differs
    // from the on-screen order, which starts with the cheque number after the date.
    static const DayBookDefinition d{.procedure = QStringLiteral("Cheques"),
                                     .caption = QStringLiteral("Cheques"),
                                     .listName = QStringLiteral("Browsing the Cheques file"),
                                     .table = TableId::CHEQUES,
                                     .date = CHE::Date,
                                     .columns = {{CHE::Date, QStringLiteral("Date"), D10},
                                                 {CHE::ChequeNumber, QStringLiteral("Cheque#"), QStringLiteral("@s10")},
                                                 {CHE::IssuedTo, QStringLiteral("Issued To"), QStringLiteral("@S30")},
                                                 {CHE::Amount, QStringLiteral("Amount"), N12},
                                                 {CHE::Reason, QStringLiteral("Reason"), QStringLiteral("@S30")}},
                                     .byDateCaption = QStringLiteral("&By Date"),
                                     .byDate = CHE::KEYDATE,
                                     .youngestCaption = QStringLiteral("Youngest Date On Top"),
                                     .youngest = CHE::KEY_YOUNGESTDATETOP,
                                     .printCaption = QStringLiteral("&Print Cheques By Date Range"),
                                     .printWindow = QStringLiteral("GetChqDR"),
                                     .csvFile = QStringLiteral("\\Cheques.CSV"),
                                     .csvFields = {CHE::Date, CHE::Amount, CHE::ChequeNumber, CHE::IssuedTo, CHE::Reason},
                                     .help = QStringLiteral("HELPCHEQUES"),
                                     .form = &UpdateCheques::edit};
    // This is the same static instance on every call.
    return d;
}

const DayBookDefinition& DayBook::moneyBanked() {
    // The procedure is named MoneyBanked while the caption is Banking. The print window is
    // GetBankDR, which runs PrintBankingByDateRange.
    static const DayBookDefinition d{.procedure = QStringLiteral("MoneyBanked"),
                                     .caption = QStringLiteral("Banking"),
                                     .listName = QStringLiteral("Browsing the Banking file"),
                                     .table = TableId::BANKING,
                                     .date = BAN::Date,
                                     .columns = {{BAN::Date, QStringLiteral("Date"), D10},
                                                 {BAN::Amount, QStringLiteral("Amount"), N12},
                                                 {BAN::Description, QStringLiteral("Description"), QStringLiteral("@S20")}},
                                     .byDateCaption = QStringLiteral("&By Date"),
                                     .byDate = BAN::KEYDATE,
                                     .youngestCaption = QStringLiteral("Youngest Day On Top"),
                                     .youngest = BAN::KEYYOUNGESTDATEONTOP,
                                     .printCaption = QStringLiteral("&Print Money Banked By Date Range"),
                                     .printWindow = QStringLiteral("GetBankDR"),
                                     .csvFile = QStringLiteral("\\Banking.CSV"),
                                     .csvFields = {BAN::Date, BAN::Amount, BAN::Description},
                                     .help = QStringLiteral("HELPMONEYBANKED"),
                                     .form = &UpdateBanking::edit};
    // This is the same static instance on every call.
    return d;
}

namespace {
// These are argument-free functions so they can be handed as function pointers to the export
// registrations below. Each one rebuilds the browse from the static definition.
BrowseDefinition incomeBrowse() { return DayBook::income().browse(); }
BrowseDefinition expensesBrowse() { return DayBook::expenses().browse(); }
BrowseDefinition chequesBrowse() { return DayBook::cheques().browse(); }
BrowseDefinition bankedBrowse() { return DayBook::moneyBanked().browse(); }
}  // namespace

// Each procedure opens a new DayBook on the matching static definition. The export registrations
// and date-range procedures that follow use the same four books. Each date-range window is keyed
// by the name the book's print button starts.
VESPERON_PROCEDURE(Income, [](const Procedures::Args&) { Procedures::show(new DayBook(DayBook::income())); })
VESPERON_PROCEDURE(Expenses, [](const Procedures::Args&) { Procedures::show(new DayBook(DayBook::expenses())); })
VESPERON_PROCEDURE(Cheques, [](const Procedures::Args&) { Procedures::show(new DayBook(DayBook::cheques())); })
VESPERON_PROCEDURE(MoneyBanked, [](const Procedures::Args&) { Procedures::show(new DayBook(DayBook::moneyBanked())); })
VESPERON_BROWSE_EXPORT(Income, &incomeBrowse)
VESPERON_BROWSE_EXPORT(Expenses, &expensesBrowse)
VESPERON_BROWSE_EXPORT(Cheques, &chequesBrowse)
VESPERON_BROWSE_EXPORT(MoneyBanked, &bankedBrowse)

// The day books' date-range windows, each starting its printout on a good range.
VESPERON_PROCEDURE(GetIncomeDR, [](const Procedures::Args&) { DateRangeWindow::runForDayBook(QStringLiteral("GetIncomeDR"), QStringLiteral("PrintIncomeByDateRange")); })
VESPERON_PROCEDURE(GetExpDR, [](const Procedures::Args&) { DateRangeWindow::runForDayBook(QStringLiteral("GetExpDR"), QStringLiteral("PrintExpensesByDateRange")); })
VESPERON_PROCEDURE(GetChqDR, [](const Procedures::Args&) { DateRangeWindow::runForDayBook(QStringLiteral("GetChqDR"), QStringLiteral("PrintChequesByDateRange")); })
VESPERON_PROCEDURE(GetBankDR, [](const Procedures::Args&) { DateRangeWindow::runForDayBook(QStringLiteral("GetBankDR"), QStringLiteral("PrintBankingByDateRange")); })
