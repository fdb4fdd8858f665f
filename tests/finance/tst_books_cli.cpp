// Month end from a script: vesperon-cli import-csv of the books, trial-balance with its exit
// code and check text, and the general ledger through report; the work tables end empty.
#include "CliRun.h"
#include "TableRows.h"
#include "TestData.h"
#include "TestServer.h"
#include <QFile>
#include <QtTest>

class TestBooksCli : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestData> m_data;
    QTemporaryDir m_files;

    // Writes the text to a file in this test's temporary directory and returns its path; if it
    // cannot be written, the run ends.
    QString file(const QString& name, const QByteArray& text) {
        const QString path = m_files.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
        f.write(text);
        return path;
    }
    // Runs the command line with the fixture's arguments first and returns the exit code; stdout
    // and stderr are copied out only when asked.
    int run(const QStringList& args, QString* out = nullptr, QString* err = nullptr) {
        const CliRun r = CliRun::run(m_data->cliArgs() + args);
        if (out) *out = r.out;
        if (err) *err = r.err;
        return r.code;
    }
    qint64 rows(TableId table) { return tableRows(m_data->db(), table); }
    // Loads the chart, income and expenses through import-csv, and each import must exit 0.
    // January has incomes of 300.00 and 200.00 in account 100 and an expense of 200.00 in 200; the
    // 99.99 dated 1 February falls outside the January range these tests use.
    void books() {
        QString err;
        QCOMPARE(run({"import-csv", "CHARTACC", file("chart.csv", "GLDESCRIPTION,GLCODE,INCOMEOREXPENSE\nCollections,100,\nRent,200,Expense\n")}, nullptr, &err), 0);
        QCOMPARE(run({"import-csv", "INCOME", file("income.csv", "Date,Amount,ReceivedFrom,GLCODE\n2026/01/01,300.00,Mass,100\n2026/01/31,200.00,Fete,100\n"
                                                                  "2026/02/01,99.99,Late,100\n")}, nullptr, &err), 0);
        QCOMPARE(run({"import-csv", "EXPENCES", file("expenses.csv", "Date,Amount,Reason,Mode,GLCODE\n2026/01/15,200.00,Landlord,Cash,200\n")}, nullptr, &err), 0);
    }

private slots:
    void init() { m_data = std::make_unique<TestData>(); }
    void cleanup() { m_data.reset(); }
    void trialBalance_data();
    void trialBalance();
    void trialBalanceRefusesWhatItCannotRead_data();
    void trialBalanceRefusesWhatItCannotRead();
    void ledgerPrintsAndLeavesNoLines();
    void importOfABadLastRowLoadsNothing();
};

void TestBooksCli::trialBalance_data() {
    QTest::addColumn<QString>("closing");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("verdict");
    // 1,000 + 500.00 − 200.00 = 1,300.00, so a closing of "1300.00" balances and exits 0.
    QTest::newRow("balances") << "1300.00" << 0 << "Trial Balance in order: Your Trial Balance balances!";
    // "1250", written without cents, is also read. Being out exits with 3, and the verdict's three
    // parts are printed on separate lines.
    QTest::newRow("out") << "1250" << 3 << "Trial Balance Out: The Trial Balance does not balance... \nThe closing balance should be R    1,300.00 but it is R    1,250.00\nPlease check!";
}

void TestBooksCli::trialBalance() {
    QFETCH(QString, closing);
    QFETCH(int, exitCode);
    QFETCH(QString, verdict);
    books();
    const QString csv = m_files.filePath("TBTpsExport.CSV");
    const QString text = m_files.filePath("tb.txt");
    QString out, err;
    QCOMPARE(run({"trial-balance", "--start", "2026/01/01", "--end", "2026/01/31", "--opening", "1000", "--closing", closing, "--csv", csv, "--text", text}, &out, &err),
             exitCode);
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    // The output has three table lines (two accounts and Totals), then the verdict's lines, which
    // number one more than its newlines.
    QCOMPARE(lines.size(), 3 + int(verdict.count('\n')) + 1);
    QVERIFY2(lines[0].startsWith("100") && lines[0].contains("Collections") && lines[0].endsWith("0.00        500.00"), qPrintable(lines[0]));
    QVERIFY2(lines[1].startsWith("200") && lines[1].contains("Rent") && lines[1].endsWith("200.00          0.00"), qPrintable(lines[1]));
    QVERIFY2(lines[2].startsWith("Totals:") && lines[2].endsWith("200.00        500.00"), qPrintable(lines[2]));
    QCOMPARE(lines.mid(3).join('\n'), verdict);
    QFile f(csv);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The CSV header lists Credit before Debit, so the Collections row carries ",500.00,0.00".
    QCOMPARE(f.readLine().trimmed(), QByteArray("\"TBT:GLCode\",\"TBT:GLCodeAndDescription\",\"TBT:Credit\",\"TBT:Debit\""));
    QVERIFY(f.readAll().contains(",500.00,0.00"));
    QVERIFY(QFile::exists(text));
    // After the command the work tables and the run registry are empty, with no cleanup by the
    // test.
    QCOMPARE(rows(TableId::TBTPS), qint64(0));
    QCOMPARE(rows(TableId::GLEDGER), qint64(0));
    QCOMPARE(registeredRuns(m_data->db()), qint64(0));
}

