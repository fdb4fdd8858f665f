#include "CliRun.h"
#include "Gui.h"
#include "HostProcess.h"
#include "TestData.h"
#include "core/CsvImport.h"
#include "core/Messages.h"
#include "finance/DayBook.h"
#include "registers/ActiveParishioners.h"
#include "ui/CsvExportWindow.h"
#include "ui/XlsxExport.h"
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#ifndef _WIN32
#include <sys/resource.h>
#endif

// The spreadsheet export, read back by a real spreadsheet program: each workbook is opened by
// LibreOffice (headless, in a profile of its own) and saved as CSV with its cells as shown,
// then compared cell for cell. Also the headings, and file errors that must leave nothing behind.
class TestXlsxExport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void headingsInWords_data();
    void headingsInWords();
    void parishionersAsTheScreenShowsThem();
    void amountsAndChequeNumbersFromTheCommandLine_data();
    void amountsAndChequeNumbersFromTheCommandLine();
    void exitKeepsAWholeWorkbookOfWhatWasWritten();
    void fileErrorsLeaveNothing_data();
    void fileErrorsLeaveNothing();
    void aDiskFullMidwayLeavesNothing();

private:
    // The workbook's cells as the spreadsheet shows them, row by row; fails the test when it
    // cannot be read.
    QList<QStringList> readBack(const QString& xlsx);
    QTemporaryDir m_cwd;
    QString m_noSpreadsheet;   // why the workbooks cannot be read back here, if they cannot
    QTemporaryDir m_locales;   // a locale that writes a decimal comma, made for the test
    bool m_commaLocale = false;
};

void TestXlsxExport::initTestCase() {
    QDir::setCurrent(m_cwd.path());
    const HostProcess::Result r = HostProcess::run(QStringLiteral("soffice"), {QStringLiteral("--version")}, 120000);
    if (r.code != 0) m_noSpreadsheet = QStringLiteral("LibreOffice (soffice) is not installed: the workbooks cannot be read back");
#ifndef Q_OS_WIN
    // German numbers ("1234,50"), compiled here from the C library's own locale sources.
    QProcess localedef;
    localedef.start(QStringLiteral("localedef"), {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                                                   m_locales.filePath(QStringLiteral("de_DE.UTF-8"))});
    m_commaLocale = localedef.waitForFinished(60000) && localedef.exitCode() == 0;
#endif
}

QList<QStringList> TestXlsxExport::readBack(const QString& xlsx) {
    QTemporaryDir out, profile;
    // Comma, double quote, UTF-8, from line 1; cells saved as shown (dates and amounts formatted).
    const QString filter = QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false");
    const HostProcess::Result r = HostProcess::run(
        QStringLiteral("soffice"),
        {QStringLiteral("-env:UserInstallation=file://") + HostProcess::hostPath(profile.path()), QStringLiteral("--headless"),
         QStringLiteral("--convert-to"), filter, QStringLiteral("--outdir"), HostProcess::hostPath(out.path()), HostProcess::hostPath(xlsx)},
        180000);
    QFile csv(QDir(out.path()).filePath(QFileInfo(xlsx).completeBaseName() + QStringLiteral(".csv")));
    if (r.code != 0 || !csv.open(QIODevice::ReadOnly)) {
        QTest::qFail(qPrintable(QStringLiteral("LibreOffice did not read %1: %2").arg(xlsx, QString::fromUtf8(r.out))), __FILE__, __LINE__);
        return {};
    }
    QString error;
    const std::vector<CsvImport::Row> rows = CsvImport::parse(QString::fromUtf8(csv.readAll()), &error);
    if (!error.isEmpty()) QTest::qFail(qPrintable(error), __FILE__, __LINE__);
    QList<QStringList> cells;
    for (const CsvImport::Row& row : rows) cells << row.fields;
    return cells;
}

void TestXlsxExport::headingsInWords_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("words");
    QTest::newRow("two words") << "CellNumber" << "Cell Number";
    QTest::newRow("a digit") << "HomeAddress1" << "Home Address 1";
    QTest::newRow("capitals, then a word") << "POBox" << "PO Box";
    QTest::newRow("capitals at the start") << "GLCodeAndDescription" << "GL Code And Description";
    QTest::newRow("all capitals") << "BORNNUMERICMONTH" << "BORNNUMERICMONTH";
    QTest::newRow("one word") << "Town" << "Town";
}

