/*
 * Tests the CSV export at three levels. CsvExport::line and headerLine are checked on single
 * records, and whole exports run through a CsvExportWindow are compared with stored golden files.
 * The window and CsvExport are also checked on an early Exit, a repeated Export click, and files
 * that cannot be created or filled. Each test fills its own TestData database. The window runs
 * modally through Gui::runWith, and the clicks come from the second lambda while exec runs.
 */
#include "Gui.h"
#include "core/Messages.h"
#include "TestData.h"
#include "registers/ActiveParishioners.h"
#include "registers/TelNrsActive.h"
#include "ui/CsvExportWindow.h"
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#ifndef _WIN32
#include <sys/resource.h>
#endif

// The CSV export: the line format case by case, whole files against golden files, and the
// window's batches, Exit, a second Export and file errors.
// VESPERON_UPDATE_GOLDEN=1 rewrites the golden files instead of comparing with them.
class TestCsvExport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void lineFormat_data();
    void lineFormat();
    void wholeFileByTab_data();
    void wholeFileByTab();
    void emptyViewWritesTheHeaderOnly();
    void exitKeepsWhatWasWrittenAndExportRunsOnce();
    void fileErrorsStopWithTheirMessage_data();
    void fileErrorsStopWithTheirMessage();
    void aDiskFullMidwayStopsWithItsMessage();

private:
    static void fillRegister(Database& db);
    static void addNumbered(Database& db, int n);
    static QByteArray exportThroughWindow(const BrowseView& view, const CsvLayout& layout, const QString& file);
    // Temporary folder made the working directory for the whole run, so relative file names and
    // the window's default "Parishn.CSV" land inside it.
    QTemporaryDir m_cwd;
};

namespace {
// Reads the expected bytes from the base/golden folder under the source tree. When the variable is
// set, it stores actual and returns it, so that comparison passes, and a failed write goes
// unreported. A missing file yields a text naming its path, so the comparison fails showing that
// path rather than an empty array.
QByteArray golden(const QString& name, const QByteArray& actual) {
    const QString path = QStringLiteral(VESPERON_TEST_SOURCE_DIR "/base/golden/") + name;
    QFile f(path);
    if (qEnvironmentVariableIntValue("VESPERON_UPDATE_GOLDEN")) {
        if (f.open(QIODevice::WriteOnly)) f.write(actual);
        return actual;
    }
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing golden file ") + path.toUtf8();
}
}  // namespace

void TestCsvExport::initTestCase() { QDir::setCurrent(m_cwd.path()); }

void TestCsvExport::lineFormat_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("written");
    // Builds an expected text field: quotes around s, padded with blanks up to width counted in
    // characters. "Adams" in 20 gives a quote, Adams, 15 blanks and a quote. "Müller" gets 14
    // blanks, although its ü takes two UTF-8 bytes.
    auto text = [](const char* s, int width) { return QByteArray("\"") + s + QByteArray(width - int(QString::fromUtf8(s).size()), ' ') + "\""; };
    QTest::newRow("five letters in twenty") << int(PAR::i_Surname) << QVariant("Adams") << text("Adams", 20);
    QTest::newRow("full width") << int(PAR::i_Surname) << QVariant("Abcdefghijklmnopqrst") << QByteArray("\"Abcdefghijklmnopqrst\"");
    QTest::newRow("empty text") << int(PAR::i_Tag) << QVariant("") << QByteArray("\" \"");
    QTest::newRow("padding counts characters") << int(PAR::i_Surname) << QVariant("Müller") << text("Müller", 20);
    // O"Neil has 6 characters and gets 14 blanks, so the padding counts the text before its quote
    // is doubled.
    QTest::newRow("a quote is doubled") << int(PAR::i_Surname) << QVariant("O\"Neil") << QByteArray("\"O\"\"Neil") + QByteArray(14, ' ') + "\"";
    QTest::newRow("a comma stays inside the quotes") << int(PAR::i_Town) << QVariant("Cape Town, West") << text("Cape Town, West", 20);
    QTest::newRow("date") << int(PAR::i_DateBaptised) << QVariant(Date::fromYmd(2009, 10, 31).serial()) << QByteArray("\"2009/10/31\"");
    // A zero date is written as empty quotes with no padding, unlike empty text, which keeps its
    // blank.
    QTest::newRow("no date") << int(PAR::i_DateBaptised) << QVariant(qint64(0)) << QByteArray("\"\"");
    QTest::newRow("identity number, plain") << int(PAR::i_IDNumber) << QVariant(qint64(6503215009087)) << QByteArray("6503215009087");
    // The identity number is padded with zeros to 13 digits, so the 12-digit 103155800089 gains
    // one leading zero, while zero stays "0". The same value in FamilyNumber is written unpadded.
    QTest::newRow("identity number keeps its leading zero") << int(PAR::i_IDNumber) << QVariant(qint64(103155800089)) << QByteArray("0103155800089");
    QTest::newRow("no identity number") << int(PAR::i_IDNumber) << QVariant(qint64(0)) << QByteArray("0");
    QTest::newRow("other numbers are not padded") << int(PAR::i_FamilyNumber) << QVariant(qint64(103155800089)) << QByteArray("103155800089");
    QTest::newRow("zero") << int(PAR::i_FamilyNumber) << QVariant(qint64(0)) << QByteArray("0");
    // The stored 123450 comes out as 1234.50, with the last two digits read as cents.
    QTest::newRow("money, plain") << int(PAR::i_PLEDGE) << QVariant(qint64(123450)) << QByteArray("1234.50");
    QTest::newRow("memo of 300 cut to 255") << int(PAR::i_ParishionerMemo) << QVariant(QString(300, QLatin1Char('m')))
                                            << QByteArray("\"") + QByteArray(255, 'm') + "\"";
    QTest::newRow("short memo padded to 255") << int(PAR::i_ParishionerMemo) << QVariant("note") << text("note", 255);
}

