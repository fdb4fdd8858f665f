/*
 * Checks the command line against a database server: copy-data must carry every row and the whole
 * history from a data folder to a server and back unchanged, and must refuse unsuitable targets
 * with exit code 1. It also checks that the server can be chosen by option, environment or
 * settings file, and that a server backup restores anywhere. fillEveryTable seeds one record per
 * table plus an insert, update and delete. allRows renders every row and history entry as plain
 * text, so two databases compare as two strings.
 */
#include "CliRun.h"
#include "TestData.h"
#include "TestServer.h"
#include "core/History.h"
#include "core/Query.h"
#include <QTemporaryDir>
#include <QtTest>
#include <libpq-fe.h>

// A parish's data moved between its data folder and a database server with the command line,
// and the command line run against a server.
class TestCopyData : public QObject {
    Q_OBJECT
private slots:
    void everyRowOfEveryTableSurvivesTheRoundTrip();
    void refusals_data();
    void refusals();
    void theServerIsChosenByOptionEnvironmentOrSettings();
    void aServerBackupRestoresAtAnyParish();

private:
    // One record in every table the parish keeps, with values that test the copy's text form;
    // then a change and a delete, so that the history holds every kind of entry.
    static void fillEveryTable(Database& db) {
        // Work tables are skipped here and in allRows alike, so both sides of every comparison
        // cover the same tables.
        for (const TableDef& t : Catalogue::tables()) {
            if (t.workTable) continue;
            Record r(t.id);
            for (int i = 0; i < int(t.fields.size()); ++i) {
                const FieldDef& f = t.fields[size_t(i)];
                switch (f.type) {
                // Newline, tab, backslash, CR LF, double quotes, a comma and a non-ASCII letter:
                // each of these must survive the copy's text form.
                case FieldType::Memo: r.setValue(i, QStringLiteral("line one\nline\ttwo \\ back\r\n\"quoted\", Ångström")); break;
                case FieldType::Text: r.setValue(i, QStringLiteral("Ö\\%1\t'x'").arg(i)); break;
                // Each value fits its field's width: 7 for a byte, a negative -300 for a short,
                // and 100000, which is beyond 16 bits, for the rest.
                case FieldType::Int: r.setValue(i, qint64(f.intKind == IntKind::Byte ? 7 : f.intKind == IntKind::Short ? -300 : 100000)); break;
                case FieldType::Money: r.setValue(i, qint64(-123456789)); break;
                default: r.setValue(i, qint64(82526));
                }
            }
            // Replaces the 82526 that the default case put into the auto-number field with 0.
            if (t.autoNumber >= 0) r.setValue(t.autoNumber, qint64(0));
            const Status st = db.insert(r);
            // Stops the whole run rather than failing one test, naming the table that refused the
            // record.
            if (!st.ok()) qFatal("%s: %s", qPrintable(t.name), qPrintable(st.message()));
        }
        // Fetched before "Second" is inserted, so index 0 is the parishioner from the loop above.
        // The insert, update and remove that follow give the history one entry of each kind.
        std::vector<Record> parishioners = Query(db, TableId::PARISHN).fetch();
        Record again(TableId::PARISHN);
        again.set(PAR::Surname, QStringLiteral("Second"));
        QVERIFY(db.insert(again).ok());
        parishioners[0].set(PAR::Surname, QStringLiteral("Changed"));
        QVERIFY(db.update(parishioners[0]).ok());
        QVERIFY(db.remove(again).ok());
    }
    // Writes one line per record: table name, row id, version, then every field joined by '|'. A
    // history line follows for each entry. Read errors go into the text itself, so a failed read
    // shows up in the comparison instead of passing as no rows.
    static QString allRows(Database& db) {
        QString text;
        QTextStream out(&text);
        for (const TableDef& t : Catalogue::tables()) {
            if (t.workTable) continue;
            Status st;
            for (const Record& r : Query(db, t.id).fetch(&st)) {
                out << t.name << ' ' << r.rowId() << ' ' << r.version();
                for (int i = 0; i < r.fieldCount(); ++i) out << '|' << r.value(i).toString();
                out << '\n';
            }
            if (!st.ok()) out << "ERROR " << st.message();
        }
        QList<History::Entry> entries;
        const Status st = History::read(db, {}, &entries);
        if (!st.ok()) out << "ERROR " << st.message();
        // Times are written to the millisecond, so the copy must keep history timestamps exactly.
        for (const History::Entry& e : entries) out << e.seq << ' ' << e.table << ' ' << e.recordId << ' ' << e.user << ' ' << e.at.toMSecsSinceEpoch() << '\n';
        return text;
    }
};

