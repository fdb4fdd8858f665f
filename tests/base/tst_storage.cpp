/*
 * Checks the storage rules of the program's Database on both engines: the embedded file and the
 * server. Each test makes a fresh TestData and writes through Record, Query, Transaction,
 * GroupTotals or CsvImport. Several tests then read the raw stored value back with the stored
 * helper, so that the form on disk is checked and not only what the API returns. Some tests open
 * extra connections, in threads or with raw sqlite3 calls, to show locking, interruption and
 * conflicts between users. Tests that depend on one engine's own behaviour are skipped on the
 * other.
 */
#include "core/Query.h"
#include "core/History.h"
#include "core/GroupTotals.h"
#include "core/platform/Platform.h"
#include "core/CsvImport.h"
#include "TestData.h"
#include "TableRows.h"
#include "TestServer.h"
#include "core/Statement.h"
#include <QRandomGenerator>
#include <QSysInfo>
#include <QtTest>
#include <sqlite3.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif
#include <future>
#include <map>
#include <thread>

// The storage conventions other tools rely on, checked on the stored rows themselves.
class TestStorage : public QObject {
    Q_OBJECT

private slots:
    void textIsCutAndStoredWithoutTrailingBlanks_data();
    void textIsCutAndStoredWithoutTrailingBlanks();
    void moneyDatesAndWholeNumbersAreIntegers();
    void textComparesWithoutTrailingBlanks();
    void keyOrderIgnoresCaseAndIsStable();
    void trickyNamesOrderAlikeOnBothEngines();
    void recordNumbersAreGivenOnInsert();
    void outOfRangeNumbersAreRefused();
    void changesMadeMeanwhileAreNotOverwritten();
    void keysetPagingWalksTheWholeOrder();
    void locatorJumpAndPosition();
    void workTableRunsAreSeparate();
    void transactionRollsBackUnlessCommitted();
    void transactionsNest();
    void failedCommitRollsBackAndLeavesTheConnectionUsable();
    void importInsideATransactionKeepsNothingOnBadRows();
    void sameQueryInsideItsOwnLoop();
    void pagesAtAnyOffsetShareOneStatement();
    void theStatementCacheStaysBounded();
    void longReadsSeeEveryRowOnceInOrder();
    void aFewFieldsAreReadAloneInAUniqueOrder();
    void aRunningStatementIsInterruptedFromAnotherThread();
    void aFailedStepIsAnErrorNotANumber();
    void groupTotalsAddUpEachGroupInItsOrder();
    void deleteChecksTheVersion();
    void duplicateKeysAreToldInTheUsersWords_data();
    void duplicateKeysAreToldInTheUsersWords();
    void workRunsAreRegisteredWithTheirOwner();
    void abandonedRunsAreRemoved();
    void schemaGapsAreFoundAndMadeAgain();
    void openingWaitsForAnotherWriter();
    void emptyFileIsNotADatabase();
    void readOnlyOpenLeavesTheFileAlone();
    void newDataIsPrivate();
    void workstationsNumberAndChangeWithoutLoss();

private:
    // Statements the engine itself holds for the connection (prepared on the server).
    static int preparedOnTheEngine(Database& db) {
        // On the embedded engine, sqlite3_next_stmt walks every statement prepared on this handle.
        // On the server, the count comes from the engine's own list of prepared statements.
        if (db.engine() == Database::Engine::Embedded) {
            int n = 0;
            for (sqlite3_stmt* s = sqlite3_next_stmt(db.handle(), nullptr); s; s = sqlite3_next_stmt(db.handle(), s)) ++n;
            return n;
        }
        return int(stored(db, QStringLiteral("SELECT count(*) FROM pg_prepared_statements")).toLongLong());
    }
    // The first column of the first row as the engine stores it: a number or a text.
    static QVariant stored(Database& db, const QString& sql) {
        // The callback returns false after the first row, so stepping stops there. A text column
        // gives a text QVariant and anything else gives a qint64, so a comparison with
        // QVariant(qint64(...)) fails if a number was stored as text. On failure only a warning is
        // printed and an invalid QVariant comes back, which the caller's QCOMPARE then rejects.
        QVariant v;
        const Status st = db.step(sql, {}, QStringLiteral("test"), [&](const Row& row) {
            v = row.holdsText(0) ? QVariant(row.text(0)) : QVariant(row.integer(0));
            return false;
        });
        if (!st.ok()) qWarning("%s", qPrintable(st.message()));
        return v;
    }
    static QStringList surnamesInKeyOrder(Database& db, Status* st) {
        QStringList order;
        *st = Query(db, TableId::PARISHN).orderBy(PAR::KEY_SURNAME).forEach([&](const Record& r) {
            order << r.get(PAR::Surname);
            return true;
        });
        return order;
    }
    // Builds an unsaved parishioner record; a first name left out is set as a null QString.
    static Record parishioner(const QString& surname, const QString& first = QString()) {
        Record r(TableId::PARISHN);
        r.set(PAR::Surname, surname);
        r.set(PAR::FirstName, first);
        return r;
    }
};

void TestStorage::textIsCutAndStoredWithoutTrailingBlanks_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("trailing blanks") << "Smith   " << "Smith";
    QTest::newRow("leading blanks kept") << "  Smith" << "  Smith";
    // Text longer than 20 characters keeps only its first 20.
    QTest::newRow("cut to 20") << "Abcdefghijklmnopqrstuvwxyz" << "Abcdefghijklmnopqrst";
    // The first 20 characters are "Van der Merwe" plus 7 blanks, and those blanks are then
    // dropped, so the cut and the trim work together.
    QTest::newRow("cut lands on a blank") << "Van der Merwe       Jansen" << "Van der Merwe";
    QTest::newRow("all blanks is empty") << "     " << "";
    // 18 characters but 21 UTF-8 bytes: kept whole, so the limit of 20 counts characters, not
    // bytes.
    QTest::newRow("accents") << QString::fromUtf8("Müller-Öhlschläger") << QString::fromUtf8("Müller-Öhlschläger");
}

void TestStorage::textIsCutAndStoredWithoutTrailingBlanks() {
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    TestData data;
    Record r = parishioner(typed);
    // The insert is expected to write the stored form back into r, so both the record and the raw
    // column must show the cut text.
    QVERIFY(data.db().insert(r).ok());
    QCOMPARE(r.get(PAR::Surname), stored);
    QCOMPARE(this->stored(data.db(), QStringLiteral("SELECT \"Surname\" FROM \"PARISHN\" WHERE _RecId=%1").arg(r.rowId())).toString(), stored);
}

void TestStorage::moneyDatesAndWholeNumbersAreIntegers() {
    TestData data;
    Record r = parishioner(QStringLiteral("Naidoo"));
    // 1234.56 must be stored as the integer 123456, whole cents, not as a floating value.
    r.set(PAR::PLEDGE, *Money::parse(QStringLiteral("1234.56")));
    r.set(PAR::DateBaptised, Date::fromYmd(2026, 12, 9));
    // A 13-digit number, larger than 32 bits can hold, must come back exact.
    r.set(PAR::IDNumber, qint64(6503215800089));
    QVERIFY(data.db().insert(r).ok());
    Database& db = data.db();
    const QString where = QStringLiteral(" FROM \"PARISHN\" WHERE _RecId=%1").arg(r.rowId());
    QCOMPARE(stored(db, QStringLiteral("SELECT \"PLEDGE\"") + where), QVariant(qint64(123456)));
    QCOMPARE(stored(db, QStringLiteral("SELECT \"DateBaptised\"") + where), QVariant(qint64(82526)));
    QCOMPARE(stored(db, QStringLiteral("SELECT \"DateBaptised\" % 7") + where), QVariant(qint64(3)));  // a Wednesday
    QCOMPARE(stored(db, QStringLiteral("SELECT \"IDNumber\"") + where), QVariant(qint64(6503215800089)));

    // A cent is never lost on the way back.
    Record back(TableId::PARISHN);
    // back is given only the row id of r, so every value it holds after reload comes from storage.
    back.setStorage(r.rowId(), 0);
    QVERIFY(db.reload(back).ok());
    QCOMPARE(back.get(PAR::PLEDGE).cents(), qint64(123456));
    QCOMPARE(back.get(PAR::DateBaptised).weekdayName(), QStringLiteral("Wednesday"));
}

