// vesperon-cli report: reports printed to files without windows.
#include "core/Query.h"
#include "TestData.h"
#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

class TestReportCli : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestData> m_data;

    struct Run { int code; QString out, err; };
    Run cli(const QStringList& args) {
        QProcess p;
        p.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/vesperon-cli"));
        p.setArguments(QStringList{QStringLiteral("--data"), m_data->folder()} + args);
        p.setWorkingDirectory(m_data->folder());
        p.start();
        if (!p.waitForFinished(60000)) qFatal("vesperon-cli did not finish");
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    QString file(const QString& name) const { return QDir(m_data->folder()).filePath(name); }

private slots:
    void init() {
        m_data = std::make_unique<TestData>();
        Record p(TableId::PARISHN);
        p.set(PAR::Number, qint64(5));
        p.set(PAR::Surname, QStringLiteral("Zulu"));
        p.set(PAR::FirstName, QStringLiteral("Ann"));
        p.set(PAR::Born, QStringLiteral("03 Nov"));
        p.set(PAR::BORNDAY, qint64(3));
        p.set(PAR::BORNNUMERICMONTH, qint64(11));
        QVERIFY(m_data->db().insert(p).ok());
        Record l(TableId::LETTER);
        l.set(LET::HEADING, QStringLiteral("Fete"));
        QVERIFY(m_data->db().insert(l).ok());
        Database::closeCurrent();
    }
    void cleanup() { m_data.reset(); }

    void refusals_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown report") << QStringList{"report", "PrintEverything", "--text", "x.txt"} << "unknown report \"PrintEverything\"";
        QTest::newRow("name in capitals") << QStringList{"report", "PRINTALLBAPTISMS", "--text", "x.txt"} << "unknown report";
        QTest::newRow("no number") << QStringList{"report", "PrnOneParishioner", "--text", "x.txt"} << "needs --number";
        QTest::newRow("no ward") << QStringList{"report", "PrintParishionersByWardName", "--text", "x.txt"} << "needs --ward";
        QTest::newRow("no range") << QStringList{"report", "PrintBaptismsByDateRange", "--start", "2026/01/01", "--text", "x.txt"} << "needs --end";
        QTest::newRow("reversed range") << QStringList{"report", "PrintConfByDateRange", "--start", "2026/02/01", "--end", "2026/01/01", "--text", "x.txt"}
                                        << "start date cannot be later";
        QTest::newRow("no month") << QStringList{"report", "PrintBirthDaysAfterSelection", "--text", "x.txt"} << "needs --month";
        QTest::newRow("no output") << QStringList{"report", "PrintAllBaptisms"} << "needs --pdf FILE or --text FILE";
        QTest::newRow("bad sort") << QStringList{"report", "PrintMaleParishioners", "--sort", "town", "--text", "x.txt"} << "--sort is surname or number";
    }
    void refusals() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const Run r = cli(args);
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        QVERIFY(!QFile::exists(file(QStringLiteral("x.txt"))));
    }

    void birthdayListFillsItsTableFirst() {
        const Run r = cli({"--today", "2026/11/03", "report", "PrintBirthDaysAfterSelection", "--month", "Nov", "--text", file("nov.txt")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QFile f(file(QStringLiteral("nov.txt")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(text.contains("BIRTHDAYS FOR THE MONTH OF : NOVEMBER 2026"));
        QVERIFY(text.contains("Zulu"));
        // The run's rows are gone afterwards.
        QCOMPARE(Query(m_data->db(), TableId::BIRTDAYS).count(), qint64(0));
    }

    void letterPdfNamesItsOwnFile() {
        const Run r = cli({"--today", "2014/03/07", "report", "PrintLetterPDF", "--number", "1"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QString expected = QDir::toNativeSeparators(file(QStringLiteral("Letters/14030701.Pdf")));
        QCOMPARE(r.out.trimmed(), expected);
        QVERIFY(QFile::exists(expected));
    }

    void parishionerSheetToPdf() {
        const Run r = cli({"report", "PrnOneParishioner", "--number", "5", "--pdf", file("sheet.pdf")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QFile f(file(QStringLiteral("sheet.pdf")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray pdf = f.readAll();
        QVERIFY(pdf.startsWith("%PDF"));
        QVERIFY(pdf.contains("/Keywords (PrnOneParishioner)"));
        QVERIFY(pdf.contains("/FontFile2"));  // fonts are embedded
    }
};

QTEST_MAIN(TestReportCli)
#include "tst_report_cli.moc"
