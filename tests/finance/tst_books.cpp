// The books without windows: ledger posting, the trial balance and its check, import of the
// day books, and the printouts read from their page model.
#include "TableRows.h"
#include "TestData.h"
#include "TestServer.h"
#include "core/CheckedSum.h"
#include "core/Globals.h"
#include "core/GroupTotals.h"
#include "core/Messages.h"
#include "core/Query.h"
#include "finance/Ledger.h"
#include "core/CsvImport.h"
#include "report/PageBuilder.h"
#include "report/ReportProcess.h"
#include "reports/TrialBalanceCheck.h"
#include <QtTest>
#include <sqlite3.h>

using namespace Report;

class TestBooks : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestData> m_data;
    // m_data is created in init and reset in cleanup, so db() works only while a test slot runs;
    // every helper below reaches the database through it.
    Database& db() { return m_data->db(); }

    // Inserts one income row with its date, amount in cents, payer and account. QVERIFY inside a
    // void helper returns only from the helper on failure, so the calling test carries on after a
    // failed insert.
    void income(Date d, qint64 cents, const QString& from, const QString& code, const QString& description = QString()) {
        Record r(TableId::INCOME);
        r.set(INK::Date, d);
        r.set(INK::Amount, Money::fromCents(cents));
        r.set(INK::ReceivedFrom, from);
        r.set(INK::GLCODE, code);
        r.set(INK::GLDESCRIPTION, description);
        QVERIFY(db().insert(r).ok());
    }
    // Works like income but for the expense table: the payee goes into Reason and the mode is
    // always "Cash".
    void expense(Date d, qint64 cents, const QString& to, const QString& code, const QString& description = QString()) {
        Record r(TableId::EXPENCES);
        r.set(EXS::Date, d);
        r.set(EXS::Amount, Money::fromCents(cents));
        r.set(EXS::Reason, to);
        r.set(EXS::Mode, "Cash");
        r.set(EXS::GLCODE, code);
        r.set(EXS::GLDESCRIPTION, description);
        QVERIFY(db().insert(r).ok());
    }
    // Fetches one run's rows ordered by the given key. A failed query is only logged and the
    // caller gets whatever fetch returned, so the tests' size checks are what catch it.
    std::vector<Record> rows(TableId t, qint64 run, const KeyRef& key) {
        Status st;
        std::vector<Record> out = Query(db(), t).run(run).orderBy(key).fetch(&st);
        if (!st.ok()) qWarning("%s", qPrintable(st.message()));
        return out;
    }
    // Rows of every run in both work tables.
    qint64 workRows() { return tableRows(db(), TableId::GLEDGER) + tableRows(db(), TableId::TBTPS); }

    // Builds the named report from its arguments, drives it into a page collector and returns the
    // pages; any failure ends the whole test binary through qFatal. When asked, it copies out the
    // run's totals and the definition so a test can call hooks such as beforePreview afterwards.
    std::vector<Page> print(const QString& name, const Procedures::Args& args, ReportContext::Run* totals = nullptr,
                            ReportDefinition* made = nullptr) {
        const ReportEntry* e = Registry::find(name);
        if (!e) qFatal("no report %s", qPrintable(name));
        const ReportDefinition definition = e->make(args);
        PageCollector pages;
        ReportProcess p(definition, pages);
        Status st = p.open(db());
        // step is called until it returns false; open's status guards the loop, so a failed open
        // never steps.
        while (st.ok() && p.step()) {}
        if (st.ok()) st = p.finish();
        if (!st.ok()) qFatal("%s: %s", qPrintable(name), qPrintable(st.message()));
        if (totals) *totals = p.context();
        if (made) *made = definition;
        return pages.pages();
    }
    static Date day(int y, int m, int d) { return Date::fromYmd(y, m, d); }

private slots:
    // TestData is made fresh before each test function and each data row, so rows inserted by one
    // case never reach the next.
    void init() { m_data = std::make_unique<TestData>(); }
    void cleanup() { m_data.reset(); }

    void postingTakesBothEndsOfTheRange_data();
    void postingTakesBothEndsOfTheRange();
    void ledgerLinesFollowTheirSide();
    void runsAreRepeatableAndKeptApart();
    void stoppedPostingLeavesNothing();
    void trialBalanceLines();
    void balancingCheck_data();
    void balancingCheck();
    void importIsAllOrNone();
    void importCompletesRowsAsTheFormsDo();
    void dayBookPrintout();
    void ledgerGroupAndPageTotals();
    void trialBalancePrintoutCarriesTheCheck();
    void totalsNeverWrap_data();
    void totalsNeverWrap();
};