void TestCopyData::everyRowOfEveryTableSurvivesTheRoundTrip() {
    TestData data;
    fillEveryTable(data.db());
    const QString before = allRows(data.db());
    // Releases this process's open database before the command line works on the same folder.
    Database::closeCurrent();
    const QString server = TestServer::freshDatabase();
    CliRun r = CliRun::run({"copy-data", "--from", data.folder(), "--to", server});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(QStringLiteral("every table's row count checked")), qPrintable(r.out));
    // The history's chain arrives whole: the server's check verifies it.
    r = CliRun::run({"--db", server, "check"});
    QVERIFY2(r.code == 0 && r.out.contains(QStringLiteral("sound")), qPrintable(r.out + r.err));
    QTemporaryDir back;
    const QString folder = back.filePath(QStringLiteral("data"));
    r = CliRun::run({"copy-data", "--from", server, "--to", folder});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    Status st;
    auto copy = Database::open(folder, Database::Open::Existing, &st);
    QVERIFY2(copy, qPrintable(st.message()));
    const QString after = allRows(*copy);
    // Comparing line counts first gives a short message when rows are lost, before the full text
    // comparison.
    QCOMPARE(after.count(QLatin1Char('\n')), before.count(QLatin1Char('\n')));
    QCOMPARE(after, before);
    QVERIFY(History::verify(*copy).ok());
    // New records on the server are numbered after the copied ones.
    auto onServer = Database::open(server, Database::Open::Existing, &st);
    QVERIFY2(onServer, qPrintable(st.message()));
    Record next(TableId::PARISHN);
    next.set(PAR::Surname, QStringLiteral("After the copy"));
    QVERIFY(onServer->insert(next).ok());
    // The second parishioner was removed, so the copy holds exactly one and back() is that one.
    // The server's next id must exceed it.
    QVERIFY(next.rowId() > Query(*copy, TableId::PARISHN).orderBy(PAR::Surname).fetch().back().rowId());
}

void TestCopyData::refusals_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("said");
    QTest::newRow("a target that holds data") << "full" << "holds data already";
    QTest::newRow("a password in the address") << "password" << "password file";
    QTest::newRow("a database of something else") << "foreign" << "not a Vesperon database";
    QTest::newRow("a newer schema") << "newer" << "newer Vesperon";
}

void TestCopyData::refusals() {
    QFETCH(QString, kind);
    QFETCH(QString, said);
    TestData data;
    Database::closeCurrent();
    QString server = TestServer::freshDatabase();
    // Opens a fresh connection for each statement. It returns true only for statements that return
    // no rows and succeed.
    auto sql = [&](const char* statement) {
        PGconn* c = PQconnectdb(server.toUtf8().constData());
        PGresult* res = PQexec(c, statement);
        const bool ok = PQresultStatus(res) == PGRES_COMMAND_OK;
        PQclear(res);
        PQfinish(c);
        return ok;
    };
    // Both "full" and "newer" need an initialised target. "newer" then raises its stored schema
    // version to 99.
    if (kind == QLatin1String("full") || kind == QLatin1String("newer")) QCOMPARE(CliRun::run({"--db", server, "init"}).code, 0);
    if (kind == QLatin1String("newer")) QVERIFY(sql("UPDATE _vesperon SET Value = 99 WHERE Name = 'schema_version'"));
    if (kind == QLatin1String("foreign")) QVERIFY(sql("CREATE TABLE invoices (id int)"));
    // Adds the password as a connection keyword, which copy-data is expected to reject.
    if (kind == QLatin1String("password")) server += QStringLiteral(" password=Sesame-7");
    const CliRun r = CliRun::run({"copy-data", "--from", data.folder(), "--to", server});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(said), qPrintable(r.err));
    QVERIFY2(!r.err.contains(QStringLiteral("Sesame")), qPrintable(r.err));   // never repeated
    if (kind == QLatin1String("full")) {
        // The same full target is accepted once --replace is given, and the result must still pass
        // the check.
        const CliRun replaced = CliRun::run({"copy-data", "--from", data.folder(), "--to", server, "--replace"});
        QVERIFY2(replaced.code == 0, qPrintable(replaced.err));
        QCOMPARE(CliRun::run({"--db", server, "check"}).code, 0);
    }
}

