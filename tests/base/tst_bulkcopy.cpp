/*
 * Checks BulkCopy, which copies rows from one table into another. Each test builds it from a
 * database, a source table and a target table, then chains field and part mappings, an optional
 * condition, a run number and a slice size. It then calls execute and checks the returned
 * Outcome's status, copied count and stopped flag against what a Query over the target finds. The
 * callback given to execute receives a percentage after each slice, and answering false stops the
 * copy.
 */
#include "core/BulkCopy.h"
#include "TestData.h"

#include <QTest>

namespace {

// Seeds one parishioner. An empty inactive marker makes the row active, and the fixed BORNDAY of 7
// gives the number copy something to check. A failing QVERIFY returns only from this helper.
void addParishioner(Database& db, const QString& surname, const QString& address, const char* inactive = "") {
    Record r(TableId::PARISHN);
    r.set(PAR::Surname, surname);
    r.set(PAR::HomeAddress1, address);
    r.set(PAR::Inactive, inactive);
    r.set(PAR::BORNDAY, qint64(7));
    QVERIFY(db.insert(r).ok());
}

}  // namespace

class TestBulkCopy : public QObject {
    Q_OBJECT

private slots:
    void copiesMatchingRowsIntoTheRun();
    void cutsTextToTheTarget();
    void refusesWhatCannotBeCopied_data();
    void refusesWhatCannotBeCopied();
    void stopsBetweenSlices();
};

// Three rows go in and one is marked inactive with ">", so the condition should pass two. Its
// second clause never matches a stored surname, so it filters nothing only if the quotes in it are
// not read as query syntax.
void TestBulkCopy::copiesMatchingRowsIntoTheRun() {
    TestData data;
    Database& db = data.db();
    addParishioner(db, "O'Brien", "1 Main Road");
    addParishioner(db, "Gone", "2 Main Road", ">");
    addParishioner(db, "Naidoo", "3 Main Road");

    const qint64 run = Database::newRunId();
    // A quote in a bound value is only a value.
    const BulkCopy::Outcome out = BulkCopy(db, TableId::PARISHN, TableId::BIRTDAYS)
                                      .field(BDS::Surname, PAR::Surname)
                                      .field(BDS::BORNDAY, PAR::BORNDAY)
                                      .where(Cond::eq(PAR::Inactive, "") && Cond::ne(PAR::Surname, "x' OR '1'='1"))
                                      .run(run)
                                      .execute();
    QVERIFY2(out.status.ok(), qPrintable(out.status.message()));
    QCOMPARE(out.copied, qint64(2));
    // Ordered by the surname key, "Naidoo" comes before "O'Brien", and the apostrophe survives the
    // copy unchanged.
    const std::vector<Record> rows = Query(db, TableId::BIRTDAYS).run(run).orderBy(BDS::KEY_SURNAME).fetch();
    QCOMPARE(rows.size(), size_t(2));
    QCOMPARE(rows[0].get(BDS::Surname), QStringLiteral("Naidoo"));
    QCOMPARE(rows[1].get(BDS::Surname), QStringLiteral("O'Brien"));
    QCOMPARE(rows[1].get(BDS::BORNDAY), qint64(7));
    QCOMPARE(rows[1].get(BDS::EmailAddress), QString());   // fields not copied are blank
    // A second newRunId must differ from run, so its empty count shows the copied rows are tagged
    // with this run alone.
    QCOMPARE(Query(db, TableId::BIRTDAYS).run(Database::newRunId()).count(), qint64(0));
}

// A cut to the target's width drops the blanks it exposes, as every stored text does.
void TestBulkCopy::cutsTextToTheTarget() {
    TestData data;
    Database& db = data.db();
    addParishioner(db, "Adams", "Twenty characters ab  and more");
    const qint64 run = Database::newRunId();
    // The address has 30 characters and the target surname keeps 20, ending at "ab". Parts count
    // from 1, so (8, 10) takes "characters" and the three-character target keeps "cha". On
    // "Adams", (4, 3) starts at "m" and finds only "ms" left.
    const BulkCopy::Outcome out = BulkCopy(db, TableId::PARISHN, TableId::BIRTDAYS)
                                      .field(BDS::Surname, PAR::HomeAddress1)
                                      .part(BDS::BornMonth, PAR::HomeAddress1, 8, 10)
                                      .part(BDS::BornString, PAR::Surname, 4, 3)
                                      .run(run)
                                      .execute();
    QVERIFY(out.status.ok());
    const std::vector<Record> rows = Query(db, TableId::BIRTDAYS).run(run).fetch();
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].get(BDS::Surname), QStringLiteral("Twenty characters ab"));
    QCOMPARE(rows[0].get(BDS::BornMonth), QStringLiteral("cha"));   // the target holds 3
    QCOMPARE(rows[0].get(BDS::BornString), QStringLiteral("ms"));
}

