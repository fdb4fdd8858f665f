/*
 * Scans from a named scanner into a PDF without any window. Options are read and checked before
 * the device list is queried. The device name must be one the scanner library reports. Pages go
 * through a TIFF in a temporary folder, which is deleted when the command ends. An unknown --mode
 * or --compression name falls back to Color or jpeg.
 */
#include "CliCommand.h"
#include "core/platform/ScanFile.h"
#include "core/platform/Scanner.h"
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

// vesperon-cli scan: scans from a named scanner straight into a PDF, for scripts and machines
// without a screen. With --pages N the pages come from the sheet feeder, up to N of them.
namespace {

const QString kUsage = QStringLiteral(
    "scan --device NAME [--mode Color|Grayscale|B&W] [--resolution N] [--compression none|rle|group3|group4|jpeg] [--pages N] "
    "[--set \"OPTION=VALUE;...\"] --out FILE.pdf   scans into a PDF file (--set: the device's own options)");

int runScan(const CliArgs& a, QTextStream& out, QTextStream& err) {
    const auto device = a.option(QStringLiteral("--device"));
    const auto target = a.option(QStringLiteral("--out"));
    // The only positional word allowed is the command name "scan", and --device and --out are both
    // required.
    if (a.positional().size() != 1 || !device || !target) {
        err << Cli::usagePrefix() << kUsage.section(QStringLiteral("   "), 0, 0) << "\n";
        return 2;
    }
    Scanner::Settings s;
    s.device = *device;
    // Without --mode, or with a name modeFromName does not know, the mode is Color.
    s.mode = Scanner::modeFromName(a.option(QStringLiteral("--mode")).value_or(QStringLiteral("Color"))).value_or(Scanner::Mode::Color);
    // One resolution, 100 unless given, is used for both axes.
    s.xResolution = s.yResolution = int(a.whole(QStringLiteral("--resolution")).value_or(100));
    if (const auto pages = a.whole(QStringLiteral("--pages"))) {
        // The --pages option switches the scan to the feeder, stopping at that many pages. Without
        // it the feeder stays off.
        s.feeder = true;
        s.maxPages = int(*pages);
    }
    for (const QString& pair : a.option(QStringLiteral("--set")).value_or(QString()).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        // Rejects a pair with no '=' (index -1) or with nothing before it (index 0). For example,
        // "source=ADF; x = 3" gives source→ADF and x→3, since both sides are trimmed.
        if (eq <= 0) {
            err << "vesperon-cli: --set takes OPTION=VALUE pairs separated by \";\", not \"" << pair << "\"\n";
            return 2;
        }
        s.deviceOptions.insert(pair.left(eq).trimmed(), pair.mid(eq + 1).trimmed());
    }
    const ScanFile::Compression compression = ScanFile::fromKeyword(a.option(QStringLiteral("--compression")).value_or(QStringLiteral("jpeg"))).value_or(ScanFile::Compression::Jpeg);

    Status st;
    const QList<Scanner::Device> found = Scanner::devices(&st);
    if (!st.ok()) {
        err << "vesperon-cli: " << st.message() << "\n";
        return 1;
    }
    if (found.isEmpty()) {
        err << "vesperon-cli: no scanner was found\n";
        return 1;
    }
    // The device must match a found name exactly. Otherwise every found name is listed, so the
    // user can retry with one of them.
    if (std::none_of(found.begin(), found.end(), [&](const Scanner::Device& d) { return d.name == s.device; })) {
        QStringList names;
        for (const Scanner::Device& d : found) names << d.name;
        err << "vesperon-cli: there is no scanner \"" << s.device << "\"; found: " << names.join(QStringLiteral(", ")) << "\n";
        return 1;
    }
    // The temporary folder is removed with its contents when work goes out of scope, on every
    // return below.
    QTemporaryDir work;
    if (!work.isValid()) {
        err << "vesperon-cli: no temporary folder for the scanned pages\n";
        return 1;
    }
    // The --out path is made absolute before scanning, and the same path is the one printed at the
    // end.
    const QString pdf = QFileInfo(*target).absoluteFilePath();
    const Scanner::ScanResult r = ScanFile::scanToPdf(s, compression, work.filePath(QStringLiteral("scan.tif")), pdf, {});
    if (!r.status.ok()) {
        err << "vesperon-cli: " << r.status.message() << "\n";
        return 1;
    }
    // Clipping is only a warning on standard error. The PDF is still written and the exit code
    // stays 0.
    if (r.clipped) err << "vesperon-cli: the scanned area reached past the glass and was clipped\n";
    out << r.pages << (r.pages == 1 ? " page" : " pages") << " written to " << QDir::toNativeSeparators(pdf) << "\n";
    return 0;
}

}  // namespace

VESPERON_CLI_COMMAND(scan, QStringLiteral("scan"), kUsage, runScan,
                     {Cli::text("--device", "NAME"), Cli::choice("--mode", {QStringLiteral("Color"), QStringLiteral("Grayscale"), QStringLiteral("B&W")}),
                      Cli::whole("--resolution", 1, 9600), Cli::choice("--compression", {QStringLiteral("none"), QStringLiteral("rle"), QStringLiteral("group3"), QStringLiteral("group4"), QStringLiteral("jpeg")}),
                      Cli::whole("--pages", 1, 10000), Cli::text("--set", "OPTION=VALUE;..."), Cli::text("--out", "FILE.pdf")})
