#include "DayBook.h"
#include "UpdateBanking.h"
#include "UpdateCheques.h"
#include "UpdateExpenses.h"
#include "UpdateIncome.h"
#include "ui/BrowseRegistry.h"
#include "ui/DateRangeWindow.h"

BrowseDefinition DayBookDefinition::browse() const {
    BrowseDefinition d;
    d.procedure = procedure;
    d.title = caption;
    d.listName = listName;
    d.table = table;
    d.tabs = {{byDateCaption, {}, byDate, Cond(), LocatorKind::Incremental, date},
              {youngestCaption, {}, youngest, Cond(), LocatorKind::Incremental, date}};
    d.columns = columns;
    d.csv = {csvFile, csvFields, {}};
    return d;
}

DayBook::DayBook(const DayBookDefinition& definition, QWidget* parent) : BrowseWindow(definition.browse(), parent) {
    resize(640, 520);
    setButtonColumns(4);
    setUpdateForm(definition.form);
    addStandardButton(BrowseAction::Insert);
    addStandardButton(BrowseAction::Change);
    addStandardButton(BrowseAction::Delete);
    addProcedureButton(definition.printCaption, {}, definition.printWindow);
    addStandardButton(BrowseAction::Export, {QStringLiteral("Export the browse data to"), QStringLiteral("an Excel (CSV) file")});
    addHelpButton(QStringLiteral("Help"), {QStringLiteral("Help on this window")}, definition.help);
    addStandardButton(BrowseAction::Close);
}

namespace {
const QString D10 = QStringLiteral("@D10");
const QString N12 = QStringLiteral("@N_12.2");
}  // namespace

const DayBookDefinition& DayBook::income() {
    static const DayBookDefinition d{QStringLiteral("Income"),
                                     QStringLiteral("Income"),
                                     QStringLiteral("Browsing the Income file"),
                                     TableId::INCOME,
                                     INK::Date,
                                     {{INK::Date, QStringLiteral("Date"), D10},
                                      {INK::Amount, QStringLiteral("Amount"), N12},
                                      {INK::ReceivedFrom, QStringLiteral("Description"), QStringLiteral("@S30")}},
                                     QStringLiteral("&By Date"),
                                     INK::KEYDATE,
                                     QStringLiteral("&Youngest Day On Top"),
                                     INK::KEYYOUNGESTDATEONTOP,
                                     QStringLiteral("&Print Income By Date Range"),
                                     QStringLiteral("GetIncomeDR"),
                                     QStringLiteral("\\Income.CSV"),
                                     {INK::Date, INK::Amount, INK::ReceivedFrom},
                                     QStringLiteral("HELPINCOME"),
                                     &UpdateIncome::edit};
    return d;
}

const DayBookDefinition& DayBook::expenses() {
    static const DayBookDefinition d{QStringLiteral("Expenses"),
                                     QStringLiteral("Expences"),
                                     QStringLiteral("Browsing the Expences file"),
                                     TableId::EXPENCES,
                                     EXS::Date,
                                     {{EXS::Date, QStringLiteral("Date"), D10},
                                      {EXS::Mode, QStringLiteral("Mode"), QStringLiteral("@S10")},
                                      {EXS::Amount, QStringLiteral("Amount"), N12},
                                      {EXS::Reason, QStringLiteral("Reason"), QStringLiteral("@S30")}},
                                     QStringLiteral("By Date"),
                                     EXS::KEYDATE,
                                     QStringLiteral("Youngest Day On Top"),
                                     EXS::KEYYOUNGESTDATEONTOP,
                                     QStringLiteral("&Print Expenses By Date Range"),
                                     QStringLiteral("GetExpDR"),
                                     QStringLiteral("\\Expences.CSV"),
                                     {EXS::Date, EXS::Amount, EXS::Reason, EXS::Mode},
                                     QStringLiteral("HELPEXPENSES"),
                                     &UpdateExpenses::edit};
    return d;
}

const DayBookDefinition& DayBook::cheques() {
    static const DayBookDefinition d{QStringLiteral("Cheques"),
                                     QStringLiteral("Cheques"),
                                     QStringLiteral("Browsing the Cheques file"),
                                     TableId::CHEQUES,
                                     CHE::Date,
                                     {{CHE::Date, QStringLiteral("Date"), D10},
                                      {CHE::ChequeNumber, QStringLiteral("Cheque#"), QStringLiteral("@s10")},
                                      {CHE::IssuedTo, QStringLiteral("Issued To"), QStringLiteral("@S30")},
                                      {CHE::Amount, QStringLiteral("Amount"), N12},
                                      {CHE::Reason, QStringLiteral("Reason"), QStringLiteral("@S30")}},
                                     QStringLiteral("&By Date"),
                                     CHE::KEYDATE,
                                     QStringLiteral("Youngest Date On Top"),
                                     CHE::KEY_YOUNGESTDATETOP,
                                     QStringLiteral("&Print Cheques By Date Range"),
                                     QStringLiteral("GetChqDR"),
                                     QStringLiteral("\\Cheques.CSV"),
                                     {CHE::Date, CHE::Amount, CHE::ChequeNumber, CHE::IssuedTo, CHE::Reason},
                                     QStringLiteral("HELPCHEQUES"),
                                     &UpdateCheques::edit};
    return d;
}

const DayBookDefinition& DayBook::moneyBanked() {
    static const DayBookDefinition d{QStringLiteral("MoneyBanked"),
                                     QStringLiteral("Banking"),
                                     QStringLiteral("Browsing the Banking file"),
                                     TableId::BANKING,
                                     BAN::Date,
                                     {{BAN::Date, QStringLiteral("Date"), D10},
                                      {BAN::Amount, QStringLiteral("Amount"), N12},
                                      {BAN::Description, QStringLiteral("Description"), QStringLiteral("@S20")}},
                                     QStringLiteral("&By Date"),
                                     BAN::KEYDATE,
                                     QStringLiteral("Youngest Day On Top"),
                                     BAN::KEYYOUNGESTDATEONTOP,
                                     QStringLiteral("&Print Money Banked By Date Range"),
                                     QStringLiteral("GetBankDR"),
                                     QStringLiteral("\\Banking.CSV"),
                                     {BAN::Date, BAN::Amount, BAN::Description},
                                     QStringLiteral("HELPMONEYBANKED"),
                                     &UpdateBanking::edit};
    return d;
}

namespace {
BrowseDefinition incomeBrowse() { return DayBook::income().browse(); }
BrowseDefinition expensesBrowse() { return DayBook::expenses().browse(); }
BrowseDefinition chequesBrowse() { return DayBook::cheques().browse(); }
BrowseDefinition bankedBrowse() { return DayBook::moneyBanked().browse(); }
}  // namespace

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
