#include "CliRun.h"
#include "TestData.h"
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
    void refusesWithOneLine_data();
    void refusesWithOneLine();
    void killedLeavesNoCutFile_data();
    void killedLeavesNoCutFile();

private:
    static int cli(const QStringList& args, QString* out, QString* err);
};

int TestExportCsvCli::cli(const QStringList& args, QString* out, QString* err) {
    QProcess p;
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vesperon-cli"), args);
    if (!p.waitForFinished(60000)) return -1;
    *out = QString::fromUtf8(p.readAllStandardOutput());
    *err = QString::fromUtf8(p.readAllStandardError());
    return p.exitCode();
}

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
    QString out, err;
    QCOMPARE(cli({"--data", data.folder(), "export-csv", "ActiveParishioners", "--tab", "By Surname", "--out", file}, &out, &err), 0);
    QCOMPARE(out.trimmed(), QStringLiteral("2 Records Exported to %1").arg(file));
    QFile a(mine), b(file);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    QCOMPARE(b.readAll(), a.readAll());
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
    QString out, err;
    const int code = cli(QStringList{"--data", data.folder()} + args, &out, &err);
    QVERIFY(code > 0);
    QCOMPARE(err.count(QLatin1Char('\n')), 1);
    QVERIFY2(err.contains(says), qPrintable(err));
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
    QVERIFY(data.db().exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
                                          "INSERT INTO PARISHN (Number, Surname) SELECT i, 'Surname' || i FROM n")).ok());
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
    const CliRun r = CliRun::killWhileWriting({"--data", data.folder(), "export-csv", "ActiveParishioners", "--out", file}, folder.path(), signal);
    QVERIFY2(r.code >= 0, qPrintable(r.err));
    QCOMPARE(r.status, QProcess::CrashExit);   // ended by the signal, as without the clean-up
    QCOMPARE(folder.entryList({"*.part"}, QDir::Files), QStringList());
    QFile f(file);
    if (oldFile) {
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    } else {
        QVERIFY(!f.exists());
    }
}

QTEST_MAIN(TestExportCsvCli)
#include "tst_exportcsv_cli.moc"