void TestBooks::postingTakesBothEndsOfTheRange_data() {
    QTest::addColumn<Date>("start");
    QTest::addColumn<Date>("end");
    QTest::addColumn<QStringList>("posted");   // payers and suppliers, in ledger order

    // Rows: "Before" 2014/02/28, "First" 2014/03/01, "Last" 2014/03/31, "After" 2014/04/01,
    // "Supplier" an expense of 2014/03/01.
    QTest::newRow("a month: both ends in, neighbours out") << day(2014, 3, 1) << day(2014, 3, 31) << QStringList{"First", "Last", "Supplier"};
    // For a one-day range the expense also falls on 2014/03/01, so it is posted too.
    QTest::newRow("one day") << day(2014, 3, 1) << day(2014, 3, 1) << QStringList{"First", "Supplier"};
    // A start after the end is not an error: posting succeeds with zero lines.
    QTest::newRow("reversed: nothing") << day(2014, 3, 31) << day(2014, 3, 1) << QStringList{};
    // Two default dates give an empty range, which is still a successful post of no lines.
    QTest::newRow("empty range: nothing") << Date() << Date() << QStringList{};
}

void TestBooks::postingTakesBothEndsOfTheRange() {
    QFETCH(Date, start);
    QFETCH(Date, end);
    QFETCH(QStringList, posted);
    // The four incomes fall on the day before March, its first day, its last day and the day
    // after, so only bounds that include both ends give exactly the expected names.
    income(day(2014, 2, 28), 100, "Before", "A");
    income(day(2014, 3, 1), 100, "First", "A");
    income(day(2014, 3, 31), 100, "Last", "A");
    income(day(2014, 4, 1), 100, "After", "A");
    expense(day(2014, 3, 1), 100, "Supplier", "A");
    const qint64 run = Database::newRunId();
    // IncomeFirst puts income lines ahead of expense lines, which is why "Supplier" comes last in
    // each expected list.
    const Ledger::Result r = Ledger::post(db(), run, start, end, Ledger::Order::IncomeFirst);
    QVERIFY2(r.status.ok(), qPrintable(r.status.message()));
    QCOMPARE(r.lines, qint64(posted.size()));
    QStringList names;
    const Status st = Query(db(), TableId::GLEDGER).run(run).forEach([&](const Record& l) {
        // A ledger line fills only one of RECFROM and PAIDTO, as the next test checks, so joining
        // them gives the payer or the supplier.
        names << l.get(GLE::RECFROM) + l.get(GLE::PAIDTO);
        return true;
    });
    QVERIFY2(st.ok(), qPrintable(st.message()));
    QCOMPARE(names, posted);
}

void TestBooks::ledgerLinesFollowTheirSide() {
    income(day(2020, 5, 1), 12345, "Mrs Dube", "I10", "Collections");
    expense(day(2020, 5, 2), 6789, "Eskom", "E20", "Electricity");
    const qint64 run = Database::newRunId();
    QVERIFY(Ledger::post(db(), run, day(2020, 5, 1), day(2020, 5, 31), Ledger::Order::IncomeFirst).status.ok());
    // Lines are ordered by account code, not by posting order: "E20" sorts before "I10", so the
    // expense comes first.
    const std::vector<Record> lines = rows(TableId::GLEDGER, run, GLE::KEY_GLCODE);
    QCOMPARE(lines.size(), size_t(2));
    const Record& e = lines[0];   // E20 sorts first
    QCOMPARE(e.get(GLE::GLCODE), QString("E20"));
    QCOMPARE(e.get(GLE::EXPENSEAMOUNT), Money::fromCents(6789));
    QCOMPARE(e.get(GLE::INCOMEAMOUNT), Money());
    QCOMPARE(e.get(GLE::RECFROM), QString());
    QCOMPARE(e.get(GLE::PAIDTO), QString("Eskom"));
    QCOMPARE(e.get(GLE::GLDESCRIPTION), QString("Electricity"));
    QCOMPARE(e.get(GLE::DATE), day(2020, 5, 2));
    const Record& i = lines[1];
    QCOMPARE(i.get(GLE::INCOMEAMOUNT), Money::fromCents(12345));
    QCOMPARE(i.get(GLE::EXPENSEAMOUNT), Money());
    QCOMPARE(i.get(GLE::RECFROM), QString("Mrs Dube"));
    QCOMPARE(i.get(GLE::PAIDTO), QString());
}

