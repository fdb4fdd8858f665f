#include "core/Query.h"
#include "TestData.h"
#include <QtTest>
#include <sqlite3.h>

// The storage conventions other tools rely on, checked on the stored rows themselves.
class TestStorage : public QObject {
    Q_OBJECT

private slots:
    void textIsCutAndStoredWithoutTrailingBlanks_data();
    void textIsCutAndStoredWithoutTrailingBlanks();
    void moneyDatesAndWholeNumbersAreIntegers();
    void textComparesWithoutTrailingBlanks();
    void keyOrderIgnoresCaseAndIsStable();
    void recordNumbersAreGivenOnInsert();
    void outOfRangeNumbersAreRefused();
    void changesMadeMeanwhileAreNotOverwritten();
    void keysetPagingWalksTheWholeOrder();
    void locatorJumpAndPosition();
    void workTableRunsAreSeparate();
    void transactionRollsBackUnlessCommitted();

private:
    static QVariant stored(Database& db, const QString& sql) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db.handle(), sql.toUtf8().constData(), -1, &s, nullptr);
        QVariant v;
        if (s && sqlite3_step(s) == SQLITE_ROW) {
            v = sqlite3_column_type(s, 0) == SQLITE_INTEGER ? QVariant(qint64(sqlite3_column_int64(s, 0)))
                                                             : QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))));
        }
        sqlite3_finalize(s);
        return v;
    }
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
    QTest::newRow("cut to 20") << "Abcdefghijklmnopqrstuvwxyz" << "Abcdefghijklmnopqrst";
    QTest::newRow("cut lands on a blank") << "Van der Merwe       Jansen" << "Van der Merwe";
    QTest::newRow("all blanks is empty") << "     " << "";
    QTest::newRow("accents") << QString::fromUtf8("Müller-Öhlschläger") << QString::fromUtf8("Müller-Öhlschläger");
}

void TestStorage::textIsCutAndStoredWithoutTrailingBlanks() {
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    TestData data;
    Record r = parishioner(typed);
    QVERIFY(data.db().insert(r).ok());
    QCOMPARE(r.get(PAR::Surname), stored);
    QCOMPARE(this->stored(data.db(), QStringLiteral("SELECT Surname FROM PARISHN WHERE _RecId=%1").arg(r.rowId())).toString(), stored);
}

void TestStorage::moneyDatesAndWholeNumbersAreIntegers() {
    TestData data;
    Record r = parishioner(QStringLiteral("Naidoo"));
    r.set(PAR::PLEDGE, *Money::parse(QStringLiteral("1234.56")));
    r.set(PAR::DateBaptised, Date::fromYmd(2026, 12, 9));
    r.set(PAR::IDNumber, qint64(6503215800089));
    QVERIFY(data.db().insert(r).ok());
    Database& db = data.db();
    const QString where = QStringLiteral(" FROM PARISHN WHERE _RecId=%1").arg(r.rowId());
    QCOMPARE(stored(db, QStringLiteral("SELECT PLEDGE") + where), QVariant(qint64(123456)));
    QCOMPARE(stored(db, QStringLiteral("SELECT DateBaptised") + where), QVariant(qint64(82526)));
    QCOMPARE(stored(db, QStringLiteral("SELECT DateBaptised % 7") + where), QVariant(qint64(3)));  // a Wednesday
    QCOMPARE(stored(db, QStringLiteral("SELECT IDNumber") + where), QVariant(qint64(6503215800089)));

    // A cent is never lost on the way back.
    Record back(TableId::PARISHN);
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
    QCOMPARE(q.where(Cond::eq(PAR::Surname, QStringLiteral("Dlamini   "))).count(), qint64(1));
    QCOMPARE(Query(data.db(), TableId::PARISHN).where(Cond::eq(PAR::Inactive, QString())).count(), qint64(1));
    Record found(TableId::PARISHN);
    QVERIFY(data.db().fetch(PAR::KEY_SURNAME, {QStringLiteral("dlamini ")}, found).ok());
    QCOMPARE(found.rowId(), r.rowId());
}

