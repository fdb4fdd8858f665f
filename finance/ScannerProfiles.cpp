/*
 * Stores scanner profiles, global scan settings and document sizes in one ini file through
 * IniManager. Each profile is a section named after it, holding keys built by key(), and a comma
 * list under "Scanner Profiles" records which profiles exist. The active profile, flags and
 * compression sit in the ProScan section. Factory document sizes are built in code with only their
 * offsets stored; custom sizes are listed in their own comma list, each with its own section.
 * ScannerProfile turns its stored fields into Scanner::Settings and a compression choice.
 */
#include "ScannerProfiles.h"
#include "core/IniManager.h"
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <map>
#include <memory>

namespace {
const QString kProfiles = QStringLiteral("Scanner Profiles");
const QString kProfileList = QStringLiteral("ProfileList");
const QString kNone = QStringLiteral("NONE");
const QString kProScan = QStringLiteral("ProScan");
const QString kActive = QStringLiteral("ActiveScannerProfile");
const QString kCompression = QStringLiteral("ScanPDFCompression");
// Document types are this program's own keys: the custom types' names, and a section per
// type (a factory type's holds only its offsets).
const QString kDocTypes = QStringLiteral("Document Types");
const QString kDocTypeList = QStringLiteral("DocTypeList");
QString docSection(const QString& name) { return QStringLiteral("DocType:") + name; }

// Every profile key carries this prefix inside the profile's section.
QString key(const char* k) { return QStringLiteral("SProfile:") + QLatin1String(k); }
// Booleans are written as 1 or 0; isOn also accepts yes and true in any case, trimmed, and reads
// anything else, empty included, as off.
QString yesNo(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }
bool isOn(const QString& v) { return v.trimmed() == QLatin1String("1") || v.trimmed().compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 || v.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0; }
// Ten significant digits, so e.g. 7.25 is written as "7.25" with no trailing zeros.
QString number(double v) { return QString::number(v, 'g', 10); }

// For example, 8.5 inches gives 215.9 mm and 300 pixels at 300 dpi give 25.4 mm; pixels at
// resolution 0 give 0, and any other units string, millimetres or empty included, is returned
// unchanged.
double toMm(double v, const QString& units, int resolution) {
    if (units == QLatin1String("Inches")) return v * 25.4;
    if (units == QLatin1String("Pixels")) return resolution > 0 ? v * 25.4 / resolution : 0;
    return v;
}
}  // namespace

const QString ScannerProfiles::kNoScanCanceledMessage = QStringLiteral("FLAG:NoScanCanceledMessage");
const QString ScannerProfiles::kLaunchPdfViewer = QStringLiteral("FLAG:LaunchPDFViewerAfterExport");

Scanner::Settings ScannerProfile::scannerSettings() const {
    Scanner::Settings s;
    s.device = source;
    s.mode = Scanner::modeFromName(scanMode).value_or(Scanner::Mode::Color);
    // A missing or non-positive resolution becomes 100 on each axis.
    s.xResolution = xResolution > 0 ? xResolution : 100;
    s.yResolution = yResolution > 0 ? yResolution : 100;
    s.feeder = sheetFeeder == QLatin1String("Yes");
    if (s.feeder && autoFeed == QLatin1String("No")) s.maxPages = 1;   // one sheet a scan
    s.deviceOptions = deviceOptions;
    // The area is set only for a positive width and height, each axis converted with its own
    // resolution; e.g. 8.5x11 inches with zero offsets gives 0, 0, 215.9, 279.4 mm.
    if (docWidth > 0 && docHeight > 0)
        s.areaMm = QRectF(toMm(docXOffset, docUnits, s.xResolution), toMm(docYOffset, docUnits, s.yResolution), toMm(docWidth, docUnits, s.xResolution),
                          toMm(docHeight, docUnits, s.yResolution));
    return s;
}

// Levels not listed, including the 99 that profile() stores as default, give no compression, so
// the caller picks one.
std::optional<ScanFile::Compression> ScannerProfile::compression() const {
    switch (compressionLevel) {
    case 0: return ScanFile::Compression::None;
    case 2: case 7: return ScanFile::Compression::Rle;
    case 3: case 4: return ScanFile::Compression::Group3;
    case 5: return ScanFile::Compression::Group4;
    case 6: return ScanFile::Compression::Jpeg;
    default: return std::nullopt;
    }
}

