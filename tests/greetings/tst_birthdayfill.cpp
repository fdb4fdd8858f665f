/*
 * Tests the fill that copies parishioner rows into the BIRTDAYS work table under a run id. It
 * checks who each kind lists for a given today, which fields the copied rows carry, that two runs
 * stay apart, that a cancelled fill leaves neither rows nor an open transaction, and that progress
 * reaches 100. Each test builds its own TestData database and inserts kParish through
 * addParishioner. Where the kind depends on today, the test pins the date with Clock::setToday
 * before filling. It then reads the run's rows back by surname.
 */
#include "core/Clock.h"
#include "core/Query.h"
#include "TestData.h"
#include "greetings/BirthdayFill.h"
#include "registers/ParishionerDerived.h"

#include <QTest>

using Kind = BirthdayFill::Kind;
// Lets QTest::addColumn<Kind> and QFETCH carry the enum through the data rows of whoIsListed.
Q_DECLARE_METATYPE(BirthdayFill::Kind)

namespace {

// One parishioner's input: day 0 with an empty month stands for no date, and inactive defaults to
// false so only rows that pass true are marked.
struct Person {
    const char* surname;
    int bornDay;
    const char* bornMonth;
    int wedDay;
    const char* wedMonth;
    bool inactive = false;
};

// Stored as the parishioner form stores them, derived fields included.
void addParishioner(Database& db, const Person& p) {
    Record r(TableId::PARISHN);
    r.set(PAR::Surname, p.surname);
    // The first name is built from the surname so birthdayFields can expect "First Leap" for
    // "Leap".
    r.set(PAR::FirstName, QStringLiteral("First ") + QString::fromLatin1(p.surname));
    r.set(PAR::BORNDAY, qint64(p.bornDay));
    r.set(PAR::BORNMONTH, p.bornMonth);
    r.set(PAR::WEDANNDAY, qint64(p.wedDay));
    r.set(PAR::WEDANNMONTH, p.wedMonth);
    r.set(PAR::TelNumber, "021 555 0101");
    r.set(PAR::CellNumber, "082 555 0101");
    r.set(PAR::EmailAddress, QString::fromLatin1(p.surname).toLower() + QStringLiteral("@parish.example"));
    // Active members leave Inactive unset; only inactive ones get the ">" mark.
    if (p.inactive) r.set(PAR::Inactive, ">");
    // Runs after every source field is set, so the derived fields come from the final values.
    ParishionerDerived::apply(r);
    // QVERIFY2 here returns from this helper only, not from the calling test; the surname names
    // the row that failed to insert.
    QVERIFY2(db.insert(r).ok(), p.surname);
}

// A small parish around the end of February, with the inactive members it must skip or show.
const Person kParish[] = {
    {"Leap", 29, "Feb", 29, "Feb"},
    {"LeapGone", 29, "Feb", 29, "Feb", true},
    {"EndFeb", 28, "Feb", 28, "Feb"},
    {"FirstMar", 1, "Mar", 1, "Mar"},
    {"GoneMar", 1, "Mar", 1, "Mar", true},
    {"NoDates", 0, "", 0, ""},
    {"MonthOnly", 0, "Mar", 0, "Mar"},
};

// Orders by the surname key, so every expected list in this file is alphabetical.
QStringList surnames(Database& db, qint64 run) {
    QStringList out;
    const Status st = Query(db, TableId::BIRTDAYS).run(run).orderBy(BDS::KEY_SURNAME).forEach([&](const Record& r) {
        out << r.get(BDS::Surname);
        // Returning true lets forEach go on to the next row.
        return true;
    });
    // A failed read adds a marker holding the message, so the QCOMPARE shows the error instead of
    // a quietly short list.
    if (!st.ok()) out << QStringLiteral("(read failed: %1)").arg(st.message());
    return out;
}

}  // namespace

class TestBirthdayFill : public QObject {
    Q_OBJECT

private slots:
    // Resets the pinned date after each test so a date set by one test does not carry into the
    // next.
    void cleanup() { Clock::setToday(Date()); }

