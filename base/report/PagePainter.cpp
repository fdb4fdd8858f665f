/*
 * Turns a page's items into painter calls, in the page's order. Fonts are built and measured once
 * per font id, and images loaded once per file name, then kept for the painter's lifetime, so
 * later pages reuse them.
 */
#include "report/PagePainter.h"
#include "report/ReportFonts.h"
#include "core/Database.h"
#include <QPainter>

namespace Report {

const PagePainter::Font& PagePainter::font(quint16 id) {
    // Ids can arrive in any order, so the cache grows to the largest id seen. An id with no style
    // in the document info gets the default style.
    if (m_fonts.size() <= id) m_fonts.resize(size_t(id) + 1);
    if (!m_fonts[id]) {
        auto f = std::make_unique<Font>();
        f->font = ReportFonts::layoutFont(id < m_info.fonts.size() ? m_info.fonts[id] : FontStyle());
        f->metrics = std::make_unique<QFontMetricsF>(f->font);
        m_fonts[id] = std::move(f);
    }
    return *m_fonts[id];
}

const QImage& PagePainter::image(const QString& file) {
    auto it = m_images.find(file);
    // A missing file draws nothing; so does one of the database's, which is never opened here
    // (closing it would drop the database's locks).
    if (it == m_images.end()) it = m_images.insert(file, Database::isDatabaseFile(file) ? QImage() : QImage(file));
    return *it;
}

void PagePainter::paint(QPainter& p, const Page& page) {
    const QPen thin(Qt::black, 10);
    p.setPen(thin);
    int current = -1;
    for (const PageItem& i : page.items) {
        switch (i.kind) {
        case PageItem::Kind::Text: {
            if (i.text.isEmpty()) break;
            const Font& f = font(i.font);
            if (current != i.font) { p.setFont(f.font); current = i.font; }
            qreal x = i.x;
            // Centred text starts half the spare width in: with w 1000 and an advance of 400, x
            // moves by 300. Right-aligned text moves by 600. A stored advance of -1 means the
            // width is measured here.
            if (i.align != Align::Left) {
                const qreal adv = i.advance >= 0 ? i.advance : f.metrics->horizontalAdvance(i.text);
                x += i.align == Align::Center ? (i.w - adv) / 2 : i.w - adv;
            }
            // The item's y is the top of its line, but drawText takes the baseline, so the ascent
            // is added.
            p.drawText(QPointF(x, i.y + f.metrics->ascent()), i.text);
            break;
        }
        case PageItem::Kind::Line:
            p.drawLine(QPointF(i.x, i.y), QPointF(i.x + i.w, i.y + i.h));
            break;
        case PageItem::Kind::Box: {
            static const int grey[] = {255, 224, 176, 112, 0};
            // Shade 0 draws the outline alone; shades above 4 use the last entry.
            if (i.shade > 0) p.fillRect(QRectF(i.x, i.y, i.w, i.h), QColor::fromRgb(grey[qMin<int>(i.shade, 4)], grey[qMin<int>(i.shade, 4)], grey[qMin<int>(i.shade, 4)]));
            p.drawRect(QRectF(i.x, i.y, i.w, i.h));
            break;
        }
        case PageItem::Kind::Image: {
            const QImage& img = image(i.text);
            if (!img.isNull()) p.drawImage(QRectF(i.x, i.y, i.w, i.h), img);
            break;
        }
        }
    }
}

}  // namespace Report