void TestStorage::textComparesWithoutTrailingBlanks() {
    TestData data;
    Record r = parishioner(QStringLiteral("Dlamini"));
    QVERIFY(data.db().insert(r).ok());
    Query q(data.db(), TableId::PARISHN);
    // A comparison with trailing blanks still finds the record stored without them.
    QCOMPARE(q.where(Cond::eq(PAR::Surname, QStringLiteral("Dlamini   "))).count(), qint64(1));
    // Inactive was never set on this record, yet it counts as equal to an empty text.
    QCOMPARE(Query(data.db(), TableId::PARISHN).where(Cond::eq(PAR::Inactive, QString())).count(), qint64(1));
    Record found(TableId::PARISHN);
    // A key lookup with lower case and a trailing blank finds the record stored as "Dlamini".
    QVERIFY(data.db().fetch(PAR::KEY_SURNAME, {QStringLiteral("dlamini ")}, found).ok());
    QCOMPARE(found.rowId(), r.rowId());
}

void TestStorage::keyOrderIgnoresCaseAndIsStable() {
    TestData data;
    for (const char* s : {"smith", "Adams", "SMITH", "baker", "Smith"}) {
        // Three spellings of smith that differ only in case, added in the order smith, SMITH,
        // Smith, so their order in the result shows how ties are broken.
        Record r = parishioner(QString::fromLatin1(s), QStringLiteral("Ann"));
        QVERIFY(data.db().insert(r).ok());
    }
    Status read;
    const QStringList order = surnamesInKeyOrder(data.db(), &read);
    QVERIFY(read.ok());
    // Equal keys keep the order they were added in.
    QCOMPARE(order, (QStringList{"Adams", "baker", "smith", "SMITH", "Smith"}));
}

// Case-blind means ASCII letters only, then byte order (accented letters after the plain ones),
// equal keys in the order added: the same list on both engines, and a locator finds the same row.
void TestStorage::trickyNamesOrderAlikeOnBothEngines() {
    TestData data;
    const QStringList added = {"McDonald", "Macdonald", "mcdonald", "MacDonald", "Müller", "Muller", "MULLER", "Ångström", "Angstrom",
                               "van der Merwe", "Van-der-Merwe", "Van der Merwe", "O'Brien", "obrien", "d'Arcy", "D'Arcy", "Émile", "emile", "Zulu", "zulu"};
    for (const QString& name : added) {
        Record r = parishioner(name);
        QVERIFY(data.db().insert(r).ok());
    }
    Status read;
    const QStringList order = surnamesInKeyOrder(data.db(), &read);
    QVERIFY(read.ok());
    // In byte order, ' ' (0x20) comes before '-' (0x2D), so "Van der Merwe" comes before
    // "Van-der-Merwe", and the apostrophe (0x27) comes before 'b', so "O'Brien" comes before
    // "obrien". Letters outside ASCII are not folded: 'ü' sorts after every plain letter, which
    // puts "Müller" after "MULLER", and "Ångström" and "Émile" go to the very end.
    QCOMPARE(order, (QStringList{"Angstrom", "d'Arcy", "D'Arcy", "emile", "Macdonald", "MacDonald", "McDonald", "mcdonald", "Muller", "MULLER",
                                 "Müller", "O'Brien", "obrien", "van der Merwe", "Van der Merwe", "Van-der-Merwe", "Zulu", "zulu", "Ångström",
                                 "Émile"}));
    // The locator starts at the first key not below "mac", compared without case. "Macdonald" and
    // "MacDonald" are equal keys, so the one added first comes out.
    const std::vector<Record> found = Query(data.db(), TableId::PARISHN).orderBy(PAR::KEY_SURNAME).from({QStringLiteral("mac")}).limit(1).fetch();
    QCOMPARE(found.size(), size_t(1));
    QCOMPARE(found[0].get(PAR::Surname), QStringLiteral("Macdonald"));
    // 'Ü' is not folded to 'ü', so the upper-case prefix matches nothing while the lower-case one
    // matches Müller.
    QCOMPARE(Query(data.db(), TableId::PARISHN).where(Cond::startsWith(PAR::Surname, QStringLiteral("MÜ"))).count(), qint64(0));
    QCOMPARE(Query(data.db(), TableId::PARISHN).where(Cond::startsWith(PAR::Surname, QStringLiteral("mü"))).count(), qint64(1));
}

void TestStorage::recordNumbersAreGivenOnInsert() {
    TestData data;
    Record a = parishioner(QStringLiteral("A")), b = parishioner(QStringLiteral("B")), c = parishioner(QStringLiteral("C"));
    QVERIFY(data.db().insert(a).ok());
    QVERIFY(data.db().insert(b).ok());
    QCOMPARE(a.get(PAR::Number), qint64(1));
    QCOMPARE(b.get(PAR::Number), qint64(2));
    c.set(PAR::Number, qint64(50));  // a number given by hand is kept
    QVERIFY(data.db().insert(c).ok());
    QCOMPARE(c.get(PAR::Number), qint64(50));
    Record d = parishioner(QStringLiteral("D"));
    QVERIFY(data.db().insert(d).ok());
    // The next number follows the highest one used so far: after 50 was given by hand, D gets 51,
    // not 3.
    QCOMPARE(d.get(PAR::Number), qint64(51));
    // A unique key refuses a second record with the same number.
    Record e = parishioner(QStringLiteral("E"));
    e.set(PAR::Number, qint64(50));
    const Status st = data.db().insert(e);
    QCOMPARE(st.code(), Status::Duplicate);
}

void TestStorage::outOfRangeNumbersAreRefused() {
    TestData data;
    Record r = parishioner(QStringLiteral("Ward"));
    // 255 is accepted and 256 is refused with Invalid. The reload then shows the stored row still
    // holding 255, so the refused update changed nothing.
    r.set(PAR::WardNo, qint64(255));
    QVERIFY(data.db().insert(r).ok());
    r.set(PAR::WardNo, qint64(256));
    QCOMPARE(data.db().update(r).code(), Status::Invalid);
    Record back(TableId::PARISHN);
    back.setStorage(r.rowId(), 0);
    QVERIFY(data.db().reload(back).ok());
    QCOMPARE(back.get(PAR::WardNo), qint64(255));
}

