/*
 * Shows bank accounts over the statement lines of the highlighted account, as two browses in one
 * widget. When the accounts list's current row changes, the lines list is ranged to lines whose
 * link number equals that account's record number. Inserting a line stamps that number into it
 * before the form opens. The print button opens a date-range window that also asks for an account.
 * It then starts the printout with the chosen account's record number as the bank argument.
 */
#include "Banks.h"
#include "ui/HelpKey.h"
#include "BookDateRange.h"
#include "UpdBankAccs.h"
#include "UpdateBankTransactions.h"
#include "core/Base.h"
#include "core/ErrorManager.h"
#include "core/Messages.h"
#include "core/Query.h"
#include "report/ReportDefinition.h"
#include "ui/BrowseWindow.h"
#include "ui/WindowKeeper.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {

BrowseDefinition accountsDefinition() {
    BrowseDefinition d;
    d.procedure = QStringLiteral("BankAccounts");
    d.title = QStringLiteral("BANKS AND ACCOUNT NUMBER");
    d.listName = QStringLiteral("Browsing the Bank file");
    d.table = TableId::BANK;
    // The tab orders by the bank key, with an incremental locator on the bank name.
    d.tabs = {{QStringLiteral("&1) KeyBank"), {}, BAK::KEYBANK, Cond(), LocatorKind::Incremental, BAK::BANK}};
    d.columns = {{BAK::BANK, QStringLiteral("Bank"), QStringLiteral("@S25")}, {BAK::ACCOUNTNUMBER, QStringLiteral("Account Number"), QStringLiteral("@S20")}};
    return d;
}

BrowseDefinition linesDefinition() {
    BrowseDefinition d;
    d.procedure = QStringLiteral("BankTransactions");
    d.title = QStringLiteral("TRANSACTIONS SELECTED ACCOUNT");
    d.listName = QStringLiteral("Browsing the BankTran file");
    d.table = TableId::BANKTRAN;
    // The lines list has one tab, on the link-number key. Its real range comes from setRange, not
    // from this tab.
    d.tabs = {{QStringLiteral("By Date"), {}, BANT::KEYLINKNUMBER}};
    d.columns = {
        {BANT::Date, QStringLiteral("Date"), QStringLiteral("@d10")},
        {BANT::CREDITAMOUNT, QStringLiteral("Credit Amount"), QStringLiteral("@N_12.2b")},
        {BANT::CREDITDESCRIPTION, QStringLiteral("Credit Description"), QStringLiteral("@S20")},
        {BANT::DEBITAMOUNT, QStringLiteral("Debit Amount"), QStringLiteral("@N_12.2b")},
        {BANT::DEBITDESCRIPTION, QStringLiteral("Debit Description"), QStringLiteral("@S20")},
    };
    return d;
}

// The lines of the account numbered n; with no account, none (record numbers start at 1).
Cond linesOf(qint64 n) { return Cond::eq(BANT::LinkNumber, n > 0 ? n : qint64(-1)); }

// Both lists get the same three edit buttons, laid out three to a row.
void addListButtons(BrowseWindow* w) {
    w->setButtonColumns(3);
    w->addStandardButton(BrowseAction::Insert);
    w->addStandardButton(BrowseAction::Change);
    w->addStandardButton(BrowseAction::Delete);
}

}  // namespace

// The members are built in their declared order (keeper, accounts, lines), so both lists exist
// before the body wires them together.
Banks::Banks(QWidget* parent)
    : QWidget(parent), m_keeper(new WindowKeeper(this, QStringLiteral("Banks"))), m_accounts(new BrowseWindow(accountsDefinition(), this)),
      m_lines(new BrowseWindow(linesDefinition(), this)) {
    setWindowTitle(QStringLiteral("Banks Accounts Transactions"));
    resize(820, 680);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("BANKS AND ACCOUNT NUMBER"), this));
    lay->addWidget(m_accounts, 2);
    lay->addWidget(new QLabel(QStringLiteral("TRANSACTIONS SELECTED ACCOUNT"), this));
    lay->addWidget(m_lines, 3);

    m_accounts->setUpdateForm(&UpdBankAccs::edit);
    addListButtons(m_accounts);
    // The lines list starts on the empty range until currentChanged reports an account.
    m_lines->setRange(linesOf(0));
    // The wrapper only acts on Insert. Change and Delete go straight to the transaction form. With
    // no account (account() gives 0) the insert is cancelled with a message. Otherwise the link
    // number is set first, so the new line belongs to the highlighted account even if the form
    // never shows that field.
    m_lines->setUpdateForm([this](Request request, Record& r, QWidget* p) {
        if (request == Request::Insert) {
            const qint64 n = account();
            if (n == 0) {
                Messages::show(QStringLiteral("Bank Transactions"), QStringLiteral("Add or highlight a bank account first;|its statement lines are kept with it."),
                               Messages::Icon::Information);
                return Response::Cancelled;
            }
            r.set(BANT::LinkNumber, n);
        }
        return UpdateBankTransactions::edit(request, r, p);
    });
    addListButtons(m_lines);
    // This is connected after both lists are set up, so the first notification re-ranges a lines
    // list that already has its form and buttons.
    connect(m_accounts->list(), &BrowseList::currentChanged, this, &Banks::accountChanged);

    auto* buttons = new QHBoxLayout;
    auto procedureButton = [&](const QString& caption, const QString& procedure) {
        auto* b = new QPushButton(caption, this);
        b->setAutoDefault(false);
        // A button whose procedure is not registered stays disabled instead of failing on click.
        b->setEnabled(Procedures::exists(procedure));
        // The procedure name is captured by value, because the lambda outlives this constructor
        // call.
        connect(b, &QPushButton::clicked, this, [procedure] { Procedures::start(procedure); });
        buttons->addWidget(b);
        return b;
    };
    procedureButton(QStringLiteral("&Print Bank Transactions"), QStringLiteral("GetDateRangeBakPrintout"));
    HelpKey::bind(procedureButton(QStringLiteral("&Help"), QStringLiteral("HelpBankAcountsAndTransactions")), this);
    buttons->addStretch(1);
    // Close is built apart from procedureButton because it closes this window rather than starting
    // a procedure.
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &Banks::closeWindow);
    buttons->addWidget(close);
    lay->addLayout(buttons);
}