void TestCsvExport::lineFormat() {
    QFETCH(int, field);
    QFETCH(QVariant, value);
    QFETCH(QByteArray, written);
    CsvLayout layout;
    // Number follows the field under test, so every expected line ends with ",42" and CR LF. The
    // header quotes each field's qualified name, such as "PAR:Number", separated by commas.
    layout.fields = {FieldRef{TableId::PARISHN, field}, PAR::Number};
    Record r(TableId::PARISHN);
    r.setValue(field, value);
    r.set(PAR::Number, 42);
    const CsvExport csv(BrowseView(), layout);
    QCOMPARE(csv.line(r), written + ",42\r\n");
    QCOMPARE(csv.headerLine(), QByteArray("\"") + Catalogue::table(TableId::PARISHN).fields[size_t(field)].qualified.toUtf8() + "\",\"PAR:Number\"\r\n");
}

// Three parishioners are inserted out of surname order, with one marked inactive by ">", so the
// by-number, by-surname and all-records golden files differ. Every other field holds a fixed
// value, which keeps the files stable byte for byte.
void TestCsvExport::fillRegister(Database& db) {
    auto add = [&](const char* surname, const char* first, const char* inactive, const char* memo) {
        Record r(TableId::PARISHN);
        r.set(PAR::Title, "Mr");
        r.set(PAR::Surname, surname);
        r.set(PAR::FirstName, first);
        r.set(PAR::Inactive, inactive);
        r.set(PAR::ParishionerMemo, memo);
        r.set(PAR::TelNumber, "021 555 0101");
        r.set(PAR::Town, "Stellenbosch");
        r.set(PAR::IDNumber, qint64(6503215009087));
        r.set(PAR::DateBaptised, Date::fromYmd(1965, 4, 18));
        r.set(PAR::Born, "21-Mar");
        QVERIFY(db.insert(r).ok());
    };
    add("Zulu", "Sipho", "", "Choir");
    add("Adams", "Ann", "", "");
    add("Moss", "Cyril", ">", "Moved to Durban");
}

