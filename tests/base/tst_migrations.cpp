#include "core/History.h"
#include "core/Migrations.h"
#include "core/Query.h"
#include "core/Schema.h"
#include "core/Statement.h"
#include "TestData.h"
#include "TestServer.h"
#include <QCryptographicHash>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>
#include <libpq-fe.h>
#include <sqlite3.h>

// Upgrades between schema versions, from version 1 as the program first made it (the fixture
// under fixtures/): each step the database lacks runs once, in one transaction with the
// catalogue's additions; a database of a newer program is refused and left as it was.
class TestMigrations : public QObject {
    Q_OBJECT
private slots:
    void versionOneIsUpgradedWithItsData();
    void aFailedStepKeepsVersionOne();
    void aNewerDatabaseIsRefusedUntouched();
    void aNewDatabaseIsMadeAtTheNewestVersion();

private:
    // A database of version 1 with three parishioners in it, written by the program.
    static QString versionOne(const QTemporaryDir& dir);
    static QStringList towns(Database& db);
    // Tables, their columns and the indexes: what a database's schema holds, in one list.
    static QStringList schemaOf(Database& db);
    // What a refused open must leave as it was: the file's bytes, or the server's rows.
    static QByteArray contentOf(const QString& location);
    static MigrationStep markTowns() {
        return {QStringLiteral("towns marked"), [](Database& db) {
                    return db.step(QStringLiteral("UPDATE \"PARISHN\" SET \"Town\" = \"Town\" || '+'"), {}, QStringLiteral("Marking towns"));
                }};
    }
};

QString TestMigrations::versionOne(const QTemporaryDir& dir) {
    const bool server = TestData::engine() == Database::Engine::Server;
    QFile fixture(QStringLiteral(VESPERON_TEST_SOURCE_DIR "/base/fixtures/schema-1-%1.sql").arg(server ? QStringLiteral("server") : QStringLiteral("embedded")));
    if (!fixture.open(QIODevice::ReadOnly)) qFatal("the version 1 fixture cannot be read");
    const QByteArray sql = fixture.readAll();
    QString location = dir.path();
    if (server) {
        location = TestServer::freshDatabase();
        PGconn* c = PQconnectdb(location.toUtf8().constData());
        PGresult* r = PQexec(c, sql.constData());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        if (!ok) qWarning("%s", PQerrorMessage(c));
        PQclear(r);
        PQfinish(c);
        if (!ok) return QString();
    } else {
        sqlite3* db = nullptr;
        const bool ok = sqlite3_open(QFile::encodeName(dir.filePath(Database::fileName())).constData(), &db) == SQLITE_OK &&
                        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok) qWarning("%s", sqlite3_errmsg(db));
        sqlite3_close(db);
        if (!ok) return QString();
    }
    Status st;
    // As the program of version 1 wrote it: opened as it is, whatever this program's version.
    auto db = Database::open(location, Database::Open::AsIs, &st);
    if (!db) {
        qWarning("%s", qPrintable(st.message()));
        return QString();
    }
    for (const char* town : {"Paarl", "Worcester", "George"}) {
        Record r(TableId::PARISHN);
        r.set(PAR::Surname, QStringLiteral("Of %1").arg(QString::fromLatin1(town)));
        r.set(PAR::Town, QString::fromLatin1(town));
        if (!db->insert(r).ok()) return QString();
    }
    return location;
}

QStringList TestMigrations::towns(Database& db) {
    QStringList out;
    Status st = Query(db, TableId::PARISHN).orderBy(PAR::KEY_NUMBER).forEach([&](const Record& r) {
        out << QStringLiteral("%1 %2").arg(r.get(PAR::Number)).arg(r.get(PAR::Town));
        return true;
    });
    if (!st.ok()) out << st.message();
    return out;
}

QStringList TestMigrations::schemaOf(Database& db) {
    QStringList out;
    Status st = db.step(Schema::objectsQuery(db.engine()), {}, QStringLiteral("test"), [&](const Row& row) {
        out << row.text(0) + QLatin1Char(' ') + row.text(1).toLower();
        return true;
    });
    for (const TableDef& t : Catalogue::tables()) {
        QStringList columns;
        st = db.step(Schema::columnsQuery(db.engine()), {t.name}, QStringLiteral("test"), [&](const Row& row) {
            columns << row.text(0).toLower();
            return true;
        });
        columns.sort();
        out << t.name + QLatin1Char('(') + columns.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    out.sort();
    return out;
}

QByteArray TestMigrations::contentOf(const QString& location) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (TestData::engine() == Database::Engine::Embedded) {
        // The database, the history's anchor and any journal that holds something. (A look at
        // the file leaves the engine's shared-memory index and an empty write-ahead log beside
        // it: they hold no data.)
        QDirIterator files(location, QDir::Files | QDir::Hidden);
        QStringList names;
        while (files.hasNext()) names << files.next();
        names.sort();
        for (const QString& name : std::as_const(names)) {
            QFile f(name);
            if (name.endsWith(QLatin1String("-shm")) || !f.open(QIODevice::ReadOnly) || (name.endsWith(QLatin1String("-wal")) && f.size() == 0)) continue;
            hash.addData(name.toUtf8());
            hash.addData(f.readAll());
        }
        return hash.result();
    }
    PGconn* c = PQconnectdb(location.toUtf8().constData());
    for (const char* sql : {"SELECT Name, Value FROM _VESPERON ORDER BY Name", "SELECT _RecId, _Version, Town FROM \"PARISHN\" ORDER BY _RecId",
                            "SELECT Seq, Hash FROM _HISTORY ORDER BY Seq"}) {
        PGresult* r = PQexec(c, sql);
        for (int row = 0; row < PQntuples(r); ++row)
            for (int col = 0; col < PQnfields(r); ++col) hash.addData(QByteArray(PQgetvalue(r, row, col)) + '|');
        hash.addData(QByteArray(PQresStatus(PQresultStatus(r))));
        PQclear(r);
    }
    PQfinish(c);
    return hash.result();
}

