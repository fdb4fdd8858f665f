/*
 * Lays report bands out onto pages and hands each finished page to a sink. start begins the sink.
 * row runs once per data row and handles group changes, with footers innermost first and headers
 * outermost first, then the detail bands and the totals; finish closes the open groups, the last
 * page and the sink. placeBand wraps texts, pushes elements down under them, breaks pages and
 * carries an over-long text across pages. Errors are kept in m_status, and once it fails, row and
 * finish return it without doing more. Two contexts alternate, so m_last still holds the previous
 * row's values when its group footer prints.
 */
#include "report/PageBuilder.h"
#include "report/ReportFonts.h"
#include "report/TextGrid.h"
#include "core/CheckedSum.h"
#include <QtMath>
#include <algorithm>
#include <climits>

namespace Report {

namespace {
using Advance = std::function<qreal(const QString&)>;

QString withoutTrailingBlanks(QString s) {
    while (s.endsWith(QLatin1Char(' '))) s.chop(1);
    return s;
}

// The longest start of text that fits width.
QString cut(const QString& text, qreal width, const Advance& advance) {
    // Shrinks one character at a time from the end, measuring each start; gives an empty string
    // when not even the first character fits.
    qsizetype n = text.size();
    while (n > 0 && advance(text.left(n)) > width) --n;
    return text.left(n);
}

// Breaks text into lines no wider than width; words longer than a line are cut into pieces, so no
// character is lost.
QStringList wrap(const QString& text, qreal width, const Advance& advance) {
    // Each paragraph gives at least one line, an empty one for an empty paragraph, and words are
    // split on single spaces. With a width of five characters, "abcdefghij k" becomes "abcde",
    // "fghij" and "k": the long word's last piece starts the next line.
    QStringList out;
    const QStringList paragraphs = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    for (const QString& para : paragraphs) {
        QString line;
        const QStringList words = para.split(QLatin1Char(' '));
        for (qsizetype wi = 0; wi < words.size(); ++wi) {
            QString word = words[wi];
            QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (advance(candidate) <= width) { line = candidate; continue; }
            if (!line.isEmpty()) { out << line; line.clear(); }
            while (advance(word) > width && word.size() > 1) {
                QString piece = cut(word, width, advance);
                // A character wider than the whole width is still taken on its own, so the loop
                // always moves on.
                if (piece.isEmpty()) piece = word.left(1);
                out << piece;
                word = word.mid(piece.size());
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
    // A sink that reports character cells puts the whole layout on the text grid; otherwise texts
    // are measured in their fonts.
    m_info.pageWidth = layout.pageWidth;
    m_info.pageHeight = layout.pageHeight;
    m_info.textPageLength = layout.textPageLength;
    m_cells = sink.characterCells();
    m_info.characterCells = m_cells;
    m_ctx[0].attach(&run);
    m_ctx[1].attach(&run);
    // There is one running total per layout total, starting at zero, and one remembered key per
    // group.
    m_run.totals.assign(layout.totals.size(), 0);
    m_keys.resize(layout.groups.size());
}

PageBuilder::~PageBuilder() = default;

// This must run before the first row. Its status is kept, so a sink that fails to begin stops
// every later row.
Status PageBuilder::start() { return m_status = m_sink.begin(m_info); }

quint16 PageBuilder::fontId(const FontStyle& f) {
    // Fonts are found by equal style and otherwise appended, so an id is an index into
    // m_info.fonts that never changes.
    for (size_t i = 0; i < m_info.fonts.size(); ++i)
        if (m_info.fonts[i] == f) return quint16(i);
    m_info.fonts.push_back(f);
    return quint16(m_info.fonts.size() - 1);
}

const QFontMetricsF& PageBuilder::metrics(quint16 font) {
    // Metrics are made on first use for each font and held through unique_ptr, so the returned
    // reference stays valid when the vector grows.
    if (m_metrics.size() <= font) m_metrics.resize(size_t(font) + 1);
    if (!m_metrics[font]) m_metrics[font] = std::make_unique<QFontMetricsF>(ReportFonts::layoutFont(m_info.fonts[font]));
    return *m_metrics[font];
}

qreal PageBuilder::advance(quint16 font, const QString& text) {
    if (m_advances.size() <= font) m_advances.resize(size_t(font) + 1);
    QHash<QString, qreal>& known = m_advances[font];
    // Widths are cached per font and text; a cache that reaches 4096 entries is emptied whole and
    // starts again.
    if (const auto it = known.constFind(text); it != known.constEnd()) return *it;
    // Bounded: a long listing of distinct values would otherwise keep every one.
    if (known.size() >= 4096) known.clear();
    const qreal w = metrics(font).horizontalAdvance(text);
    known.insert(text, w);
    return w;
}

// A vertical position or height as laid out: on the text grid, at the nearest whole row.
int PageBuilder::down(int mils) const { return m_cells ? TextGrid::snap(mils) : mils; }

// On the grid every line is one row; otherwise the height is the font's line spacing, rounded up.
int PageBuilder::lineHeight(quint16 font) { return m_cells ? TextGrid::kRowHeight : qCeil(metrics(font).lineSpacing()); }

int PageBuilder::textHeight(quint16 font) { return m_cells ? TextGrid::kRowHeight : qCeil(metrics(font).height()); }

// A full-width element reaches from its x to the right edge of the printable width.
int PageBuilder::elementWidth(const Element& e) const { return e.w == kFullWidth ? m_layout.printableWidth() - e.x : e.w; }

PageBuilder::Lines PageBuilder::layText(const Band& band, const ReportContext& ctx, bool grow) {
    // There is one entry per element; rules, boxes and images keep an empty one.
    Lines out(band.elements().size());
    for (size_t k = 0; k < band.elements().size(); ++k) {
        const Element& e = band.elements()[k];
        if (e.kind != Element::Kind::Text && e.kind != Element::Kind::Block) continue;
        const QString text = e.value ? e.value(ctx) : QString();
        const int w = elementWidth(e);
        qreal width = w;
        Advance advance;
        if (m_cells) {
            // On the grid the width is the number of character cells the element covers, and each
            // character counts as one cell.
            width = TextGrid::cells(m_layout.left + e.x, w).count;
            advance = [](const QString& s) { return qreal(s.size()); };
        } else {
            const quint16 font = fontId(e.font);
            advance = [this, font](const QString& s) { return this->advance(font, s); };
        }
        if (e.kind == Element::Kind::Block) {
            // A block is always wrapped, whatever grow says.
            out[k].lines = wrap(text, width, advance);
            continue;
        }
        // What is printed of a text: trailing blanks, and the blanks around aligned text, take no room.
        const QString ink = e.align == Align::Left ? withoutTrailingBlanks(text) : text.trimmed();
        // An element with no width gets its text unchanged, on one line.
        if (w <= 0) {
            out[k].lines = QStringList{text};
        } else if (const qreal inkWidth = advance(ink); inkWidth <= width) {
            out[k].lines = QStringList{text};
            // The measured width is kept for the page only when nothing was trimmed away, because
            // it is then the width of the text printed.
            if (!m_cells && ink.size() == text.size()) out[k].advance = inkWidth;
        } else if (grow) {
            out[k].lines = wrap(ink, width, advance);
        } else {
            // Without grow, a text that is too wide keeps only the start of its ink that fits, on
            // one line.
            out[k].lines = QStringList{cut(ink, width, advance)};
        }
    }
    return out;
}

// How far each element moves down so that no wrapped text runs into what lies under it: every
// element below the first line of a wrapped text moves, as a table's row grows. Also gives the
// band's height with everything it holds.
std::vector<int> PageBuilder::pushDown(const Band& band, const Lines& lines, int* height) {
    // Elements at the same snapped y form one row, kept in band order by the stable sort, and
    // share one shift. A row that starts above the lowest wrapped text so far moves under it, and
    // never by less than the rows above it moved. With a text at y 0 wrapping to three lines of
    // 200 and a band height of 800, an element at y 200 moves by 400 to 600, one at y 700 also
    // moves by 400, and the band becomes 1200 high.
    const std::vector<Element>& el = band.elements();
    std::vector<size_t> order(el.size());
    for (size_t k = 0; k < el.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return down(el[a].y) < down(el[b].y); });
    std::vector<int> shift(el.size(), 0);
    int carried = 0, reach = INT_MIN, bottom = down(band.height());
    for (size_t i = 0; i < order.size();) {
        const int y = down(el[order[i]].y);
        const int s = reach > y ? qMax(carried, reach - y) : carried;
        size_t j = i;
        for (; j < order.size() && down(el[order[j]].y) == y; ++j) {
            const size_t k = order[j];
            shift[k] = s;
            const int n = int(lines[k].lines.size());
            if (n == 0) continue;
            const int lh = lineHeight(fontId(el[k].font));
            // A block always takes its lines; a text only when it wrapped (or, on the grid, its row).
            if (el[k].kind == Element::Kind::Block || n > 1 || m_cells) bottom = qMax(bottom, y + s + n * lh);
            if (n > 1) reach = qMax(reach, y + s + n * lh);
        }
        carried = s;
        i = j;
    }
    *height = qMax(bottom, down(band.height()) + carried);
    return shift;
}

int PageBuilder::footerTop() const {
    // An explicit footer position wins. Otherwise the footer sits on the bottom margin, with each
    // measure snapped before it is subtracted.
    if (m_layout.footerTop >= 0) return down(m_layout.footerTop);
    return down(m_layout.pageHeight - m_layout.bottom) - down(m_layout.pageFooter.height());
}

int PageBuilder::bodyTop() const {
    // Like the footer, the body's top and bottom take the layout's explicit detail area when it is
    // set.
    return m_layout.detailTop >= 0 ? down(m_layout.detailTop) : down(m_layout.top) + down(m_layout.pageHeader.height());
}

int PageBuilder::bodyBottom() const {
    return m_layout.detailBottom >= 0 ? down(m_layout.detailBottom) : footerTop();
}

void PageBuilder::resetTotals(Total::Reset reset, int group) {
    for (size_t i = 0; i < m_layout.totals.size(); ++i) {
        const Total& t = m_layout.totals[i];
        // Group totals reset for the given group and every group inside it (a larger index); page
        // totals reset whatever group says.
        if (t.reset == reset && (reset != Total::Reset::Group || t.group >= group)) m_run.totals[i] = 0;
    }
}

// A total that would not fit stops the report with its error: a wrapped sum is never printed.
Status PageBuilder::accumulate(const ReportContext& ctx) {
    for (size_t i = 0; i < m_layout.totals.size(); ++i) {
        const Total& t = m_layout.totals[i];
        // A count adds one per row; other totals add their value, or 0 when they have none. The
        // first overflow sets the error, and the later totals of this row are not added.
        if (!CheckedSum::add(m_run.totals[i], t.kind == Total::Kind::Count ? 1 : (t.value ? t.value(ctx) : 0))) return m_status = CheckedSum::tooLarge();
    }
    return m_status;
}

void PageBuilder::startPage(const ReportContext& ctx) {
    m_page = Page();
    // The page number goes into the run before the header is laid out, so the header can print it;
    // page totals are cleared before the header too.
    m_page.number = ++m_pageCount;
    m_run.page = m_pageCount;
    m_pageOpen = true;
    resetTotals(Total::Reset::Page, 0);
    // A heading too long for its column wraps, and the body starts under the header it makes.
    const Lines lines = layText(m_layout.pageHeader, ctx, true);
    int height = 0;
    const std::vector<int> shift = pushDown(m_layout.pageHeader, lines, &height);
    put(m_layout.pageHeader, ctx, down(m_layout.top), lines, shift, -1, 0, 0, true);
    // The body starts below the header by the largest shift its wrapped headings caused.
    m_y = bodyTop() + (shift.empty() ? 0 : *std::max_element(shift.begin(), shift.end()));
}

Status PageBuilder::endPage() {
    // The footer takes its values from the last row placed, when there is one.
    const ReportContext& ctx = m_last ? *m_last : current();
    // The footer's place is fixed: what does not fit there is cut.
    put(m_layout.pageFooter, ctx, footerTop(), layText(m_layout.pageFooter, ctx, false), {}, -1, 0, 0, true);
    m_pageOpen = false;
    // The page goes to the sink only while no error is kept, and it is cleared either way.
    if (m_status.ok()) m_status = m_sink.page(std::move(m_page));
    m_page = Page();
    return m_status;
}

// Puts a band's items on the page at top. The flowing element (-1: none) prints only its lines
// [firstLine, lastLine); without withFixed, only those lines print, from the top.
void PageBuilder::put(const Band& band, const ReportContext& ctx, int top, const Lines& lines, const std::vector<int>& shift, int flowing,
                      int firstLine, int lastLine, bool withFixed) {
    // Each item is placed at the left margin plus its x, and at top plus its snapped y and its
    // shift.
    for (size_t k = 0; k < band.elements().size(); ++k) {
        const Element& e = band.elements()[k];
        if (!withFixed && int(k) != flowing) continue;
        PageItem item;
        item.x = m_layout.left + e.x;
        item.w = elementWidth(e);
        item.align = e.align;
        item.y = top + down(e.y) + (k < shift.size() ? shift[k] : 0);
        if (e.kind == Element::Kind::Text || e.kind == Element::Kind::Block) {
            item.kind = PageItem::Kind::Text;
            item.font = fontId(e.font);
            const int lh = lineHeight(item.font);
            // A block's item is one line high; a single text is the font's height.
            item.h = e.kind == Element::Kind::Block ? lh : textHeight(item.font);
            const QStringList& text = lines[k].lines;
            int from = 0, to = int(text.size());
            if (int(k) == flowing) {
                from = firstLine;
                to = qMin(lastLine, to);
                // On a continued page the text starts at the top of the body.
                if (!withFixed) item.y = top;
            }
            for (int l = from; l < to; ++l) {
                PageItem li = item;
                li.y = item.y + (l - from) * lh;
                li.text = text[l];
                // A measured width travels only with a text printed whole, on one line.
                if (to - from == 1 && text.size() == 1) li.advance = lines[k].advance;
                m_page.items.push_back(std::move(li));
            }
            continue;
        }
        switch (e.kind) {
        case Element::Kind::Line:
            item.kind = PageItem::Kind::Line;
            // A line with no height stays flat; otherwise its height is the distance between its
            // snapped ends.
            item.h = e.h == 0 ? 0 : down(e.y + e.h) - down(e.y);
            break;
        case Element::Kind::Box:
            item.kind = PageItem::Kind::Box;
            item.h = down(e.y + e.h) - down(e.y);
            item.shade = e.shade;
            break;
        case Element::Kind::Image:
            item.kind = PageItem::Kind::Image;
            // Images keep their unsnapped height and carry their value as text.
            item.h = e.h;
            item.text = e.value ? e.value(ctx) : QString();
            break;
        case Element::Kind::Text:
        case Element::Kind::Block: break;
        }
        m_page.items.push_back(std::move(item));
    }
}

Status PageBuilder::placeBand(const Band& band, const ReportContext& ctx) {
    // An empty band changes nothing and returns the kept status.
    if (band.isEmpty()) return m_status;
    // Lay the texts out first: wrapped lines decide the band's height.
    const Lines lines = layText(band, ctx, true);
    int height = 0;
    const std::vector<int> shift = pushDown(band, lines, &height);
    int flowing = -1, flowTop = 0, flowLineHeight = 0, flowLines = 0;
    for (size_t k = 0; k < band.elements().size(); ++k) {
        const Element& e = band.elements()[k];
        const int n = int(lines[k].lines.size());
        // The flowing element is the block or wrapped text with the most lines; on a tie the first
        // one wins.
        if (n > flowLines && (e.kind == Element::Kind::Block || n > 1)) {
            flowing = int(k);
            flowTop = down(e.y) + shift[k];
            flowLineHeight = lineHeight(fontId(e.font));
            flowLines = n;
        }
    }
    if (!m_pageOpen) startPage(ctx);
    // A band that does not fit starts a new page only when the page already has body content, so a
    // band taller than any page cannot break pages forever.
    if (m_y + height > bodyBottom() && m_y > bodyTop()) {
        if (!endPage().ok()) return m_status;
        startPage(ctx);
    }
    const int room = bodyBottom() - m_y;
    // A band that fits, or has no text that could flow, is placed whole, even when it runs past
    // the bottom.
    if (height <= room || flowing < 0 || flowLineHeight <= 0) {
        put(band, ctx, m_y, lines, shift, -1, 0, INT_MAX, true);
        m_y += height;
        m_last = &ctx;
        return m_status;
    }
    // The longest text is longer than the page: it goes on over as many pages as it needs.
    int first = 0;
    bool withFixed = true;
    while (first < flowLines) {
        // On the first page the text starts below its place in the band; on later pages it starts
        // at the body's top. Each page takes at least one line, so the loop ends: with 1000 left,
        // the text 200 down and 200 per line, the first page takes 4 lines.
        const int avail = (bodyBottom() - m_y - (withFixed ? flowTop : 0)) / flowLineHeight;
        const int n = qMax(1, avail);
        put(band, ctx, m_y, lines, shift, flowing, first, first + n, withFixed);
        m_last = &ctx;
        first += n;
        if (first < flowLines) {
            if (!endPage().ok()) return m_status;
            startPage(ctx);
            withFixed = false;
        } else {
            // After the last piece the body goes on under the text's last line.
            m_y += (withFixed ? flowTop : 0) + n * flowLineHeight;
        }
    }
    return m_status;
}

Status PageBuilder::row() {
    if (!m_status.ok()) return m_status;
    const ReportContext& ctx = current();
    // The first row counts as a change of the outermost group.
    const bool first = m_rows == 0;
    int changed = -1;
    for (size_t g = 0; g < m_layout.groups.size(); ++g) {
        const QString key = m_layout.groups[g].key ? m_layout.groups[g].key(ctx) : QString();
        // The outermost group whose key changed is found, and every group inside it counts as
        // changed too.
        if (first || key != m_keys[g]) { changed = int(g); break; }
    }
    if (changed >= 0) {
        // The old groups' footers print innermost first, with the previous row's values, before
        // their totals are reset.
        if (!first)
            for (int g = int(m_layout.groups.size()) - 1; g >= changed; --g)
                if (!placeBand(m_layout.groups[size_t(g)].footer, *m_last).ok()) return m_status;
        // New headers follow outermost first. Each comes after its group's totals are cleared and,
        // for a group that asks for it, after the page is ended.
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
        // Totals are added once per row, right after the first detail band is placed.
        if (!counted) {
            if (!accumulate(ctx).ok()) return m_status;
            counted = true;
        }
    }
    // A row with no detail bands still adds to the totals.
    if (!counted && !accumulate(ctx).ok()) return m_status;
    // A page is open after every row, even a row that placed nothing.
    if (!m_pageOpen) startPage(ctx);
    ++m_rows;
    m_last = &ctx;
    // The contexts swap, so m_last keeps this row's values while the next row fills the other
    // context, whose strings are cleared first.
    m_cur ^= 1;
    current().clearStrings();
    return m_status;
}

Status PageBuilder::finish() {
    if (!m_status.ok()) return m_status;
    if (m_rows > 0) {
        // Every group's footer prints, innermost first, with the last row's values; the first
        // failure stops the rest.
        for (int g = int(m_layout.groups.size()) - 1; g >= 0; --g)
            if (!placeBand(m_layout.groups[size_t(g)].footer, *m_last).ok()) break;
    } else if (m_layout.printWhenEmpty) {
        // With no rows, printWhenEmpty still gives one page with its header and footer.
        startPage(current());
    }
    if (m_pageOpen && m_status.ok()) m_status = endPage();
    // Once past the first check the sink's end always runs, but an earlier error wins over its
    // status.
    const Status end = m_sink.end();
    if (m_status.ok()) m_status = end;
    return m_status;
}

}  // namespace Report
