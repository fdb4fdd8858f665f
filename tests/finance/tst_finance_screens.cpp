// The books' windows driven as a user would: the financial menu's rights, the chart form's type
// rule, the account drop lists, the day books' date-range windows, and the trial-balance window
// that owns its run.
#include "Gui.h"
#include "TableRows.h"
#include "TestData.h"
#include "core/CsvImport.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Procedures.h"
#include "core/Query.h"
#include "finance/AccountDropList.h"
#include "finance/FinancialMenu.h"
#include "finance/GetTBDateRange.h"
#include "finance/TrialBalanceWindow.h"
#include "finance/UpdChartOfAccounts.h"
#include "finance/UpdateExpenses.h"
#include "finance/UpdateBanking.h"
#include "finance/UpdateCheques.h"
#include "finance/UpdateIncome.h"
#include "finance/Ledger.h"
#include "reports/TrialBalanceCheck.h"
#include "registers/Corvane.h"
#include "ui/DateRangeWindow.h"
#include "ui/FieldEditors.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QScopeGuard>
#include <QtTest>

class TestFinanceScreens : public QObject {
    Q_OBJECT

private:
    // Made the current directory in initTestCase, so any file the program writes lands in this
    // per-run directory, which QTemporaryDir removes when the test object goes.
    QTemporaryDir m_cwd;
    // Rebuilt by init and dropped by cleanup around every test function and every data row, so
    // each case starts on its own fresh database; db() dereferences it and is only valid between
    // those two calls.
    std::unique_ptr<TestData> m_data;
    QStringList m_started;   // printouts the date-range windows started, with their range
    Database& db() { return m_data->db(); }

    // Seeds one chart account directly, but first runs it through UpdChartOfAccounts::settleType
    // so it gets the same settling the form gives. Accounts get record numbers in call order, and
    // later tests fetch record 1 or 2 by that order.
    void account(const QString& description, const QString& code, const QString& choice) {
        Record a(TableId::CHARTACC);
        a.set(CHA::GLDESCRIPTION, description);
        a.set(CHA::GLCODE, code);
        a.set(CHA::INCOMEOREXPENSE, choice);
        UpdChartOfAccounts::settleType(a);
        QVERIFY(db().insert(a).ok());
    }

private slots:
    void initTestCase();
    // QtTest calls init before, and cleanup after, each test function and each data row.
    void init() { m_data = std::make_unique<TestData>(); }
    void cleanup() { m_data.reset(); }

    void menuButtonsFollowRightsAndInstalledScreens_data();
    void menuButtonsFollowRightsAndInstalledScreens();
    void chartAccountTypeFollowsTheOption_data();
    void chartAccountTypeFollowsTheOption();
    void chartCodeMustBeGivenAndFree_data();
    void chartCodeMustBeGivenAndFree();
    void chartImportHoldsCodesToTheFormsRule();
    void deletingAnAccountWithEntriesSaysHowMany();
    void dropListOffersOneTypeAndCopiesTheAccount();
    void bookNumberStaysReadOnlyWhenTheFormRuns();
    void dateRangeChecks_data();
    void dateRangeChecks();
    void trialBalanceWindowsOwnTheirRuns();
    void tabFromADateGoesToTheNextField_data();
    void tabFromADateGoesToTheNextField();
    void keyboardAloneStoresWhatWasTyped();
    void trialBalanceWindowByKeyboard_data();
    void trialBalanceWindowByKeyboard();
};

// Each of the four day-book printouts is replaced by a stub that only appends "name start..end"
// with the global range's serials to m_started. The date-range tests can then see which printout
// would start, and with which range, without printing. The replacements stay for the whole run.
void TestFinanceScreens::initTestCase() {
    QDir::setCurrent(m_cwd.path());
    Corvane::INIT(nullptr, nullptr);
    for (const char* report : {"PrintIncomeByDateRange", "PrintExpensesByDateRange", "PrintChequesByDateRange", "PrintBankingByDateRange"}) {
        const QString name = QString::fromLatin1(report);
        Procedures::replace(name, [this, name](const Procedures::Args&) {
            m_started << QStringLiteral("%1 %2..%3").arg(name).arg(GLO.StartDate.serial()).arg(GLO.EndDate.serial());
        });
    }
}

