/*
 * Exercises scanning to PDF end to end against SANE's test device, checking each result with
 * outside tools rather than the program's own reader. Each test builds scanner settings or a
 * command line and runs a scan into the shared temporary folder. It then inspects the PDF through
 * pdfimages, pdfinfo, pdftoppm and PoDoFo: image count, page numbers, resolution, filter and
 * coding, page size in points, and a rendered page compared pixel by pixel with the TIFF the scan
 * wrote. initTestCase checks SANE_CONFIG_DIR, pdfimages, pdftoppm and the test device before any
 * scan runs.
 */
#include "CliRun.h"
#include "core/platform/ScanFile.h"
#include "core/platform/Scanner.h"
#include "finance/ScanRunner.h"
#include "finance/ScannerProfiles.h"
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <podofo/podofo.h>

// Scanning into PDF files against SANE's test device: pages from the feeder, each compression
// as its own PDF image filter with the page intact, a cancelled scan, and the command line.
Q_DECLARE_METATYPE(ScanFile::Compression)
Q_DECLARE_METATYPE(Scanner::Mode)

class TestScanFiles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void feederPagesBecomeOnePdfAtTheResolution();
    void compressionIsCarriedAsItsFilter_data();
    void compressionIsCarriedAsItsFilter();
    void cancelledScanLeavesThePdfNameAlone();
    void documentSizeSetsTheScannedArea_data();
    void documentSizeSetsTheScannedArea();
    void commandLineRefusesWhatItCannotScan_data();
    void commandLineRefusesWhatItCannotScan();

private:
    // One folder for the whole run. Tests reuse fixed file names inside it, so page.tif and
    // page.pdf are rewritten by every row of the compression test.
    QTemporaryDir m_dir;
};

namespace {
// The device every scan here uses; initTestCase fails unless Scanner::devices lists it.
const QString kDevice = QStringLiteral("test:0");

// Returns only the tool's standard output, decoded as UTF-8, and drops standard error and the exit
// code. A missing or failing tool therefore shows up as empty or short output, which the caller's
// checks then reject. The wait is capped at 60 seconds.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// One row of pdfimages -list, keeping only the compared columns. listImages fills it by position,
// so bpc comes from column 7 and enc from column 8 despite the declaration order.
struct ListedImage {
    int page, width, height;
    QString color, enc;
    int bpc, xPpi, yPpi;
};

// "pdfimages -list": page, num, type, width, height, color, comp, bpc, enc, interp, object,
// ID, x-ppi, y-ppi, size, ratio.
QList<ListedImage> listImages(const QString& pdf) {
    QList<ListedImage> out;
    // Splits the output into non-empty lines; the first two are the header and its dashed rule,
    // which mid(2) skips.
    const QStringList lines = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines.mid(2)) {
        // simplified() collapses the column padding to single spaces so fields can be taken by
        // index. A row with fewer than 14 fields lacks x-ppi and y-ppi and is dropped.
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        // Indices follow the header above: 0 page, 3 width, 4 height, 5 color, 7 bpc, 8 enc, 12
        // x-ppi, 13 y-ppi.
        if (f.size() >= 14) out << ListedImage{f[0].toInt(), f[3].toInt(), f[4].toInt(), f[5], f[8], f[7].toInt(), f[12].toInt(), f[13].toInt()};
    }
    return out;
}

// The filter names of every image in the file, read with the PDF library.
QStringList imageFilters(const QString& pdf) {
    QStringList out;
    PoDoFo::PdfMemDocument doc;
    // encodeName turns the path into the local 8-bit form for PoDoFo's C-string API.
    doc.Load(QFile::encodeName(pdf).constData());
    // Walks every object the document holds, not only those reached from pages, so any image
    // object is listed.
    for (PoDoFo::PdfObject* o : doc.GetObjects()) {
        if (!o->IsDictionary()) continue;
        const PoDoFo::PdfObject* subtype = o->GetDictionary().GetKey(PoDoFo::PdfName::KeySubtype);
        // Only dictionaries whose /Subtype is the name Image count; fonts, pages and other objects
        // are skipped.
        if (!subtype || !subtype->IsName() || subtype->GetName().GetName() != "Image") continue;
        const PoDoFo::PdfObject* filter = o->GetDictionary().GetKey(PoDoFo::PdfName::KeyFilter);
        // An image with no /Filter, or with a filter array, gives an empty string, which matches
        // the data rows' empty filter for uncompressed images. Each image adds one entry, so an
        // extra image also fails the comparison.
        out << (filter && filter->IsName() ? QString::fromStdString(filter->GetName().GetName()) : QString());
    }
    return out;
}