void TestXlsxExport::headingsInWords() {
    QFETCH(QString, name);
    QFETCH(QString, words);
    QCOMPARE(XlsxExport::inWords(name), words);
}

// The active parishioners through the browse's button: the screen's headings, names with
// accents, a quote and a comma, numbers that keep their leading zeros, real dates, a date
// before 1900, a memo of two lines, and empty cells where there is nothing.
void TestXlsxExport::parishionersAsTheScreenShowsThem() {
    if (!m_noSpreadsheet.isEmpty()) QSKIP(qPrintable(m_noSpreadsheet));
    TestData data;
    Record a(TableId::PARISHN);
    a.set(PAR::Title, "Mr");
    a.set(PAR::Surname, "Müller");
    a.set(PAR::FirstName, "Zoë");
    a.set(PAR::IDNumber, qint64(103155800089));
    a.set(PAR::TelNumber, "021 555 0101");
    a.set(PAR::CellNumber, "0820001234");
    a.set(PAR::PCode, "0081");
    a.set(PAR::DateBaptised, Date::fromYmd(1965, 4, 18));
    a.set(PAR::Born, "21-Mar");
    QVERIFY(data.db().insert(a).ok());
    Record b(TableId::PARISHN);
    b.set(PAR::Surname, "O\"Neil, Jr");
    b.set(PAR::FirstName, "  Ann");
    b.set(PAR::DateConfirmed, Date::fromYmd(1895, 6, 2));
    b.set(PAR::ParishionerMemo, "Moved to Durban\nin 2010");
    QVERIFY(data.db().insert(b).ok());

    ActiveParishioners w;
    QVERIFY(Gui::showActive(&w));
    const QString file = m_cwd.filePath(QStringLiteral("Parishn.xlsx"));
    Gui::whenShown<CsvExportWindow>([&](CsvExportWindow* e) {
        QCOMPARE(e->windowTitle(), QStringLiteral("Export Browse to Spreadsheet"));
        QCOMPARE(e->fileNameEntry()->text(), QDir::toNativeSeparators(file));
        QTest::mouseClick(e->exportButton(), Qt::LeftButton);
        QTRY_VERIFY(!e->isVisible());
    });
    QTest::mouseClick(w.button(QStringLiteral("Export to Spreadsheet")), Qt::LeftButton);
    QVERIFY(QFile::exists(file));

    const QList<QStringList> cells = readBack(file);
    QCOMPARE(cells.size(), 3);
    const QStringList headings = cells[0];
    QCOMPARE(headings.size(), qsizetype(ActiveParishioners::definition().csv.fields.size()));
    // The screen's captions where a column shows the field, else its name in words.
    for (const char* h : {"Surname", "First Name", "No", "ID Number", "Cell Number", "Tel Number", "Date Baptised", "P Code", "Parishioner Memo"})
        QVERIFY2(headings.contains(QString::fromUtf8(h)), h);
    auto row = [&](int r, const QMap<QString, QString>& filled) {
        for (qsizetype c = 0; c < headings.size(); ++c) QCOMPARE(cells[r].value(c), filled.value(headings[c]));
    };
    row(1, {{"Title", "Mr"}, {"Surname", "Müller"}, {"First Name", "Zoë"}, {"No", "1"}, {"ID Number", "0103155800089"},
            {"Tel Number", "021 555 0101"}, {"Cell Number", "0820001234"}, {"P Code", "0081"}, {"Date Baptised", "1965/04/18"},
            {"Born", "21-Mar"}});
    row(2, {{"Surname", "O\"Neil, Jr"}, {"First Name", "Ann"}, {"No", "2"}, {"Date Confirmed", "1895/06/02"},
            {"Parishioner Memo", "Moved to Durban\nin 2010"}});

    // What the CSV cannot show: the heading row frozen and bold, and the columns fitted (the
    // memo's wider than the title's), as the workbook's own parts say.
    const HostProcess::Result parts = HostProcess::run(
        QStringLiteral("python3"),
        {QStringLiteral("-c"), QStringLiteral("import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                                              "print(z.read('xl/worksheets/sheet1.xml').decode()[:5000]); print(z.read('xl/styles.xml').decode())"),
         HostProcess::hostPath(file)});
    QCOMPARE(parts.code, 0);
    const QString xml = QString::fromUtf8(parts.out);
    QVERIFY(xml.contains(QStringLiteral("ySplit=\"1\"")) && xml.contains(QStringLiteral("state=\"frozen\"")));
    QVERIFY(xml.contains(QStringLiteral("<b/>")));
    auto width = [&](const QString& heading) {
        const QRegularExpression col(QStringLiteral("<col min=\"%1\" max=\"%1\" width=\"([0-9.]+)\"").arg(headings.indexOf(heading) + 1));
        return col.match(xml).captured(1).toDouble();
    };
    QVERIFY2(width(QStringLiteral("Title")) > 0 && width(QStringLiteral("Parishioner Memo")) > width(QStringLiteral("Title")), qPrintable(xml.left(2000)));
}

void TestXlsxExport::amountsAndChequeNumbersFromTheCommandLine_data() {
    QTest::addColumn<QString>("locale");
    QTest::newRow("C locale") << QString();
    // The library prints numbers with the C library, which follows the user's locale.
    QTest::newRow("a locale with a decimal comma") << QStringLiteral("de_DE.UTF-8");
}

// Amounts are numbers with two decimals and cheque numbers keep their zeros, through
// "vesperon-cli export-xlsx" with a tab chosen, whatever the user's locale.
void TestXlsxExport::amountsAndChequeNumbersFromTheCommandLine() {
    QFETCH(QString, locale);
    if (!m_noSpreadsheet.isEmpty()) QSKIP(qPrintable(m_noSpreadsheet));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!locale.isEmpty()) {
#ifdef Q_OS_WIN
        QSKIP("a Windows program's C library keeps its own numbers: the user's locale does not reach it");
#endif
        if (!m_commaLocale) QSKIP("no locale with a decimal comma could be made here (localedef)");
        environment.insert(QStringLiteral("LOCPATH"), m_locales.path());
        environment.insert(QStringLiteral("LC_ALL"), locale);
    }
    TestData data;
    struct Cheque {
        Date date;
        qint64 cents;
        const char* number;
        const char* to;
    };
    for (const Cheque& c : {Cheque{Date::fromYmd(2024, 2, 29), 123450, "000123", "Élise Botha"}, Cheque{Date::fromYmd(2024, 3, 1), 0, "9", ""},
                            Cheque{Date::fromYmd(2023, 12, 31), 123456789, "0042", "Parish Council"}}) {
        Record r(TableId::CHEQUES);
        r.set(CHE::Date, c.date);
        r.set(CHE::Amount, Money::fromCents(c.cents));
        r.set(CHE::ChequeNumber, c.number);
        r.set(CHE::IssuedTo, c.to);
        QVERIFY(data.db().insert(r).ok());
    }
    // A name with a letter outside the Windows code page, which a C library there cannot open
    // by: the workbook is written through the file's short name.
    const QString file = m_cwd.filePath(QStringLiteral("Tjeks Ωmega é.xlsx"));
    const CliRun run = CliRun::run(data.cliArgs() << QStringLiteral("export-xlsx") << QStringLiteral("Cheques") << QStringLiteral("--tab")
                                                  << QStringLiteral("By Date") << QStringLiteral("--out") << file,
                                    {}, {}, environment);
    QVERIFY2(run.code == 0, qPrintable(run.err));
    QVERIFY(run.out.startsWith(QStringLiteral("3 Records Exported to ")));
    const QList<QStringList> cells = readBack(file);
    const QList<QStringList> expected = {
        {"Date", "Amount", "Cheque#", "Issued To", "Reason"},
        {"2023/12/31", "1234567.89", "0042", "Parish Council", ""},
        {"2024/02/29", "1234.50", "000123", "Élise Botha", ""},
        {"2024/03/01", "0.00", "9", "", ""},
    };
    QCOMPARE(cells, expected);
}