void TestBooksCli::trialBalanceRefusesWhatItCannotRead_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("complaint");
    // Each refusal names the option it could not read in stderr.
    QTest::newRow("no closing") << QStringList{"--start", "2026/01/01", "--end", "2026/01/31", "--opening", "0"} << "--closing";
    // Amounts take at most two decimal places and no thousands separator.
    QTest::newRow("amount with three places") << QStringList{"--start", "2026/01/01", "--end", "2026/01/31", "--opening", "1.005", "--closing", "0"} << "--opening";
    QTest::newRow("amount with a comma") << QStringList{"--start", "2026/01/01", "--end", "2026/01/31", "--opening", "1,000", "--closing", "0"} << "--opening";
    QTest::newRow("no date") << QStringList{"--start", "someday", "--end", "2026/01/31", "--opening", "0", "--closing", "0"} << "--start";
    // Refused as the date-range windows refuse it, not reported as books that balance.
    QTest::newRow("reversed range") << QStringList{"--start", "2026/01/31", "--end", "2026/01/01", "--opening", "0", "--closing", "0"}
                                    << "The Start Date cannot be > than the End Date!";
}

void TestBooksCli::trialBalanceRefusesWhatItCannotRead() {
    QFETCH(QStringList, args);
    QFETCH(QString, complaint);
    QString out, err;
    // Every refusal exits with 2 and writes nothing to stdout.
    QCOMPARE(run(QStringList{"trial-balance"} + args, &out, &err), 2);
    QVERIFY2(err.contains(complaint), qPrintable(err));
    QVERIFY(out.isEmpty());
}

void TestBooksCli::ledgerPrintsAndLeavesNoLines() {
    books();
    const QString text = m_files.filePath("gl.txt");
    QString out, err;
    // The report takes its range from --start and --end instead of any window.
    QCOMPARE(run({"report", "PrintGLReport", "--start", "2026/01/01", "--end", "2026/01/31", "--text", text}, &out, &err), 0);
    QFile f(text);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString printed = QString::fromUtf8(f.readAll());
    QVERIFY(printed.contains("GENERAL LEDGER FOR THE DATE RANGE 2026/01/01 TO 2026/01/31"));
    QVERIFY(printed.contains("Mass") && printed.contains("Fete") && printed.contains("Landlord"));
    // "Late", dated 1 February, is outside the range.
    QVERIFY(!printed.contains("Late"));
    QCOMPARE(rows(TableId::GLEDGER), qint64(0));
    QCOMPARE(registeredRuns(m_data->db()), qint64(0));
}

void TestBooksCli::importOfABadLastRowLoadsNothing() {
    QString out, err;
    const QString path = file("cheques.csv", "Date,Amount,ChequeNumber,IssuedTo,Reason\n2026/03/01,100.00,000101,Plumber,Repairs\n"
                                             "2026/03/02,50.00,000102,Printer,Bulletins\n2026/03/40,1.00,000103,Nobody,Bad date\n");
    QVERIFY(run({"import-csv", "CHEQUES", path}, &out, &err) != 0);
    QVERIFY2(err.contains("line 4"), qPrintable(err));
    // The two valid rows before it are not loaded either.
    QCOMPARE(rows(TableId::CHEQUES), qint64(0));
}

VESPERON_TEST_BOTH_ENGINES(TestBooksCli)
#include "tst_books_cli.moc"