// Two treasurers at once: each run holds its own lines, a second run of the same range gives
// the same ledger, and removing a run leaves the other alone.
void TestBooks::runsAreRepeatableAndKeptApart() {
    // Five incomes, P1 to P5, of 10.00 to 50.00 fall on 1 to 5 January, and one expense falls on
    // the 3rd. Together they use two accounts, I1 and E1.
    for (int d = 1; d <= 5; ++d) income(day(2021, 1, d), 1000 * d, QStringLiteral("P%1").arg(d), "I1");
    expense(day(2021, 1, 3), 500, "S", "E1");
    // The snapshot leaves out the run id, so the lines of different runs can be compared as
    // strings.
    auto snapshot = [this](qint64 run) {
        QStringList out;
        for (const Record& l : rows(TableId::GLEDGER, run, GLE::KEY_GLCODE))
            out << QStringLiteral("%1 %2 %3 %4").arg(l.get(GLE::GLCODE)).arg(l.get(GLE::DATE).serial()).arg(l.get(GLE::INCOMEAMOUNT).cents()).arg(l.get(GLE::EXPENSEAMOUNT).cents());
        return out;
    };
    // Posts the ledger and builds the trial balance for one run; it is true only if both succeed.
    auto both = [this](qint64 run, Date from, Date to) {
        return Ledger::post(db(), run, from, to, Ledger::Order::IncomeFirst).status.ok() && Ledger::buildTrialBalance(db(), run, from, to).status.ok();
    };
    const qint64 a = Database::newRunId(), b = Database::newRunId();
    QVERIFY(both(a, day(2021, 1, 1), day(2021, 1, 31)));
    // Run b covers 4 and 5 January, so it gets P4 and P5 only; the expense on the 3rd falls
    // outside.
    QVERIFY(both(b, day(2021, 1, 4), day(2021, 1, 5)));
    const QStringList first = snapshot(a);
    // Run a has five incomes plus one expense, six lines. Its trial balance has one row for I1 and
    // one for E1, while run b's has I1 only.
    QCOMPARE(first.size(), 6);
    QCOMPARE(snapshot(b).size(), 2);
    QCOMPARE(rows(TableId::TBTPS, a, TBT::KEYGLCODE).size(), size_t(2));
    QCOMPARE(rows(TableId::TBTPS, b, TBT::KEYGLCODE).size(), size_t(1));

    // Removing run a must leave run b's two lines alone.
    QVERIFY(Ledger::remove(db(), a).ok());
    QCOMPARE(snapshot(b).size(), 2);
    const qint64 again = Database::newRunId();
    QVERIFY(both(again, day(2021, 1, 1), day(2021, 1, 31)));
    // A new run of the same range rebuilds exactly a's lines, in the same order.
    QCOMPARE(snapshot(again), first);
    QVERIFY(Ledger::remove(db(), again).ok());
    {
        // The guard ends at the closing brace. workRows being zero afterwards shows that it
        // removed run b's ledger lines and trial balance rows.
        Ledger::RunGuard guard(db(), b);
    }
    QCOMPARE(workRows(), qint64(0));
}

void TestBooks::stoppedPostingLeavesNothing() {
    // 3000 rows are spread over days 1 to 28 of January 2022.
    for (int i = 0; i < 3000; ++i) income(day(2022, 1, 1 + i % 28), 100, "P", "I1");
    const qint64 run = Database::newRunId();
    int heard = 0;
    // The progress callback returns true on its first call (heard 1) and false on its second
    // (heard 2), which stops the posting.
    const Ledger::Result r = Ledger::post(db(), run, day(2022, 1, 1), day(2022, 12, 31), Ledger::Order::IncomeFirst, [&](int) { return ++heard < 2; });
    // A stop asked for by the caller is reported as success with cancelled set, not as an error
    // status.
    QVERIFY(r.status.ok());
    QVERIFY(r.cancelled);
    // Whatever was posted before the stop is gone from both work tables.
    QCOMPARE(workRows(), qint64(0));
}