void TestStorage::changesMadeMeanwhileAreNotOverwritten() {
    TestData data;
    Database& db = data.db();
    Record mine = parishioner(QStringLiteral("Botha"));
    QVERIFY(db.insert(mine).ok());
    // The copy carries the same stored version as mine, so once theirs is updated, mine holds an
    // out-of-date version.
    Record theirs = mine;
    theirs.set(PAR::Town, QStringLiteral("Durban"));
    QVERIFY(db.update(theirs).ok());

    mine.set(PAR::Town, QStringLiteral("Paarl"));
    const Status changed = db.update(mine);
    // The stale version makes the update fail with Conflict instead of overwriting Durban.
    QCOMPARE(changed.code(), Status::Conflict);
    QVERIFY(!changed.message().isEmpty());

    QVERIFY(db.remove(theirs).ok());
    // After the row is removed, an update reports Deleted, not Conflict.
    QCOMPARE(db.update(theirs).code(), Status::Deleted);
}

void TestStorage::keysetPagingWalksTheWholeOrder() {
    TestData data;
    Database& db = data.db();
    Transaction tx(db);
    for (int i = 0; i < 57; ++i) {
        // 57 rows share only 7 surnames and 3 first names, so many keys are equal and page edges
        // fall between equal keys. Paging passes only if ties are broken the same way on every
        // page.
        Record r = parishioner(QStringLiteral("Name%1").arg(i % 7), QStringLiteral("F%1").arg(i % 3));
        QVERIFY(db.insert(r).ok());
    }
    QVERIFY(tx.commit().ok());
    for (bool reverse : {false, true}) {
        QList<qint64> all;
        QVERIFY(Query(db, TableId::PARISHN).orderBy(PAR::KEY_SURNAME, reverse).forEach([&](const Record& r) { all << r.rowId(); return true; }).ok());
        QList<qint64> paged;
        std::optional<Record> last;
        for (;;) {
            Query q(db, TableId::PARISHN);
            q.orderBy(PAR::KEY_SURNAME, reverse).limit(10);
            // after() continues from the last record of the page before, not from an offset, so
            // each page starts where the last one ended.
            if (last) q.after(*last);
            const auto page = q.fetch();
            if (page.empty()) break;
            for (const Record& r : page) paged << r.rowId();
            last = page.back();
        }
        QCOMPARE(paged, all);
        // And backwards from the end, a page at a time.
        QList<qint64> back;
        std::optional<Record> first;
        for (;;) {
            Query q(db, TableId::PARISHN);
            // The opposite order with pages of 9: each row is put at the front of the list, so the
            // result must equal the forward list when no row is lost or repeated at a page edge.
            q.orderBy(PAR::KEY_SURNAME, !reverse).limit(9);
            if (first) q.after(*first);
            const auto page = q.fetch();
            if (page.empty()) break;
            for (const Record& r : page) back.prepend(r.rowId());
            first = page.back();
        }
        QCOMPARE(back, all);
    }
}

void TestStorage::locatorJumpAndPosition() {
    TestData data;
    Database& db = data.db();
    for (const char* s : {"Adams", "Baker", "Cele", "Cronje", "Dube"}) {
        Record r = parishioner(QString::fromLatin1(s));
        QVERIFY(db.insert(r).ok());
    }
    auto firstFrom = [&](const QString& typed) {
        // from() starts at the first key not below the typed text, compared without case; typed
        // text beyond the last key gives no row, and the lambda then returns an empty string.
        auto rows = Query(db, TableId::PARISHN).orderBy(PAR::KEY_SURNAME).from({typed}).limit(1).fetch();
        return rows.empty() ? QString() : rows.front().get(PAR::Surname);
    };
    QCOMPARE(firstFrom(QStringLiteral("c")), QStringLiteral("Cele"));
    QCOMPARE(firstFrom(QStringLiteral("CR")), QStringLiteral("Cronje"));
    QCOMPARE(firstFrom(QStringLiteral("Zulu")), QString());
    Record cronje(TableId::PARISHN);
    QVERIFY(db.fetch(PAR::KEY_SURNAME, {QStringLiteral("Cronje")}, cronje).ok());
    // Adams, Baker and Cele come before Cronje in key order, and positionOf is expected to give 3.
    QCOMPARE(Query(db, TableId::PARISHN).orderBy(PAR::KEY_SURNAME).positionOf(cronje), qint64(3));
    // '%' is matched as a plain character, not as a wildcard, so "c%" finds nothing while "c"
    // finds Cele and Cronje.
    QCOMPARE(Query(db, TableId::PARISHN).where(Cond::startsWith(PAR::Surname, QStringLiteral("c%"))).count(), qint64(0));
    QCOMPARE(Query(db, TableId::PARISHN).where(Cond::startsWith(PAR::Surname, QStringLiteral("c"))).count(), qint64(2));
}

void TestStorage::workTableRunsAreSeparate() {
    TestData data;
    Database& db = data.db();
    // Two run ids from newRunId are expected to differ, so the rows of each run are counted apart.
    const qint64 mine = Database::newRunId(), theirs = Database::newRunId();
    for (qint64 run : {mine, mine, theirs}) {
        Record r(TableId::BIRTDAYS);
        r.set(BDS::Surname, QStringLiteral("X"));
        r.setRunId(run);
        QVERIFY(db.insert(r).ok());
    }
    Record orphan(TableId::BIRTDAYS);
    QCOMPARE(db.insert(orphan).code(), Status::Invalid);  // a work row always belongs to a run
    QCOMPARE(Query(db, TableId::BIRTDAYS).run(mine).count(), qint64(2));
    QCOMPARE(Query(db, TableId::BIRTDAYS).run(theirs).count(), qint64(1));
    // Removing one run leaves the other run's row in place.
    QVERIFY(db.removeRun(TableId::BIRTDAYS, mine).ok());
    QCOMPARE(Query(db, TableId::BIRTDAYS).run(mine).count(), qint64(0));
    QCOMPARE(Query(db, TableId::BIRTDAYS).run(theirs).count(), qint64(1));
}

void TestStorage::transactionRollsBackUnlessCommitted() {
    TestData data;
    Database& db = data.db();
    {
        Transaction tx(db);
        Record r = parishioner(QStringLiteral("Gone"));
        QVERIFY(db.insert(r).ok());
    }
    // The Transaction went out of scope without commit, so the insert inside it was undone.
    QCOMPARE(Query(db, TableId::PARISHN).count(), qint64(0));
    {
        Transaction tx(db);
        Record r = parishioner(QStringLiteral("Kept"));
        QVERIFY(db.insert(r).ok());
        QVERIFY(tx.commit().ok());
    }
    QCOMPARE(Query(db, TableId::PARISHN).count(), qint64(1));
}

void TestStorage::transactionsNest() {
    TestData data;
    Database& db = data.db();
    auto count = [&] { return Query(db, TableId::PARISHN).count(); };
    {
        Transaction outer(db);
        Record a = parishioner(QStringLiteral("Outer"));
        QVERIFY(db.insert(a).ok());
        {
            Transaction inner(db);
            QVERIFY(inner.status().ok());
            Record b = parishioner(QStringLiteral("Inner, undone"));
            QVERIFY(db.insert(b).ok());
        }   // left without commit: only the inner row goes
        QCOMPARE(count(), qint64(1));
        {
            Transaction inner(db);
            Record c = parishioner(QStringLiteral("Inner, kept"));
            QVERIFY(db.insert(c).ok());
            QVERIFY(inner.commit().ok());
        }
        QVERIFY(db.inTransaction());   // an inner commit does not end the outer transaction
        QVERIFY(outer.commit().ok());
    }
    QVERIFY(!db.inTransaction());
    QCOMPARE(count(), qint64(2));
    {
        // An inner transaction committed inside an outer one that is never committed.
        Transaction outer(db);
        Transaction inner(db);
        Record d = parishioner(QStringLiteral("Committed inside, undone outside"));
        QVERIFY(db.insert(d).ok());
        QVERIFY(inner.commit().ok());
    }
    // The outer scope ended without a commit, so the row the inner transaction committed was
    // undone with it.
    QCOMPARE(count(), qint64(2));
    QVERIFY(!db.inTransaction());
}