void TestCopyData::theServerIsChosenByOptionEnvironmentOrSettings() {
    QTemporaryDir work;
    const QString server = TestServer::freshDatabase();
    // Initialises on the server while naming a data folder, which must stay without a database
    // file.
    QCOMPARE(CliRun::run({"--data", work.filePath(QStringLiteral("data")), "--db", server, "init"}).code, 0);
    // The data folder stays empty: the parish's data are on the server.
    QVERIFY(!QFile::exists(work.filePath(QStringLiteral("data/vesperon.db"))));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VESPERON_DB"), server);
    // Here --db is absent, so only VESPERON_DB can lead the command to the server holding the
    // USERS history.
    CliRun r = CliRun::run({"--data", work.filePath(QStringLiteral("data")), "history", "--table", "USERS"}, {}, {}, env);
    QVERIFY2(r.code == 0 && r.out.contains(QStringLiteral("USERS")), qPrintable(r.out + r.err));
    QFile ini(work.filePath(QStringLiteral("Vesperon.INI")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Database]\nConnection=" + server.toUtf8() + "\n");
    ini.close();
    // Neither the option nor the environment variable is given. The server must come from the INI
    // file in the working directory passed as the third argument.
    r = CliRun::run({"--data", work.filePath(QStringLiteral("data")), "check"}, {}, work.path());
    QVERIFY2(r.code == 0 && r.out.contains(QStringLiteral("sound")) && r.out.contains(QStringLiteral("search_path")), qPrintable(r.out + r.err));
}

// The backup of a server is the embedded backup's single file: it restores into a data folder
// and into another server alike, every row as it was.
void TestCopyData::aServerBackupRestoresAtAnyParish() {
    QString expected;
    QTemporaryDir work, drive;
    const QString server = TestServer::freshDatabase();
    {
        // The scope ends the test data before the backup and restores run against the server.
        TestData data;
        fillEveryTable(data.db());
        expected = allRows(data.db());
        Database::closeCurrent();
        QCOMPARE(CliRun::run({"copy-data", "--from", data.folder(), "--to", server}).code, 0);
    }
    const QString station = work.filePath(QStringLiteral("station"));
    QVERIFY(QDir().mkpath(station));
    // The workstation's folder is given alongside --db. The backup is written to drive.
    CliRun r = CliRun::run({"--data", station, "--db", server, "backup", "--to", drive.path()});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QString folder = work.filePath(QStringLiteral("parish"));
    QVERIFY(QDir().mkpath(folder));
    // The restore names only a data folder, so the server's backup must come back as an embedded
    // database.
    r = CliRun::run({"--data", folder, "restore", "--from", drive.path(), "--yes"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    Status st;
    auto embedded = Database::open(folder, Database::Open::Existing, &st);
    QVERIFY2(embedded, qPrintable(st.message()));
    QCOMPARE(allRows(*embedded), expected);
    const QString other = TestServer::freshDatabase();
    QCOMPARE(CliRun::run({"--db", other, "init"}).code, 0);
    // The second server was initialised first, so the restore replaces existing contents. The
    // check below expects those contents to be kept in the station folder.
    r = CliRun::run({"--data", station, "--db", other, "restore", "--from", drive.path(), "--yes"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // What the server held before is kept aside in the workstation's data folder.
    QVERIFY2(r.out.contains(QStringLiteral("kept in ") + station), qPrintable(r.out));
    auto restored = Database::open(other, Database::Open::Existing, &st);
    QVERIFY2(restored, qPrintable(st.message()));
    QCOMPARE(allRows(*restored), expected);
}

QTEST_GUILESS_MAIN(TestCopyData)
#include "tst_copy_data.moc"