// The page as a PDF viewer shows it, at the scan's resolution, in colour or grey.
QImage rendered(const QString& pdf, int resolution, bool colour, const QString& folder) {
    const QString prefix = QDir(folder).filePath(QStringLiteral("rendered"));
    // With -singlefile pdftoppm writes prefix.png. Removing the old file first means a failed
    // render returns a null image rather than the previous page.
    QFile::remove(prefix + QStringLiteral(".png"));
    // -r is dots per inch, so rendering at the scan's own resolution makes one rendered pixel
    // match one scanned pixel, give or take rounding of the page size.
    QStringList args{QStringLiteral("-r"), QString::number(resolution), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, prefix};
    // Options must come before the PDF and prefix, so -gray is put at the front.
    if (!colour) args.prepend(QStringLiteral("-gray"));
    run(QStringLiteral("pdftoppm"), args);
    // Converted to the same one-byte-per-channel formats expectedPage gives, so meanDifference can
    // compare bytes directly.
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(colour ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
}

// The scanned page as the PDF should show it: in colour, in grey, or made black and white.
QImage expectedPage(const QImage& page, bool colour, bool bilevel) {
    if (colour) return page.convertToFormat(QImage::Format_RGB888);
    QImage g = page.convertToFormat(QImage::Format_Grayscale8);
    // The grey page is thresholded at 128 to match a one-bit PDF image: 127 becomes 0 and 128
    // becomes 255.
    if (bilevel)
        for (int y = 0; y < g.height(); ++y)
            for (uchar* p = g.scanLine(y); p < g.scanLine(y) + g.width(); ++p) *p = *p < 128 ? 0 : 255;
    return g;
}

// Gives the average absolute difference per byte over the area both images cover, so a one-pixel
// size mismatch is tolerated. For example, two 100x100 RGB888 images differing by 6 in one channel
// of every pixel give w = 300, h = 100 and 60000 / 30000 = 2.
double meanDifference(const QImage& a, const QImage& b) {
    // The channel count is taken from a only; callers pass two images in the same format.
    const int channels = a.format() == QImage::Format_RGB888 ? 3 : 1;
    // w counts bytes per row, not pixels.
    const int w = std::min(a.width(), b.width()) * channels, h = std::min(a.height(), b.height());
    qint64 sum = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) sum += std::abs(int(a.constScanLine(y)[x]) - int(b.constScanLine(y)[x]));
    return double(sum) / (qint64(w) * h);
}

// Sets only the device, the mode and both resolutions; other fields keep the Settings defaults,
// and callers add device options afterwards.
Scanner::Settings settings(Scanner::Mode mode, int resolution) {
    Scanner::Settings s;
    s.device = kDevice;
    s.mode = mode;
    s.xResolution = s.yResolution = resolution;
    return s;
}
}  // namespace

void TestScanFiles::initTestCase() {
    // Silences PoDoFo's debug and log output so it does not mix into the test log.
    PoDoFo::PdfError::EnableDebug(false);
    PoDoFo::PdfError::EnableLogging(false);
    QVERIFY2(qEnvironmentVariableIsSet("SANE_CONFIG_DIR"), "the tests reach SANE's test device through their own configuration");
    // The render and image-list checks need pdfimages and pdftoppm; pdfinfo is not checked here.
    for (const char* tool : {"pdfimages", "pdftoppm"}) QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(), tool);
    Status st;
    // A failure to list devices fails the run before any scan test starts.
    const QList<Scanner::Device> devices = Scanner::devices(&st);
    QVERIFY2(st.ok(), qPrintable(st.message()));
    QVERIFY(std::any_of(devices.begin(), devices.end(), [](const Scanner::Device& d) { return d.name == kDevice; }));
}