void TestStorage::failedCommitRollsBackAndLeavesTheConnectionUsable() {
    TestData data;
    Database& db = data.db();
    // A deferred foreign key is checked at COMMIT, which then fails and leaves the transaction open.
    if (db.engine() == Database::Engine::Embedded) QVERIFY(db.exec(QStringLiteral("PRAGMA foreign_keys=ON")).ok());
    QVERIFY(db.exec(QStringLiteral("CREATE TABLE parent(id INTEGER PRIMARY KEY)")).ok());
    QVERIFY(db.exec(QStringLiteral("CREATE TABLE child(p INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)")).ok());
    {
        Transaction tx(db);
        Record r = parishioner(QStringLiteral("Lost with the commit"));
        QVERIFY(db.insert(r).ok());
        // Row 5 of parent does not exist, and the deferred check lets this insert pass until
        // COMMIT.
        QVERIFY(db.exec(QStringLiteral("INSERT INTO child VALUES (5)")).ok());
        QVERIFY(!tx.commit().ok());
        // The failed commit must end the transaction, or the next Transaction below would begin
        // inside a broken one.
        QVERIFY(!db.inTransaction());
    }
    // The parishioner inserted before the failed commit was rolled back with it.
    QCOMPARE(Query(db, TableId::PARISHN).count(), qint64(0));
    Transaction again(db);
    QVERIFY(again.status().ok());
    Record r = parishioner(QStringLiteral("Next"));
    QVERIFY(db.insert(r).ok());
    QVERIFY(again.commit().ok());
    QCOMPARE(Query(db, TableId::PARISHN).count(), qint64(1));
}

void TestStorage::importInsideATransactionKeepsNothingOnBadRows() {
    TestData data;
    Database& db = data.db();
    const qint64 before = Query(db, TableId::PSCODES).count();
    Transaction tx(db);
    Record r = parishioner(QStringLiteral("Caller's own work"));
    QVERIFY(db.insert(r).ok());
    CsvImport imp(TableId::PSCODES);
    // The second row's AREA of 40 characters is refused, which makes the whole import fail.
    QVERIFY(!imp.run(db, QStringLiteral("TOWN,AREA\nGood,X\nBad,%1\n").arg(QString(40, QLatin1Char('a')))).ok());
    QCOMPARE(imp.loaded(), 0);
    QVERIFY(tx.commit().ok());
    // The import undoes its own rows, including the good first one, yet the caller's transaction
    // stays open and commits its parishioner.
    QCOMPARE(Query(db, TableId::PSCODES).count(), before);   // the good row went with the bad one
    QCOMPARE(Query(db, TableId::PARISHN).count(), qint64(1));
}

void TestStorage::sameQueryInsideItsOwnLoop() {
    TestData data;
    Database& db = data.db();
    for (const char* s : {"A", "B", "C"}) {
        Record r = parishioner(QString::fromLatin1(s));
        QVERIFY(db.insert(r).ok());
    }
    QStringList outer;
    int inner = 0;
    const Status st = Query(db, TableId::PARISHN).orderBy(PAR::KEY_SURNAME).forEach([&](const Record& r) {
        outer << r.get(PAR::Surname);
        const Status in = Query(db, TableId::PARISHN).orderBy(PAR::KEY_SURNAME).forEach([&](const Record&) { ++inner; return true; });
        // Each outer row runs the same query to its end, so 3 outer rows × 3 inner rows give 9.
        // The size check stops the loop if the outer query ever repeated rows.
        return in.ok() && outer.size() < 10;
    });
    QVERIFY(st.ok());
    QCOMPARE(outer, (QStringList{"A", "B", "C"}));
    QCOMPARE(inner, 9);
}

// A list's scroll-bar jumps: every page is the one statement with its offset bound, so the
// cache and the engine hold no more statements after fifty jumps than after one.
void TestStorage::pagesAtAnyOffsetShareOneStatement() {
    TestData data;
    Database& db = data.db();
    {
        Transaction tx(db);
        for (int i = 0; i < 300; ++i) {
            // 300 rows over 41 zero-padded surnames, "Name00" to "Name40", so every page edge is
            // likely to fall among equal keys.
            Record r = parishioner(QStringLiteral("Name%1").arg(i % 41, 2, 10, QLatin1Char('0')), QStringLiteral("F%1").arg(i));
            QVERIFY(db.insert(r).ok());
        }
        QVERIFY(tx.commit().ok());
    }
    std::vector<qint64> all;
    QVERIFY(Query(db, TableId::PARISHN).orderBy(PAR::KEY_SURNAME).forEach([&](const Record& r) { all.push_back(r.rowId()); return true; }).ok());
    QCOMPARE(all.size(), size_t(300));
    const auto page = [&](qint64 offset, qint64 limit) {
        Query q(db, TableId::PARISHN);
        q.orderBy(PAR::KEY_SURNAME).offset(offset);
        // A negative limit means no limit at all.
        if (limit >= 0) q.limit(limit);
        std::vector<qint64> ids;
        Status st;
        for (const Record& r : q.fetch(&st)) ids.push_back(r.rowId());
        if (!st.ok()) qWarning("%s", qPrintable(st.message()));
        return ids;
    };
    const auto slice = [&](qint64 offset, qint64 limit) {
        // Offsets and ends are clamped to the 300 rows, so an offset of 310 gives an empty slice,
        // just as the query gives no rows.
        const auto from = all.begin() + std::min<qint64>(offset, qint64(all.size()));
        const auto to = limit < 0 ? all.end() : all.begin() + std::min<qint64>(offset + limit, qint64(all.size()));
        return std::vector<qint64>(from, to);
    };
    QCOMPARE(page(7, 20), slice(7, 20));   // the first page prepares the statement
    const int held = preparedOnTheEngine(db);   // (on a server, its own look is one of them)
    const size_t cached = db.cachedStatements();
    // A fixed seed, so every run of the test tries the same 50 offsets and limits.
    QRandomGenerator random(31);
    for (int i = 0; i < 50; ++i) {
        // Offsets up to 319 include some past the last row, and limits include 0.
        const qint64 offset = random.bounded(320), limit = random.bounded(40);
        QCOMPARE(page(offset, limit), slice(offset, limit));
    }
    QCOMPARE(page(290, -1), slice(290, -1));   // an offset without a limit reads to the end
    // A limit of 0 gives no rows.
    QCOMPARE(page(0, 0), slice(0, 0));
    QCOMPARE(db.cachedStatements(), cached);
    QCOMPARE(preparedOnTheEngine(db), held);
}