// Exit while the records are being written: the workbook of those written so far is saved, whole,
// and the window closes once it is.
void TestXlsxExport::exitKeepsAWholeWorkbookOfWhatWasWritten() {
    if (!m_noSpreadsheet.isEmpty()) QSKIP(qPrintable(m_noSpreadsheet));
    TestData data;
    {
        Transaction tx(data.db());
        for (int i = 0; i < 5000; ++i) {
            Record r(TableId::PARISHN);
            r.set(PAR::Surname, QStringLiteral("S%1").arg(i));
            QVERIFY(data.db().insert(r).ok());
        }
        QVERIFY(tx.commit().ok());
    }
    const BrowseDefinition d = ActiveParishioners::definition();
    const QString file = m_cwd.filePath(QStringLiteral("partial.xlsx"));
    CsvExportWindow w(ExportFormat::Spreadsheet, BrowseView::ofTab(d.table, d.tabs[0]), d);
    Gui::runWith(w, [&] { return w.exec(); }, [&] {
        w.fileNameEntry()->setText(file);
        QTest::mouseClick(w.exportButton(), Qt::LeftButton);
        for (int i = 0; i < 1000 && w.written() < 300; ++i) QCoreApplication::processEvents();
        QVERIFY(w.running());
        QTest::mouseClick(w.exitButton(), Qt::LeftButton);
        QVERIFY(!w.isVisible());
    });
    const qint64 written = w.written();
    QVERIFY(written > 0 && written < 5000);
    const QList<QStringList> cells = readBack(file);
    QCOMPARE(qint64(cells.size()), written + 1);
    const qsizetype surname = cells[0].indexOf(QStringLiteral("Surname"));
    QCOMPARE(cells.last().value(surname), QStringLiteral("S%1").arg(written - 1));
}