    void whoIsListed_data();
    void whoIsListed();
    void birthdayFields();
    void anniversaryFields();
    void runsAreKeptApart();
    void cancelLeavesNothing();
    void progressCoversThePass();
};

void TestBirthdayFill::whoIsListed_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QStringList>("expected");

    // Alphabetical to match surnames(); LeapGone and GoneMar are left out as inactive, while
    // NoDates and MonthOnly stay. With today on 1 June and nobody born in June, the all-kinds
    // plainly do not depend on today.
    const QStringList allActive{"EndFeb", "FirstMar", "Leap", "MonthOnly", "NoDates"};
    QTest::newRow("all birthdays: active only, with or without a date") << Kind::AllBirthDays << QDate(2023, 6, 1) << allActive;
    QTest::newRow("all anniversaries: active only") << Kind::AllAnniversaries << QDate(2023, 6, 1) << allActive;
    // Today's lists include inactive members, so LeapGone appears beside Leap.
    QTest::newRow("birthdays on 29 Feb of a leap year, inactive too") << Kind::TodaysBirthDays << QDate(2024, 2, 29) << QStringList{"Leap", "LeapGone"};
    // A 29 Feb birthday does not move to 28 Feb in a common year, and the next row shows it does
    // not move to 1 Mar either.
    QTest::newRow("birthdays on 28 Feb of a common year") << Kind::TodaysBirthDays << QDate(2023, 2, 28) << QStringList{"EndFeb"};
    QTest::newRow("birthdays on 1 Mar of a common year") << Kind::TodaysBirthDays << QDate(2023, 3, 1) << QStringList{"FirstMar", "GoneMar"};
    QTest::newRow("birthdays on 28 Feb of a leap year") << Kind::TodaysBirthDays << QDate(2024, 2, 28) << QStringList{"EndFeb"};
    // An empty expectation also requires added to be 0.
    QTest::newRow("no birthday today") << Kind::TodaysBirthDays << QDate(2023, 7, 14) << QStringList{};
    QTest::newRow("anniversaries on 29 Feb of a leap year") << Kind::TodaysAnniversaries << QDate(2024, 2, 29) << QStringList{"Leap", "LeapGone"};
    QTest::newRow("anniversaries on 1 Mar of a common year") << Kind::TodaysAnniversaries << QDate(2023, 3, 1) << QStringList{"FirstMar", "GoneMar"};
}

void TestBirthdayFill::whoIsListed() {
    QFETCH(Kind, kind);
    QFETCH(QDate, today);
    QFETCH(QStringList, expected);

    TestData data;
    Database& db = data.db();
    for (const Person& p : kParish) addParishioner(db, p);
    // Pinned after the inserts; the fill reads today through Clock.
    Clock::setToday(Date::fromQDate(today));

    const qint64 run = Database::newRunId();
    const BirthdayFill::Result r = BirthdayFill::fill(db, kind, run);
    QVERIFY2(r.status.ok(), qPrintable(r.status.message()));
    QVERIFY(!r.cancelled);
    // Compares order as well as membership, and added must match the number of listed rows.
    QCOMPARE(surnames(db, run), expected);
    QCOMPARE(r.added, qint64(expected.size()));
}

