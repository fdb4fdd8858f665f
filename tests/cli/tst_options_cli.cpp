/*
 * Checks how vesperon-cli reads its options, by running it and comparing its exit code, standard
 * error and files. Each refusedWithOneLine_data row pairs the arguments with the start of the
 * expected message, and refusedWithOneLine runs every row against a fresh test folder, which is
 * both the data folder and the working folder. A refusal must exit with 2, print exactly one line
 * starting "vesperon-cli: ", and leave no .csv or .part file behind. valuesInEitherSpelling runs
 * two spellings of the same export and compares the files byte for byte, then shows that "--" ends
 * option parsing.
 */
#include "CliRun.h"
#include "TestData.h"
#include <QDir>
#include <QtTest>

// Every command takes only the options it declares, each value checked, and a refusal is one line
// with exit code 2 before anything is opened or written.
class TestOptionsCli : public QObject {
    Q_OBJECT
private slots:
    void refusedWithOneLine_data();
    void refusedWithOneLine();
    void valuesInEitherSpelling();
};

void TestOptionsCli::refusedWithOneLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("says");
    // The flag is misspelt without its dash, so the refusal lists every option "user" takes, the
    // options shared by all commands first.
    QTest::newRow("misspelt flag") << QStringList{"user", "passwd", "ann", "--allrights"}
                                   << "user has no option --allrights (its options: --data, --db, --today, --user, --all-rights)";
    QTest::newRow("option of another command") << QStringList{"check", "--out", "x.csv"} << "check has no option --out";
    // Before the command only the shared options are accepted, so an export option there is
    // refused even though export-csv would take it.
    QTest::newRow("command option before the command") << QStringList{"--out", "x.csv", "export-csv", "TelNrsActive"}
                                                       << "unknown option --out before the command";
    QTest::newRow("value missing at the end") << QStringList{"export-csv", "TelNrsActive", "--out"} << "--out needs FILE";
    // A following word that starts with dashes is not taken as the value, so this gives the same
    // message as a value missing at the end.
    QTest::newRow("option taken for a value") << QStringList{"export-csv", "TelNrsActive", "--out", "--tab", "By Record #"} << "--out needs FILE";
    QTest::newRow("empty value") << QStringList{"export-csv", "TelNrsActive", "--out="} << "--out needs a value";
    QTest::newRow("flag with a value") << QStringList{"user", "passwd", "ann", "--all-rights=yes"} << "--all-rights takes no value";
    QTest::newRow("given twice") << QStringList{"export-csv", "TelNrsActive", "--out", "x.csv", "--out=y.csv"} << "--out is given twice";
    // Month 13 has the right shape but is not a date, and it must still be refused.
    QTest::newRow("not a date") << QStringList{"--today", "2026/13/01", "check"} << "--today needs a date as YYYY/MM/DD, not \"2026/13/01\"";
    QTest::newRow("month not a month") << QStringList{"export-csv", "BirtDaysAfterSelection", "--month", "Foo", "--out", "x.csv"}
                                       << "--month is one of Jan, Feb, Mar, Apr, May, Jun, Jul, Aug, Sep, Oct, Nov, Dec, not \"Foo\"";
    // The month is checked against the browse, not only the command: export-csv takes --month, but
    // this browse has no months.
    QTest::newRow("month for a browse without months") << QStringList{"export-csv", "TelNrsActive", "--month", "Jan", "--out", "x.csv"}
                                                       << "TelNrsActive takes no --month";
}

void TestOptionsCli::refusedWithOneLine() {
    QFETCH(QStringList, args);
    QFETCH(QString, says);
    TestData data;
    // Closes the test's own connection, so that only the command's process has the folder's
    // database open while it runs.
    Database::closeCurrent();
    // The input would answer a password prompt if one came, and the working folder makes a
    // relative "x.csv" land in the data folder, where the check below looks.
    const CliRun r = CliRun::run(QStringList{"--data", data.folder()} + args, "secret\n", data.folder());
    QCOMPARE(r.code, 2);
    QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
    QVERIFY2(r.err.startsWith(QStringLiteral("vesperon-cli: ") + says), qPrintable(r.err));
    // An empty list shows that the refusal came before any file, even a temporary, was made.
    QCOMPARE(QDir(data.folder()).entryList({"*.csv", "*.part"}, QDir::Files), QStringList());
}

// "--out=FILE" and "--out FILE" are the same; a month in any case; after "--" a name may start
// with dashes.
void TestOptionsCli::valuesInEitherSpelling() {
    TestData data;
    Database::closeCurrent();
    const QString folder = data.folder();
    // Mixed-case month and the "=" spelling; the next run uses separate words and lower case.
    CliRun r = CliRun::run({"--data=" + folder, "export-csv", "BirtDaysAfterSelection", "--month=fEB", "--out=" + folder + "/a.csv"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    r = CliRun::run({"--data", folder, "export-csv", "BirtDaysAfterSelection", "--month", "feb", "--out", folder + "/b.csv"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QFile a(folder + "/a.csv"), b(folder + "/b.csv");
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    QCOMPARE(a.readAll(), b.readAll());
    // After "--", "--no-such-file.csv" is a file name; exit code 1 rather than 2 shows it got past
    // option checking and failed only at opening.
    r = CliRun::run({"--data", folder, "import-csv", "--", "PSCODES", "--no-such-file.csv"}, {}, folder);
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains("--no-such-file.csv cannot be opened"), qPrintable(r.err));
}

QTEST_MAIN(TestOptionsCli)
#include "tst_options_cli.moc"