// Resolved against the current directory at each call.
QString ScannerProfiles::fileName() { return QDir::current().filePath(QStringLiteral("Corvane.ini")); }

// Keeps one IniManager per file name for the life of the program; the mutex guards the map, and
// since fileName() depends on the current directory, a changed directory gives another manager.
IniManager& ScannerProfiles::sharedIni() {
    static QMutex lock;
    static std::map<QString, std::unique_ptr<IniManager>> managers;
    QMutexLocker hold(&lock);
    std::unique_ptr<IniManager>& m = managers[fileName()];
    if (!m) m = std::make_unique<IniManager>(fileName());
    return *m;
}

QStringList ScannerProfiles::names() const {
    // An empty list or "NONE" means no profiles; names are trimmed and empty ones dropped, e.g. "
    // A, ,B" gives A and B.
    const QString list = m_ini.fetch(kProfiles, kProfileList, kNone).trimmed();
    if (list.isEmpty() || list == kNone) return {};
    QStringList out;
    for (const QString& n : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!n.trimmed().isEmpty()) out << n.trimmed();
    return out;
}

std::optional<ScannerProfile> ScannerProfiles::profile(const QString& name) const {
    if (!names().contains(name, Qt::CaseInsensitive)) return std::nullopt;
    // Reads the prefixed key from the profile's section, passing def to fetch as the default.
    const auto get = [&](const char* k, const QString& def = QString()) { return m_ini.fetch(name, key(k), def); };
    ScannerProfile p;
    p.name = get("ProfileName", name);
    p.friendlyName = get("FriendlyProfileName", name);
    p.source = get("ScannerSource");
    // UIControllable and progress indicators default on; the scanner interface flag defaults off.
    p.uiControllable = isOn(get("FLAG:UIControllable", QStringLiteral("1")));
    p.displayInterface = isOn(get("FLAG:DisplayScannerInterface"));
    // Sheet feeder, auto feed and scan mode default to ScannerProfile's own field values when the
    // keys are absent.
    p.sheetFeeder = get("FLAG:EnableSheetFeeder", p.sheetFeeder);
    p.autoFeed = get("FLAG:EnableAutoFeed", p.autoFeed);
    p.progressIndicators = isOn(get("FLAG:DisplayProgressIndicators", QStringLiteral("1")));
    p.xResolution = get("XResolution", QStringLiteral("100")).toInt();
    p.yResolution = get("YResolution", QStringLiteral("100")).toInt();
    p.scanMode = get("ScanMode", p.scanMode);
    p.docTypeName = get("DocTypeName");
    p.docXOffset = get("DocTypeXOffset").toDouble();
    p.docYOffset = get("DocTypeYOffset").toDouble();
    p.docWidth = get("DocTypeWidth").toDouble();
    p.docHeight = get("DocTypeHeight").toDouble();
    p.docUnits = get("DocUnits");
    // A missing level is read as 99, which compression() maps to no compression.
    p.compressionLevel = get("CompressionLevel", QStringLiteral("99")).toInt();
    // Device options are stored as a compact JSON object; missing or unparsable text yields an
    // empty map.
    p.deviceOptions = QJsonDocument::fromJson(get("DeviceOptions").toUtf8()).object().toVariantMap();
    return p;
}

