#pragma once
// What the report benchmarks share: a fresh data folder, the process's peak memory, and what
// they compare against: the pages a report made, drawn straight onto a QPdfWriter with the same
// fonts at the same places.
#include "core/Installation.h"
#include "report/ReportFonts.h"
#include "report/ReportModel.h"
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include "Stopwatch.h"
#include <vector>

namespace Bench {
using ::peakMb;   // the peak memory, as the stopwatch reads it

// A data folder in dir, initialised and made the process's current one.
inline Database& freshDatabase(const QTemporaryDir& dir) {
    Status st;
    InstallDefaults d;
    QStringList done;
    if (!Installation::initialise(dir.path(), d, &done, &st)) qFatal("%s", qPrintable(st.message()));
    Database::setDataFolder(dir.path());
    return *Database::current();
}

// The baseline: the same text items, lines and fonts straight onto a QPdfWriter.
inline double bareLoop(const Report::DocumentInfo& info, const std::vector<Report::Page>& pages, const QString& file) {
    QElapsedTimer t;
    t.start();
    QPdfWriter w(file);
    w.setResolution(1000);
    w.setPageSize(QPageSize(QSizeF(info.pageWidth / 1000.0, info.pageHeight / 1000.0), QPageSize::Inch, QString(), QPageSize::ExactMatch));
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&w);
    p.setPen(QPen(Qt::black, 10));
    std::vector<QFont> fonts;
    std::vector<qreal> ascent;
    for (const Report::FontStyle& f : info.fonts) {
        fonts.push_back(Report::ReportFonts::layoutFont(f));
        ascent.push_back(QFontMetricsF(fonts.back()).ascent());
    }
    bool first = true;
    for (const Report::Page& page : pages) {
        if (!first) w.newPage();
        first = false;
        int current = -1;
        for (const Report::PageItem& i : page.items) {
            if (i.kind == Report::PageItem::Kind::Line) {
                p.drawLine(QPointF(i.x, i.y), QPointF(i.x + i.w, i.y + i.h));
            } else if (i.kind == Report::PageItem::Kind::Text && !i.text.isEmpty()) {
                if (current != i.font) { p.setFont(fonts[i.font]); current = i.font; }
                p.drawText(QPointF(i.x, i.y + ascent[i.font]), i.text);
            }
        }
    }
    p.end();
    return t.elapsed() / 1000.0;
}

}  // namespace Bench