void TestFinanceScreens::menuButtonsFollowRightsAndInstalledScreens_data() {
    QTest::addColumn<QString>("income");        // GLO.INCOME
    QTest::addColumn<QString>("staff");         // GLO.STAFF
    QTest::addColumn<bool>("staffInstalled");
    QTest::addColumn<bool>("incomeOn");
    QTest::addColumn<bool>("staffOn");

    // The staff button needs both the right and the installed screen. In the last row an empty
    // right counts as granted, so both buttons open.
    QTest::newRow("granted but not installed") << "Yes" << "Yes" << false << true << false;
    QTest::newRow("refused") << "No" << "No" << true << false << false;
    QTest::newRow("granted") << "Yes" << "Yes" << true << true << true;
    QTest::newRow("never set: open") << "" << "" << true << true << true;
}

void TestFinanceScreens::menuButtonsFollowRightsAndInstalledScreens() {
    QFETCH(QString, income);
    QFETCH(QString, staff);
    QFETCH(bool, staffInstalled);
    QFETCH(bool, incomeOn);
    QFETCH(bool, staffOn);
    // A build without the staff screens: the procedure is withdrawn for the row, and put back.
    const Procedures::Start staffScreen = staffInstalled ? Procedures::Start() : Procedures::replace("Staff", nullptr);
    // The guard puts the procedure back when the function leaves, including when a failed QCOMPARE
    // returns early, so later rows and tests still see the screen.
    const auto putBack = qScopeGuard([&] { if (staffScreen) (void)Procedures::replace("Staff", staffScreen); });
    QCOMPARE(Procedures::exists("Staff"), staffInstalled);
    GLO.INCOME = income;
    GLO.STAFF = staff;
    FinancialMenu menu;
    QCOMPARE(menu.button("Income")->isEnabled(), incomeOn);
    QCOMPARE(menu.button("Salaries + Wages")->isEnabled(), staffOn);
    // Rights are read once: a change after opening does not reach the open menu.
    GLO.INCOME = incomeOn ? "No" : "Yes";
    QCOMPARE(menu.button("Income")->isEnabled(), incomeOn);
    // These two buttons follow only whether their procedures exist in this build, whatever the
    // rights say.
    QCOMPARE(menu.button(" Inactive Staff")->isEnabled(), Procedures::exists("InactiveStaff"));
    QCOMPARE(menu.button("&Banking/Transactions")->isEnabled(), Procedures::exists("Banks"));
    QVERIFY(menu.button("&Close")->isEnabled());
}

void TestFinanceScreens::chartAccountTypeFollowsTheOption_data() {
    // Type is derived from the stored option: Income gives "1" and Expense gives "2".
    QTest::addColumn<QString>("choose");   // empty: the default is left
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("type");
    QTest::newRow("default Income") << "" << "Income" << "1";
    QTest::newRow("changed to Expense") << "Expense" << "Expense" << "2";
    QTest::newRow("back to Income") << "Income" << "Income" << "1";
}

void TestFinanceScreens::chartAccountTypeFollowsTheOption() {
    QFETCH(QString, choose);
    QFETCH(QString, stored);
    QFETCH(QString, type);
    Record a(TableId::CHARTACC);
    UpdChartOfAccounts form(Request::Insert, a);
    static_cast<TextEditor*>(form.editor(CHA::GLDESCRIPTION))->edit()->setText("Collections");
    static_cast<TextEditor*>(form.editor(CHA::GLCODE))->edit()->setText("100");
    auto* option = static_cast<OptionEditor*>(form.editor(CHA::INCOMEOREXPENSE));
    // For the Income row, the option goes to Expense first, so the final choice of Income is a
    // real change back rather than a no-op on the default.
    if (choose == "Income") option->choose("Expense");
    if (!choose.isEmpty()) option->choose(choose);
    // acceptForm saves without running the dialog. The single stored row then shows the option and
    // the Type derived from it.
    QVERIFY(form.acceptForm());
    const std::vector<Record> saved = Query(db(), TableId::CHARTACC).fetch();
    QCOMPARE(saved.size(), size_t(1));
    QCOMPARE(saved[0].get(CHA::INCOMEOREXPENSE), stored);
    QCOMPARE(saved[0].get(CHA::Type), type);
    // A record number above zero shows that the storage assigned one on insert.
    QVERIFY(saved[0].get(CHA::RECNO) > 0);
}