// Statements of many texts (filters typed one after another) and a loop still stepping while
// they pass: the cache stays at its size, the engine lets go of what the cache dropped, and the
// loop's own statement is never the one dropped.
void TestStorage::theStatementCacheStaysBounded() {
    TestData data;
    Database& db = data.db();
    for (const char* s : {"A", "B", "C"}) {
        Record r = parishioner(QString::fromLatin1(s));
        QVERIFY(db.insert(r).ok());
    }
    const int before = preparedOnTheEngine(db);
    // Three times the cache's size in distinct statement texts, so the cache must drop statements
    // while the outer loop is still stepping.
    const qint64 many = qint64(Database::kStatementCache) * 3;
    QStringList outer;
    qint64 asked = 0;
    bool answered = true, bounded = true;
    const Status st = Query(db, TableId::PARISHN).orderBy(PAR::KEY_SURNAME).forEach([&](const Record& r) {
        outer << r.get(PAR::Surname);
        for (qint64 i = 0; i < many; ++i, ++asked) {
            // A text of its own each time, as the filters typed into a list would give.
            qint64 got = -1;
            // Each text differs in its constant, so none can reuse a cached statement; the answer
            // must be asked + 1, for example 6 when asked is 5.
            const Status one = db.step(QStringLiteral("SELECT ? + %1").arg(asked), {qint64(1)}, QStringLiteral("test"), [&](const Row& row) {
                got = row.integer(0);
                return false;
            });
            answered = answered && one.ok() && got == asked + 1;
            // Checked after every statement, not only at the end, so the cache may never grow past
            // its size even for a moment.
            bounded = bounded && db.cachedStatements() <= Database::kStatementCache;
        }
        return answered && bounded;
    });
    QVERIFY2(st.ok(), qPrintable(st.message()));
    QVERIFY(answered);
    QVERIFY(bounded);
    QCOMPARE(outer, (QStringList{"A", "B", "C"}));   // the loop stepping all along read every row once
    QCOMPARE(db.cachedStatements(), size_t(Database::kStatementCache));   // a copy: the constant is not a linked name
    // The engine may hold at most what it held before, plus a full cache, plus one more statement.
    QVERIFY2(preparedOnTheEngine(db) <= before + int(Database::kStatementCache) + 1,
             qPrintable(QString::number(preparedOnTheEngine(db))));
}

// More rows than a server's reading window, with equal keys across the windows' edges.
void TestStorage::longReadsSeeEveryRowOnceInOrder() {
    TestData data;
    Database& db = data.db();
    const qint64 run = Database::newRunId();
    {
        Transaction tx(db);
        for (int i = 0; i < 12000; ++i) {
            Record r(TableId::BIRTDAYS);
            // Two rows of three get the surname "Same" and the rest are spread over Name0000 to
            // Name0999, so long runs of equal surnames cross the server's reading windows.
            r.set(BDS::Surname, i % 3 ? QStringLiteral("Same") : QStringLiteral("Name%1").arg(i % 1000, 4, 10, QLatin1Char('0')));
            r.set(BDS::FirstName, QStringLiteral("F%1").arg(i % 7));
            r.setRunId(run);
            QVERIFY(db.insert(r).ok());
        }
        QVERIFY(tx.commit().ok());
    }
    std::vector<std::pair<QString, qint64>> seen;
    QVERIFY(Query(db, TableId::BIRTDAYS).run(run).orderBy(BDS::KEY_SURNAME).forEach([&](const Record& r) {
        // Pairs of the lowered "surname firstname" text and the row id.
        seen.emplace_back((r.get(BDS::Surname) + QLatin1Char(' ') + r.get(BDS::FirstName)).toLower(), r.rowId());
        return true;
    }).ok());
    QCOMPARE(seen.size(), size_t(12000));
    // is_sorted on these pairs requires key order by surname and then first name, with equal keys
    // in rising row id.
    QVERIFY(std::is_sorted(seen.begin(), seen.end()));
    QSet<qint64> ids;
    for (const auto& s : seen) ids.insert(s.second);
    QCOMPARE(ids.size(), qsizetype(12000));
    // Stopping early stops the reading.
    int calls = 0;
    // The callback returns false on its 7000th call, so reading must stop right there and never
    // call it again.
    QVERIFY(Query(db, TableId::BIRTDAYS).run(run).forEach([&](const Record&) { return ++calls < 7000; }).ok());
    QCOMPARE(calls, 7000);
}

// A bulk reader asks for a few fields: those and the order's come back, the rest empty; paging
// in a unique key's order (no identity to break ties) walks every row once, both ways.
void TestStorage::aFewFieldsAreReadAloneInAUniqueOrder() {
    TestData data;
    Database& db = data.db();
    {
        Transaction tx(db);
        for (int i = 0; i < 23; ++i) {
            Record r = parishioner(QStringLiteral("Name%1").arg(i), QStringLiteral("First%1").arg(i));
            // Numbers run 100, 97, down to 34, the reverse of the order added, so an order by
            // number is not the insert order. Number is also a unique key.
            r.set(PAR::Number, qint64(100 - 3 * i));
            r.set(PAR::Town, "Paarl");
            QVERIFY(db.insert(r).ok());
        }
        QVERIFY(tx.commit().ok());
    }
    for (const bool reverse : {false, true}) {
        QList<qint64> numbers;
        std::optional<Record> last;
        for (;;) {
            Query q(db, TableId::PARISHN);
            // Only Surname is asked for; Number comes back because it is the order's field.
            q.orderBy(PAR::KEY_NUMBER, reverse).only({PAR::Surname.index}).limit(5);
            if (last) q.after(*last);
            Status st;
            const std::vector<Record> page = q.fetch(&st);
            QVERIFY2(st.ok(), qPrintable(st.message()));
            if (page.empty()) break;
            for (const Record& r : page) {
                // The surname is rebuilt from the number: 100 − Number = 3i, so a Number of 97
                // must hold Name1.
                QCOMPARE(r.get(PAR::Surname), QStringLiteral("Name%1").arg((100 - r.get(PAR::Number)) / 3));
                QCOMPARE(r.get(PAR::FirstName), QString());
                QCOMPARE(r.get(PAR::Town), QString());
                numbers << r.get(PAR::Number);
            }
            last = page.back();
        }
        QCOMPARE(numbers.size(), 23);
        // Strictly rising or strictly falling numbers across all 23 rows show that no row was read
        // twice at a page edge.
        for (int i = 1; i < numbers.size(); ++i) QVERIFY(reverse ? numbers[i] < numbers[i - 1] : numbers[i] > numbers[i - 1]);
    }
}

// A statement that would run for minutes stops when another thread interrupts it (a count
// that nobody waits for any more), and the connection goes on working.
void TestStorage::aRunningStatementIsInterruptedFromAnotherThread() {
    TestData data;
    // pg_sleep waits for 600 seconds on the server; on the embedded engine a recursive count up to
    // 10^10 runs far longer than the test.
    const QString endless = TestData::engine() == Database::Engine::Server
        ? QStringLiteral("SELECT pg_sleep(600)")
        : QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000000000) SELECT count(*) FROM n");
    std::promise<Database*> opened;
    std::future<Database*> connection = opened.get_future();
    std::promise<Status> ended;
    std::future<Status> outcome = ended.get_future();
    std::promise<void> released;   // the connection stays until nobody interrupts it any more
    std::future<void> release = released.get_future();
    std::thread worker([&] {
        Status st;
        // The worker thread gets its own connection from Database::current, and that connection is
        // the one the main thread interrupts.
        Database* db = Database::current(&st);
        opened.set_value(db);
        if (!db) {
            ended.set_value(st);
            return;
        }
        // The callback returns false, but the statement produces no row until its count ends, so
        // only the interruption stops it.
        st = db->step(endless, {}, QStringLiteral("Counting"), [](const Row&) { return false; });
        // Usable after the interruption.
        qint64 one = 0;
        if (!st.ok()) (void)db->step(QStringLiteral("SELECT 1"), {}, QStringLiteral("Reading"), [&](const Row& r) { one = r.integer(0); return false; });
        // A failed statement counts as interrupted only if the same connection then answers SELECT
        // 1; otherwise the error says the connection did not go on working.
        ended.set_value(one == 1 ? st : Status::error(QStringLiteral("the connection did not go on working")));
        // The connection is closed only after the main thread has stopped calling interrupt on it.
        release.wait();
        Database::closeCurrent();
    });
    Database* db = connection.get();
    // With no connection there is nothing to interrupt: join the worker and report why the open
    // failed.
    if (!db) {
        worker.join();
        QFAIL(qPrintable(outcome.get().message()));
    }
    // Interrupted until it ends: the first request may come before the statement started.
    while (outcome.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) db->interrupt();
    released.set_value();
    worker.join();
    const Status st = outcome.get();
    // The interrupted statement must fail, and its message must not be the one the worker gives
    // when SELECT 1 also failed.
    QVERIFY(!st.ok());
    QVERIFY2(!st.message().contains(QStringLiteral("did not go on")), qPrintable(st.message()));
}

