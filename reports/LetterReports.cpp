// The parish letter, printed (PrintLetters) or written straight to a PDF file to be e-mailed
// (PrintLetterPDF).
#include "LetterReports.h"
#include "core/Clock.h"
#include "core/Database.h"
#include "ReportParts.h"
#include <QDir>
#include <QFileInfo>

namespace Reports {

namespace {
// Keys into the run's string table: open fills them from the defaults record, and the header's
// str() values read them back when the page header prints.
const QString kPoBox = QStringLiteral("poBox");
const QString kAddress1 = QStringLiteral("address1");
const QString kAddress2 = QStringLiteral("address2");
const QString kTown = QStringLiteral("town");
const QString kPCode = QStringLiteral("pcode");

// One LETTER record, picked by GLO.LetterNumber in KEY_COMBINED order, laid out as a letterhead
// page header followed by the memo as the body. The defaults record is read in open on every run,
// not when the definition is built, so address changes show on the next print.
ReportDefinition letter(const QString& name) {
    ReportDefinition s = reportOn(name, TableId::LETTER, LET::KEY_COMBINED, Cond::eq(LET::Autonumberfield, GLO.LetterNumber));
    s.open = [](Database& db, ReportContext::Run& run) {
        Status st;
        const Record d = defaultsRecord(db, &st);
        // If the defaults record cannot be read, the run stops with that status before any address
        // string is set.
        if (!st.ok()) return st;
        const QString box = d.get(DEF::POBOX);
        // A blank box number stays blank instead of printing a bare "P O Box " prefix; otherwise,
        // for example, box 12 becomes "P O Box 12" fitted to 20 characters.
        run.strings[kPoBox] = box.isEmpty() ? QString() : fit(QStringLiteral("P O Box ") + box, 20);
        run.strings[kAddress1] = d.get(DEF::ADDRESS1);
        run.strings[kAddress2] = d.get(DEF::ADDRESS2);
        run.strings[kTown] = d.get(DEF::TOWN);
        run.strings[kPCode] = d.get(DEF::PCODE);
        return Status();
    };
    Layout& l = s.layout;
    Band& h = l.pageHeader;
    h.setHeight(3000);
    h.font(verdana(9, true));
    h.value(10, 104, kFullWidth, [](const ReportContext&) { return GLO.PARISHNAME; }, Align::Center);
    h.image(3375, 313, 896, 813, [](const ReportContext&) { return GLO.PARISHIMAGEPATH; });
    h.font(verdana(8));
    int y = 344;
    // Five address lines stepping 170 down from 344, at 344, 514, 684, 854 and 1024. A blank PO
    // box leaves its line at 684 empty rather than closing the gap.
    for (const QString& key : {kAddress1, kAddress2, kPoBox, kTown, kPCode}) {
        h.value(5396, y, l.printableWidth() - 5396, str(key));
        y += 170;
    }
    h.font(verdana(9));
    h.field(396, 604, 1500, LET::Date, QStringLiteral("@d10"));
    y = 1156;
    // The recipient block steps 198 from 1156, so the addressee is at 1156 and the postal code
    // lands at 1948, above the salutation at 2344.
    for (const TextField& f : {LET::ADDRESSEE, LET::ADDRESSLINE1, LET::ADDRESSLINE2, LET::TOWN, LET::PCODE}) {
        h.field(396, y, 4000, f, QString());
        y += 198;
    }
    h.field(396, 2344, 3000, LET::DEAR_SIR, QStringLiteral("@s20"));
    h.font(verdana(9, true));
    h.field(396, 2729, l.printableWidth() - 396, LET::HEADING, QStringLiteral("@s100"));
    Band d;
    d.font(verdana(9));
    // The memo is a block, so it wraps within 7156 and is not clipped to one line.
    d.block(771, 0, 7156, fieldValue(LET::LETTERMEMO, QString()));
    l.detail.push_back(std::move(d));
    commonFooter(l, false);
    return s;
}

ReportDefinition PrintLetters(const Procedures::Args&) { return letter(QStringLiteral("PrintLetters")); }

ReportDefinition PrintLetterPDF(const Procedures::Args&) {
    ReportDefinition s = letter(QStringLiteral("PrintLetterPDF"));
    // An empty data path in the settings means the data folder in use.
    const QString dataPath = GLO.DATAPATH.trimmed().isEmpty() ? Database::dataFolder() : GLO.DATAPATH.trimmed();
    // The name is computed once, when the definition is built, from today's date and the current
    // letter number.
    s.fixedPdf = letterFileName(dataPath, Clock::today(), GLO.LetterNumber);
    // The whole path, never cut: the e-mail window attaches the file by this name.
    GLO.LETTERFILENAME = s.fixedPdf;
    // The wrapper copies the original open and the file name by value. It creates the Letters
    // folder first and only then reads the defaults; if mkpath fails, the run ends with the folder
    // error and the inner open never runs.
    s.open = [inner = s.open, file = s.fixedPdf](Database& db, ReportContext::Run& run) {
        const QString folder = QFileInfo(file).absolutePath();
        if (!QDir().mkpath(folder)) return Status::error(QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(folder)));
        return inner(db, run);
    };
    return s;
}
}  // namespace

// The date fills the first six characters, so only two characters of the letter number survive the
// cut to 8. Letter 5 gives "05", but letter 123 gives "12", and letters 120 to 129 share a name on
// the same day.
QString letterFileName(const QString& dataPath, Date today, qint64 letterNumber) {
    // rightJustified pads to two digits but does not shorten longer values, which is why the cut
    // to 8 is needed.
    auto two = [](qint64 v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
    const QString base = (two(today.year() % 100) + two(today.month()) + two(today.day()) + two(letterNumber)).left(8);
    return QDir(dataPath).filePath(QStringLiteral("Letters/") + base + QStringLiteral(".Pdf"));
}

}  // namespace Reports

// Both letters take a Report::Number parameter and fill nothing.
VESPERON_REPORT(PrintLetters, Report::Number, Report::Fill::None, Reports::PrintLetters)
VESPERON_REPORT(PrintLetterPDF, Report::Number, Report::Fill::None, Reports::PrintLetterPDF)