// Typed into the form: a blank code, or one another account has in any case, is refused with
// the reason and the focus on the code; the account's own code may stay.
void TestFinanceScreens::chartCodeMustBeGivenAndFree_data() {
    QTest::addColumn<bool>("change");   // change Rent rather than add an account
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("refusal");   // empty: saved
    QTest::newRow("a new code") << false << "300" << "";
    QTest::newRow("no code") << false << "" << "The account has no GL code";
    QTest::newRow("only blanks") << false << "   " << "The account has no GL code";
    QTest::newRow("another account's code") << false << "100" << "The GL code 100 is already the code of the account \"Collections\"";
    // The typed r200 clashes with the stored R200 and is reported as R200, so the check ignores
    // case.
    QTest::newRow("in another case") << false << "r200" << "The GL code R200 is already the code of the account \"Rent\"";
    // Rent is opened for a change and keeps its own code R200, which does not count as a clash
    // with itself.
    QTest::newRow("an account keeps its own code") << true << "R200" << "";
    QTest::newRow("changed to another account's code") << true << "100" << "The GL code 100 is already the code of the account \"Collections\"";
}

void TestFinanceScreens::chartCodeMustBeGivenAndFree() {
    QFETCH(bool, change);
    QFETCH(QString, code);
    QFETCH(QString, refusal);
    account("Collections", "100", "Income");
    account("Rent", "R200", "Expense");
    MessageRecorder messages;
    Record a(TableId::CHARTACC);
    // Record 2 is Rent, because account() inserted Collections first.
    if (change) QVERIFY(db().fetch(CHA::KEYRECNO, {qint64(2)}, a).ok());
    UpdChartOfAccounts form(change ? Request::Change : Request::Insert, a);
    auto* description = static_cast<TextEditor*>(form.editor(CHA::GLDESCRIPTION))->edit();
    auto* codeEntry = static_cast<TextEditor*>(form.editor(CHA::GLCODE))->edit();
    // The first lambda runs the form and yields its response. The second types into the open form
    // as a user would.
    const Response resp = Gui::runWith(form, [&] { return form.run(); }, [&] {
        description->setFocus();
        description->selectAll();
        // keyClicks replaces the selected description, because selectAll came first.
        QTest::keyClicks(description, QStringLiteral("Hall hire"));
        QTest::keyClick(description, Qt::Key_Tab);
        // Tab must go straight from the description to the code entry, with nothing in between.
        QCOMPARE(QApplication::focusWidget(), codeEntry);
        codeEntry->selectAll();
        // Select-all and Backspace empty the code entry before typing, so the blank rows really
        // submit nothing and the blanks-only row submits just spaces.
        QTest::keyClick(codeEntry, Qt::Key_Backspace);
        QTest::keyClicks(codeEntry, code);
        QTest::mouseClick(form.acceptButton(), Qt::LeftButton);
        // A refusal keeps the form open; an accepted save closes it.
        QCOMPARE(form.isVisible(), !refusal.isEmpty());
        if (!refusal.isEmpty()) {
            QCOMPARE(messages.lastText(), refusal);
            QCOMPARE(QApplication::focusWidget(), codeEntry);
        }
    });
    // A refused form ends as Cancelled, and the chart check below confirms that nothing was
    // written.
    QCOMPARE(resp, refusal.isEmpty() ? Response::Completed : Response::Cancelled);
    QStringList chart;
    // The chart is listed in record order as "code description". For example, an accepted new code
    // 300 adds "300 Hall hire" as the third entry.
    for (const Record& r : Query(db(), TableId::CHARTACC).orderBy(CHA::KEYRECNO).fetch()) chart << r.get(CHA::GLCODE) + QLatin1Char(' ') + r.get(CHA::GLDESCRIPTION);
    QStringList expected = {"100 Collections", "R200 Rent"};
    if (refusal.isEmpty() && change) expected[1] = code + QStringLiteral(" Hall hire");
    if (refusal.isEmpty() && !change) expected << code + QStringLiteral(" Hall hire");
    QCOMPARE(chart, expected);
}

