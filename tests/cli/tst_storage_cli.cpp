#include "CliRun.h"
#include "TableRows.h"
#include "TestData.h"
#include "TestServer.h"
#include "core/Query.h"
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

// The command line over a database that is damaged, odd or shared: what "check" and "init"
// find and mend, and what the reading commands leave alone.
class TestStorageCli : public QObject {
    Q_OBJECT
private slots:
    void checkNamesWhatIsMissingAndInitMakesItAgain();
    void readingCommandsLeaveARollbackJournalAlone_data();
    void readingCommandsLeaveARollbackJournalAlone();
    void emptyFileIsRefusedAndLeftEmpty_data();
    void emptyFileIsRefusedAndLeftEmpty();
    void abandonedRunsAreRemovedOnStartAndByCheck_data();
    void abandonedRunsAreRemovedOnStartAndByCheck();
    void runtimeFolderIsPrivateAndFresh();

private:
    // Runs the command with no input and no working folder, copies its standard output and error
    // into out and err, and returns its exit code.
    static int cli(const QStringList& args, QString* out, QString* err,
                   const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
        const CliRun r = CliRun::run(args, {}, {}, env);
        *out = r.out;
        *err = r.err;
        return r.code;
    }
    // Path of the embedded database file inside the test's data folder.
    static QString file(const TestData& d) { return d.folder() + QLatin1Char('/') + Database::fileName(); }
    // A pragma run on the embedded file from beside the program, as another program would.
    static QString pragma(const QString& file, const char* statement) {
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(file).constData(), &db);
        sqlite3_stmt* s = nullptr;
        QString value;
        // value stays empty when the statement fails to prepare or returns no row; otherwise it is
        // the first column of the first row.
        if (sqlite3_prepare_v2(db, statement, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        // sqlite3_finalize accepts a null statement, so this also runs when prepare failed.
        sqlite3_finalize(s);
        sqlite3_close(db);
        return value;
    }
};

void TestStorageCli::checkNamesWhatIsMissingAndInitMakesItAgain() {
    TestData data;
    // A missing table and a missing index give check two different things to name.
    QVERIFY(data.db().exec(QStringLiteral("DROP TABLE \"WARDS\"")).ok());
    QVERIFY(data.db().exec(QStringLiteral("DROP INDEX \"PAR:KEY_TOWN\"")).ok());
    Database::closeCurrent();
    QString out, err;
    // Damage makes check exit with 1, name both missing items on standard error, and not print
    // "sound".
    QCOMPARE(cli(data.cliArgs() + QStringList{"check"}, &out, &err), 1);
    QVERIFY2(err.contains(QStringLiteral("index PAR:KEY_TOWN")) && err.contains(QStringLiteral("table WARDS")), qPrintable(err));
    QVERIFY(!out.contains(QStringLiteral("sound")));
    QCOMPARE(cli(data.cliArgs() + QStringList{"init"}, &out, &err), 0);
    QVERIFY2(out.contains(QStringLiteral("table WARDS")), qPrintable(out));
    QCOMPARE(cli(data.cliArgs() + QStringList{"check"}, &out, &err), 0);
    QVERIFY2(out.contains(QStringLiteral("sound")), qPrintable(out + err));
    // A second init on a complete schema reports that there is nothing to do.
    QCOMPARE(cli(data.cliArgs() + QStringList{"init"}, &out, &err), 0);
    QVERIFY(out.contains(QStringLiteral("already up to date")));
}

void TestStorageCli::readingCommandsLeaveARollbackJournalAlone_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("check") << QStringList{"check"};
    QTest::newRow("export-csv") << QStringList{"export-csv", "ActiveParishioners", "--out", "@/out.csv"};
    QTest::newRow("report") << QStringList{"report", "PrintMaleParishioners", "--text", "@/out.txt"};
}

void TestStorageCli::readingCommandsLeaveARollbackJournalAlone() {
    if (TestData::engine() == Database::Engine::Server) QSKIP("the journal is the embedded file's");
    QFETCH(QStringList, args);
    TestData data;
    Record r(TableId::PARISHN);
    r.set(PAR::Surname, QStringLiteral("Ndlovu"));
    r.set(PAR::Gender, QStringLiteral("Male"));
    QVERIFY(data.db().insert(r).ok());
    Database::closeCurrent();
    // Setting the mode returns the new mode. WAL mode is recorded in the file itself, so reading
    // "delete" after the command shows that it did not switch the file to WAL.
    QCOMPARE(pragma(file(data), "PRAGMA journal_mode=DELETE"), QStringLiteral("delete"));
    QTemporaryDir outDir;
    // '@' stands for a fresh temporary folder, so the outputs never land in the data folder.
    for (QString& a : args) a.replace(QLatin1Char('@'), outDir.path());
    QString out, err;
    QCOMPARE(cli(data.cliArgs() + args, &out, &err), 0);
    QCOMPARE(pragma(file(data), "PRAGMA journal_mode"), QStringLiteral("delete"));
}

