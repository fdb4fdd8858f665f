#include "CliRun.h"
#include "TestData.h"
#include "registers/ActiveParishioners.h"
#include "ui/CsvExport.h"
#include <QProcess>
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
    window.close();
    const QString file = data.folder() + QStringLiteral("/cli.csv");
    QString out, err;
    QCOMPARE(runCli({"--data", data.folder(), "export-csv", "ActiveParishioners", "--tab", "By Surname", "--out", file}, &out, &err), 0);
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
    const int code = runCli(QStringList{"--data", data.folder()} + args, &out, &err);
    QVERIFY(code > 0);
    QCOMPARE(err.count(QLatin1Char('\n')), 1);
    QVERIFY2(err.contains(says), qPrintable(err));
}

QTEST_MAIN(TestExportCsvCli)
#include "tst_exportcsv_cli.moc"