// Reads the record number of the accounts list's current row. With nothing highlighted it returns
// 0, which linesOf turns into a range that matches nothing.
qint64 Banks::account() const {
    const Record* r = m_accounts->current();
    return r ? r->get(BAK::RECNO) : 0;
}

void Banks::accountChanged() {
    const Cond range = linesOf(account());
    // Moving within the lines of one account reads nothing again.
    if (range.binds() == m_lines->currentView().filter.binds()) return;
    m_lines->setRange(range);
}

// Inside an MDI sub-window, the frame itself must close; closing only this widget would leave an
// empty frame behind.
void Banks::closeWindow() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
    else close();
}

VESPERON_PROCEDURE(Banks, [](const Procedures::Args&) { Procedures::show(new Banks); })

// "Date Range For Report": the range and the account whose lines are printed.
VESPERON_PROCEDURE(GetDateRangeBakPrintout, [](const Procedures::Args&) {
    // The banks are read in bank-key order. If there is no database or the query fails, the status
    // is reported and nothing opens.
    Status st;
    Database* db = Database::current(&st);
    std::vector<Record> banks;
    if (db) banks = Query(*db, TableId::BANK).orderBy(BAK::KEYBANK).fetch(&st);
    if (!st.ok()) {
        BASE::context().errors().report(st);
        return;
    }
    if (banks.empty()) {
        Messages::show(QStringLiteral("Date Range For Report"), QStringLiteral("There is no bank account to report on yet."), Messages::Icon::Information);
        return;
    }
    // The chosen number is shared between the window's accept callback and the combo's slot, so
    // the printout uses the last selection. It defaults to the first bank in key order.
    auto chosen = std::make_shared<qint64>(banks.front().get(BAK::RECNO));
    DateRangeWindow w(QStringLiteral("GetDateRangeBakPrintout"), [chosen] {
        Procedures::start(QStringLiteral("BankTransactionsPrintout"), {{Report::Arg::bank(), *chosen}});
    });
    BookDateRange::retitle(w, QStringLiteral("Date Range For Report"), {QStringLiteral("Enter the date range for the report (YYYYMMDD)")});
    auto* combo = new QComboBox(&w);
    combo->setObjectName(QStringLiteral("Bank"));
    combo->setToolTip(QStringLiteral("Click down arrow to select bank account to report on"));
    // Each entry shows the bank name plus its record number, and keeps the record number as item
    // data for the slot below.
    for (const Record& b : banks) combo->addItem(b.get(BAK::BANK) + QStringLiteral("  ") + QString::number(b.get(BAK::RECNO)), b.get(BAK::RECNO));
    auto* number = new QLabel(QString::number(*chosen), &w);
    // Any change of selection updates both the shared number and the label beside the combo.
    QObject::connect(combo, &QComboBox::currentIndexChanged, &w, [combo, number, chosen] {
        *chosen = combo->currentData().toLongLong();
        number->setText(QString::number(*chosen));
    });
    auto* row = new QHBoxLayout;
    row->addWidget(combo, 1);
    row->addWidget(number);
    auto* lay = static_cast<QVBoxLayout*>(w.layout());
    // The row is inserted just before the window's last layout item. If the layout holds 4 items,
    // it goes in at index 3, above whatever the window placed last.
    lay->insertLayout(lay->count() - 1, row);
    // The window is modal and on the stack. The combo, label and row are its children and go with
    // it.
    w.exec();
})