void TestStorage::aFailedStepIsAnErrorNotANumber() {
    TestData data;
    Database& db = data.db();
    Record first = parishioner(QStringLiteral("First"));
    QVERIFY(db.insert(first).ok());
    // The next statement to run is interrupted once: numbering a new record fails, and the
    // record must not then be stored with number 0.
    if (db.engine() == Database::Engine::Server) QSKIP("the interruption is the embedded engine's own hook");
    // Static, because the progress handler must be a lambda with no captures to convert to a C
    // function pointer.
    static int calls;
    calls = 0;
    // The handler returns 1 only on its first call, which aborts the first statement that runs and
    // lets every later one go on.
    sqlite3_progress_handler(db.handle(), 1, [](void*) { return calls++ == 0 ? 1 : 0; }, nullptr);
    Record second = parishioner(QStringLiteral("Second"));
    QVERIFY(!db.insert(second).ok());
    calls = 0;
    Status st;
    // With the counter reset, the next statement is aborted again: schemaVersion must report -1
    // and a failed status, not a made-up version.
    QCOMPARE(db.schemaVersion(&st), -1);
    QVERIFY(!st.ok());
    sqlite3_progress_handler(db.handle(), 0, nullptr, nullptr);
    // The failed insert did not leave a record stored with number 0.
    QCOMPARE(Query(db, TableId::PARISHN).where(Cond::eq(PAR::Number, qint64(0))).count(), qint64(0));
    QCOMPARE(db.schemaVersion(&st), Database::newestSchemaVersion());
    QVERIFY(st.ok());
}

// One record per employee number, in number order, whatever order the rows were stored in:
// runs of one employee, employees coming back after others, a row the filter leaves out.
void TestStorage::groupTotalsAddUpEachGroupInItsOrder() {
    TestData data;
    Database& db = data.db();
    const Date in = Date::fromYmd(2026, 3, 25), out = Date::fromYmd(2026, 4, 25);
    struct Pay { qint64 employee; Date date; qint64 salary, tax; };
    // Seven salary rows: employee 7's in-date rows have employee 3's between them, employee 3 also
    // has a row at the out date, and employee 12 has a single row.
    const Pay rows[] = {{7, in, 100, 1}, {7, in, 200, 2}, {3, in, 400, 4}, {7, in, 800, 8}, {3, out, 1600, 16}, {12, in, 3200, 32}, {3, in, 6400, 64}};
    std::map<qint64, qint64> firstRow;
    for (const Pay& r : rows) {
        Record s(TableId::SALARIES);
        s.set(SAL::NUMBER, r.employee);
        s.set(SAL::Date, r.date);
        s.set(SAL::SALARY, Money::fromCents(r.salary));
        s.set(SAL::TAX, Money::fromCents(r.tax));
        QVERIFY(db.insert(s).ok());
        // try_emplace keeps only each employee's first in-date row id.
        if (r.date == in) firstRow.try_emplace(r.employee, s.rowId());
    }
    GroupTotals sums(db, TableId::SALARIES);
    sums.where(Cond::eq(SAL::Date, in)).groupBy(SAL::NUMBER).sum(SAL::SALARY).sum(SAL::TAX);
    QList<QList<qint64>> got;
    QVERIFY(sums.forEach([&](const Record& r) {
        got.append({r.get(SAL::NUMBER), r.get(SAL::SALARY).cents(), r.get(SAL::TAX).cents(), r.rowId(), r.get(SAL::GROSS).cents()});
        return true;
    }).ok());
    // The group's first row stands for it (a record of sums has no row of its own); unsummed amounts stay empty.
    const QList<QList<qint64>> want = {{3, 6800, 68, firstRow[3], 0}, {7, 1100, 11, firstRow[7], 0}, {12, 3200, 32, firstRow[12], 0}};
    QCOMPARE(got, want);

    int seen = 0;
    // Returning false on the second group stops the walk after two records.
    QVERIFY(sums.forEach([&](const Record&) { return ++seen < 2; }).ok());
    QCOMPARE(seen, 2);
    GroupTotals byText(db, TableId::STAFF);
    byText.groupBy(STA::Surname);
    // Grouping by a text field is refused with Invalid.
    QCOMPARE(byText.forEach([](const Record&) { return true; }).code(), Status::Invalid);
}

void TestStorage::deleteChecksTheVersion() {
    TestData data;
    Database& db = data.db();
    Record mine = parishioner(QStringLiteral("Botha"));
    QVERIFY(db.insert(mine).ok());
    Record theirs = mine;
    theirs.set(PAR::Town, QStringLiteral("Durban"));
    QVERIFY(db.update(theirs).ok());

    // mine holds the version from before theirs was saved, so the delete must fail and the row
    // stay.
    const Status changed = db.remove(mine);   // read before their change
    QCOMPARE(changed.code(), Status::Conflict);
    QVERIFY(changed.message().contains(QStringLiteral("changed by another user")));
    QCOMPARE(Query(db, TableId::PARISHN).count(), qint64(1));

    QVERIFY(db.remove(theirs).ok());
    const Status gone = db.remove(theirs);    // nothing left to delete is not success
    QCOMPARE(gone.code(), Status::Deleted);
    QVERIFY(gone.message().contains(QStringLiteral("already deleted")));
}

void TestStorage::duplicateKeysAreToldInTheUsersWords_data() {
    // The table and the field go through QTest columns as plain ints and become TableId and a
    // field index again in the test.
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("field");
    QTest::addColumn<QVariant>("taken");
    QTest::addColumn<QVariant>("typed");
    QTest::addColumn<QVariant>("free");
    QTest::addColumn<QString>("message");
    QTest::newRow("ward") << int(TableId::WARDS) << int(WAR::i_NUMBER) << QVariant(qint64(7)) << QVariant(qint64(7)) << QVariant(qint64(8))
                          << "Ward 7 already exists.";
    QTest::newRow("parishioner") << int(TableId::PARISHN) << int(PAR::i_Number) << QVariant(qint64(12)) << QVariant(qint64(12))
                                 << QVariant(qint64(13)) << "Parishioner 12 already exists.";
    // "Mary" is taken and "MARY" is typed: usernames clash without regard to case, and the message
    // quotes what was typed.
    QTest::newRow("user, case-blind") << int(TableId::USERS) << int(USE::i_USERNAME) << QVariant(QStringLiteral("Mary"))
                                      << QVariant(QStringLiteral("MARY")) << QVariant(QStringLiteral("Other")) << "User \"MARY\" already exists.";
    QTest::newRow("postal code") << int(TableId::PSCODES) << int(PSC::i_RECNO) << QVariant(qint64(900001)) << QVariant(qint64(900001))
                                 << QVariant(qint64(900002)) << "Postal code 900001 already exists.";
}