void TestStorageCli::emptyFileIsRefusedAndLeftEmpty_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("check") << QStringList{"check"};
    QTest::newRow("init") << QStringList{"init"};
    QTest::newRow("export-csv") << QStringList{"export-csv", "ActiveParishioners", "--out", "x.csv"};
}

void TestStorageCli::emptyFileIsRefusedAndLeftEmpty() {
    if (TestData::engine() == Database::Engine::Server) QSKIP("an empty file is the embedded engine's damage");
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    // A zero-byte file under the database's name is the damage under test.
    QFile empty(dir.filePath(Database::fileName()));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    QString out, err;
    QCOMPARE(cli(QStringList{"--data", dir.path()} + args, &out, &err), 1);
    QVERIFY2(err.contains(QStringLiteral("not a Vesperon database")), qPrintable(err));
    // Size 0 afterwards shows that no command, not even init, wrote a schema into the refused
    // file.
    QCOMPARE(QFileInfo(empty.fileName()).size(), qint64(0));
}

void TestStorageCli::abandonedRunsAreRemovedOnStartAndByCheck_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("says");
    QTest::newRow("check") << QStringList{"check"} << "removed the rows of 1 abandoned work run(s)";
    QTest::newRow("a command that writes") << QStringList{"export-csv", "DisplayAllBirthDays", "--out", "@/b.csv"} << "Records Exported";
}

void TestStorageCli::abandonedRunsAreRemovedOnStartAndByCheck() {
    QFETCH(QStringList, args);
    QFETCH(QString, says);
    TestData data;
    // What a killed list leaves: its rows, and its registration naming a process that has ended.
    const qint64 run = Database::newRunId();
    // Three rows tagged with the run id, as a list would leave them when killed mid-run.
    for (int i = 0; i < 3; ++i) {
        Record r(TableId::BIRTDAYS);
        r.set(BDS::Surname, QStringLiteral("Left"));
        r.setRunId(run);
        QVERIFY(data.db().insert(r).ok());
    }
    // Points the run's registration at another process id, so that the run looks abandoned.
    QVERIFY(data.db().exec(QStringLiteral("UPDATE _RUNS SET Pid=%1 WHERE RunId=%2").arg(0x7ffffff0).arg(run)).ok());
    Database::closeCurrent();
    QTemporaryDir outDir;
    for (QString& a : args) a.replace(QLatin1Char('@'), outDir.path());
    QString out, err;
    // Both check and an ordinary writing command must clear the abandoned rows and the run's
    // registration before the checks below.
    QCOMPARE(cli(data.cliArgs() + args, &out, &err), 0);
    QVERIFY2(out.contains(says), qPrintable(out + err));
    QCOMPARE(tableRows(data.db(), TableId::BIRTDAYS), qint64(0));
    QCOMPARE(registeredRuns(data.db()), qint64(0));
}

void TestStorageCli::runtimeFolderIsPrivateAndFresh() {
#ifdef Q_OS_WIN
    QSKIP("file modes are the Linux file system's");
#else
    TestData data;
    Database::closeCurrent();
    QTemporaryDir tmp;
    // A folder under the old fixed name, made by someone else beforehand, must not be taken over.
    const QString planted = tmp.filePath(QStringLiteral("vesperon-runtime-%1").arg(getuid()));
    QVERIFY(QDir().mkdir(planted));
    // Mode 0777 makes the planted folder writable by anyone, so the command must not use it.
    QVERIFY(::chmod(QFile::encodeName(planted).constData(), 0777) == 0);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without XDG_RUNTIME_DIR and with TMPDIR set to tmp, the command has to make its runtime
    // folder under tmp, beside the planted one.
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.insert(QStringLiteral("TMPDIR"), tmp.path());
    QString out, err;
    QCOMPARE(cli(data.cliArgs() + QStringList{"check"}, &out, &err, env), 0);
    QVERIFY2(err.isEmpty(), qPrintable(err));
    struct stat info {};
    QVERIFY(::stat(QFile::encodeName(planted).constData(), &info) == 0);
    // The planted folder keeps its mode, so the command neither took it over nor changed it.
    QCOMPARE(int(info.st_mode & 0777), 0777);
    // The command's own folder went with it.
    QCOMPARE(QDir(tmp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QFileInfo(planted).fileName()});
#endif
}

VESPERON_TEST_BOTH_ENGINES(TestStorageCli)
#include "tst_storage_cli.moc"
