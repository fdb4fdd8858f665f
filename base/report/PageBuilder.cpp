#include "report/PageBuilder.h"
#include "report/ReportFonts.h"
#include <QtMath>
#include <climits>

namespace Report {

namespace {
// Breaks text into lines no wider than width (in the metrics' units); words longer than a line
// are cut.
QStringList wrap(const QString& text, qreal width, const QFontMetricsF& fm) {
    QStringList out;
    const QStringList paragraphs = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    for (const QString& para : paragraphs) {
        QString line;
        const QStringList words = para.split(QLatin1Char(' '));
        for (qsizetype wi = 0; wi < words.size(); ++wi) {
            QString word = words[wi];
            QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (fm.horizontalAdvance(candidate) <= width) { line = candidate; continue; }
            if (!line.isEmpty()) { out << line; line.clear(); }
            while (fm.horizontalAdvance(word) > width && word.size() > 1) {
                qsizetype n = word.size() - 1;
                while (n > 1 && fm.horizontalAdvance(word.left(n)) > width) --n;
                out << word.left(n);
                word = word.mid(n);
            }
            line = word;
        }
        out << line;
    }
    while (out.size() > 1 && out.last().isEmpty()) out.removeLast();
    return out;
}
}  // namespace

PageBuilder::PageBuilder(const Layout& layout, PageSink& sink, ReportContext::Run& run)
    : m_layout(layout), m_sink(sink), m_run(run) {
    m_info.pageWidth = layout.pageWidth;
    m_info.pageHeight = layout.pageHeight;
    m_info.textPageLength = layout.textPageLength;
    m_ctx[0].attach(&run);
    m_ctx[1].attach(&run);
    m_run.totals.assign(layout.totals.size(), 0);
    m_keys.resize(layout.groups.size());
}

PageBuilder::~PageBuilder() = default;

Status PageBuilder::start() { return m_status = m_sink.begin(m_info); }

quint16 PageBuilder::fontId(const FontStyle& f) {
    for (size_t i = 0; i < m_info.fonts.size(); ++i)
        if (m_info.fonts[i] == f) return quint16(i);
    m_info.fonts.push_back(f);
    return quint16(m_info.fonts.size() - 1);
}

const QFontMetricsF& PageBuilder::metrics(quint16 font) {
    if (m_metrics.size() <= font) m_metrics.resize(size_t(font) + 1);
    if (!m_metrics[font]) m_metrics[font] = std::make_unique<QFontMetricsF>(ReportFonts::layoutFont(m_info.fonts[font]));
    return *m_metrics[font];
}

int PageBuilder::footerTop() const {
    if (m_layout.footerTop >= 0) return m_layout.footerTop;
    return m_layout.pageHeight - m_layout.bottom - m_layout.pageFooter.height();
}

int PageBuilder::bodyTop() const {
    return m_layout.detailTop >= 0 ? m_layout.detailTop : m_layout.top + m_layout.pageHeader.height();
}

int PageBuilder::bodyBottom() const {
    return m_layout.detailBottom >= 0 ? m_layout.detailBottom : footerTop();
}

void PageBuilder::resetTotals(Total::Reset reset, int group) {
    for (size_t i = 0; i < m_layout.totals.size(); ++i) {
        const Total& t = m_layout.totals[i];
        if (t.reset == reset && (reset != Total::Reset::Group || t.group >= group)) m_run.totals[i] = 0;
    }
}

void PageBuilder::accumulate(const ReportContext& ctx) {
    for (size_t i = 0; i < m_layout.totals.size(); ++i) {
        const Total& t = m_layout.totals[i];
        m_run.totals[i] += t.kind == Total::Kind::Count ? 1 : (t.value ? t.value(ctx) : 0);
    }
}

void PageBuilder::startPage(const ReportContext& ctx) {
    m_page = Page();
    m_page.number = ++m_pageCount;
    m_run.page = m_pageCount;
    m_pageOpen = true;
    resetTotals(Total::Reset::Page, 0);
    const std::vector<QStringList> none;
    put(m_layout.pageHeader, ctx, m_layout.top, none, 0, 0, true);
    m_y = bodyTop();
}

Status PageBuilder::endPage() {
    const ReportContext& ctx = m_last ? *m_last : current();
    const std::vector<QStringList> none;
    put(m_layout.pageFooter, ctx, footerTop(), none, 0, 0, true);
    m_pageOpen = false;
    if (m_status.ok()) m_status = m_sink.page(std::move(m_page));
    m_page = Page();
    return m_status;
}

void PageBuilder::put(const Band& band, const ReportContext& ctx, int top, const std::vector<QStringList>& blockLines, int firstLine,
                       int lastLine, bool withFixed) {
    size_t block = 0;
    const int width = m_layout.printableWidth();
    for (const Element& e : band.elements()) {
        PageItem item;
        item.x = m_layout.left + e.x;
        item.w = e.w == kFullWidth ? width - e.x : e.w;
        item.align = e.align;
        if (e.kind == Element::Kind::Block) {
            const QStringList& lines = blockLines[block++];
            item.font = fontId(e.font);
            const QFontMetricsF& fm = metrics(item.font);
            const int lh = qCeil(fm.lineSpacing());
            // On a continued page the text starts at the top of the body.
            const int y0 = withFixed ? top + e.y : top;
            for (int l = firstLine; l < qMin(lastLine, int(lines.size())); ++l) {
                PageItem li = item;
                li.kind = PageItem::Kind::Text;
                li.y = y0 + (l - firstLine) * lh;
                li.h = lh;
                li.text = lines[l];
                m_page.items.push_back(std::move(li));
            }
            continue;
        }
        if (!withFixed) continue;
        item.y = top + e.y;
        switch (e.kind) {
        case Element::Kind::Text:
            item.kind = PageItem::Kind::Text;
            item.font = fontId(e.font);
            item.h = qCeil(metrics(item.font).height());
            item.text = e.value ? e.value(ctx) : QString();
            break;
        case Element::Kind::Line:
            item.kind = PageItem::Kind::Line;
            item.h = e.h;
            break;
        case Element::Kind::Box:
            item.kind = PageItem::Kind::Box;
            item.h = e.h;
            item.shade = e.shade;
            break;
        case Element::Kind::Image:
            item.kind = PageItem::Kind::Image;
            item.h = e.h;
            item.text = e.value ? e.value(ctx) : QString();
            break;
        case Element::Kind::Block: break;
        }
        m_page.items.push_back(std::move(item));
    }
}

Status PageBuilder::placeBand(const Band& band, const ReportContext& ctx) {
    if (band.isEmpty()) return m_status;
    // Wrap the text blocks first: they decide the band's height.
    std::vector<QStringList> lines;
    int height = band.height();
    int blockTop = 0, lineHeight = 0, blockLines = 0;
    for (const Element& e : band.elements()) {
        if (e.kind != Element::Kind::Block) continue;
        const quint16 f = fontId(e.font);
        const QFontMetricsF& fm = metrics(f);
        const int w = e.w == kFullWidth ? m_layout.printableWidth() - e.x : e.w;
        lines.push_back(wrap(e.value ? e.value(ctx) : QString(), w, fm));
        const int lh = qCeil(fm.lineSpacing());
        height = qMax(height, e.y + int(lines.back().size()) * lh);
        if (lines.size() == 1) { blockTop = e.y; lineHeight = lh; blockLines = int(lines.back().size()); }
    }
    if (!m_pageOpen) startPage(ctx);
    if (m_y + height > bodyBottom() && m_y > bodyTop()) {
        if (!endPage().ok()) return m_status;
        startPage(ctx);
    }
    const int room = bodyBottom() - m_y;
    if (height <= room || lines.size() != 1 || lineHeight <= 0) {
        put(band, ctx, m_y, lines, 0, INT_MAX, true);
        m_y += height;
        m_last = &ctx;
        return m_status;
    }
    // One text block longer than the page: it goes on over as many pages as it needs.
    int first = 0;
    bool withFixed = true;
    while (first < blockLines) {
        const int avail = (bodyBottom() - m_y - (withFixed ? blockTop : 0)) / lineHeight;
        const int n = qMax(1, avail);
        put(band, ctx, m_y, lines, first, first + n, withFixed);
        m_last = &ctx;
        first += n;
        if (first < blockLines) {
            if (!endPage().ok()) return m_status;
            startPage(ctx);
            withFixed = false;
        } else {
            m_y += (withFixed ? blockTop : 0) + n * lineHeight;
        }
    }
    return m_status;
}

Status PageBuilder::row() {
    if (!m_status.ok()) return m_status;
    const ReportContext& ctx = current();
    const bool first = m_rows == 0;
    int changed = -1;
    for (size_t g = 0; g < m_layout.groups.size(); ++g) {
        const QString key = m_layout.groups[g].key ? m_layout.groups[g].key(ctx) : QString();
        if (first || key != m_keys[g]) { changed = int(g); break; }
    }
    if (changed >= 0) {
        if (!first)
            for (int g = int(m_layout.groups.size()) - 1; g >= changed; --g)
                if (!placeBand(m_layout.groups[size_t(g)].footer, *m_last).ok()) return m_status;
        for (size_t g = size_t(changed); g < m_layout.groups.size(); ++g) {
            const Group& grp = m_layout.groups[g];
            m_keys[g] = grp.key ? grp.key(ctx) : QString();
            resetTotals(Total::Reset::Group, int(g));
            if (grp.newPage && !first && m_pageOpen) {
                if (!endPage().ok()) return m_status;
            }
            if (!m_pageOpen) startPage(ctx);
            if (!placeBand(grp.header, ctx).ok()) return m_status;
        }
    }
    bool counted = false;
    for (const Band& b : m_layout.detail) {
        if (!placeBand(b, ctx).ok()) return m_status;
        if (!counted) { accumulate(ctx); counted = true; }
    }
    if (!counted) accumulate(ctx);
    if (!m_pageOpen) startPage(ctx);
    ++m_rows;
    m_last = &ctx;
    m_cur ^= 1;
    current().clearStrings();
    return m_status;
}

Status PageBuilder::finish() {
    if (!m_status.ok()) return m_status;
    if (m_rows > 0) {
        for (int g = int(m_layout.groups.size()) - 1; g >= 0; --g)
            if (!placeBand(m_layout.groups[size_t(g)].footer, *m_last).ok()) break;
    } else if (m_layout.printWhenEmpty) {
        startPage(current());
    }
    if (m_pageOpen && m_status.ok()) m_status = endPage();
    const Status end = m_sink.end();
    if (m_status.ok()) m_status = end;
    return m_status;
}

}  // namespace Report