void TestMigrations::versionOneIsUpgradedWithItsData() {
    QTemporaryDir dir;
    const QString location = versionOne(dir);
    QVERIFY(!location.isEmpty());
    const int own = Migrations::newestVersion();
    QStringList before;
    {
        Status st;
        auto db = Database::open(location, Database::Open::AsIs, &st);
        QVERIFY2(db, qPrintable(st.message()));
        before = towns(*db);
        QCOMPARE(before.size(), 3);
    }
    const Migrations::ExtraStep step(markTowns());
    QCOMPARE(Database::newestSchemaVersion(), own + 1);
    Status st;
    QVERIFY(!Database::open(location, Database::Open::Existing, &st));   // an upgrade is asked for first
    QVERIFY2(st.message().contains(QLatin1String("needs an upgrade")), qPrintable(st.message()));
    {
        auto db = Database::open(location, Database::Open::CreateOrUpgrade, &st);
        QVERIFY2(db, qPrintable(st.message()));
        QCOMPARE(db->schemaVersion(), own + 1);
        QVERIFY2(db->upgradeNote().contains(QStringLiteral("from version 1 to %1: ").arg(own + 1)) && db->upgradeNote().endsWith(QLatin1String("; towns marked")),
                 qPrintable(db->upgradeNote()));
        QStringList marked;
        for (const QString& b : std::as_const(before)) marked << b + QLatin1Char('+');
        QCOMPARE(towns(*db), marked);   // every record kept, its number too, and the step applied
        QVERIFY2(History::verify(*db).ok(), "the history survives the upgrade whole");
        // The upgraded schema is the one a database made today has.
        QTemporaryDir freshDir;
        auto fresh = Database::open(TestData::emptyLocation(freshDir.path()), Database::Open::CreateOrUpgrade, &st);
        QVERIFY2(fresh, qPrintable(st.message()));
        QCOMPARE(schemaOf(*db), schemaOf(*fresh));
    }
    // Opened again: the step has run once, not again.
    auto again = Database::open(location, Database::Open::CreateOrUpgrade, &st);
    QVERIFY2(again, qPrintable(st.message()));
    QVERIFY(towns(*again).first().endsWith(QLatin1String("Paarl+")));
    QVERIFY(!towns(*again).first().endsWith(QLatin1String("++")));
}

void TestMigrations::aFailedStepKeepsVersionOne() {
    QTemporaryDir dir;
    const QString location = versionOne(dir);
    QVERIFY(!location.isEmpty());
    const int own = Migrations::newestVersion();
    const Migrations::ExtraStep marked(markTowns());
    const Migrations::ExtraStep failing({QStringLiteral("a step that fails"), [](Database&) { return Status::error(QStringLiteral("refused by the test")); }});
    Status st;
    QVERIFY(!Database::open(location, Database::Open::CreateOrUpgrade, &st));
    QVERIFY2(st.message().contains(QStringLiteral("from version %1 to %2 (a step that fails) failed: refused by the test").arg(own + 1).arg(own + 2)),
             qPrintable(st.message()));
    // Neither step's work stays: the database is at version 1 as it was.
    auto db = Database::open(location, Database::Open::AsIs, &st);
    QVERIFY2(db, qPrintable(st.message()));
    QCOMPARE(db->schemaVersion(), 1);
    for (const QString& t : towns(*db)) QVERIFY2(!t.endsWith(QLatin1Char('+')), qPrintable(t));
}

void TestMigrations::aNewerDatabaseIsRefusedUntouched() {
    QTemporaryDir dir;
    const QString location = versionOne(dir);
    QVERIFY(!location.isEmpty());
    const int own = Migrations::newestVersion();
    {
        const Migrations::ExtraStep step(markTowns());
        Status st;
        QVERIFY2(Database::open(location, Database::Open::CreateOrUpgrade, &st), qPrintable(st.message()));
    }
    // This program knows its own version only: the database of the next is another program's.
    const QByteArray before = contentOf(location);
    for (const Database::Open mode : {Database::Open::CreateOrUpgrade, Database::Open::Existing, Database::Open::ReadOnly}) {
        Status st;
        QVERIFY(!Database::open(location, mode, &st));
        QVERIFY2(st.message().contains(QStringLiteral("was written by a newer Vesperon (schema %1; this program knows up to %2)").arg(own + 1).arg(own)),
                 qPrintable(st.message()));
        QCOMPARE(st.message().count(QLatin1Char('\n')), 0);
        QCOMPARE(contentOf(location), before);
    }
}

void TestMigrations::aNewDatabaseIsMadeAtTheNewestVersion() {
    // A step reshapes data already there; a database made now has nothing for it to do.
    const int own = Migrations::newestVersion();
    const Migrations::ExtraStep step({QStringLiteral("never for a new database"), [](Database&) { return Status::error(QStringLiteral("ran")); }});
    QTemporaryDir dir;
    Status st;
    auto db = Database::open(TestData::emptyLocation(dir.path()), Database::Open::CreateOrUpgrade, &st);
    QVERIFY2(db, qPrintable(st.message()));
    QCOMPARE(db->schemaVersion(), own + 1);
    QCOMPARE(db->upgradeNote(), QStringLiteral("created the schema (version %1)").arg(own + 1));
}

VESPERON_TEST_BOTH_ENGINES(TestMigrations)
#include "tst_migrations.moc"