// A file is held to the same rule, against the chart and the rows before it, every bad row named.
void TestFinanceScreens::chartImportHoldsCodesToTheFormsRule() {
    account("Collections", "100", "Income");
    CsvImport in(TableId::CHARTACC);
    QVERIFY(!in.run(db(), QStringLiteral("GLDESCRIPTION,GLCODE\nRent,200\nNothing,\nAgain,100\nRent twice,200\n")).ok());
    QCOMPARE(in.problems(), (QStringList{"line 3: The account has no GL code", "line 4: The GL code 100 is already the code of the account \"Collections\"",
                                         "line 5: The GL code 200 is already the code of the account \"Rent\""}));
    QCOMPARE(Query(db(), TableId::CHARTACC).count(), qint64(1));
}

// The rows booked to an account keep its code when it goes; the question says how many there are.
void TestFinanceScreens::deletingAnAccountWithEntriesSaysHowMany() {
    account("Collections", "100", "Income");
    account("Rent", "200", "Expense");
    for (int i = 0; i < 2; ++i) {
        Record r(TableId::INCOME);
        r.set(INK::Date, Date::fromYmd(2026, 3, 1 + i));
        r.set(INK::Amount, Money::fromUnits(10));
        r.set(INK::GLCODE, "100");
        QVERIFY(db().insert(r).ok());
    }
    Record e(TableId::EXPENCES);
    e.set(EXS::Date, Date::fromYmd(2026, 3, 5));
    e.set(EXS::Amount, Money::fromUnits(5));
    // The expense row is booked to the income account's code 100, so the count in the question
    // covers both books by code alone.
    e.set(EXS::GLCODE, "100");
    QVERIFY(db().insert(e).ok());

    MessageRecorder messages;
    // Answers are queued in order: No for the first question and Yes for the second.
    messages.answer(Messages::No);
    messages.answer(Messages::Yes);
    Record collections(TableId::CHARTACC);
    QVERIFY(db().fetch(CHA::KEYRECNO, {qint64(1)}, collections).ok());
    UpdChartOfAccounts form(Request::Delete, collections);
    Gui::runWith(form, [&] { return form.run(); }, [&] {
        // Answering No leaves the form open, and both accounts are still in the chart.
        QTest::mouseClick(form.acceptButton(), Qt::LeftButton);   // No
        QVERIFY(form.isVisible());
        QCOMPARE(Query(db(), TableId::CHARTACC).count(), qint64(2));
        QTest::mouseClick(form.acceptButton(), Qt::LeftButton);   // Yes
    });
    QCOMPARE(messages.shown().size(), 2);
    // The counts read "2 income rows" and "1 expense row", with a singular noun for one.
    QCOMPARE(messages.shown().first().text, QStringLiteral("This account has 2 income rows and 1 expense row booked to its GL code 100.\nThey stay in the books under that "
                                                           "code, which the chart will no longer list.\nAre you sure you want to delete this record?"));
    QCOMPARE(Query(db(), TableId::CHARTACC).count(), qint64(1));
    // Deleting the account leaves all three booked rows in place.
    QCOMPARE(Query(db(), TableId::INCOME).count(), qint64(2));
    QCOMPARE(Query(db(), TableId::EXPENCES).count(), qint64(1));

    // Nothing booked to it: the usual question.
    Record rent(TableId::CHARTACC);
    QVERIFY(db().fetch(CHA::KEYRECNO, {qint64(2)}, rent).ok());
    UpdChartOfAccounts other(Request::Delete, rent);
    Gui::runWith(other, [&] { return other.run(); }, [&] { QTest::mouseClick(other.acceptButton(), Qt::LeftButton); });
    // With nothing booked to the account, the plain question appears, and the delete empties the
    // chart.
    QCOMPARE(messages.lastText(), QStringLiteral("Are you sure you want to delete this record?"));
    QCOMPARE(Query(db(), TableId::CHARTACC).count(), qint64(0));
}

