#include "CliRun.h"
#include "TableRows.h"
#include "TestData.h"
#include "TestServer.h"
#include "registers/ActiveParishioners.h"
#include "ui/CsvExport.h"
#include <QDir>
#include <QProcess>
#include <csignal>
#include <QTemporaryDir>
#include <QtTest>

// "vesperon-cli export-csv": the same bytes as the window's export, and one clear line with a
// non-zero exit for what it cannot do.
class TestExportCsvCli : public QObject {
    Q_OBJECT
private slots:
    void writesWhatTheWindowWrites();
    void takesTheOptionsEveryCommandTakes();
    void refusesWithOneLine_data();
    void refusesWithOneLine();
    void killedLeavesNoCutFile_data();
    void killedLeavesNoCutFile();
};

void TestExportCsvCli::writesWhatTheWindowWrites() {
    TestData data;
    for (const char* s : {"Zulu", "Adams", "Moss"}) {
        Record r(TableId::PARISHN);
        r.set(PAR::Surname, s);
        r.set(PAR::Inactive, QString::fromLatin1(s) == QLatin1String("Moss") ? ">" : "");
        QVERIFY(data.db().insert(r).ok());
    }
    const BrowseDefinition d = ActiveParishioners::definition();
    const QString mine = data.folder() + QStringLiteral("/window.csv");
    CsvExport window(BrowseView::ofTab(d.table, d.tabs[1]), d.csv);
    QVERIFY(window.start(mine).ok());
    bool finished = false;
    QVERIFY(window.writeBatch(100, &finished).ok());
    QVERIFY(window.finish().ok());
    const QString file = data.folder() + QStringLiteral("/cli.csv");
    const CliRun r = CliRun::run(data.cliArgs() + QStringList{"export-csv", "ActiveParishioners", "--tab", "By Surname", "--out", file});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out.trimmed(), QStringLiteral("2 Records Exported to %1").arg(file));
    QFile a(mine), b(file);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    QCOMPARE(b.readAll(), a.readAll());
}

// The options every command takes (the data folder, the server, the user, the day) are taken
// after the browse's name as well as before the command; the list is filled for the day given.
void TestExportCsvCli::takesTheOptionsEveryCommandTakes() {
    TestData data;
    Record r(TableId::PARISHN);
    r.set(PAR::Surname, QStringLiteral("Today"));
    r.set(PAR::BORNDAY, qint64(15));
    r.set(PAR::BORNNUMERICMONTH, qint64(2));
    QVERIFY(data.db().insert(r).ok());
    const QString file = data.folder() + QStringLiteral("/today.csv");
    const CliRun run = CliRun::run(QStringList{"export-csv", "DisplayTodaysBirthDays", "--out", file} + data.cliArgs() +
                                   QStringList{"--user", "clerk", "--today", "2026/02/15"});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    QCOMPARE(run.out.trimmed(), QStringLiteral("1 Records Exported to %1").arg(file));
    QCOMPARE(tableRows(data.db(), TableId::BIRTDAYS), qint64(0));
}

void TestExportCsvCli::refusesWithOneLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("says");
    QTest::newRow("unknown browse") << QStringList{"export-csv", "Baptisms", "--out", "x.csv"} << "no browse \"Baptisms\"";
    QTest::newRow("unknown tab") << QStringList{"export-csv", "TelNrsActive", "--tab", "By Town", "--out", "x.csv"} << "has no tab \"By Town\"";
    QTest::newRow("unwritable file") << QStringList{"export-csv", "TelNrsActive", "--out", "/nonexistent-folder/x.csv"}
                                     << "Error Creating /nonexistent-folder/x.csv";
    QTest::newRow("no file") << QStringList{"export-csv", "TelNrsActive"} << "usage:";
}

void TestExportCsvCli::refusesWithOneLine() {
    QFETCH(QStringList, args);
    QFETCH(QString, says);
    TestData data;
    const CliRun r = CliRun::run(data.cliArgs() + args);
    QVERIFY(r.code > 0);
    QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
    QVERIFY2(r.err.contains(says), qPrintable(r.err));
}

// Killed while writing: the file of that name is the one from before (or there is none), and
// the temporary beside it is gone. The process is stopped once its temporary is seen, so the
// signal always comes mid-export.
void TestExportCsvCli::killedLeavesNoCutFile_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("oldFile");
    QTest::newRow("SIGTERM over an older export") << int(SIGTERM) << true;
    QTest::newRow("SIGINT, new file") << int(SIGINT) << false;
}

void TestExportCsvCli::killedLeavesNoCutFile() {
    QFETCH(int, signal);
    QFETCH(bool, oldFile);
    TestData data;
    QVERIFY(addParishioners(data.db(), 1, 60000).ok());
    Database::closeCurrent();
    QDir folder(data.folder());
    QVERIFY(folder.mkdir(QStringLiteral("out")));
    QVERIFY(folder.cd(QStringLiteral("out")));
    const QString file = folder.filePath(QStringLiteral("parishn.csv"));
    const QByteArray before = "\"PAR:Born\"\r\nan older export\r\n";
    if (oldFile) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    const CliRun r = CliRun::killWhileWriting(data.cliArgs() + QStringList{"export-csv", "ActiveParishioners", "--out", file}, folder.path(), signal);
    QVERIFY2(r.code >= 0, qPrintable(r.err));
    QCOMPARE(r.status, QProcess::CrashExit);   // ended by the signal, as without the clean-up
#ifndef Q_OS_WIN
    // Windows ends a program outright, with no signal to clean up on: there its temporary stays,
    // but the file at the name is whole all the same.
    QCOMPARE(folder.entryList({"*.part"}, QDir::Files), QStringList());
#endif
    QFile f(file);
    if (oldFile) {
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    } else {
        QVERIFY(!f.exists());
    }
}

VESPERON_TEST_BOTH_ENGINES(TestExportCsvCli)
#include "tst_exportcsv_cli.moc"