void TestScanFiles::feederPagesBecomeOnePdfAtTheResolution() {
    const QString pdf = m_dir.filePath(QStringLiteral("feeder.pdf"));
    // Runs the command-line program: three pages from the feeder at 150 dpi with Group 4
    // compression, written to feeder.pdf.
    const CliRun r = CliRun::run({QStringLiteral("--data"), m_dir.path(), QStringLiteral("scan"), QStringLiteral("--device"), kDevice, QStringLiteral("--pages"),
                                  QStringLiteral("3"), QStringLiteral("--resolution"), QStringLiteral("150"), QStringLiteral("--compression"),
                                  QStringLiteral("group4"), QStringLiteral("--out"), pdf});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // The summary on standard output reports the page count.
    QVERIFY(r.out.contains(QStringLiteral("3 pages")));
    const QList<ListedImage> images = listImages(pdf);
    QCOMPARE(images.size(), 3);
    // Expects one image per page, in page order, each at 150 ppi with CCITT coding.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(images[i].page, i + 1);
        QCOMPARE(images[i].xPpi, 150);
        QCOMPARE(images[i].yPpi, 150);
        QCOMPARE(images[i].enc, QStringLiteral("ccitt"));
    }
    // The page has the paper's size (the test device scans 80 x 100 mm), not one point a pixel.
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages: +3\\n"))), qPrintable(info));
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("Page size: +([0-9.]+) x ([0-9.]+) pts")).match(info);
    QVERIFY2(size.hasMatch(), qPrintable(info));
    // PDF sizes are in points, 72 to the inch, so points * 150 / 72 must equal the pixel count. 80
    // mm is 226.77 pt, and 226.77 * 150 / 72 is 472.4, which rounds to 472 pixels.
    QCOMPARE(qRound(size.captured(1).toDouble() * 150 / 72), images[0].width);
    QCOMPARE(qRound(size.captured(2).toDouble() * 150 / 72), images[0].height);
    // Converts back to millimetres with a half-millimetre margin: 472 * 25.4 / 150 is 79.93. For
    // the 100 mm side, 590 or 591 pixels give 99.91 or 100.08.
    QVERIFY(std::abs(images[0].width * 25.4 / 150 - 80) < 0.5 && std::abs(images[0].height * 25.4 / 150 - 100) < 0.5);
}

void TestScanFiles::compressionIsCarriedAsItsFilter_data() {
    QTest::addColumn<ScanFile::Compression>("compression");
    QTest::addColumn<Scanner::Mode>("mode");
    QTest::addColumn<QString>("filter");     // the PDF image filter, empty for none
    QTest::addColumn<QString>("enc");        // as pdfimages names the coding
    QTest::addColumn<QString>("color");
    QTest::addColumn<int>("bpc");
    QTest::addColumn<QString>("picture");    // the test device's
    QTest::addColumn<double>("tolerance");   // mean difference of a sample between scan and PDF
    using C = ScanFile::Compression;
    using M = Scanner::Mode;
    // Rows whose PDF image ends up black and white, from B&W mode or a CCITT filter, scan Grid;
    // the rest scan Color pattern.
    const QString grid = QStringLiteral("Grid"), pattern = QStringLiteral("Color pattern");
    QTest::newRow("none, grey") << C::None << M::Grayscale << QString() << "image" << "gray" << 8 << pattern << 0.5;
    QTest::newRow("none, colour") << C::None << M::Color << QString() << "image" << "rgb" << 8 << pattern << 0.5;
    QTest::newRow("none, black and white") << C::None << M::BlackWhite << QString() << "image" << "gray" << 1 << grid << 0.5;
    QTest::newRow("rle, colour") << C::Rle << M::Color << "RunLengthDecode" << "image" << "rgb" << 8 << pattern << 0.5;
    QTest::newRow("rle, black and white") << C::Rle << M::BlackWhite << "RunLengthDecode" << "image" << "gray" << 1 << grid << 0.5;
    // CCITT coding holds one bit per pixel, so a colour scan is expected as 1-bit grey.
    QTest::newRow("group3 makes colour black and white") << C::Group3 << M::Color << "CCITTFaxDecode" << "ccitt" << "gray" << 1 << grid << 0.5;
    QTest::newRow("group4, grey") << C::Group4 << M::Grayscale << "CCITTFaxDecode" << "ccitt" << "gray" << 1 << grid << 0.5;
    // The pattern's one-pixel coloured lines are the hardest case for JPEG's colour sampling.
    QTest::newRow("jpeg, colour") << C::Jpeg << M::Color << "DCTDecode" << "jpeg" << "rgb" << 8 << pattern << 30.0;
    // JPEG has no one-bit form, so the black-and-white scan is carried as 8-bit grey and allowed a
    // looser tolerance than the lossless rows.
    QTest::newRow("jpeg, black and white") << C::Jpeg << M::BlackWhite << "DCTDecode" << "jpeg" << "gray" << 8 << grid << 12.0;
}

