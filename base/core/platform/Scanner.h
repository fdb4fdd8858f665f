#pragma once
#include "core/BaseExport.h"
#include "core/Status.h"
#include <QImage>
#include <QRectF>
#include <optional>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

// Scanners as the platform offers them. The rest of the program sees devices, their own
// options and pages as images; which scanner interface delivers them stays in here.
namespace Scanner {

enum class Mode { Color, Grayscale, BlackWhite };

struct Device {
    QString name;         // what a profile stores as its source
    QString description;  // vendor, model and type, for lists
};

// One of the options a device reports, for a dialog built from them.
struct Option {
    enum class Kind { Bool, Int, Fixed, Text, Button };
    QString name;
    QString title;
    QString description;
    QString group;
    Kind kind = Kind::Text;
    QVariant value;
    QVariantList choices;        // a list constraint; empty when none
    double min = 0, max = 0;     // a range constraint when max > min
    double step = 0;
    bool settable = true;
    bool active = true;
};

struct Settings {
    QString device;
    Mode mode = Mode::Color;
    int xResolution = 100;
    int yResolution = 100;
    bool feeder = false;         // take pages from the sheet feeder until it is empty
    int maxPages = 0;            // 0: no limit (one page without the feeder)
    QRectF areaMm;               // the part of the glass to scan, in millimetres; empty: all
    QVariantMap deviceOptions;   // device options by name, as the options dialog set them
};

struct Page {
    QImage image;                // RGB888 for colour, Grayscale8 otherwise
    int xResolution = 0;
    int yResolution = 0;
};

// Called during a scan: the page being scanned (from 1) and how much of it has arrived (0-100).
// Returning false cancels the scan.
using Progress = std::function<bool(int page, int percent)>;
// Receives each complete page; returning a failed status stops the scan with that status.
using PageSink = std::function<Status(Page&&)>;

struct ScanResult {
    Status status;
    int pages = 0;
    bool cancelled = false;
    bool clipped = false;        // the area reached past what the device can scan
};

BASE_EXPORT QList<Device> devices(Status* status);
BASE_EXPORT QList<Option> options(const QString& device, Status* status);
// Scans with the settings; blocks, so call it off the window's thread. One scan at a time runs
// in the process; a second waits.
BASE_EXPORT ScanResult scan(const Settings& settings, const Progress& progress, const PageSink& sink);
// Closes and reopens the scanner interface, for a device left in a bad state.
BASE_EXPORT Status reset();

BASE_EXPORT QString modeName(Mode m);               // "Color", "Grayscale", "B&W"
BASE_EXPORT std::optional<Mode> modeFromName(const QString& name);
}