// One line per account code, sorted by code, the income as credit and the expenses as debit;
// the description is that of the account's first line with expenses posted first; a row
// without an account has a line of its own.
void TestBooks::trialBalanceLines() {
    // Account I100 gets two rows with different descriptions, M400 gets one income and one
    // expense, and the last row has no account.
    income(day(2023, 6, 1), 30000, "Mass", "I200", "Collections");
    income(day(2023, 6, 2), 20000, "Fete", "I100", "Fundraising");
    income(day(2023, 6, 3), 1, "Odd cent", "I100", "Fundraising (typed again)");
    expense(day(2023, 6, 4), 15000, "Eskom", "E300", "Electricity");
    income(day(2023, 6, 5), 700, "Hall hire", "M400", "Hall, as income");
    expense(day(2023, 6, 6), 250, "Plumber", "M400", "Hall, as expense");
    income(day(2023, 6, 7), 999, "Unbooked", "");
    auto lines = [this](qint64 run) {
        QStringList got;
        for (const Record& t : rows(TableId::TBTPS, run, TBT::KEYGLCODE))
            got << QStringLiteral("%1|%2|%3|%4").arg(t.get(TBT::GLCode), t.get(TBT::GLCodeAndDescription)).arg(t.get(TBT::Debit).cents()).arg(t.get(TBT::Credit).cents());
        return got;
    };
    // The empty code sorts first with a credit of 999. I100's credit is 20000 + 1 = 20001 under
    // its first description. M400 keeps the expense's description because expenses come first,
    // with a debit of 250 and a credit of 700.
    const QStringList expected = {"||0|999", "E300|Electricity|15000|0", "I100|Fundraising|0|20001", "I200|Collections|0|30000", "M400|Hall, as expense|250|700"};
    // Summed straight from the books, as the trial balance is built ...
    const qint64 run = Database::newRunId();
    // This run has no ledger lines; the sums come from the income and expense tables directly.
    QVERIFY(Ledger::buildTrialBalance(db(), run, day(2023, 6, 1), day(2023, 6, 30)).status.ok());
    QCOMPARE(lines(run), expected);
    // ... and from ledger lines posted expenses first: the same rows.
    const qint64 posted = Database::newRunId();
    QVERIFY(Ledger::post(db(), posted, day(2023, 6, 1), day(2023, 6, 30), Ledger::Order::ExpensesFirst).status.ok());
    // writeTrialBalance sums the ledger lines already posted for this run.
    QVERIFY(Ledger::writeTrialBalance(db(), posted).ok());
    QCOMPARE(lines(posted), expected);
    Status st;
    // The first run's totals are a debit of 15000 + 250 = 15250 and a credit of 999 + 20001 +
    // 30000 + 700 = 51700.
    const Ledger::Totals totals = Ledger::totals(db(), run, &st);
    QVERIFY(st.ok());
    QCOMPARE(totals.debit, Money::fromCents(15250));
    QCOMPARE(totals.credit, Money::fromCents(51700));
}

void TestBooks::balancingCheck_data() {
    QTest::addColumn<qint64>("opening");
    QTest::addColumn<qint64>("income");
    QTest::addColumn<qint64>("expenses");
    QTest::addColumn<qint64>("closing");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");

    // Each row gives a caption and a text; the texts for "out" have three parts joined by '|'.
    const QString ok = QStringLiteral("Your Trial Balance balances!");
    // The closing should be opening plus income less expenses: 1,000.00 + 500.00 − 200.00 =
    // 1,300.00, matched exactly.
    QTest::newRow("balances at 1,300.00") << qint64(100000) << qint64(50000) << qint64(20000) << qint64(130000) << "Trial Balance in order" << ok;
    QTest::newRow("out at 1,250.00") << qint64(100000) << qint64(50000) << qint64(20000) << qint64(125000) << "Trial Balance Out"
                                     << "The Trial Balance does not balance... |The closing balance should be R    1,300.00 but it is R    1,250.00|Please check!";
    // A difference of one cent is enough to be out.
    QTest::newRow("out by one cent") << qint64(100000) << qint64(50000) << qint64(20000) << qint64(130001) << "Trial Balance Out"
                                     << "The Trial Balance does not balance... |The closing balance should be R    1,300.00 but it is R    1,300.01|Please check!";
    // −500.00 + 100.00 − 700.10 = −1,100.10 exactly, so negative balances are checked the same
    // way.
    QTest::newRow("overdrawn, balances") << qint64(-50000) << qint64(10000) << qint64(70010) << qint64(-110010) << "Trial Balance in order" << ok;
    // The negative expected amount keeps its minus sign inside the same field width as the
    // positive ones.
    QTest::newRow("overdrawn, out") << qint64(-50000) << qint64(0) << qint64(0) << qint64(0) << "Trial Balance Out"
                                    << "The Trial Balance does not balance... |The closing balance should be R     -500.00 but it is R        0.00|Please check!";
    // Sums far past what a double keeps to the cent.
    QTest::newRow("large sums stay exact") << qint64(9007199254740993) << qint64(1) << qint64(0) << qint64(9007199254740994) << "Trial Balance in order" << ok;
}