void TestStorage::duplicateKeysAreToldInTheUsersWords() {
    QFETCH(int, table);
    QFETCH(int, field);
    QFETCH(QVariant, taken);
    QFETCH(QVariant, typed);
    QFETCH(QVariant, free);
    QFETCH(QString, message);
    TestData data;
    Database& db = data.db();
    Record first{TableId(table)};
    // Only the key field is set, by index, so the same test body works for each table.
    first.setValue(field, taken);
    QVERIFY(db.insert(first).ok());
    Record second{TableId(table)};
    second.setValue(field, typed);
    const Status added = db.insert(second);
    QCOMPARE(added.code(), Status::Duplicate);
    QCOMPARE(added.message(), message);
    // A change that would take the key says the same.
    Record other{TableId(table)};
    other.setValue(field, free);
    QVERIFY(db.insert(other).ok());
    // other takes the key already held by first; the update must be refused with the same wording
    // as the insert.
    other.setValue(field, typed);
    const Status changed = db.update(other);
    QCOMPARE(changed.code(), Status::Duplicate);
    QCOMPARE(changed.message(), message);
}

namespace {
// Adds one work row to the given run of BIRTDAYS and returns the outcome of the insert.
Status addBirthdayRow(Database& db, qint64 run) {
    Record r(TableId::BIRTDAYS);
    r.set(BDS::Surname, QStringLiteral("X"));
    r.setRunId(run);
    return db.insert(r);
}
}  // namespace

void TestStorage::workRunsAreRegisteredWithTheirOwner() {
    TestData data;
    Database& db = data.db();
    const qint64 run = Database::newRunId();
    QVERIFY(addBirthdayRow(db, run).ok());
    QVERIFY(addBirthdayRow(db, run).ok());
    // Two rows of one run register the run only once in _RUNS, under this process's id.
    QCOMPARE(countRows(db, QStringLiteral("SELECT count(*) FROM _RUNS WHERE RunId=%1 AND Pid=%2").arg(run).arg(Platform::processId())), qint64(1));
    // A registration undone with its transaction is made again by the next row.
    const qint64 later = Database::newRunId();
    {
        Transaction tx(db);
        QVERIFY(addBirthdayRow(db, later).ok());
    }
    QVERIFY(addBirthdayRow(db, later).ok());
    QCOMPARE(countRows(db, QStringLiteral("SELECT count(*) FROM _RUNS WHERE RunId=%1").arg(later)), qint64(1));
    QVERIFY(db.removeRun(TableId::BIRTDAYS, run).ok());
    QCOMPARE(countRows(db, QStringLiteral("SELECT count(*) FROM _RUNS WHERE RunId=%1").arg(run)), qint64(0));
    // Our own live runs survive a tidy-up.
    int removed = -1;
    // The runs still registered to this live process are not abandoned, so a tidy-up removes none
    // of them.
    QVERIFY(db.removeAbandonedRuns(&removed).ok());
    QCOMPARE(removed, 0);
    QCOMPARE(Query(db, TableId::BIRTDAYS).run(later).count(), qint64(1));
}

void TestStorage::abandonedRunsAreRemoved() {
    TestData data;
    Database& db = data.db();
    const qint64 pid = Platform::processId();
    // When the process start time cannot be read, 1 is used instead.
    const qint64 started = Platform::processStarted(pid).value_or(1);
    struct Owner { const char* name; qint64 pid; qint64 started; QString host; bool stays; };
    const QList<Owner> owners = {
        {"this process", pid, started, QSysInfo::machineHostName(), true},
        {"its id used again by a later process", pid, started - 5000, QSysInfo::machineHostName(), false},
        {"a process that has ended", 0x7ffffff0, 1, QSysInfo::machineHostName(), false},
        {"another machine's process", 4242, 1, QStringLiteral("elsewhere.invalid"), true},
    };
    QList<qint64> runs;
    for (const Owner& o : owners) {
        const qint64 run = Database::newRunId();
        runs << run;
        QVERIFY(addBirthdayRow(db, run).ok());
        // Rewrites each run's registration so it looks owned by the process, start time and host
        // of its row in owners.
        QVERIFY(db.exec(QStringLiteral("UPDATE _RUNS SET Pid=%1, Started=%2, Host='%3' WHERE RunId=%4").arg(o.pid).arg(o.started).arg(o.host).arg(run)).ok());
    }
    const qint64 unregistered = Database::newRunId();   // rows from before runs were registered
    // A work row with no registration in _RUNS at all.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO \"BIRTDAYS\" (\"Surname\", _Version, _RunId) VALUES ('Y', 1, %1)").arg(unregistered)).ok());
    int removed = 0;
    QVERIFY(db.removeAbandonedRuns(&removed).ok());
    // Three removed: the run whose id was used again, the ended process's run and the unregistered
    // run. The run of the other host stays, since its process cannot be checked from here.
    QCOMPARE(removed, 3);
    for (int i = 0; i < owners.size(); ++i)
        QVERIFY2((Query(db, TableId::BIRTDAYS).run(runs[i]).count() == 1) == owners[i].stays, owners[i].name);
    QCOMPARE(Query(db, TableId::BIRTDAYS).run(unregistered).count(), qint64(0));
    // Only the registrations of this process and of the other host remain.
    QCOMPARE(countRows(db, QStringLiteral("SELECT count(*) FROM _RUNS")), qint64(2));
}

void TestStorage::schemaGapsAreFoundAndMadeAgain() {
    TestData data;
    Status st;
    QVERIFY(data.db().missingSchema(&st).isEmpty());
    QVERIFY(st.ok());
    QVERIFY(data.db().exec(QStringLiteral("DROP TABLE \"WARDS\"")).ok());
    QVERIFY(data.db().exec(QStringLiteral("DROP INDEX \"PAR:KEY_SURNAME\"")).ok());
    // The dropped index, then the dropped table followed by both of that table's indexes.
    QCOMPARE(data.db().missingSchema(&st), (QStringList{"index PAR:KEY_SURNAME", "table WARDS", "index WAR:KEYNUMBER", "index WAR:KEYDESCRIPTION"}));
    Database::closeCurrent();
    // Reopening with CreateOrUpgrade makes the missing parts again and names them in upgradeNote.
    auto db = Database::open(data.location(), Database::Open::CreateOrUpgrade, &st);
    QVERIFY2(db, qPrintable(st.message()));
    QVERIFY(db->upgradeNote().contains(QStringLiteral("table WARDS")));
    QVERIFY(db->missingSchema(&st).isEmpty());
    Record w(TableId::WARDS);
    w.set(WAR::NUMBER, qint64(3));
    QVERIFY(db->insert(w).ok());
}

