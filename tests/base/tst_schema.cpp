#include "core/Database.h"
#include "core/Installation.h"
#include "core/PasswordHash.h"
#include "core/Query.h"
#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

// Opening a data folder: creation, upgrade, and refusal of what is not ours, leaving it untouched.
class TestSchema : public QObject {
    Q_OBJECT

private slots:
    void newFolderGetsEveryTableAndItsSeed();
    void initTwiceChangesNothing();
    void olderSchemaIsUpgraded();
    void foreignFilesAreRefusedUntouched_data();
    void foreignFilesAreRefusedUntouched();
    void folderThatCannotBeMadeIsRefused();

private:
    static void sql(const QString& file, const QString& statements) {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, statements.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    static QByteArray digest(const QString& file) {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
};

void TestSchema::newFolderGetsEveryTableAndItsSeed() {
    QTemporaryDir dir;
    QStringList done;
    Status st;
    auto db = Installation::initialise(dir.path() + QStringLiteral("/new/folder"), InstallDefaults(), &done, &st);
    QVERIFY2(db, qPrintable(st.message()));
    QCOMPARE(db->schemaVersion(), Database::newestSchemaVersion());
    for (const TableDef& t : Catalogue::tables()) {
        Status qs;
        Query(*db, t.id).count(&qs);
        QVERIFY2(qs.ok(), qPrintable(t.name + QLatin1Char(' ') + qs.message()));
    }
    QCOMPARE(Query(*db, TableId::DEFAULTS).count(), qint64(1));
    QCOMPARE(Query(*db, TableId::DUMMY).count(), qint64(1));
    Record dm(TableId::DM);
    QVERIFY(db->fetch(DM::KEY_MYCOUNT, {qint64(2)}, dm).ok());
    QCOMPARE(dm.get(DM::SetupReminderOff), qint64(0));
    Record user(TableId::USERS);
    QVERIFY(db->fetch(USE::KEYUSERNAME, {QStringLiteral("tolvan")}, user).ok());
    QVERIFY(user.get(USE::USERPASSWD) != QStringLiteral("574"));  // only the hash is kept
    QVERIFY(PasswordHash::verify(user.get(USE::USERPASSWD), QStringLiteral("574")));
    QVERIFY(!PasswordHash::verify(user.get(USE::USERPASSWD), QStringLiteral("575")));
    Record manager(TableId::MAINCON);
    QVERIFY(db->fetch(MAI::KEYMANAGER, {QStringLiteral("keldran")}, manager).ok());
    QVERIFY(PasswordHash::verify(manager.get(MAI::PASSWD), QStringLiteral("806")));
}

void TestSchema::initTwiceChangesNothing() {
    QTemporaryDir dir;
    QStringList done;
    Status st;
    QVERIFY(Installation::initialise(dir.path(), InstallDefaults(), &done, &st));
    done.clear();
    auto db = Installation::initialise(dir.path(), InstallDefaults(), &done, &st);
    QVERIFY(db);
    QVERIFY2(done.isEmpty(), qPrintable(done.join(QLatin1Char(';'))));
    QCOMPARE(Query(*db, TableId::USERS).count(), qint64(1));
}

void TestSchema::olderSchemaIsUpgraded() {
    QTemporaryDir dir;
    const QString file = dir.filePath(Database::fileName());
    // A file of ours from before a column and an index were added.
    sql(file, QStringLiteral("CREATE TABLE WARDS (NUMBER INTEGER NOT NULL DEFAULT 0, _RecId INTEGER PRIMARY KEY, _Version INTEGER NOT NULL DEFAULT 0);"
                             "INSERT INTO WARDS (NUMBER) VALUES (7);"
                             "PRAGMA application_id=%1; PRAGMA user_version=0;").arg(Database::kApplicationId));
    Status st;
    QVERIFY(!Database::open(dir.path(), Database::Open::Existing, &st));
    QVERIFY(st.message().contains(QLatin1String("init")));
    auto db = Database::open(dir.path(), Database::Open::CreateOrUpgrade, &st);
    QVERIFY2(db, qPrintable(st.message()));
    QCOMPARE(db->schemaVersion(), Database::newestSchemaVersion());
    Record w(TableId::WARDS);
    QVERIFY(db->fetch(WAR::KEYNUMBER, {qint64(7)}, w).ok());  // the row survived, the new column is blank
    QCOMPARE(w.get(WAR::DESCRIPTION), QString());
}

void TestSchema::foreignFilesAreRefusedUntouched_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("text file") << "text" << "not a Vesperon database";
    QTest::newRow("another program's database") << "foreign" << "not a Vesperon database";
    QTest::newRow("newer schema") << "newer" << "newer";
    QTest::newRow("damaged") << "corrupt" << "damaged";
}

void TestSchema::foreignFilesAreRefusedUntouched() {
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString file = dir.filePath(Database::fileName());
    if (kind == QLatin1String("text")) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("Surname,FirstName\nSmith,Ann\n").repeated(200));
    } else if (kind == QLatin1String("foreign")) {
        sql(file, QStringLiteral("CREATE TABLE invoices (id INTEGER, total REAL); INSERT INTO invoices VALUES (1, 9.5);"));
    } else if (kind == QLatin1String("newer")) {
        QStringList done;
        Status st;
        QVERIFY(Installation::initialise(dir.path(), InstallDefaults(), &done, &st));
        sql(file, QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA user_version=%1;").arg(Database::newestSchemaVersion() + 1));
    } else {
        QStringList done;
        Status st;
        QVERIFY(Installation::initialise(dir.path(), InstallDefaults(), &done, &st));
        sql(file, QStringLiteral("PRAGMA journal_mode=DELETE;"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        for (qsizetype i = 100; i < bytes.size(); i += 7) bytes[i] = char(0xA5);  // scramble past the header
        f.seek(0);
        f.write(bytes);
    }
    const QByteArray before = digest(file);
    Status st;
    QStringList done;
    auto db = Installation::initialise(dir.path(), InstallDefaults(), &done, &st);
    QVERIFY(!db);
    QVERIFY2(st.message().contains(expected), qPrintable(st.message()));
    QCOMPARE(st.message().count(QLatin1Char('\n')), 0);
    QCOMPARE(digest(file), before);
}

void TestSchema::folderThatCannotBeMadeIsRefused() {
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("plain-file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Status st;
    QStringList done;
    QVERIFY(!Installation::initialise(dir.filePath(QStringLiteral("plain-file/data")), InstallDefaults(), &done, &st));
    QVERIFY2(st.message().contains(QLatin1String("cannot be created")), qPrintable(st.message()));
}

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