void TestScanFiles::compressionIsCarriedAsItsFilter() {
    QFETCH(ScanFile::Compression, compression);
    QFETCH(Scanner::Mode, mode);
    QFETCH(QString, filter);
    QFETCH(QString, enc);
    QFETCH(QString, color);
    QFETCH(int, bpc);
    QFETCH(QString, picture);
    QFETCH(double, tolerance);
    // Scans at 100 dpi and renders at 100 below, so pixels line up one to one.
    Scanner::Settings s = settings(mode, 100);
    s.deviceOptions.insert(QStringLiteral("test-picture"), picture);
    const QString tiff = m_dir.filePath(QStringLiteral("page.tif"));
    const QString pdf = m_dir.filePath(QStringLiteral("page.pdf"));
    // Writes the TIFF first and builds the PDF from it; the TIFF is read back below as the
    // reference picture.
    const Scanner::ScanResult r = ScanFile::scanToPdf(s, compression, tiff, pdf, {});
    QVERIFY2(r.status.ok(), qPrintable(r.status.message()));
    QCOMPARE(r.pages, 1);

    // Requires exactly one image carrying exactly the row's filter name.
    QCOMPARE(imageFilters(pdf), QStringList{filter});
    const QList<ListedImage> images = listImages(pdf);
    QCOMPARE(images.size(), 1);
    QCOMPARE(images[0].enc, enc);
    QCOMPARE(images[0].color, color);
    QCOMPARE(images[0].bpc, bpc);
    QCOMPARE(images[0].xPpi, 100);

    // What a viewer shows is what was scanned: no inverted, shifted or garbled page.
    Status st;
    // The TIFF holds the page before any PDF compression, so it is the reference.
    const QList<Scanner::Page> pages = ScanFile::readTiff(tiff, &st);
    QVERIFY(st.ok() && pages.size() == 1);
    const bool colour = color == QLatin1String("rgb");
    // A 1-bit PDF image, or a black-and-white scan, is compared against the thresholded grey page.
    const QImage expected = expectedPage(pages[0].image, colour, bpc == 1 || mode == Scanner::Mode::BlackWhite);
    const QImage shown = rendered(pdf, 100, colour, m_dir.path());
    QVERIFY(!shown.isNull());
    // Sizes may differ by one pixel from rounding the page size in points.
    QVERIFY(std::abs(shown.width() - expected.width()) <= 1 && std::abs(shown.height() - expected.height()) <= 1);
    // The picture is far from its negative, so an inverted page cannot pass.
    QImage negative = expected;
    negative.invertPixels();
    // A near-uniform picture could let an inverted render pass. Requiring the negative to differ
    // by more than three tolerances rules that out; for the colour JPEG row the bar is above 90.
    QVERIFY(meanDifference(expected, negative) > 3 * tolerance);
    const double difference = meanDifference(expected, shown);
    QVERIFY2(difference <= tolerance, qPrintable(QString::number(difference)));
}

void TestScanFiles::cancelledScanLeavesThePdfNameAlone() {
    // kept.pdf is written first with known bytes, and after the cancel it must hold exactly those
    // bytes.
    const QString pdf = m_dir.filePath(QStringLiteral("kept.pdf"));
    {
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("the older file");
    }
    // The test device sends a few hundred bytes at a time, slowly: the scan is surely still
    // running when Cancel comes.
    Scanner::Settings s = settings(Scanner::Mode::Color, 100);
    s.deviceOptions = {{QStringLiteral("read-limit"), true}, {QStringLiteral("read-limit-size"), 500},
                       {QStringLiteral("read-delay"), true}, {QStringLiteral("read-delay-duration"), 20000}};
    // ScanRunner reports through its progress and finished signals, which the spies record while
    // QTRY spins the event loop.
    ScanRunner runner;
    QSignalSpy progress(&runner, &ScanRunner::progress);
    QSignalSpy finished(&runner, &ScanRunner::finished);
    runner.start(s, ScanFile::Compression::Jpeg, m_dir.filePath(QStringLiteral("kept.tif")), pdf);
    // Waits for two progress signals as proof the scan is under way before cancel() is called.
    QTRY_VERIFY_WITH_TIMEOUT(progress.size() >= 2, 20000);
    runner.cancel();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
    // The first argument of finished carries the Scanner::ScanResult inside a QVariant.
    const auto result = finished.first().first().value<Scanner::ScanResult>();
    QVERIFY(result.cancelled);
    // The last progress signal's second argument is below 100, so the scan stopped short of its
    // end.
    QVERIFY(progress.last().at(1).toInt() < 100);
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("the older file"));
    // No .part file is left, hidden ones included, so the partial output is gone too.
    QVERIFY(QDir(m_dir.path()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden).isEmpty());
}