// Writes every field into the section named after p.name, so saving also creates a profile; the
// name joins the list only when it is not already there in any case.
void ScannerProfiles::save(const ScannerProfile& p) {
    const QString& s = p.name;
    m_ini.update(s, key("ProfileName"), p.name);
    m_ini.update(s, key("FriendlyProfileName"), p.friendlyName);
    m_ini.update(s, key("ScannerSource"), p.source);
    m_ini.update(s, key("FLAG:UIControllable"), yesNo(p.uiControllable));
    m_ini.update(s, key("FLAG:DisplayScannerInterface"), yesNo(p.displayInterface));
    m_ini.update(s, key("FLAG:EnableSheetFeeder"), p.sheetFeeder);
    m_ini.update(s, key("FLAG:EnableAutoFeed"), p.autoFeed);
    m_ini.update(s, key("FLAG:DisplayProgressIndicators"), yesNo(p.progressIndicators));
    m_ini.update(s, key("XResolution"), QString::number(p.xResolution));
    m_ini.update(s, key("YResolution"), QString::number(p.yResolution));
    m_ini.update(s, key("ScanMode"), p.scanMode);
    m_ini.update(s, key("DocTypeName"), p.docTypeName);
    m_ini.update(s, key("DocTypeXOffset"), number(p.docXOffset));
    m_ini.update(s, key("DocTypeYOffset"), number(p.docYOffset));
    m_ini.update(s, key("DocTypeWidth"), number(p.docWidth));
    m_ini.update(s, key("DocTypeHeight"), number(p.docHeight));
    m_ini.update(s, key("DocUnits"), p.docUnits);
    m_ini.update(s, key("CompressionLevel"), QString::number(p.compressionLevel));
    m_ini.update(s, key("DeviceOptions"), QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(p.deviceOptions)).toJson(QJsonDocument::Compact)));
    QStringList list = names();
    if (!list.contains(p.name, Qt::CaseInsensitive)) {
        list << p.name;
        m_ini.update(kProfiles, kProfileList, list.join(QLatin1Char(',')));
    }
}