void TestBooks::balancingCheck() {
    QFETCH(qint64, opening);
    QFETCH(qint64, income);
    QFETCH(qint64, expenses);
    QFETCH(qint64, closing);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    // The initializer order is opening, closing, income, expenses, which differs from the order of
    // the data columns.
    const TrialBalanceCheck c{Money::fromCents(opening), Money::fromCents(closing), Money::fromCents(income), Money::fromCents(expenses)};
    QCOMPARE(c.caption(), caption);
    QCOMPARE(c.text(), text);
    // The icon follows balances(): Information when the books balance, Question when they are out.
    QCOMPARE(c.icon(), c.balances() ? Messages::Icon::Information : Messages::Icon::Question);
}

void TestBooks::importIsAllOrNone() {
    CsvImport in(TableId::INCOME);
    // Only the third data row has a bad amount; "12.5", with one decimal place, is accepted, since
    // just one problem is reported.
    const Status st = in.run(db(), QStringLiteral("Date,Amount,ReceivedFrom\n"
                                                  "2024/01/05,100.00,Mass\n"
                                                  "2024/01/06,12.5,Fete\n"
                                                  "2024/01/07,twelve,Bad amount\n"));
    QVERIFY(!st.ok());
    // Even the two valid rows before the bad one are not kept.
    QCOMPARE(Query(db(), TableId::INCOME).count(), qint64(0));
    QCOMPARE(in.problems().size(), 1);
    QVERIFY2(in.problems().first().startsWith("line 4"), qPrintable(in.problems().first()));
}

void TestBooks::importCompletesRowsAsTheFormsDo() {
    CsvImport chart(TableId::CHARTACC);
    QVERIFY(chart.run(db(), QStringLiteral("GLDESCRIPTION,GLCODE,INCOMEOREXPENSE\nCollections,100,\nRent,200,Expense\nDonations,110,Income\n")).ok());
    QStringList accounts;
    for (const Record& a : Query(db(), TableId::CHARTACC).orderBy(CHA::KEYRECNO).fetch())
        accounts << QStringLiteral("%1 %2 %3 %4").arg(a.get(CHA::RECNO)).arg(a.get(CHA::GLCODE), a.get(CHA::INCOMEOREXPENSE), a.get(CHA::Type));
    // Records are numbered 1, 2, 3 in file order. An empty INCOMEOREXPENSE is filled as Income,
    // and Type is 1 for income accounts and 2 for expense accounts.
    QCOMPARE(accounts, (QStringList{"1 100 Income 1", "2 200 Expense 2", "3 110 Income 1"}));

    CsvImport inc(TableId::INCOME);
    // The three incomes are a blank description for a known code, an unknown code with its own
    // description, and the code of an expense account.
    QVERIFY(inc.run(db(), QStringLiteral("Date,Amount,ReceivedFrom,GLCODE,GLDESCRIPTION\n"
                                         "2024/02/01,1234.56,Mass,100,\n"
                                         "2024/02/02,1.00,Typed,999,Kept as given\n"
                                         "2024/02/03,2.00,Wrong side,200,Kept too\n")).ok());
    QStringList got;
    for (const Record& r : Query(db(), TableId::INCOME).orderBy(INK::KEYDATE).fetch())
        got << QStringLiteral("%1 %2 %3 %4").arg(r.get(INK::Amount).cents()).arg(r.get(INK::GLCODE), r.get(INK::GLDESCRIPTION)).arg(r.get(INK::NUMBER) > 0);
    // Only the blank description is filled from the chart (100 becomes Collections). A given
    // description is kept even when the code is unknown or belongs to an expense account, and
    // every row gets a positive NUMBER. "1234.56" becomes 123456 cents.
    QCOMPARE(got, (QStringList{"123456 100 Collections 1", "100 999 Kept as given 1", "200 200 Kept too 1"}));
    CsvImport exs(TableId::EXPENCES);
    QVERIFY(exs.run(db(), QStringLiteral("Date,Amount,Reason,Mode,GLCODE\n2024/02/01,50.00,Landlord,Cash,200\n")).ok());
    // An expense file with no description column also has it filled from the chart: code 200 gives
    // "Rent".
    QCOMPARE(Query(db(), TableId::EXPENCES).fetch().front().get(EXS::GLDESCRIPTION), QString("Rent"));
}