void TestScanFiles::documentSizeSetsTheScannedArea_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("xOffset");
    QTest::addColumn<QSize>("pixels");   // at 100 dpi
    QTest::addColumn<bool>("clipped");
    // At 100 dpi, 3.5 x 2 inches is 350 x 200 pixels.
    QTest::newRow("business card, inches") << "Biz Card - 3.5x2 Inches" << 0.5 << QSize(350, 200) << false;
    // 148 mm at 100 dpi is 582.7, so 583 pixels; 200 mm is 787.4, so 787.
    QTest::newRow("A5, millimetres") << "A5 - 148x200 MM" << 0.0 << QSize(583, 787) << false;
    // The test device's glass is 200 mm each way: an A4 page placed 10 mm in cannot fit.
    QTest::newRow("A4 past the glass") << "A4 - 210x297 MM" << 10.0 << QSize(748, 787) << true;
}

void TestScanFiles::documentSizeSetsTheScannedArea() {
    QFETCH(QString, type);
    QFETCH(double, xOffset);
    QFETCH(QSize, pixels);
    QFETCH(bool, clipped);
    // Looks the row's name up among the factory types; the next check fails the row if it is not
    // one of them.
    const std::optional<DocumentType> t = [&]() -> std::optional<DocumentType> {
        for (const DocumentType& d : ScannerProfiles::factoryTypes())
            if (d.name == type) return d;
        return std::nullopt;
    }();
    QVERIFY(t);
    // Fills the profile with only the source, grey mode, and the document size and offset;
    // scannerSettings() turns these into the scan area.
    ScannerProfile p;
    p.source = kDevice;
    p.scanMode = QStringLiteral("Grayscale");
    p.docTypeName = t->name;
    p.docXOffset = xOffset;
    p.docWidth = t->width;
    p.docHeight = t->height;
    p.docUnits = t->units;
    QList<Scanner::Page> pages;
    // Collects each page as the callback receives it; every page is answered with a default
    // Status.
    const Scanner::ScanResult r = Scanner::scan(p.scannerSettings(), {}, [&](Scanner::Page&& page) {
        pages << page;
        return Status();
    });
    QVERIFY2(r.status.ok(), qPrintable(r.status.message()));
    QCOMPARE(r.clipped, clipped);
    QCOMPARE(pages.size(), 1);
    // Allows one pixel either way for rounding millimetres or inches to pixels.
    QVERIFY2(std::abs(pages[0].image.width() - pixels.width()) <= 1 && std::abs(pages[0].image.height() - pixels.height()) <= 1,
             qPrintable(QStringLiteral("%1 x %2").arg(pages[0].image.width()).arg(pages[0].image.height())));
}

void TestScanFiles::commandLineRefusesWhatItCannotScan_data() {
    QTest::addColumn<bool>("noScanners");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("error");
    QTest::newRow("no scanner at all") << true << kDevice << "no scanner was found";
    // With the normal configuration, a name absent from the device list is refused, and the
    // message lists the devices found.
    QTest::newRow("unknown device") << false << "test:9" << "there is no scanner \"test:9\"; found: test:0";
}

void TestScanFiles::commandLineRefusesWhatItCannotScan() {
    QFETCH(bool, noScanners);
    QFETCH(QString, device);
    QFETCH(QString, error);
    // A fresh configuration folder, used only by the no-scanner row and removed when the test
    // ends.
    QTemporaryDir config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (noScanners) {
        // The file is opened for writing and never written, so dll.conf is empty and SANE loads no
        // backends.
        QFile dll(config.filePath(QStringLiteral("dll.conf")));
        QVERIFY(dll.open(QIODevice::WriteOnly));
        // Only the child process sees the changed SANE_CONFIG_DIR; this process keeps its own.
        env.insert(QStringLiteral("SANE_CONFIG_DIR"), config.path());
    }
    const QString pdf = m_dir.filePath(QStringLiteral("refused.pdf"));
    const CliRun r = CliRun::run({QStringLiteral("--data"), m_dir.path(), QStringLiteral("scan"), QStringLiteral("--device"), device, QStringLiteral("--out"), pdf},
                                 {}, {}, env);
    // A refusal must give exit code 1, state the reason on standard error and create no PDF.
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(error), qPrintable(r.err));
    QVERIFY(!QFile::exists(pdf));
}

QTEST_MAIN(TestScanFiles)
#include "tst_scan_files.moc"
