#pragma once
#include "core/Status.h"
#include "core/platform/ScanFile.h"
#include "core/platform/Scanner.h"
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

class IniManager;

// A named set of scanner settings as "Corvane.ini" keeps it.
struct ScannerProfile {
    QString name;
    QString friendlyName;
    QString source;                     // the scanner's device name
    bool uiControllable = true;
    bool displayInterface = false;      // show the device's own options before each scan
    QString sheetFeeder = QStringLiteral("Do Not Set");   // "Yes", "No" or "Do Not Set"
    QString autoFeed = QStringLiteral("Do Not Set");
    bool progressIndicators = true;
    int xResolution = 100;
    int yResolution = 100;
    QString scanMode = QStringLiteral("Color");           // "Color", "Grayscale", "B&W"
    QString docTypeName;
    double docXOffset = 0, docYOffset = 0, docWidth = 0, docHeight = 0;
    QString docUnits;
    int compressionLevel = 99;          // 99: the program's default
    QVariantMap deviceOptions;          // the device's own options, as its options dialog left them

    bool operator==(const ScannerProfile&) const = default;
    // What the scanner is asked for: mode, resolution, feeder, the document's area and the
    // device's own options.
    Scanner::Settings scannerSettings() const;
    // The PDF compression this profile asks for over the window's choice; nullopt for the
    // program's default (99). LZW and PackBits are lossless and are carried as run-length.
    std::optional<ScanFile::Compression> compression() const;
};

// A document size a profile scans. Factory types carry their size in their name and only
// their offsets may change.
struct DocumentType {
    QString name;          // up to 20 characters for custom types
    QString description;   // up to 50
    double xOffset = 0, yOffset = 0, width = 0, height = 0;
    QString units;         // "Inches", "Millimeters" or "Pixels"
    bool factory = false;
    bool operator==(const DocumentType&) const = default;
};

// The scanner settings file: profiles, the active one, the general flags, the compression
// chosen last and the document types.
class ScannerProfiles {
public:
    explicit ScannerProfiles(IniManager& ini) : m_ini(ini) {}
    // "Corvane.ini" in the current folder, where the program keeps its other INI file.
    static QString fileName();
    // One manager per file for the whole program, so that two windows never write over each
    // other's changes from an older copy.
    static IniManager& sharedIni();

    QStringList names() const;
    std::optional<ScannerProfile> profile(const QString& name) const;
    void save(const ScannerProfile& p);
    void remove(const QString& name);
    QString active() const;             // empty when none is set or it no longer exists
    void setActive(const QString& name);

    // General flags under "ProScan", by their key ("FLAG:NoScanCanceledMessage").
    bool flag(const QString& key) const;
    void setFlag(const QString& key, bool on);
    std::optional<ScanFile::Compression> compression() const;
    void setCompression(ScanFile::Compression c);

    static const QList<DocumentType>& factoryTypes();
    QList<DocumentType> documentTypes() const;     // factory types first, then custom ones
    std::optional<DocumentType> documentType(const QString& name) const;
    // A failed status carries the message for the user.
    Status saveDocumentType(const DocumentType& t);
    Status removeDocumentType(const QString& name);

    static const QString kNoScanCanceledMessage;
    static const QString kLaunchPdfViewer;

private:
    IniManager& m_ini;
};