void TestBooks::dayBookPrintout() {
    income(day(2014, 2, 28), 100, "Before", "");
    income(day(2014, 3, 1), 25050, "First day", "");
    income(day(2014, 3, 31), 1000, "Last day", "");
    income(day(2014, 4, 1), 100, "After", "");
    // The report reads its range from these globals, not from arguments, so they must be set
    // before print.
    GLO.StartDate = day(2014, 3, 1);
    GLO.EndDate = day(2014, 3, 31);
    const std::vector<Page> pages = print(QStringLiteral("PrintIncomeByDateRange"), {});
    QCOMPARE(pages.size(), size_t(1));
    const QStringList t = pages[0].texts();
    QVERIFY(t.contains("INCOME"));
    QVERIFY(t.contains("For the date range : 2014/03/01 to 2014/03/31"));
    QVERIFY(t.contains("First day"));
    QVERIFY(t.contains("Last day"));
    QVERIFY(!t.contains("Before"));
    QVERIFY(!t.contains("After"));
    QVERIFY(t.contains("Total"));
    // The total covers only the two rows in range: 250.50 + 10.00 = 260.50.
    QVERIFY2(t.contains("260.50"), qPrintable(t.join('|')));
}

// Income of 1.00 a line over two accounts, enough for several pages: each account's total
// counts its own lines only, and each page's total the lines printed on that page.
void TestBooks::ledgerGroupAndPageTotals() {
    // 100 income lines go to A100 over January and 60 go to B200 over February, each of 1.00; B200
    // also gets one expense of 5.50.
    for (int i = 0; i < 100; ++i) income(day(2019, 1, 1 + i % 28), 100, QStringLiteral("Payer A%1").arg(i), "A100", "First account");
    for (int i = 0; i < 60; ++i) income(day(2019, 2, 1 + i % 28), 100, QStringLiteral("Payer B%1").arg(i), "B200", "Second account");
    expense(day(2019, 1, 15), 550, "Supplier", "B200", "Second account");
    GLO.StartDate = day(2019, 1, 1);
    GLO.EndDate = day(2019, 12, 31);
    const qint64 run = Database::newRunId();
    // The guard removes this run's lines when the test function returns, including after a failed
    // check.
    Ledger::RunGuard guard(db(), run);
    QVERIFY(Ledger::post(db(), run, GLO.StartDate, GLO.EndDate, Ledger::Order::IncomeFirst).status.ok());
    // The general ledger report reads the lines of the run passed as its argument.
    const std::vector<Page> pages = print(QStringLiteral("PrintGLReport"), {{Arg::run(), run}});
    QVERIFY2(pages.size() >= 3, "the fixture should fill several pages");

    QStringList all;
    int payers = 0;
    for (const Page& p : pages) {
        const QStringList t = p.texts();
        all << t;
        // Every payer text starts with "Payer ", so counting them gives the income lines printed
        // on this page.
        const int here = int(t.filter(QRegularExpression("^Payer ")).size());
        payers += here;
        // The page's income total follows "Page Totals:"; the expense total comes after it.
        const qsizetype at = t.indexOf("Page Totals:");
        QVERIFY(at >= 0);
        // At 1.00 a line, the page's income total equals its line count; for example, 37 lines
        // give "37.00".
        QCOMPARE(t.value(at + 1), QStringLiteral("%1.00").arg(here));
        QVERIFY(t.contains("GENERAL LEDGER FOR THE DATE RANGE 2019/01/01 TO 2019/12/31"));
    }
    // Every payer line is printed exactly once across all pages.
    QCOMPARE(payers, 160);
    // The texts of all pages are joined, so a group that spans a page break is still seen in
    // order.
    const qsizetype a = all.indexOf("First account"), b = all.indexOf("Second account");
    QVERIFY(a >= 0 && b > a);
    // "Totals:" then the account's income and, where there is any, its expenses.
    QList<QStringList> groupTotals;
    for (qsizetype i = 0; i < all.size(); ++i)
        if (all[i] == "Totals:") groupTotals << all.mid(i + 1, 2);
    // A100 totals 100 × 1.00 = 100.00 with no expenses; B200 totals 60.00 of income and 5.50 of
    // expenses.
    QCOMPARE(groupTotals.size(), 2);
    QCOMPARE(groupTotals[0].value(0), QString("100.00"));
    QCOMPARE(groupTotals[1].value(0), QString("60.00"));
    QCOMPARE(groupTotals[1].value(1), QString("5.50"));
}

