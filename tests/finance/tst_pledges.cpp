/*
 * Tests of pledges. They cover PledgeRules::run's booking and cancelling, the repeat-date question
 * in GetMonthlyPledgesDetail, the UpdatePledges form, the Pledges list for one parishioner, the
 * date-range printout, CSV import and the command line. Helpers write parishioners and pledge rows
 * straight to the database and count pledges on a date; each case starts from its own TestData.
 * The booking cases share one rule: booking a date that already has pledges needs confirming. In
 * the window that is a Yes answer; on the command line it is --again. Both the mode saved by the
 * form and the mode taken on import come from the parishioner's METHOD.
 */
#include "CliRun.h"
#include "Gui.h"
#include "ReportPages.h"
#include "TestData.h"
#include "TestServer.h"
#include "core/Messages.h"
#include "finance/PledgeRules.h"
#include "finance/PledgeWindows.h"
#include "registers/Corvane.h"
#include "core/CsvImport.h"
#include "reports/Scrivel.h"
#include "ui/BrowseList.h"
#include "ui/FieldEditors.h"
#include "ui/ProcessWindow.h"
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace Report;

// Pledges: the auto-enter run and its second-run question, the form's mode, one parishioner's
// list, the printout's sums, and the command line.
class TestPledges : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void autoEnterBooksEveryParishioner();
    void cancelKeepsWhatWasBooked();
    void secondRunAsksFirst_data();
    void secondRunAsksFirst();
    void storedModeIsTheParishioners();
    void listShowsOneParishionerOnly();
    void printoutSumsPerParishionerSkippingZero();
    void importTakesTheParishionersMode();
    void commandLine();

private:
    // Made the current directory in initTestCase so relative files the code writes stay inside it.
    QTemporaryDir m_cwd;
};