void TestStorage::keyOrderIgnoresCaseAndIsStable() {
    TestData data;
    for (const char* s : {"smith", "Adams", "SMITH", "baker", "Smith"}) {
        Record r = parishioner(QString::fromLatin1(s), QStringLiteral("Ann"));
        QVERIFY(data.db().insert(r).ok());
    }
    QStringList order;
    QVERIFY(Query(data.db(), TableId::PARISHN).orderBy(PAR::KEY_SURNAME).forEach([&](const Record& r) {
        order << r.get(PAR::Surname);
        return true;
    }).ok());
    // Equal keys keep the order they were added in.
    QCOMPARE(order, (QStringList{"Adams", "baker", "smith", "SMITH", "Smith"}));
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
    Record theirs = mine;
    theirs.set(PAR::Town, QStringLiteral("Durban"));
    QVERIFY(db.update(theirs).ok());

    mine.set(PAR::Town, QStringLiteral("Paarl"));
    const Status changed = db.update(mine);
    QCOMPARE(changed.code(), Status::Conflict);
    QVERIFY(!changed.message().isEmpty());

    QVERIFY(db.remove(theirs).ok());
    QCOMPARE(db.update(theirs).code(), Status::Deleted);
}

void TestStorage::keysetPagingWalksTheWholeOrder() {
    TestData data;
    Database& db = data.db();
    Transaction tx(db);
    for (int i = 0; i < 57; ++i) {
        Record r = parishioner(QStringLiteral("Name%1").arg(i % 7), QStringLiteral("F%1").arg(i % 3));
        QVERIFY(db.insert(r).ok());
    }
    QVERIFY(tx.commit().ok());
    for (bool reverse : {false, true}) {
        QList<qint64> all;
        Query(db, TableId::PARISHN).orderBy(PAR::KEY_SURNAME, reverse).forEach([&](const Record& r) { all << r.rowId(); return true; });
        QList<qint64> paged;
        std::optional<Record> last;
        for (;;) {
            Query q(db, TableId::PARISHN);
            q.orderBy(PAR::KEY_SURNAME, reverse).limit(10);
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
        auto rows = Query(db, TableId::PARISHN).orderBy(PAR::KEY_SURNAME).from({typed}).limit(1).fetch();
        return rows.empty() ? QString() : rows.front().get(PAR::Surname);
    };
    QCOMPARE(firstFrom(QStringLiteral("c")), QStringLiteral("Cele"));
    QCOMPARE(firstFrom(QStringLiteral("CR")), QStringLiteral("Cronje"));
    QCOMPARE(firstFrom(QStringLiteral("Zulu")), QString());
    Record cronje(TableId::PARISHN);
    QVERIFY(db.fetch(PAR::KEY_SURNAME, {QStringLiteral("Cronje")}, cronje).ok());
    QCOMPARE(Query(db, TableId::PARISHN).orderBy(PAR::KEY_SURNAME).positionOf(cronje), qint64(3));
    QCOMPARE(Query(db, TableId::PARISHN).where(Cond::startsWith(PAR::Surname, QStringLiteral("c%"))).count(), qint64(0));
    QCOMPARE(Query(db, TableId::PARISHN).where(Cond::startsWith(PAR::Surname, QStringLiteral("c"))).count(), qint64(2));
}

void TestStorage::workTableRunsAreSeparate() {
    TestData data;
    Database& db = data.db();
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
    QCOMPARE(Query(db, TableId::PARISHN).count(), qint64(0));
    {
        Transaction tx(db);
        Record r = parishioner(QStringLiteral("Kept"));
        QVERIFY(db.insert(r).ok());
        QVERIFY(tx.commit().ok());
    }
    QCOMPARE(Query(db, TableId::PARISHN).count(), qint64(1));
}

QTEST_GUILESS_MAIN(TestStorage)
#include "tst_storage.moc"