namespace {
// Holds a write lock on the file from another connection for a while, as another program would.
class Writer {
public:
    // The constructor waits until the other connection holds its exclusive lock, so the open under
    // test always starts while the file is locked. The destructor joins, so leaving the scope
    // waits until the lock is released.
    Writer(const QString& file, int holdMs) {
        auto ready = m_locked.get_future();
        m_thread = std::thread([this, file, holdMs] {
            sqlite3* other = nullptr;
            sqlite3_open(QFile::encodeName(file).constData(), &other);
            sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
            m_locked.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
            sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(other);
        });
        ready.wait();
    }
    ~Writer() { m_thread.join(); }

private:
    std::promise<void> m_locked;
    std::thread m_thread;
};

void useRollbackJournal(const QString& file) {
    sqlite3* raw = nullptr;
    sqlite3_open(QFile::encodeName(file).constData(), &raw);
    // In rollback-journal mode an exclusive lock also keeps readers out, which a write-ahead log
    // would not.
    sqlite3_exec(raw, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
}

QString journalMode(const QString& file) {
    sqlite3* raw = nullptr;
    // Opened read-only, so looking at the mode cannot change it. On any failure the function
    // returns an empty string.
    sqlite3_open_v2(QFile::encodeName(file).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    QString mode;
    if (sqlite3_prepare_v2(raw, "PRAGMA journal_mode", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        mode = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    sqlite3_close(raw);
    return mode;
}
}  // namespace

void TestStorage::openingWaitsForAnotherWriter() {
    if (TestData::engine() == Database::Engine::Server) QSKIP("a property of the embedded file");
    TestData data;
    Database::closeCurrent();
    const QString file = data.folder() + QLatin1Char('/') + Database::fileName();
    // With a rollback journal a writer's lock keeps readers out, the look before opening included.
    useRollbackJournal(file);
    Status st;
    {
        Writer brief(file, 400);
        // The lock is held for 400 ms; the open is expected to wait it out and succeed.
        QVERIFY2(Database::open(data.folder(), Database::Open::Existing, &st), qPrintable(st.message()));
    }
    useRollbackJournal(file);   // the open above made it a write-ahead log again
    {
        // This hold lasts 2000 ms longer than the busy timeout, so the read-only open must give up
        // with a message naming another program.
        Writer longer(file, Database::kBusyTimeoutMs + 2000);
        QVERIFY(!Database::open(data.folder(), Database::Open::ReadOnly, &st));
        QVERIFY2(st.message().contains(QStringLiteral("another program")), qPrintable(st.message()));
    }
}

void TestStorage::emptyFileIsNotADatabase() {
    if (TestData::engine() == Database::Engine::Server) QSKIP("a property of the embedded file");
    QTemporaryDir dir;
    const QString file = dir.filePath(Database::fileName());
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // A file of zero bytes is refused in every open mode, and the size check shows that not even
    // CreateOrUpgrade writes into it.
    for (Database::Open mode : {Database::Open::Existing, Database::Open::AsIsReadOnly, Database::Open::CreateOrUpgrade}) {
        Status st;
        QVERIFY(!Database::open(dir.path(), mode, &st));
        QCOMPARE(st.code(), Status::Invalid);
        QVERIFY2(st.message().contains(QStringLiteral("not a Vesperon database")), qPrintable(st.message()));
        QCOMPARE(QFileInfo(file).size(), qint64(0));
    }
}

void TestStorage::readOnlyOpenLeavesTheFileAlone() {
    if (TestData::engine() == Database::Engine::Server) QSKIP("a property of the embedded file");
    TestData data;
    Database::closeCurrent();
    const QString file = data.folder() + QLatin1Char('/') + Database::fileName();
    useRollbackJournal(file);
    Status st;
    {
        auto db = Database::open(data.folder(), Database::Open::ReadOnly, &st);
        QVERIFY2(db, qPrintable(st.message()));
        QVERIFY(Query(*db, TableId::USERS).count(&st) > 0);
        Record r = parishioner(QStringLiteral("Refused"));
        QVERIFY(!db->insert(r).ok());
    }
    // The read-only open did not switch the file to a write-ahead log, unlike the open at the top
    // of openingWaitsForAnotherWriter.
    QCOMPARE(journalMode(file), QStringLiteral("delete"));
}

void TestStorage::newDataIsPrivate() {
#ifdef Q_OS_WIN
    QSKIP("file modes are the Linux file system's; Windows keeps the user's folders private");
#else
    if (TestData::engine() == Database::Engine::Server) QSKIP("a property of the embedded file");
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("parish/data"));
    // With umask 022 the folder would be 0755 and the files 0644. The checks below expect 0700 and
    // 0600, so those modes are not left to the umask. The old umask is restored right after the
    // open.
    const mode_t old = umask(022);
    Status st;
    auto db = Database::open(folder, Database::Open::CreateOrUpgrade, &st);
    umask(old);
    QVERIFY2(db, qPrintable(st.message()));
    Record r = parishioner(QStringLiteral("Private"));
    QVERIFY(db->insert(r).ok());
    auto mode = [](const QString& path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
    };
    QCOMPARE(mode(folder), 0700);
    // The main file and its -wal and -shm companions all exist after the insert, and each must be
    // private to its owner.
    for (const char* suffix : {"", "-wal", "-shm"})
        QCOMPARE(mode(db->path() + QString::fromLatin1(suffix)), 0600);
#endif
}

// Two workstations on one server at once: numbers stay unique, and a change made meanwhile by
// the other is reported rather than overwritten.
void TestStorage::workstationsNumberAndChangeWithoutLoss() {
    if (TestData::engine() == Database::Engine::Embedded) QSKIP("one workstation per embedded file");
#ifdef Q_OS_WIN
    // Three workstations as three threads of one program crash under Wine (an access violation
    // not yet traced); the single-connection server tests run.
    QSKIP("not yet traced under Wine");
#endif
    TestData data;
    Database::closeCurrent();
    // Each workstation opens its own connection and adds 150 parishioners, stopping at its first
    // failure.
    auto work = [&](const QString& who, std::vector<Record>* mine) {
        Status st;
        auto db = Database::open(data.location(), Database::Open::Existing, &st);
        if (!db) return st;
        for (int i = 0; i < 150 && st.ok(); ++i) {
            Record r = parishioner(who + QString::number(i));
            st = db->insert(r);
            mine->push_back(r);
        }
        return st;
    };
    std::vector<Record> a, b;
    auto first = std::async(std::launch::async, work, QStringLiteral("A"), &a);
    auto second = std::async(std::launch::async, work, QStringLiteral("B"), &b);
    const Status sa = first.get(), sb = second.get();
    QVERIFY2(sa.ok(), qPrintable(sa.message()));
    QVERIFY2(sb.ok(), qPrintable(sb.message()));
    Status st;
    auto one = Database::open(data.location(), Database::Open::Existing, &st);
    auto two = Database::open(data.location(), Database::Open::Existing, &st);
    QVERIFY2(one && two, qPrintable(st.message()));
    QSet<qint64> numbers;
    QVERIFY(Query(*one, TableId::PARISHN).forEach([&](const Record& r) { numbers.insert(r.get(PAR::Number)); return true; }).ok());
    // 300 distinct numbers from 300 inserts: the two workstations never gave out the same number.
    QCOMPARE(numbers.size(), qsizetype(300));
    QVERIFY(History::verify(*one).ok());   // the two wrote one unbroken history
    // Both copies hold the same version of one record of A, so only the first update can succeed.
    Record mineA = a[7], mineB = a[7];
    mineA.set(PAR::FirstName, QStringLiteral("By one"));
    mineB.set(PAR::FirstName, QStringLiteral("By two"));
    QVERIFY(one->update(mineA).ok());
    // The second connection's update is refused with Conflict, and the reload shows the first
    // one's change.
    QCOMPARE(two->update(mineB).code(), Status::Conflict);
    Record now = a[7];
    QVERIFY(two->reload(now).ok());
    QCOMPARE(now.get(PAR::FirstName), QStringLiteral("By one"));
}

VESPERON_TEST_BOTH_ENGINES(TestStorage)
#include "tst_storage.moc"