void TestXlsxExport::fileErrorsLeaveNothing_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("prefix");
    const QString missing = m_cwd.filePath(QStringLiteral("no-such-folder/x.xlsx"));
    QTest::newRow("folder missing") << missing << QStringLiteral("Error Creating ") + missing;
    QTest::newRow("a folder") << m_cwd.path() << QStringLiteral("Error Creating ") + m_cwd.path();
}

void TestXlsxExport::fileErrorsLeaveNothing() {
    QFETCH(QString, file);
    QFETCH(QString, prefix);
    TestData data;
    MessageRecorder messages;
    const BrowseDefinition d = ActiveParishioners::definition();
    CsvExportWindow w(ExportFormat::Spreadsheet, BrowseView::ofTab(d.table, d.tabs[0]), d);
    Gui::runWith(w, [&] { return w.exec(); }, [&] {
        w.fileNameEntry()->setText(file);
        QTest::mouseClick(w.exportButton(), Qt::LeftButton);
        QCOMPARE(messages.shown().size(), 1);
        QVERIFY2(messages.lastText().startsWith(prefix), qPrintable(messages.lastText()));
        QVERIFY(messages.lastText().size() > prefix.size());   // the reason follows
        QTest::mouseClick(w.exitButton(), Qt::LeftButton);
    });
    QCOMPARE(messages.shown().size(), 1);   // Exit after the failure has nothing more to say
    QCOMPARE(QDir(m_cwd.path()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden), QStringList());
}

// The disk fills up while the rows are written: the export stops with the system's reason and
// leaves no workbook, cut off or temporary. (A library that does not check its own writes would
// pack a workbook cut short.)
void TestXlsxExport::aDiskFullMidwayLeavesNothing() {
#ifdef Q_OS_WIN
    QSKIP("a full disk is imitated with a file size limit, which Windows has not");
#else
    TestData data;
    {
        Transaction tx(data.db());
        for (int i = 0; i < 3000; ++i) {
            Record r(TableId::PARISHN);
            r.set(PAR::Surname, QStringLiteral("Surname%1").arg(i));
            r.set(PAR::HomeAddress1, QStringLiteral("%1 Church Street").arg(i));
            QVERIFY(data.db().insert(r).ok());
        }
        QVERIFY(tx.commit().ok());
    }
    const BrowseDefinition d = ActiveParishioners::definition();
    const QString file = m_cwd.filePath(QStringLiteral("full.xlsx"));
    const std::unique_ptr<ListExport> x = ListExport::make(ExportFormat::Spreadsheet, BrowseView::ofTab(d.table, d.tabs[0]), d);
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);   // a write beyond the limit fails instead
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    Status st = x->start(file);
    bool finished = false;
    while (st.ok() && !finished) st = x->writeBatch(100, &finished);
    if (st.ok()) st = x->finish();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(!st.ok());
    const QString prefix = QStringLiteral("Error Adding Record to ") + file;
    QVERIFY2(st.message().startsWith(prefix) && st.message().size() > prefix.size(), qPrintable(st.message()));
    QVERIFY(!QFile::exists(file));
    QCOMPARE(QDir(m_cwd.path()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden), QStringList());
#endif
}

QTEST_MAIN(TestXlsxExport)
#include "tst_xlsxexport.moc"