void TestFinanceScreens::dropListOffersOneTypeAndCopiesTheAccount() {
    account("Collections", "100", "Income");
    account("Rent", "200", "Expense");
    account("Donations", "110", "Income");
    {
        Record r(TableId::INCOME);
        UpdateIncome form(Request::Insert, r);
        auto* list = form.findChild<AccountDropList*>();
        QVERIFY(list);
        // Only the two Income accounts are offered. The Expense account Rent is left out of the
        // income form's list.
        QCOMPARE(list->combo()->count(), 2);
        QVERIFY(list->combo()->itemText(0).startsWith("Collections"));
        QVERIFY(list->combo()->itemText(1).startsWith("Donations"));
        // Choosing index 1 copies that account's code, 110, into the GL code entry; the saved row
        // below also carries its description.
        list->choose(1);
        QCOMPARE(static_cast<TextEditor*>(form.editor(INK::GLCODE))->edit()->text(), QString("110"));
        QVERIFY(form.acceptForm());
    }
    {
        Record r(TableId::EXPENCES);
        UpdateExpenses form(Request::Insert, r);
        auto* list = form.findChild<AccountDropList*>();
        QCOMPARE(list->combo()->count(), 1);
        QVERIFY(list->combo()->itemText(0).startsWith("Rent"));
        // A code typed by hand is kept, and the description stays as it was.
        static_cast<TextEditor*>(form.editor(EXS::GLCODE))->edit()->setText("999");
        QVERIFY(form.acceptForm());
    }
    const Record in = Query(db(), TableId::INCOME).fetch().front();
    QCOMPARE(in.get(INK::GLDESCRIPTION), QString("Donations"));
    QCOMPARE(in.get(INK::GLCODE), QString("110"));
    // The day-book number is assigned by the storage on insert.
    QVERIFY(in.get(INK::NUMBER) > 0);
    const Record out = Query(db(), TableId::EXPENCES).fetch().front();
    QCOMPARE(out.get(EXS::GLCODE), QString("999"));
    QCOMPARE(out.get(EXS::GLDESCRIPTION), QString());

    // A form opened to view leaves the list shut.
    Record viewed = in;
    // A viewed form disables the list, yet still places it at index 1, the entry matching the
    // record's code 110.
    UpdateIncome view(Request::View, viewed);
    QVERIFY(!view.findChild<AccountDropList*>()->combo()->isEnabled());
    QCOMPARE(view.findChild<AccountDropList*>()->combo()->currentIndex(), 1);
}

// The number the storage gives a day-book row is shown, never typed: opening the form for a change
// must not make it editable again.
void TestFinanceScreens::bookNumberStaysReadOnlyWhenTheFormRuns() {
    Record r(TableId::INCOME);
    // The insert gives r its storage number before the Change form opens on it.
    QVERIFY(db().insert(r).ok());
    UpdateIncome form(Request::Change, r);
    bool readOnly = false;
    // The zero-delay timer fires only once run() has started its event loop, so it sees the
    // editors after run's own set-up. It then rejects the form so that run returns.
    QTimer::singleShot(0, &form, [&] {
        // The code entry must stay editable, which shows the number's read-only state is not just
        // the whole form being locked.
        readOnly = form.editor(INK::NUMBER)->isReadOnly() && !form.editor(INK::GLCODE)->isReadOnly();
        form.reject();
    });
    form.run();
    QVERIFY(readOnly);
}

void TestFinanceScreens::dateRangeChecks_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("caption");   // empty: accepted
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QString>("started");

    QTest::newRow("income: no start") << "GetIncomeDR" << "" << "2014/03/31" << "Start Date Invalid" << "You have to enter a Start Date!" << "StartDate" << "";
    QTest::newRow("expenses: no end") << "GetExpDR" << "2014/03/01" << "" << "End Date Invalid" << "You have to enter an End Date!" << "EndDate" << "";
    QTest::newRow("cheques: reversed, focus on the end") << "GetChqDR" << "2014/03/01" << "2014/02/28" << "Date Range Invalid"
                                                          << "The Start Date cannot be > than the End Date!" << "EndDate" << "";
    QTest::newRow("banking: one day prints") << "GetBankDR" << "2014/03/01" << "2014/03/01" << "" << "" << ""
                                             << QStringLiteral("PrintBankingByDateRange %1..%1").arg(Date::fromYmd(2014, 3, 1).serial());
}