// An emptied list is written as "NONE"; the section is removed, and the active setting is cleared
// when it named this profile.
void ScannerProfiles::remove(const QString& name) {
    QStringList list = names();
    list.removeIf([&](const QString& n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
    m_ini.update(kProfiles, kProfileList, list.isEmpty() ? kNone : list.join(QLatin1Char(',')));
    m_ini.removeSection(name);
    if (m_ini.fetch(kProScan, kActive).compare(name, Qt::CaseInsensitive) == 0) m_ini.update(kProScan, kActive, QString());
}

QString ScannerProfiles::active() const {
    const QString a = m_ini.fetch(kProScan, kActive).trimmed();
    // An active name no longer in the list reads as empty, so a stale setting counts as no active
    // profile.
    return names().contains(a, Qt::CaseInsensitive) ? a : QString();
}

void ScannerProfiles::setActive(const QString& name) { m_ini.update(kProScan, kActive, name); }

// Flags are read as off when the key is missing.
bool ScannerProfiles::flag(const QString& k) const { return isOn(m_ini.fetch(kProScan, k)); }
void ScannerProfiles::setFlag(const QString& k, bool on) { m_ini.update(kProScan, k, yesNo(on)); }

// Stored as the caption text and read back through ScanFile::fromCaption.
std::optional<ScanFile::Compression> ScannerProfiles::compression() const { return ScanFile::fromCaption(m_ini.fetch(kProScan, kCompression)); }
void ScannerProfiles::setCompression(ScanFile::Compression c) { m_ini.update(kProScan, kCompression, ScanFile::caption(c)); }

const QList<DocumentType>& ScannerProfiles::factoryTypes() {
    const QString in = QStringLiteral("Inches"), mm = QStringLiteral("Millimeters");
    // Built once, on first call; in and mm are captured by reference and used only while building.
    static const QList<DocumentType> types = [&] {
        const struct { const char* name; double w, h; bool inches; } sizes[] = {
            {"Standard Letter -  8.5x11 Inches", 8.5, 11, true}, {"Legal Letter -  8.5x14 Inches", 8.5, 14, true},
            {"Executive Letter -  7.25x10.5 Inches", 7.25, 10.5, true}, {"A4 - 210x297 MM", 210, 297, false},
            {"A5 - 148x200 MM", 148, 200, false}, {"JIS BS - 182x257 MM", 182, 257, false},
            {"Biz Card - 3.5x2 Inches", 3.5, 2, true}, {"Index Card - 3x5 Inches", 3, 5, true},
            {"Index Card - 4x6 Inches", 4, 6, true}, {"Passport Photo - 1.5x2 Inches", 1.5, 2, true},
            {"Photo - 2x3 Inches", 2, 3, true}, {"Photo - 5x7 Inches", 5, 7, true}, {"Photo - 8x10 Inches", 8, 10, true}};
        QList<DocumentType> out;
        // Factory types use the name as description, start with zero offsets and are marked as
        // factory.
        for (const auto& s : sizes) out << DocumentType{QString::fromLatin1(s.name), QString::fromLatin1(s.name), 0, 0, s.w, s.h, s.inches ? in : mm, true};
        return out;
    }();
    return types;
}

QList<DocumentType> ScannerProfiles::documentTypes() const {
    QList<DocumentType> out;
    // Each factory type is copied and given the offsets stored in its own section.
    for (DocumentType t : factoryTypes()) {
        t.xOffset = m_ini.fetch(docSection(t.name), QStringLiteral("XOffset")).toDouble();
        t.yOffset = m_ini.fetch(docSection(t.name), QStringLiteral("YOffset")).toDouble();
        out << t;
    }
    // Custom types follow the factory ones, in list order.
    for (const QString& n : m_ini.fetch(kDocTypes, kDocTypeList).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString s = docSection(n.trimmed());
        out << DocumentType{n.trimmed(), m_ini.fetch(s, QStringLiteral("Description")), m_ini.fetch(s, QStringLiteral("XOffset")).toDouble(),
                            m_ini.fetch(s, QStringLiteral("YOffset")).toDouble(), m_ini.fetch(s, QStringLiteral("Width")).toDouble(),
                            m_ini.fetch(s, QStringLiteral("Height")).toDouble(), m_ini.fetch(s, QStringLiteral("Units")), false};
    }
    return out;
}

std::optional<DocumentType> ScannerProfiles::documentType(const QString& name) const {
    for (const DocumentType& t : documentTypes())
        if (t.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0) return t;
    return std::nullopt;
}

Status ScannerProfiles::saveDocumentType(const DocumentType& t) {
    const QString name = t.name.trimmed();
    const std::optional<DocumentType> existing = documentType(name);
    // For a factory size the other fields are ignored and nothing is checked.
    if (existing && existing->factory) {
        // Only the offsets of a factory size change.
        m_ini.update(docSection(existing->name), QStringLiteral("XOffset"), number(t.xOffset));
        m_ini.update(docSection(existing->name), QStringLiteral("YOffset"), number(t.yOffset));
        return {};
    }
    if (name.isEmpty()) return Status::error(QStringLiteral("The Document Name is a required field."), Status::Invalid);
    if (t.width <= 0) return Status::error(QStringLiteral("The Document Width is a required field."), Status::Invalid);
    if (t.height <= 0) return Status::error(QStringLiteral("The Document Height is a required field."), Status::Invalid);
    if (t.units.trimmed().isEmpty()) return Status::error(QStringLiteral("The Document Units is a required field."), Status::Invalid);
    // A comma would split the list of names.
    const QString stored = name.left(20).replace(QLatin1Char(','), QLatin1Char(' '));
    const QString s = docSection(stored);
    m_ini.update(s, QStringLiteral("Description"), t.description.left(50));
    m_ini.update(s, QStringLiteral("XOffset"), number(t.xOffset));
    m_ini.update(s, QStringLiteral("YOffset"), number(t.yOffset));
    m_ini.update(s, QStringLiteral("Width"), number(t.width));
    m_ini.update(s, QStringLiteral("Height"), number(t.height));
    m_ini.update(s, QStringLiteral("Units"), t.units);
    // The name joins the list only when no type by that name was found.
    if (!existing) {
        QStringList list = m_ini.fetch(kDocTypes, kDocTypeList).split(QLatin1Char(','), Qt::SkipEmptyParts);
        list << stored;
        m_ini.update(kDocTypes, kDocTypeList, list.join(QLatin1Char(',')));
    }
    return {};
}

Status ScannerProfiles::removeDocumentType(const QString& name) {
    const std::optional<DocumentType> t = documentType(name);
    if (!t) return {};
    // Factory sizes are refused; an unknown name returns success without change.
    if (t->factory) return Status::error(QStringLiteral("A factory default document |type can not be deleted"), Status::Invalid);
    QStringList list = m_ini.fetch(kDocTypes, kDocTypeList).split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Removed from the list in any case, and its section deleted.
    list.removeIf([&](const QString& n) { return n.trimmed().compare(t->name, Qt::CaseInsensitive) == 0; });
    m_ini.update(kDocTypes, kDocTypeList, list.join(QLatin1Char(',')));
    m_ini.removeSection(docSection(t->name));
    return {};
}