namespace {
// Dereferences the parse result unchecked, so text must be a valid amount such as "75.25". Nothing
// here is random.
Money rand(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

// An inactive parishioner is marked by ">" in Inactive. The number returned is the one assigned by
// the insert.
qint64 addParishioner(Database& db, const QString& surname, Money pledge, const QString& method = QString(), bool inactive = false) {
    Record p(TableId::PARISHN);
    p.set(PAR::Surname, surname);
    p.set(PAR::FirstName, QStringLiteral("Jo"));
    p.set(PAR::PLEDGE, pledge);
    p.set(PAR::METHOD, method);
    p.set(PAR::Inactive, inactive ? ">" : "");
    // Stops the whole run rather than let a case go on without its data.
    if (!db.insert(p).ok()) qFatal("parishioner not stored");
    return p.get(PAR::Number);
}

void addPledge(Database& db, qint64 who, Date when, Money amount) {
    Record r(TableId::PLEDGE);
    r.set(PLE::NUMBER, who);
    r.set(PLE::Date, when);
    r.set(PLE::Amount, amount);
    if (!db.insert(r).ok()) qFatal("pledge not stored");
}

// Counts pledge rows with exactly this date, over all parishioners.
qint64 pledgesOn(Database& db, Date d) { return Query(db, TableId::PLEDGE).where(Cond::eq(PLE::Date, d)).count(); }

}  // namespace

void TestPledges::initTestCase() {
    QDir::setCurrent(m_cwd.path());
    Corvane::INIT(nullptr, nullptr);
    Scrivel::INIT(nullptr, nullptr);
}

void TestPledges::autoEnterBooksEveryParishioner() {
    TestData data;
    const qint64 a = addParishioner(data.db(), QStringLiteral("Active"), rand("150"), QStringLiteral("Cash"));
    const qint64 z = addParishioner(data.db(), QStringLiteral("Zero"), Money());
    const qint64 i = addParishioner(data.db(), QStringLiteral("Gone"), rand("75.25"), QString(), true);
    const Date day = Date::fromYmd(2026, 11, 1);
    const PledgeRules::Outcome r = PledgeRules::run(data.db(), day);
    QVERIFY(r.status.ok());
    // Three rows: the run books inactive and zero-pledge parishioners too, the zero one for an
    // empty Money().
    QCOMPARE(r.written, qint64(3));
    std::map<qint64, Money> booked;
    for (const Record& p : Query(data.db(), TableId::PLEDGE).fetch()) {
        QCOMPARE(p.get(PLE::Date), day);
        QVERIFY(p.get(PLE::Mode).isEmpty());   // the run books the amount only
        booked[p.get(PLE::NUMBER)] = p.get(PLE::Amount);
    }
    // Equal only if exactly these three numbers were booked, each with its own pledge.
    QCOMPARE(booked, (std::map<qint64, Money>{{a, rand("150")}, {z, Money()}, {i, rand("75.25")}}));
}

void TestPledges::cancelKeepsWhatWasBooked() {
    TestData data;
    {
        // The 3000 inserts are committed together. This many parishioners lets the run work in
        // several slices before the cancel takes effect.
        Transaction t(data.db());
        for (int n = 0; n < 3000; ++n) addParishioner(data.db(), QStringLiteral("P%1").arg(n), rand("10"));
        QVERIFY(t.commit().ok());
    }
    // Cancelled at the first progress report: the slices done so far are kept, no more.
    const PledgeRules::Outcome r = PledgeRules::run(data.db(), Date::fromYmd(2026, 11, 1), [](int) { return false; });
    QVERIFY(r.status.ok());
    QVERIFY(r.cancelled);
    QVERIFY(r.written > 0 && r.written < 3000);
    // The count the outcome reports matches what is actually stored.
    QCOMPARE(Query(data.db(), TableId::PLEDGE).count(), r.written);
}

void TestPledges::secondRunAsksFirst_data() {
    QTest::addColumn<bool>("earlier");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<qint64>("rows");
    QTest::addColumn<int>("questions");
    // Columns: whether a run already booked the day, the answer given, the pledges expected on
    // that day and the questions expected.
    QTest::newRow("first run: no question") << false << false << qint64(2) << 0;
    QTest::newRow("second run, No: nothing added") << true << false << qint64(2) << 1;
    // Two parishioners booked twice each: 2 × 2 = 4 rows.
    QTest::newRow("second run, Yes: a second row each") << true << true << qint64(4) << 1;
}

void TestPledges::secondRunAsksFirst() {
    QFETCH(bool, earlier);
    QFETCH(bool, yes);
    TestData data;
    addParishioner(data.db(), QStringLiteral("One"), rand("10"));
    addParishioner(data.db(), QStringLiteral("Two"), rand("20"));
    const Date day = Date::fromYmd(2026, 12, 1);
    if (earlier) QVERIFY(PledgeRules::run(data.db(), day).status.ok());
    MessageRecorder messages;
    // The preset answer is what the question asked in the window receives.
    messages.answer(yes ? Messages::Yes : Messages::No);
    GetMonthlyPledgesDetail w;
    Gui::runWith(w, [&] { return w.exec(); }, [&] {
        QTest::keyClicks(w.dateEdit(), "2026/12/01");
        QTest::mouseClick(w.runButton(), Qt::LeftButton);
        // The window stays open for another date.
        QVERIFY(w.isVisible());
    });
    // QTEST compares against the named column of the current data row.
    QTEST(pledgesOn(data.db(), day), "rows");
    QTEST(int(messages.shown().size()), "questions");
    if (!messages.shown().isEmpty()) {
        QCOMPARE(messages.lastCaption(), QStringLiteral("Auto enter pledges"));
        // The question names the number of pledges already on the date and the date itself.
        QVERIFY(messages.lastText().contains(QStringLiteral("already 2 pledges dated 2026/12/01")));
    }
}

void TestPledges::storedModeIsTheParishioners() {
    TestData data;
    const qint64 who = addParishioner(data.db(), QStringLiteral("Mode"), rand("10"), QStringLiteral("Debit Order"));
    Record r(TableId::PLEDGE);
    r.set(PLE::NUMBER, who);
    UpdatePledges form(Request::Insert, r);
    const Response resp = Gui::runWith(form, [&] { return form.run(); }, [&] {
        QTest::keyClicks(static_cast<QLineEdit*>(form.editor(PLE::Date)->widget()), "2026/11/01");
        auto* amount = static_cast<QLineEdit*>(form.editor(PLE::Amount)->widget());
        // Selecting first makes the typed text replace whatever the amount field held.
        amount->selectAll();
        QTest::keyClicks(amount, "99.95");
        auto* mode = static_cast<QLineEdit*>(form.editor(PLE::Mode)->widget());
        // "Cash" is typed and Return pressed to save, yet the stored mode below is the
        // parishioner's "Debit Order".
        QTest::keyClicks(mode, "Cash");
        QTest::keyClick(mode, Qt::Key_Return);
    });
    QCOMPARE(resp, Response::Completed);
    const std::vector<Record> rows = Query(data.db(), TableId::PLEDGE).fetch();
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].get(PLE::Mode), QStringLiteral("Debit Order"));
    QCOMPARE(rows[0].get(PLE::Amount), rand("99.95"));
}

void TestPledges::listShowsOneParishionerOnly() {
    TestData data;
    const qint64 mine = addParishioner(data.db(), QStringLiteral("Mine"), rand("10"));
    const qint64 other = addParishioner(data.db(), QStringLiteral("Other"), rand("10"));
    // Three dated pledges each for the two parishioners, interleaved, so the list must filter
    // rather than just show the first rows.
    for (int d = 1; d <= 3; ++d) {
        addPledge(data.db(), other, Date::fromYmd(2026, d, 1), rand("5"));
        addPledge(data.db(), mine, Date::fromYmd(2026, d, 2), rand("7"));
    }
    Pledges w(mine);
    QVERIFY(Gui::showActive(&w));
    QCOMPARE(w.list()->count(), qint64(3));
    for (const Record& r : w.list()->rows()) QCOMPARE(r.get(PLE::NUMBER), mine);
    // The heading names the parishioner.
    QStringList shown;
    for (const QLineEdit* e : w.findChildren<QLineEdit*>()) shown << e->text();
    // The heading shows surname and first name joined by "-". The failure message lists every text
    // shown.
    QVERIFY2(shown.contains(QStringLiteral("Mine-Jo")), qPrintable(shown.join(QLatin1Char('|'))));
}