void TestFinanceScreens::dateRangeChecks() {
    QFETCH(QString, window);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(QString, focused);
    QFETCH(QString, started);
    MessageRecorder messages;
    // Cleared, so only this row's printout starts are counted.
    m_started.clear();
    // Another window's range is never offered again.
    GLO.StartDate = Date::fromYmd(2000, 1, 1);
    GLO.EndDate = Date::fromYmd(2000, 12, 31);
    QString focus, startShown;
    bool stayed = false;
    // The handler runs when a date-range window appears. It records what the start showed, fills
    // both dates and accepts. It then notes whether the window stayed and what has focus, and
    // rejects a refused window so that Procedures::start can return.
    Gui::whenShown<DateRangeWindow>([&](DateRangeWindow* w) {
        startShown = w->startEdit()->text();
        w->startEdit()->setText(start);
        w->endEdit()->setText(end);
        w->accept();
        stayed = w->isVisible();
        focus = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        if (w->isVisible()) w->reject();
    });
    // The window is opened by its procedure name, as the menu would open it.
    QVERIFY(Procedures::start(window));
    // The year-2000 range set above must not show up in the fresh window.
    QCOMPARE(startShown, QString());
    if (caption.isEmpty()) {
        QVERIFY(messages.shown().isEmpty());
        // Exactly one printout started, with the range that was typed.
        QCOMPARE(m_started, QStringList{started});
        return;
    }
    QVERIFY(stayed);
    QCOMPARE(messages.shown().size(), 1);
    QCOMPARE(messages.lastCaption(), caption);
    QCOMPARE(messages.lastText(), text);
    QCOMPARE(messages.shown().first().icon, Messages::Icon::Information);
    QCOMPARE(focus, focused);
    // A refused range starts no printout.
    QVERIFY(m_started.isEmpty());
}

// Two trial balances open at once each show their own accounts and totals; closing one removes
// its rows only, closing the other leaves both work tables empty.
void TestFinanceScreens::trialBalanceWindowsOwnTheirRuns() {
    // Amounts are in cents. January has income of 500.00 on code 100 and an expense of 200.00 on
    // code 200; February has income of 7.00 on code 100.
    auto add = [this](TableId t, Date d, qint64 cents, const char* code) {
        Record r(t);
        if (t == TableId::INCOME) {
            r.set(INK::Date, d), r.set(INK::Amount, Money::fromCents(cents)), r.set(INK::GLCODE, code);
        } else {
            r.set(EXS::Date, d), r.set(EXS::Amount, Money::fromCents(cents)), r.set(EXS::GLCODE, code);
        }
        QVERIFY(db().insert(r).ok());
    };
    add(TableId::INCOME, Date::fromYmd(2024, 1, 10), 50000, "100");
    add(TableId::EXPENCES, Date::fromYmd(2024, 1, 20), 20000, "200");
    add(TableId::INCOME, Date::fromYmd(2024, 2, 10), 700, "100");

    // Each call sets the global range to days 1 to 28 of the month and builds a window with
    // balances of 1000.00 and 1300.00. It then returns the one visible window not yet tagged
    // "seen", tagging it so the next call finds the other window.
    auto open = [](int month) -> TrialBalanceWindow* {
        GLO.StartDate = Date::fromYmd(2024, month, 1);
        GLO.EndDate = Date::fromYmd(2024, month, 28);
        GetTBDateRange::buildAndShow(Money::fromCents(100000), Money::fromCents(130000), nullptr);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<TrialBalanceWindow*>(w); t && t->isVisible() && t->property("seen").isNull()) {
                t->setProperty("seen", true);
                return t;
            }
        return nullptr;
    };
    TrialBalanceWindow* january = open(1);
    TrialBalanceWindow* february = open(2);
    QVERIFY(january && february);
    // Debits come from expenses and credits from income. January shows 200.00 against 500.00;
    // February shows 0.00 against 7.00.
    QCOMPARE(january->debitsField()->text(), QString("200.00"));
    QCOMPARE(january->creditsField()->text(), QString("500.00"));
    QCOMPARE(february->debitsField()->text(), QString("0.00"));
    QCOMPARE(february->creditsField()->text(), QString("7.00"));
    // Work rows are kept per run: January has one row for each of its two codes, and February has
    // one for code 100.
    QCOMPARE(Query(db(), TableId::TBTPS).run(january->run()).count(), qint64(2));
    QCOMPARE(Query(db(), TableId::TBTPS).run(february->run()).count(), qint64(1));

    // The run id is read now, before February's window is closed.
    const qint64 februaryRun = february->run();
    january->close();
    // Events are processed so that cleanup tied to the close takes effect before the rows are
    // counted.
    QApplication::processEvents();
    // Only February's single row survives January's close.
    QCOMPARE(tableRows(db(), TableId::TBTPS), qint64(1));
    QCOMPARE(Query(db(), TableId::TBTPS).run(februaryRun).count(), qint64(1));
    february->close();
    QApplication::processEvents();
    QCOMPARE(tableRows(db(), TableId::TBTPS), qint64(0));
    QCOMPARE(tableRows(db(), TableId::GLEDGER), qint64(0));
}