void TestBooks::trialBalancePrintoutCarriesTheCheck() {
    // The codes 100, 110 and 200 test the print order.
    income(day(2024, 3, 1), 30000, "Mass", "100", "Collections");
    income(day(2024, 3, 2), 20000, "Fete", "110", "Donations");
    expense(day(2024, 3, 3), 20000, "Landlord", "200", "Rent");
    GLO.StartDate = day(2024, 3, 1);
    GLO.EndDate = day(2024, 3, 31);
    const qint64 run = Database::newRunId();
    Ledger::RunGuard guard(db(), run);
    // Only trial balance rows, with no ledger lines, are needed for this printout.
    QVERIFY(Ledger::buildTrialBalance(db(), run, GLO.StartDate, GLO.EndDate).status.ok());
    ReportContext::Run totals;
    ReportDefinition definition;
    const std::vector<Page> pages =
        print(QStringLiteral("PrintTrialBalancexx"), {{Arg::run(), run}, {Arg::opening(), 100000}, {Arg::closing(), 125000}}, &totals, &definition);
    QCOMPARE(pages.size(), size_t(1));
    const QStringList t = pages[0].texts();
    QVERIFY(t.contains("TRIAL BALANCE FOR THE PERIOD 2024/03/01 TO 2024/03/31"));
    QVERIFY(t.indexOf("100") < t.indexOf("110") && t.indexOf("110") < t.indexOf("200"));
    for (const char* label : {"Opening Bank Balance:", "Plus Income:", "Minus Expenses:", "Movement:", "Closing Bank Balance:"})
        QVERIFY2(t.contains(label), label);
    // Movement is income less expenses: 300.00 + 200.00 − 200.00 = 300.00, so the closing should
    // be 1,000.00 + 300.00 = 1,300.00.
    QCOMPARE(t.value(t.indexOf("Movement:") + 1), QString("300.00"));
    QCOMPARE(t.value(t.indexOf("Closing balance should be:") + 1), QString("1,300.00"));

    // The recorder must exist before beforePreview runs, so that the message it shows is counted.
    MessageRecorder messages;
    QVERIFY(definition.beforePreview);
    // Given the run's totals, the hook shows exactly one message, because the closing of 1,250.00
    // differs from the expected 1,300.00.
    definition.beforePreview(totals);
    QCOMPARE(messages.shown().size(), 1);
    QCOMPARE(messages.lastCaption(), QString("Trial Balance Out"));
    QVERIFY(messages.lastText().contains("should be R    1,300.00 but it is R    1,250.00"));
}

// Amounts at the form's width and far past it, with totals up to and past what 64 bits hold: a
// total is printed whole with its cents, or the user reads why there is none; it never wraps.
void TestBooks::totalsNeverWrap_data() {
    QTest::addColumn<qint64>("cents");      // each income row
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("oneAccount");   // all rows booked to one account, else one each
    QTest::addColumn<QString>("total");     // the day book's total; empty: too large
    const qint64 widest = 99999999999;      // 999999999.99, as wide as the form's picture shows
    const qint64 sixteenDigits = 999999999999999999;   // 9999999999999999.99
    // 3 × 999,999,999.99 = 2,999,999,999.97, all in one account.
    QTest::newRow("at the form's width") << widest << 3 << true << "2999999999.97";
    // 9 × 9,999,999,999,999,999.99 = 89,999,999,999,999,999.91, which still fits a signed 64-bit
    // count of cents.
    QTest::newRow("the largest total, one account each") << sixteenDigits << 9 << false << "89999999999999999.91";
    // Older rows may carry a sign: the widest total there is keeps its cents too.
    QTest::newRow("the largest negative total") << -sixteenDigits << 9 << false << "-89999999999999999.91";
    // A tenth such row would pass the largest signed 64-bit value, so every total must report too
    // large instead.
    QTest::newRow("would wrap, one account") << sixteenDigits << 10 << true << "";
    QTest::newRow("would wrap, one account each") << sixteenDigits << 10 << false << "";
}