// Today is not pinned because AllBirthDays lists everyone regardless of the date.
void TestBirthdayFill::birthdayFields() {
    TestData data;
    Database& db = data.db();
    for (const Person& p : kParish) addParishioner(db, p);
    const qint64 run = Database::newRunId();
    QVERIFY(BirthdayFill::fill(db, Kind::AllBirthDays, run).status.ok());

    QHash<QString, Record> rows;
    // Rows are keyed by surname, which is enough here because kParish has no duplicate surnames.
    for (const Record& r : Query(db, TableId::BIRTDAYS).run(run).fetch()) rows.insert(r.get(BDS::Surname), r);

    // The empty-record default turns a missing surname into failed compares rather than a bad
    // reference.
    const Record& leap = rows.value("Leap", Record(TableId::BIRTDAYS));
    QCOMPARE(leap.get(BDS::FirstName), QStringLiteral("First Leap"));
    // Birth text is the two-digit day, a dash and the month name, e.g. 29 and "Feb" give "29-Feb";
    // the numeric month for Feb is 2.
    QCOMPARE(leap.get(BDS::BornString), QStringLiteral("29-Feb"));
    QCOMPARE(leap.get(BDS::BornMonth), QStringLiteral("Feb"));
    QCOMPARE(leap.get(BDS::BORNDAY), qint64(29));
    QCOMPARE(leap.get(BDS::BORNNUMERICMONTH), qint64(2));
    QCOMPARE(leap.get(BDS::TelNumber), QStringLiteral("021 555 0101"));
    QCOMPARE(leap.get(BDS::CellNumber), QStringLiteral("082 555 0101"));
    QCOMPARE(leap.get(BDS::EmailAddress), QStringLiteral("leap@parish.example"));
    QCOMPARE(leap.get(BDS::AnniverString), QString());   // a birthday list carries no anniversary

    // Without a day the text reads 00; without a month there is no month to list it under.
    QCOMPARE(rows.value("MonthOnly", Record(TableId::BIRTDAYS)).get(BDS::BornString), QStringLiteral("00-Mar"));
    QCOMPARE(rows.value("MonthOnly", Record(TableId::BIRTDAYS)).get(BDS::BornMonth), QStringLiteral("Mar"));
    QCOMPARE(rows.value("NoDates", Record(TableId::BIRTDAYS)).get(BDS::BornString), QStringLiteral("00-"));
    QCOMPARE(rows.value("NoDates", Record(TableId::BIRTDAYS)).get(BDS::BornMonth), QString());
}

// The mirror of birthdayFields: an anniversary list fills the anniversary fields and leaves the
// birth text empty.
void TestBirthdayFill::anniversaryFields() {
    TestData data;
    Database& db = data.db();
    for (const Person& p : kParish) addParishioner(db, p);
    const qint64 run = Database::newRunId();
    QVERIFY(BirthdayFill::fill(db, Kind::AllAnniversaries, run).status.ok());

    QHash<QString, Record> rows;
    for (const Record& r : Query(db, TableId::BIRTDAYS).run(run).fetch()) rows.insert(r.get(BDS::Surname), r);
    const Record& mar = rows.value("FirstMar", Record(TableId::BIRTDAYS));
    // A one-digit day is zero-padded, so 1 Mar gives "01-Mar" with numeric month 3.
    QCOMPARE(mar.get(BDS::AnniverString), QStringLiteral("01-Mar"));
    QCOMPARE(mar.get(BDS::AnniverMonth), QStringLiteral("Mar"));
    QCOMPARE(mar.get(BDS::ANNIVERDAY), qint64(1));
    QCOMPARE(mar.get(BDS::ANNIVERNUMERICMONTH), qint64(3));
    QCOMPARE(mar.get(BDS::BornString), QString());
    // The form writes no anniversary text without a day.
    QCOMPARE(rows.value("MonthOnly", Record(TableId::BIRTDAYS)).get(BDS::AnniverString), QString());
    // Unlike birthdays, where MonthOnly reads "00-Mar", the anniversary month is empty as well.
    QCOMPARE(rows.value("MonthOnly", Record(TableId::BIRTDAYS)).get(BDS::AnniverMonth), QString());
}