namespace {
// Keys as a user presses them, into whatever has the focus.
void type(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }
void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(QApplication::focusWidget(), key, mods); }
}  // namespace

void TestFinanceScreens::tabFromADateGoesToTheNextField_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("next");   // the prompt of the entry Tab reaches from the date
    QTest::newRow("income") << "UpdateIncome" << "&Amount:";
    QTest::newRow("expenses") << "UpdateExpenses" << "&Mode";
    QTest::newRow("cheques") << "UpdateCheques" << "Cheque Number:";
    QTest::newRow("banking") << "UpdateBanking" << "&Amount:";
}

// The calendar button beside a date stays clickable but is never a stop of Tab.
void TestFinanceScreens::tabFromADateGoesToTheNextField() {
    QFETCH(QString, form);
    QFETCH(QString, next);
    Record income(TableId::INCOME), expense(TableId::EXPENCES), cheque(TableId::CHEQUES), banking(TableId::BANKING);
    // Only the branch that matches the row's name creates the form.
    std::unique_ptr<UpdateForm> f;
    if (form == "UpdateIncome") f = std::make_unique<UpdateIncome>(Request::Insert, income);
    if (form == "UpdateExpenses") f = std::make_unique<UpdateExpenses>(Request::Insert, expense);
    if (form == "UpdateCheques") f = std::make_unique<UpdateCheques>(Request::Insert, cheque);
    if (form == "UpdateBanking") f = std::make_unique<UpdateBanking>(Request::Insert, banking);
    QString reached;
    bool buttonClickable = false;
    Gui::runWith(*f, [&] { return f->run(); }, [&] {
        DateEditor* date = nullptr;
        // The last date editor among the form's editors is the one used.
        for (FieldEditor* e : f->editors())
            if (auto* d = qobject_cast<DateEditor*>(e)) date = d;
        QVERIFY(date);
        // The calendar button is enabled, so it can still be clicked even though Tab passes over
        // it.
        buttonClickable = date->calendarButton()->isEnabled();
        date->edit()->setFocus();
        press(Qt::Key_Tab);
        // The field reached is the editor whose widget holds the focus, or whose container holds
        // the focused widget.
        for (FieldEditor* e : f->editors())
            if (QApplication::focusWidget() && (QApplication::focusWidget() == e->widget() || e->container()->isAncestorOf(QApplication::focusWidget())))
                reached = e->prompt();
    });
    QVERIFY(buttonClickable);
    QCOMPARE(reached, next);
}

// A treasurer with the keyboard alone: date, Tab, amount, Tab, payer, Tab past the account list,
// the code, Enter. The stored row holds exactly what was typed.
void TestFinanceScreens::keyboardAloneStoresWhatWasTyped() {
    account("Collections", "100", "Income");
    Record r(TableId::INCOME);
    UpdateIncome form(Request::Insert, r);
    const Response resp = Gui::runWith(form, [&] { return form.run(); }, [&] {
        // The date is typed as eight digits with no separators, and is stored as 15 March 2024.
        type("20240315");
        press(Qt::Key_Tab);
        // "1234.50" is stored as 123450 cents.
        type("1234.50");
        press(Qt::Key_Tab);
        type("Mrs Dube");
        // The first Tab lands on the account list and the second moves past it to the code.
        press(Qt::Key_Tab);   // the account list
        press(Qt::Key_Tab);
        type("100");
        // Return accepts the form without a mouse click.
        press(Qt::Key_Return);
    });
    QCOMPARE(resp, Response::Completed);
    const std::vector<Record> saved = Query(db(), TableId::INCOME).fetch();
    QCOMPARE(saved.size(), size_t(1));
    QCOMPARE(saved[0].get(INK::Date), Date::fromYmd(2024, 3, 15));
    QCOMPARE(saved[0].get(INK::Amount), Money::fromCents(123450));
    QCOMPARE(saved[0].get(INK::ReceivedFrom), QString("Mrs Dube"));
    QCOMPARE(saved[0].get(INK::GLCODE), QString("100"));
}