// Enters the file name, clicks Export and waits for the window to close itself after the last
// batch. Returns the file's bytes, or an empty array if the file was never created.
QByteArray TestCsvExport::exportThroughWindow(const BrowseView& view, const CsvLayout& layout, const QString& file) {
    CsvExportWindow w(view, layout);
    Gui::runWith(w, [&] { return w.exec(); }, [&] {
        w.fileNameEntry()->setText(file);
        QTest::mouseClick(w.exportButton(), Qt::LeftButton);
        QTRY_VERIFY(!w.isVisible());   // closes by itself after the last batch
    });
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestCsvExport::wholeFileByTab_data() {
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("goldenFile");
    QTest::newRow("active, by record number") << "ActiveParishioners" << 0 << "parishn_by_number.csv";
    QTest::newRow("active, by surname") << "ActiveParishioners" << 1 << "parishn_by_surname.csv";
    QTest::newRow("active and inactive") << "ActiveParishioners" << 4 << "parishn_all.csv";
    QTest::newRow("contact numbers") << "TelNrsActive" << 1 << "parishn_export.csv";
}

void TestCsvExport::wholeFileByTab() {
    QFETCH(QString, procedure);
    QFETCH(int, tab);
    QFETCH(QString, goldenFile);
    TestData data;
    fillRegister(data.db());
    const BrowseDefinition d = procedure == QLatin1String("TelNrsActive") ? TelNrsActive::definition() : ActiveParishioners::definition();
    const QByteArray got = exportThroughWindow(BrowseView::ofTab(d.table, d.tabs[size_t(tab)]), d.csv, m_cwd.filePath(goldenFile));
    QCOMPARE(got, golden(goldenFile, got));
}

// With no records, clicking "Export to CSV" opens the export window modally, so its handler is
// registered before the click. The resulting file must hold only the header, with a single CR LF.
void TestCsvExport::emptyViewWritesTheHeaderOnly() {
    TestData data;
    ActiveParishioners w;
    QVERIFY(Gui::showActive(&w));
    Gui::whenShown<CsvExportWindow>([&](CsvExportWindow* e) {
        QCOMPARE(e->windowTitle(), QStringLiteral("Export Browse to CSV File"));
        QCOMPARE(e->fileNameEntry()->text(), QDir::toNativeSeparators(m_cwd.filePath(QStringLiteral("Parishn.CSV"))));
        QTest::mouseClick(e->exportButton(), Qt::LeftButton);
        QTRY_VERIFY(!e->isVisible());
    });
    QTest::mouseClick(w.button(QStringLiteral("Export to CSV")), Qt::LeftButton);
    QFile f(m_cwd.filePath(QStringLiteral("Parishn.CSV")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray all = f.readAll();
    QVERIFY(all.startsWith("\"PAR:Born\",\"PAR:CellNumber\""));
    QCOMPARE(all.count("\r\n"), 1);
    QVERIFY(all.endsWith("\"PAR:WhereConfirmed\"\r\n"));
}

// Surnames S0 to S(n-1) go in within one transaction, and a failed insert returns before the
// commit.
void TestCsvExport::addNumbered(Database& db, int n) {
    Transaction tx(db);
    for (int i = 0; i < n; ++i) {
        Record r(TableId::PARISHN);
        r.set(PAR::Surname, QStringLiteral("S%1").arg(i));
        QVERIFY(db.insert(r).ok());
    }
    QVERIFY(tx.commit().ok());
}

// 5000 rows keep the export running long enough to press Exit midway. The second Export click must
// not start another pass. Events are pumped until at least 300 records are written or 1000 rounds
// pass.
void TestCsvExport::exitKeepsWhatWasWrittenAndExportRunsOnce() {
    TestData data;
    Database& db = data.db();
    addNumbered(db, 5000);
    const BrowseDefinition d = TelNrsActive::definition();
    const QString file = m_cwd.filePath(QStringLiteral("partial.csv"));
    CsvExportWindow w(BrowseView::ofTab(d.table, d.tabs[0]), d.csv);
    Gui::runWith(w, [&] { return w.exec(); }, [&] {
        w.fileNameEntry()->setText(file);
        QTest::mouseClick(w.exportButton(), Qt::LeftButton);
        QTest::mouseClick(w.exportButton(), Qt::LeftButton);   // ignored while running
        // A few ticks, then Exit while the export is still running.
        for (int i = 0; i < 1000 && w.written() < 300; ++i) QCoreApplication::processEvents();
        QVERIFY(w.running());
        QVERIFY(w.progressText()->text().endsWith(QStringLiteral(" Records Exported")));
        QTest::mouseClick(w.exitButton(), Qt::LeftButton);
        QVERIFY(!w.isVisible());
        QCOMPARE(w.progressBar()->value(), 0);
    });
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Splitting on LF gives the header, one piece per record, and an empty piece after the last CR
    // LF. With 300 written there are 302 pieces: piece 1 starts with "S0 " and piece 300 with
    // "S299 ". The blank keeps S1 apart from S10.
    const QList<QByteArray> lines = f.readAll().split('\n');
    const qint64 written = w.written();
    QVERIFY(written > 0 && written < 5000);
    QCOMPARE(written % CsvExportWindow::kBatch, 0);
    QCOMPARE(qint64(lines.size()), written + 2);   // header, the records, and the end after the last CR LF
    QVERIFY(lines[1].startsWith("\"S0 "));
    QVERIFY(lines[qsizetype(written)].startsWith(QStringLiteral("\"S%1 ").arg(written - 1).toUtf8()));
}

// Three names that cannot be created: a missing folder, a device (outside Windows) and an existing
// folder. Each message must begin with "Error Creating" and the name.
void TestCsvExport::fileErrorsStopWithTheirMessage_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("folder missing") << QStringLiteral("/nonexistent-folder/x.csv") << QStringLiteral("Error Creating /nonexistent-folder/x.csv");
#ifndef Q_OS_WIN
    // A device is not a file to replace: refused before anything is written.
    QTest::newRow("device") << QStringLiteral("/dev/full") << QStringLiteral("Error Creating /dev/full");
#endif
    QTest::newRow("folder") << QStringLiteral("/tmp") << QStringLiteral("Error Creating /tmp");
}

void TestCsvExport::fileErrorsStopWithTheirMessage() {
    QFETCH(QString, file);
    QFETCH(QString, prefix);
    TestData data;
    MessageRecorder messages;
    const BrowseDefinition d = TelNrsActive::definition();
    CsvExportWindow w(BrowseView::ofTab(d.table, d.tabs[0]), d.csv);
    Gui::runWith(w, [&] { return w.exec(); }, [&] {
        w.fileNameEntry()->setText(file);
        QTest::mouseClick(w.exportButton(), Qt::LeftButton);
        QCOMPARE(messages.shown().size(), 1);
        QVERIFY2(messages.lastText().startsWith(prefix), qPrintable(messages.lastText()));
        QVERIFY(messages.lastText().size() > prefix.size());   // the system's reason follows
        // After a short wait there is still one message and the window is open, so the error is
        // reported once and the export waits for Exit.
        QTest::qWait(50);
        QVERIFY(w.isVisible());   // stopped, waiting for Exit
        QCOMPARE(messages.shown().size(), 1);
        QTest::mouseClick(w.exitButton(), Qt::LeftButton);
    });
}

// The disk fills up after the first few batches: the export stops with the system's reason and
// leaves no file, cut off or temporary.
void TestCsvExport::aDiskFullMidwayStopsWithItsMessage() {
#ifdef Q_OS_WIN
    QSKIP("a full disk is imitated with a file size limit, which Windows has not");
#else
    TestData data;
    addNumbered(data.db(), 2000);
    const BrowseDefinition d = TelNrsActive::definition();
    const QString file = m_cwd.filePath(QStringLiteral("full.csv"));
    CsvExport csv(BrowseView::ofTab(d.table, d.tabs[0]), d.csv);
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 8192;
    // Ignoring SIGXFSZ makes a write past the 8192-byte limit fail with an error instead of ending
    // the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);   // a write beyond the limit fails instead
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    Status st = csv.start(file);
    bool finished = false;
    while (st.ok() && !finished) st = csv.writeBatch(100, &finished);
    if (st.ok()) st = csv.finish();
    // The limit and the handler are put back before any check, because a failing QVERIFY returns
    // at once and would leave them in force for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(!st.ok());
    QVERIFY2(st.message().startsWith(QStringLiteral("Error Adding Record to ") + file), qPrintable(st.message()));
    QVERIFY(st.message().size() > (QStringLiteral("Error Adding Record to ") + file).size());
    // Neither the target nor any .part file, hidden ones included, may remain in the folder.
    QVERIFY(!QFile::exists(file));
    QCOMPARE(QDir(m_cwd.path()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden), QStringList());
#endif
}

QTEST_MAIN(TestCsvExport)
#include "tst_csvexport.moc"