// Two users listing at once: each list holds its own rows only, and removing one leaves the
// other whole.
void TestBirthdayFill::runsAreKeptApart() {
    TestData data;
    Database& db = data.db();
    for (const Person& p : kParish) addParishioner(db, p);
    // On 1 March 2023 the today's list holds FirstMar and GoneMar, which differs from the five-row
    // full list.
    Clock::setToday(Date::fromYmd(2023, 3, 1));

    const qint64 mine = Database::newRunId();
    const qint64 theirs = Database::newRunId();
    QVERIFY(BirthdayFill::fill(db, Kind::AllBirthDays, mine).status.ok());
    QVERIFY(BirthdayFill::fill(db, Kind::TodaysBirthDays, theirs).status.ok());
    // Five is the active count, as in allActive.
    QCOMPARE(surnames(db, mine).size(), 5);
    QCOMPARE(surnames(db, theirs), (QStringList{"FirstMar", "GoneMar"}));

    // Removing one run by its id must leave the other run's rows whole.
    QVERIFY(db.removeRun(TableId::BIRTDAYS, mine).ok());
    QCOMPARE(Query(db, TableId::BIRTDAYS).run(mine).count(), qint64(0));
    QCOMPARE(surnames(db, theirs), (QStringList{"FirstMar", "GoneMar"}));
    QVERIFY(db.removeRun(TableId::BIRTDAYS, theirs).ok());
    QCOMPARE(Query(db, TableId::BIRTDAYS).run(theirs).count(), qint64(0));
}

// Cancel after part of a large parish has been copied: the run has no rows at all.
void TestBirthdayFill::cancelLeavesNothing() {
    TestData data;
    Database& db = data.db();
    {
        // One transaction keeps 25000 inserts quick; the record is cleared and reused on each
        // pass.
        Transaction tx(db);
        Record r(TableId::PARISHN);
        // Large enough that the fill reports progress at least twice before it ends, which the
        // cancel on the second call needs.
        for (int i = 0; i < 25000; ++i) {
            r.clear();
            r.set(PAR::Surname, QStringLiteral("Member%1").arg(i));
            // The birth is set only as the "07-Dec" text; the later full fill still lists all
            // 25000.
            r.set(PAR::Born, "07-Dec");
            QVERIFY(db.insert(r).ok());
        }
        QVERIFY(tx.commit().ok());
    }
    const qint64 run = Database::newRunId();
    int calls = 0;
    // The first call returns true (calls becomes 1); the second returns false (2 < 2 fails) and
    // cancels the fill.
    const BirthdayFill::Result r = BirthdayFill::fill(db, Kind::AllBirthDays, run, [&](int) { return ++calls < 2; });
    // A cancel is reported through cancelled, not as a failed status.
    QVERIFY(r.status.ok());
    QVERIFY(r.cancelled);
    QCOMPARE(calls, 2);
    // Rows copied before the cancel are gone too, and no transaction is left open.
    QCOMPARE(r.added, qint64(0));
    QCOMPARE(Query(db, TableId::BIRTDAYS).run(run).count(), qint64(0));
    QVERIFY(!db.inTransaction());

    // The same fill left to finish lists everybody.
    const qint64 again = Database::newRunId();
    // A fresh run id is used, so the full count cannot include anything from the cancelled run.
    const BirthdayFill::Result full = BirthdayFill::fill(db, Kind::AllBirthDays, again);
    QCOMPARE(full.added, qint64(25000));
    QCOMPARE(Query(db, TableId::BIRTDAYS).run(again).count(), qint64(25000));
}

void TestBirthdayFill::progressCoversThePass() {
    TestData data;
    Database& db = data.db();
    for (const Person& p : kParish) addParishioner(db, p);
    QList<int> seen;
    // The callback never cancels; it only records each percentage it is given.
    const BirthdayFill::Result r = BirthdayFill::fill(db, Kind::AllBirthDays, Database::newRunId(), [&](int pc) {
        seen << pc;
        return true;
    });
    QVERIFY(r.status.ok());
    QVERIFY(!seen.isEmpty());
    // However many steps are reported, the last one is exactly 100.
    QCOMPARE(seen.last(), 100);

    // An empty register is a finished pass with nothing listed.
    TestData empty;
    // A separate empty TestData shows that filling from an empty register succeeds and adds 0.
    const BirthdayFill::Result none = BirthdayFill::fill(empty.db(), Kind::AllBirthDays, Database::newRunId());
    QVERIFY(none.status.ok());
    QCOMPARE(none.added, qint64(0));
}

// Builds the test's main without a GUI application, since these tests open no windows.
QTEST_GUILESS_MAIN(TestBirthdayFill)
#include "tst_birthdayfill.moc"