void TestPledges::printoutSumsPerParishionerSkippingZero() {
    TestData data;
    const qint64 three = addParishioner(data.db(), QStringLiteral("Three"), rand("10"));
    const qint64 zero = addParishioner(data.db(), QStringLiteral("Zero"), Money());
    const qint64 outside = addParishioner(data.db(), QStringLiteral("Outside"), rand("10"));
    // Three's pledges on both range ends and between sum to 10 + 20.50 + 30 = 60.50. Zero pledged
    // nothing, and Outside's pledge falls the day after the range.
    const Date from = Date::fromYmd(2026, 1, 1), to = Date::fromYmd(2026, 3, 31);
    addPledge(data.db(), three, from, rand("10"));
    addPledge(data.db(), three, Date::fromYmd(2026, 2, 1), rand("20.50"));
    addPledge(data.db(), three, to, rand("30"));
    addPledge(data.db(), zero, Date::fromYmd(2026, 2, 1), Money());
    addPledge(data.db(), outside, to.addDays(1), rand("40"));
    GLO.StartDate = from;
    GLO.EndDate = to;
    const std::vector<Page> pages = reportPages(data.db(), QStringLiteral("PrintPledgesByDateRange"));
    QCOMPARE(pages.size(), size_t(1));
    const QStringList t = pages[0].texts();
    QVERIFY(t.contains(QStringLiteral("PLEDGES RECEIVED FOR THE DATE RANGE 2026/01/01 TO 2026/03/31")));
    QCOMPARE(t.count(QStringLiteral("Three - Jo")), 1);
    // The sum is the text right after the name.
    QCOMPARE(t.at(t.indexOf(QStringLiteral("Three - Jo")) + 1), QStringLiteral("60.50"));
    QVERIFY(!t.contains(QStringLiteral("Zero - Jo")));
    QVERIFY(!t.contains(QStringLiteral("Outside - Jo")));
    // The grand total equals Three's sum, since the others are left out.
    QCOMPARE(t.at(t.indexOf(QStringLiteral("Total amount received:")) + 1), QStringLiteral("60.50"));
}

void TestPledges::importTakesTheParishionersMode() {
    TestData data;
    const qint64 who = addParishioner(data.db(), QStringLiteral("Card"), rand("10"), QStringLiteral("Card"));
    CsvImport import(TableId::PLEDGE);
    // The file says Cash, but the stored mode is the parishioner's Card.
    QVERIFY(import.run(data.db(), QStringLiteral("NUMBER,Date,Amount,Mode\n%1,2026/11/01,12.50,Cash\n").arg(who)).ok());
    const std::vector<Record> rows = Query(data.db(), TableId::PLEDGE).fetch();
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].get(PLE::Mode), QStringLiteral("Card"));
    // A row for nobody: the file is refused whole, the line named.
    CsvImport bad(TableId::PLEDGE);
    QVERIFY(!bad.run(data.db(), QStringLiteral("NUMBER,Date,Amount\n%1,2026/12/01,1\n%2,2026/12/01,1\n").arg(who).arg(who + 50)).ok());
    QCOMPARE(bad.problems().size(), 1);
    QVERIFY(bad.problems().first().startsWith(QStringLiteral("line 3")));
    // Still only the row from the first import.
    QCOMPARE(Query(data.db(), TableId::PLEDGE).count(), qint64(1));
}

void TestPledges::commandLine() {
    TestData data;
    addParishioner(data.db(), QStringLiteral("One"), rand("10"));
    addParishioner(data.db(), QStringLiteral("Two"), rand("20"));
    // The test's own connection is closed before the command-line runs use the database named by
    // cliArgs.
    Database::closeCurrent();
    const QStringList book = data.cliArgs() + QStringList{"pledges", "auto", "--date", "2026/11/01"};
    CliRun r = CliRun::run(book);
    QCOMPARE(r.code, 0);
    // The output is the number of pledges written: one for each of the two parishioners.
    QCOMPARE(r.out.trimmed(), QStringLiteral("2"));
    // A second run for the same date needs saying so.
    r = CliRun::run(book);
    // Exit code 1 when the date already has pledges and --again is not given.
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("already 2 pledges dated 2026/11/01")), qPrintable(r.err));
    // --again books the date a second time, adding 2 more rows.
    QCOMPARE(CliRun::run(book + QStringList{"--again"}).code, 0);
    // Month 13 is refused with exit code 2, and nothing is written, so the count below stays at 4.
    QCOMPARE(CliRun::run(data.cliArgs() + QStringList{"pledges", "auto", "--date", "2026/13/01"}).code, 2);
    QCOMPARE(pledgesOn(data.db(), Date::fromYmd(2026, 11, 1)), qint64(4));
}

VESPERON_TEST_BOTH_ENGINES(TestPledges, "commandLine")
#include "tst_pledges.moc"