void TestBooks::totalsNeverWrap() {
    QFETCH(qint64, cents);
    QFETCH(int, rows);
    QFETCH(bool, oneAccount);
    QFETCH(QString, total);
    // All rows fall on 15 May; with oneAccount they share code 100, otherwise they get codes 100,
    // 101 and so on.
    for (int i = 0; i < rows; ++i) income(day(2024, 5, 15), cents, QStringLiteral("Payer %1").arg(i), oneAccount ? QStringLiteral("100") : QString::number(100 + i));
    GLO.StartDate = day(2024, 5, 1);
    GLO.EndDate = day(2024, 5, 31);
    const QString tooLarge = CheckedSum::tooLarge().message();

    // The day book, on paper and on the text grid.
    for (const bool cells : {false, true}) {
        PageCollector pages;
        pages.setCharacterCells(cells);
        // ReportProcess::run does what print does in one call, but it returns the status instead
        // of aborting.
        const Status st = ReportProcess::run(Registry::find(QStringLiteral("PrintIncomeByDateRange"))->make({}), db(), pages);
        // An empty expected total means the sum overflows, so the report must fail with the
        // too-large message rather than print.
        if (total.isEmpty()) {
            QCOMPARE(st.message(), tooLarge);
            continue;
        }
        QVERIFY2(st.ok(), qPrintable(st.message()));
        QStringList texts;
        for (const Page& p : pages.pages()) texts << p.texts();
        QVERIFY2(texts.contains(total), qPrintable((cells ? QStringLiteral("text grid: ") : QStringLiteral("paper: ")) + texts.join('|')));
    }

    // Totals read one per group (as the salary summaries read them) are added up the same way.
    GroupTotals perDay(db(), TableId::INCOME);
    perDay.groupBy(INK::Date).sum(INK::Amount);
    qint64 summed = 0;
    const Status grouped = perDay.forEach([&](const Record& r) {
        summed = r.get(INK::Amount).cents();
        return true;
    });
    if (total.isEmpty()) QCOMPARE(grouped.message(), tooLarge);
    else QCOMPARE(summed, cents * rows);

    // The trial balance: the sums per account are the engine's, the window's totals and the
    // printout's are added up here; whichever does not fit says so.
    const qint64 run = Database::newRunId();
    Ledger::RunGuard guard(db(), run);
    const Ledger::Result built = Ledger::buildTrialBalance(db(), run, GLO.StartDate, GLO.EndDate);
    // With one account the engine's per-account sum already overflows, so the build fails and
    // nothing more is checked.
    if (total.isEmpty() && oneAccount) {
        QCOMPARE(built.status.message(), tooLarge);
        return;
    }
    // With one account each, every per-account sum fits; only the sum over all accounts can
    // overflow.
    QVERIFY2(built.status.ok(), qPrintable(built.status.message()));
    Status st;
    const Ledger::Totals t = Ledger::totals(db(), run, &st);
    PageCollector pages;
    const Status printed = ReportProcess::run(Registry::find(QStringLiteral("PrintTrialBalancexx"))->make({{Arg::run(), run}}), db(), pages);
    // In that case the totals and the printout both add past 64 bits, and both report too large.
    if (total.isEmpty()) {
        QCOMPARE(st.message(), tooLarge);
        QCOMPARE(printed.message(), tooLarge);
        return;
    }
    QVERIFY2(st.ok() && printed.ok(), qPrintable(st.message() + printed.message()));
    // The credit equals rows × cents; for example, 9 × 999999999999999999 cents.
    QCOMPARE(t.credit, Money::fromCents(cents * rows));
}

VESPERON_TEST_BOTH_ENGINES(TestBooks)
#include "tst_books.moc"