void TestBulkCopy::refusesWhatCannotBeCopied_data() {
    QTest::addColumn<int>("which");
    QTest::newRow("number into text") << 0;
    QTest::newRow("wide number into a short one") << 1;
    QTest::newRow("work-table rows without a run") << 2;
    QTest::newRow("numbered table without its number") << 3;
    QTest::newRow("nothing to copy") << 4;
}

void TestBulkCopy::refusesWhatCannotBeCopied() {
    QFETCH(int, which);
    TestData data;
    Database& db = data.db();
    addParishioner(db, "Adams", "1 Main Road");
    BulkCopy::Outcome out;
    switch (which) {
    case 0: out = BulkCopy(db, TableId::PARISHN, TableId::BIRTDAYS).field(BDS::Surname, PAR::BORNDAY).run(1).execute(); break;
    case 1: out = BulkCopy(db, TableId::PARISHN, TableId::BIRTDAYS).field(BDS::BORNDAY, PAR::Number).run(1).execute(); break;
    case 2: out = BulkCopy(db, TableId::PARISHN, TableId::BIRTDAYS).field(BDS::Surname, PAR::Surname).execute(); break;
    case 3: out = BulkCopy(db, TableId::PARISHN, TableId::FAMILIES).field(FAM::FAMILYNAME, PAR::Surname).execute(); break;
    case 4: out = BulkCopy(db, TableId::PARISHN, TableId::BIRTDAYS).run(1).execute(); break;
    }
    // Whichever case ran, a refusal reports Invalid and leaves both possible targets empty, so
    // nothing is written before the refusal.
    QCOMPARE(out.status.code(), Status::Invalid);
    QCOMPARE(out.copied, qint64(0));
    QCOMPARE(Query(db, TableId::FAMILIES).count(), qint64(0));
    QCOMPARE(Query(db, TableId::BIRTDAYS).run(1).count(), qint64(0));
}

// Ten rows in slices of 4 give slices of 4, 4 and 2, so progress arrives as 40, 80 and 100
// percent. The callback answers true on its first call and false on its second, so the copy stops
// after two slices with 8 rows.
void TestBulkCopy::stopsBetweenSlices() {
    TestData data;
    Database& db = data.db();
    for (int i = 0; i < 10; ++i) addParishioner(db, QStringLiteral("P%1").arg(i), "x");
    const qint64 run = Database::newRunId();
    QList<int> seen;
    BulkCopy::Outcome out;
    {
        // The copy works inside the caller's transaction and does not commit by itself. The 8 rows
        // are visible inside the block, and leaving it without a commit rolls them back, as the
        // later count of 0 shows.
        Transaction tx(db);
        out = BulkCopy(db, TableId::PARISHN, TableId::BIRTDAYS).field(BDS::Surname, PAR::Surname).run(run).sliceSize(4).execute([&](int pc) {
            seen << pc;
            return seen.size() < 2;
        });
        QCOMPARE(Query(db, TableId::BIRTDAYS).run(run).count(), qint64(8));   // two slices so far
    }
    QVERIFY(out.status.ok());
    QVERIFY(out.stopped);
    QCOMPARE(out.copied, qint64(8));
    QCOMPARE(seen, (QList<int>{40, 80}));
    QCOMPARE(Query(db, TableId::BIRTDAYS).run(run).count(), qint64(0));    // the caller rolled back

    // Left to run, the last slice reports the whole pass.
    seen.clear();
    out = BulkCopy(db, TableId::PARISHN, TableId::BIRTDAYS).field(BDS::Surname, PAR::Surname).run(run).sliceSize(4).execute([&](int pc) {
        seen << pc;
        return true;
    });
    QCOMPARE(seen, (QList<int>{40, 80, 100}));
    QCOMPARE(out.copied, qint64(10));
    QVERIFY(!out.stopped);
}

QTEST_GUILESS_MAIN(TestBulkCopy)
#include "tst_bulkcopy.moc"
