#include "report/ReportFonts.h"
#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QHash>
#include <QMutex>

namespace Report {

namespace {
struct Substitute { const char* requested; const char* installed; };
// Liberation fonts share the metrics of the fonts they replace; DejaVu Sans comes from the same
// wide humanist design as Verdana; Dancing Script is a bold connected script.
const Substitute kSubstitutes[] = {
    {"Arial", "Liberation Sans"},
    {"Arial Narrow", "Liberation Sans Narrow"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Verdana", "DejaVu Sans"},
    {"Script MT Bold", "Dancing Script"},
};

// Fonts the program brings with it where the system has none of its own to stand in (the Windows
// installer puts the script font in "fonts" beside the program); read once, before the first choice.
void addBundledFonts() {
    const QDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));
    for (const QString& name : dir.entryList({QStringLiteral("*.otf"), QStringLiteral("*.ttf")}, QDir::Files))
        QFontDatabase::addApplicationFont(dir.filePath(name));
}
}  // namespace

QString ReportFonts::family(const QString& requested) {
    static QMutex mutex;
    static QHash<QString, QString> cache;
    QMutexLocker lock(&mutex);
    static const bool bundled = (addBundledFonts(), true);
    Q_UNUSED(bundled);
    auto it = cache.constFind(requested);
    if (it != cache.constEnd()) return *it;
    QString chosen = requested;
    if (!QFontDatabase::hasFamily(requested)) {
        for (const Substitute& s : kSubstitutes)
            if (requested.compare(QLatin1String(s.requested), Qt::CaseInsensitive) == 0 && QFontDatabase::hasFamily(QLatin1String(s.installed)))
                chosen = QLatin1String(s.installed);
    }
    cache.insert(requested, chosen);
    return chosen;
}

QFont ReportFonts::font(const FontStyle& f) {
    QFont q(family(f.family));
    q.setPointSizeF(f.points);
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setKerning(false);
    return q;
}

QFont ReportFonts::layoutFont(const FontStyle& f) {
    QFont q = font(f);
    q.setPixelSize(qMax(1, qRound(f.points * 1000.0 / 72.0)));
    q.setHintingPreference(QFont::PreferNoHinting);
    return q;
}

}  // namespace Report