void TestFinanceScreens::trialBalanceWindowByKeyboard_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("caption");   // empty: accepted
    QTest::addColumn<QString>("focused");
    // The books balance: an opening of 1000.00, plus income of 500.00, less expenses of 200.00,
    // gives the closing 1300.00.
    QTest::newRow("a month, balanced") << "2024/01/01" << "2024/01/31" << "" << "";
    QTest::newRow("reversed") << "2024/01/31" << "2024/01/01" << "Date Range Invalid" << "EndDate";
    QTest::newRow("no start") << "" << "2024/01/31" << "Start Date Invalid" << "StartDate";
}

// Start, Tab, end, Tab, the two balances, Enter: the balances land in their fields and books
// that balance are reported so; a reversed range is refused as the day books refuse it.
void TestFinanceScreens::trialBalanceWindowByKeyboard() {
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, caption);
    QFETCH(QString, focused);
    // The same January income and expense as the trial-balance windows test, on codes 100 and 200.
    for (const auto& [t, cents, code] : {std::tuple{TableId::INCOME, 50000, "100"}, std::tuple{TableId::EXPENCES, 20000, "200"}}) {
        Record r(t);
        if (t == TableId::INCOME) r.set(INK::Date, Date::fromYmd(2024, 1, 10)), r.set(INK::Amount, Money::fromCents(cents)), r.set(INK::GLCODE, code);
        else r.set(EXS::Date, Date::fromYmd(2024, 1, 20)), r.set(EXS::Amount, Money::fromCents(cents)), r.set(EXS::GLCODE, code);
        QVERIFY(db().insert(r).ok());
    }
    MessageRecorder messages;
    GetTBDateRange w;
    QString focus;
    bool stayed = false;
    const int result = Gui::runWith(w, [&] { return w.exec(); }, [&] {
        // Ctrl+A and Delete empty the start entry, which has focus, before the typed start goes
        // in.
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_Delete);
        type(start);
        press(Qt::Key_Tab);
        type(end);
        press(Qt::Key_Tab);
        type("1000.00");
        press(Qt::Key_Tab);
        type("1300.00");
        press(Qt::Key_Return);
        // Checked right after Return: a refused range leaves the window open with the focus on the
        // field at fault.
        stayed = w.isVisible();
        focus = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    });
    if (!caption.isEmpty()) {
        QVERIFY(stayed);
        QCOMPARE(messages.lastCaption(), caption);
        QCOMPARE(messages.shown().first().icon, Messages::Icon::Information);
        QCOMPARE(focus, focused);
        return;
    }
    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY(messages.shown().isEmpty());
    // The typed balances are parsed into cents.
    QCOMPARE(w.opening(), Money::fromCents(100000));
    QCOMPARE(w.closing(), Money::fromCents(130000));
    // A new run id keeps these work rows apart from any other run, and the guard is tied to it for
    // the rest of the test.
    const qint64 run = Database::newRunId();
    Ledger::RunGuard guard(db(), run);
    // The build reads the global range, which the accepted window has left holding the typed
    // dates.
    QVERIFY(Ledger::buildTrialBalance(db(), run, GLO.StartDate, GLO.EndDate).status.ok());
    Status st;
    const Ledger::Totals t = Ledger::totals(db(), run, &st);
    QVERIFY(st.ok());
    // 1000.00 plus credits of 500.00, less debits of 200.00, equals 1300.00, so the check
    // balances.
    const TrialBalanceCheck check{w.opening(), w.closing(), t.credit, t.debit};
    QVERIFY(check.balances());
}

QTEST_MAIN(TestFinanceScreens)
#include "tst_finance_screens.moc"
