// vesperon-cli report: reports printed to files without windows.
#include "CliRun.h"
#include "TableRows.h"
#include "TestData.h"
#include "TestServer.h"
#include <QtTest>
#ifndef _WIN32
#include <sys/stat.h>
#endif

// Runs the command-line program as a separate process against a fresh data folder per slot, then
// checks its exit code, its standard error and the files it leaves.
class TestReportCli : public QObject {
    Q_OBJECT

private:
    // Recreated in init and dropped in cleanup, so every slot starts from the same two records:
    // parishioner 5 and one letter.
    std::unique_ptr<TestData> m_data;

    // Every run gets the data's own CLI arguments first and runs in the data folder. Outputs such
    // as the Letters folder therefore land there.
    CliRun cli(const QStringList& args) { return CliRun::run(m_data->cliArgs() + args, {}, m_data->folder()); }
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
        // Closes this process's database so the CLI process works on the data with no connection
        // held open here.
        Database::closeCurrent();
    }
    void cleanup() { m_data.reset(); }

    void refusals_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown report") << QStringList{"report", "PrintEverything", "--text", "x.txt"} << "unknown report \"PrintEverything\"";
        // Report names are matched with their case: PRINTALLBAPTISMS is refused although
        // PrintAllBaptisms is accepted elsewhere as a report.
        QTest::newRow("name in capitals") << QStringList{"report", "PRINTALLBAPTISMS", "--text", "x.txt"} << "unknown report";
        QTest::newRow("no number") << QStringList{"report", "PrnOneParishioner", "--text", "x.txt"} << "needs --number";
        QTest::newRow("no ward") << QStringList{"report", "PrintParishionersByWardName", "--text", "x.txt"} << "needs --ward";
        QTest::newRow("no range") << QStringList{"report", "PrintBaptismsByDateRange", "--start", "2026/01/01", "--text", "x.txt"} << "needs --end";
        QTest::newRow("reversed range") << QStringList{"report", "PrintConfByDateRange", "--start", "2026/02/01", "--end", "2026/01/01", "--text", "x.txt"}
                                        << "start date cannot be later";
        QTest::newRow("no month") << QStringList{"report", "PrintBirthDaysAfterSelection", "--text", "x.txt"} << "needs --month";
        QTest::newRow("no output") << QStringList{"report", "PrintAllBaptisms"} << "needs --pdf FILE or --text FILE";
        QTest::newRow("bad sort") << QStringList{"report", "PrintMaleParishioners", "--sort", "town", "--text", "x.txt"} << "--sort is one of surname, number, not \"town\"";
        // Each report takes the options of its own parameters, and values are checked first.
        QTest::newRow("month not a month") << QStringList{"report", "PrintBirthDaysAfterSelection", "--month", "Foo", "--text", "x.txt"}
                                           << "--month is one of Jan, Feb, Mar, Apr, May, Jun, Jul, Aug, Sep, Oct, Nov, Dec, not \"Foo\"";
        QTest::newRow("number not a number") << QStringList{"report", "PrnOneParishioner", "--number", "5a", "--text", "x.txt"}
                                             << "--number needs a whole number from 1, not \"5a\"";
        // 256 is one past the top of the range the message states.
        QTest::newRow("ward out of range") << QStringList{"report", "PrintParishionersByWardName", "--ward", "256", "--text", "x.txt"}
                                           << "--ward needs a whole number from 0 to 255";
        // 2026/02/30 has the right shape but names no real day, so the check is on the calendar
        // and not only the pattern.
        QTest::newRow("date not a date") << QStringList{"report", "PrintBaptismsByDateRange", "--start", "2026/02/30", "--end", "2026/03/01", "--text", "x.txt"}
                                         << "--start needs a date as YYYY/MM/DD, not \"2026/02/30\"";
        // The last three rows refuse options a report has no use for rather than ignoring them: a
        // ward for a report without one, a misspelt --txt, and a sort for a report with a fixed
        // order.
        QTest::newRow("option of another report") << QStringList{"report", "PrnTelNumbers", "--ward", "3", "--text", "x.txt"} << "PrnTelNumbers takes no --ward";
        QTest::newRow("misspelt option") << QStringList{"report", "PrnTelNumbers", "--txt", "x.txt"} << "report has no option --txt";
        QTest::newRow("no sort choice") << QStringList{"report", "PrnTelNumbers", "--sort", "number", "--text", "x.txt"} << "has no choice of order";
    }
    void refusals() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const CliRun r = cli(args);
        // Every refusal exits with code 2, writes exactly one line to standard error, and leaves
        // no output file behind.
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        QVERIFY(!QFile::exists(file(QStringLiteral("x.txt"))));
    }

    void numberOfNoRecordWritesNothing_data() {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("number");
        // Only parishioner 5 and letter 1 exist, and no confirmation at all, so each number here
        // names no record.
        QTest::newRow("parishioner") << "PrnOneParishioner" << "6";
        QTest::newRow("letter") << "PrintLetters" << "2";
        QTest::newRow("confirmation") << "PrintSelectedConfRecord" << "1";
    }
    void numberOfNoRecordWritesNothing() {
        QFETCH(QString, report);
        QFETCH(QString, number);
        const CliRun r = cli({"report", report, "--number", number, "--pdf", file("one.pdf")});
        // A missing record gives exit code 1, not the usage code 2, and its message says nothing
        // was written. The PDF must not exist.
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err.trimmed(), QStringLiteral("vesperon-cli: %1: there is no record number %2; nothing was written").arg(report, number));
        QVERIFY(!QFile::exists(file(QStringLiteral("one.pdf"))));
    }

    void birthdayListFillsItsTableFirst() {
        // The month in any case, as the list's own export takes it.
        const CliRun r = cli({"--today", "2026/11/03", "report", "PrintBirthDaysAfterSelection", "--month", "nov", "--text", file("nov.txt")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QFile f(file(QStringLiteral("nov.txt")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(text.contains("BIRTHDAYS FOR THE MONTH OF : NOVEMBER 2026"));
        QVERIFY(text.contains("Zulu"));
        // The run's rows, and its registration, are gone afterwards.
        QCOMPARE(tableRows(m_data->db(), TableId::BIRTDAYS), qint64(0));
        QCOMPARE(registeredRuns(m_data->db()), qint64(0));
    }

    void letterPdfNamesItsOwnFile() {
        // There is no output option here: the report chooses its own path under Letters in the
        // data folder and prints that path on standard output. With today 2014/03/07 and letter 1,
        // the name is the two-digit year, month and day followed by 01, giving 14030701.Pdf.
        const CliRun r = cli({"--today", "2014/03/07", "report", "PrintLetterPDF", "--number", "1"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QString expected = QDir::toNativeSeparators(file(QStringLiteral("Letters/14030701.Pdf")));
        QCOMPARE(r.out.trimmed(), expected);
        QVERIFY(QFile::exists(expected));
    }

    // Killed mid-report: no temporary left, the older printout as it was.
    void killedLeavesNoPartFile_data() {
        QTest::addColumn<QString>("option");
        QTest::newRow("text") << "--text";
        QTest::newRow("PDF") << "--pdf";
    }
    void killedLeavesNoPartFile() {
        QFETCH(QString, option);
        // Fills the database so the report is still writing when the signal arrives.
        QVERIFY(addParishioners(m_data->db(), 10, 20000).ok());
        Database::closeCurrent();
        QDir out(m_data->folder());
        QVERIFY(out.mkdir(QStringLiteral("out")) && out.cd(QStringLiteral("out")));
        // An older printout stands at the output name, so the slot can prove a killed run leaves
        // it untouched.
        const QString printout = out.filePath(QStringLiteral("numbers"));
        {
            QFile f(printout);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("an older printout\n");
        }
        const CliRun r = CliRun::killWhileWriting(m_data->cliArgs() + QStringList{"report", "PrnTelNumbers", option, printout}, out.path(), SIGTERM);
        QVERIFY2(r.code >= 0, qPrintable(r.err));
        // The process must have ended by the signal. An exit on its own would mean the kill tested
        // nothing.
        QCOMPARE(r.status, QProcess::CrashExit);
#ifndef Q_OS_WIN
        // Windows ends a program outright, with no signal to clean up on: its temporary stays.
        QCOMPARE(out.entryList(QDir::Files), QStringList{QStringLiteral("numbers")});
#endif
        // The file must be byte for byte the older printout: the killed run's partial output never
        // took its place.
        QFile f(printout);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("an older printout\n"));
    }

    // What stands at the output's name: a link is written through, a private file stays private,
    // a FIFO or a folder is refused and left as it was.
    void outputOverWhatIsThere_data() {
        QTest::addColumn<QString>("there");
        QTest::addColumn<int>("code");
        QTest::newRow("private file") << "file0600" << 0;
        QTest::newRow("link to a private file") << "link" << 0;
        QTest::newRow("FIFO") << "fifo" << 1;
        QTest::newRow("folder") << "folder" << 1;
    }
    void outputOverWhatIsThere() {
#ifdef Q_OS_WIN
        QSKIP("FIFOs, symbolic links and file modes are the Linux file system's");
#else
        QFETCH(QString, there);
        QFETCH(int, code);
        const QString target = file(QStringLiteral("numbers.txt")), real = file(QStringLiteral("real.txt"));
        // Owner-only permissions go on the target itself, or for the link case on real.txt, before
        // the link to it is made.
        if (there == "file0600" || there == "link") {
            QFile f(there == "link" ? real : target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
            if (there == "link") QVERIFY(QFile::link(real, target));
        }
        // mkfifo with mode 0600 creates a named pipe at the target, and it must succeed before the
        // run.
        if (there == "fifo") QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
        if (there == "folder") QVERIFY(QDir(m_data->folder()).mkdir(QStringLiteral("numbers.txt")));
        const CliRun r = cli({"report", "PrnTelNumbers", "--text", target});
        QCOMPARE(r.code, code);
        if (code != 0) {
            QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
            QVERIFY2(r.err.startsWith(QStringLiteral("vesperon-cli: Cannot write %1: it is ").arg(target)), qPrintable(r.err));
            // After a refusal, the FIFO or folder is still there and still not a regular file.
            QVERIFY(QFileInfo(target).exists() && !QFileInfo(target).isFile());
            return;
        }
        const QString written = there == "link" ? real : target;
        // A link stays a link: the report wrote through it into real.txt instead of replacing it
        // with a file.
        QVERIFY(QFileInfo(target).isSymLink() == (there == "link"));
        QFile f(written);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("Zulu"));
        // No group or other read or write bits may appear on what was written, so the owner-only
        // mode survived the write.
        QCOMPARE(f.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), QFile::Permissions());
#endif
    }

    void parishionerSheetToPdf() {
        const CliRun r = cli({"report", "PrnOneParishioner", "--number", "5", "--pdf", file("sheet.pdf")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QFile f(file(QStringLiteral("sheet.pdf")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray pdf = f.readAll();
        // The %PDF header shows a PDF was written. The Keywords entry carries the report's name,
        // and /FontFile2 shows a font file is embedded.
        QVERIFY(pdf.startsWith("%PDF"));
        QVERIFY(pdf.contains("/Keywords (PrnOneParishioner)"));
        QVERIFY(pdf.contains("/FontFile2"));  // fonts are embedded
    }
};

VESPERON_TEST_BOTH_ENGINES(TestReportCli)
#include "tst_report_cli.moc"
