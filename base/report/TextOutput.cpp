/*
 * Turns laid-out pages into text. render draws each page on a character grid: text goes first into
 * a separate layer, so rules can avoid its rows; then lines and boxes are drawn; then the text is
 * laid over them. page opens the file on the first page, renders it, cuts or pads the lines to the
 * page length and appends them as UTF-8. end commits the file, while abort and the destructor
 * discard it. begin only stores a pointer to the document info, which must outlive the output.
 */
#include "report/TextOutput.h"
#include <QDir>
#include <QtMath>

namespace Report {

namespace {
// Rounds to the nearest column, unlike TextGrid::cells, which rounds inward. For example, 1030
// mils gives 15.45 + 0.5, floored to 15.
int col(int mils) { return int(qFloor(mils * TextOutput::kColumnsPerInch / 1000.0 + 0.5)); }
using TextGrid::row;
// The characters a text item puts on its row: trailing blanks go, and aligned text is trimmed.
QString shown(const PageItem& i) {
    QString t = i.text;
    while (t.endsWith(QLatin1Char(' '))) t.chop(1);
    // Left-aligned text keeps its leading blanks as indent.
    return i.align == Align::Left ? t : t.trimmed();
}
const QChar kShades[] = {QChar(' '), QChar(0x2591), QChar(0x2592), QChar(0x2593), QChar(0x2588)};

struct Grid {
    int rows, cols;
    std::vector<QString> lines;
    // Each line starts as cols spaces.
    Grid(int r, int c) : rows(r), cols(c), lines(size_t(r), QString(c, QLatin1Char(' '))) {}
    void put(int r, int c, QChar ch) {
        // put drops anything off the grid, so callers draw without clipping.
        if (r >= 0 && r < rows && c >= 0 && c < cols) lines[size_t(r)][c] = ch;
    }
};
}  // namespace

TextOutput::TextOutput(const QString& fileName) : m_file(fileName) {}

TextOutput::~TextOutput() { abort(); }

TextGrid::Cells TextOutput::span(const PageItem& i) {
    const QString t = shown(i);
    const TextGrid::Cells box = TextGrid::cells(i.x, i.w);
    const int n = int(t.size());
    int start = box.first;
    // Centring in a 10-cell box with 4 characters moves the start 3 cells. Right alignment in a
    // box at 5 with count 10 gives a start of 11. Text longer than its box can start before
    // box.first.
    if (i.align == Align::Center) start += qMax(0, (box.count - n) / 2);
    else if (i.align == Align::Right) start += box.count - n;
    return {start, n};
}

QStringList TextOutput::render(const Page& p, const DocumentInfo& info) {
    // Rounded up: a page 11000 mils high gives 88 rows, and one 8500 wide gives 127.5, so 128
    // columns.
    Grid g(qMax(1, qCeil(info.pageHeight * kLinesPerInch / 1000.0)), qMax(1, qCeil(info.pageWidth * kColumnsPerInch / 1000.0)));
    // Text first: it decides which rows a rule may not take.
    std::vector<bool> textRow(size_t(g.rows), false);
    // A null QChar marks an empty cell in the text layer, so blanks inside text still overwrite
    // rule characters below.
    std::vector<QString> text(size_t(g.rows), QString(g.cols, QChar()));
    for (const PageItem& i : p.items) {
        if (i.kind != PageItem::Kind::Text) continue;
        const QString t = shown(i);
        if (t.isEmpty()) continue;
        // The row is taken a third of the way down the item. For example, y 1000 and h 150 give
        // 1050 mils, which is row 8.
        const int r = row(i.y + i.h / 3);
        if (r < 0 || r >= g.rows) continue;
        int start = span(i).first;
        // Centred and right-aligned text is moved back onto the page; any text is cut at its edge.
        if (i.align != Align::Left) start = qMin(start, g.cols - int(t.size()));
        start = qMax(0, start);
        for (int k = 0; k < t.size() && start + k < g.cols; ++k) text[size_t(r)][start + k] = t.at(k);
        textRow[size_t(r)] = true;
    }
    auto free = [&](int r) { return r >= 0 && r < g.rows && !textRow[size_t(r)]; };
    for (const PageItem& i : p.items) {
        if (i.kind == PageItem::Kind::Line) {
            if (i.h == 0) {
                // A rule on a line of text moves to the line above, or is left out.
                int r = row(i.y);
                // The rule's own row is tried first, then the row above, then the row below;
                // failing all three, it is dropped.
                if (!free(r)) r = free(r - 1) ? r - 1 : (free(r + 1) ? r + 1 : -1);
                if (r < 0) continue;
                // At least one cell is drawn, even for a rule of zero width.
                for (int c = col(i.x); c < qMax(col(i.x) + 1, col(i.x + i.w)); ++c) g.put(r, c, QLatin1Char('-'));
            } else if (i.w == 0) {
                const int c = col(i.x);
                // Both end rows are included.
                for (int r = row(i.y); r <= row(i.y + i.h); ++r) g.put(r, c, QLatin1Char('|'));
            }
        } else if (i.kind == PageItem::Kind::Box) {
            // c1 is at least c0 + 2, so every box keeps one inside cell.
            const int r0 = row(i.y), r1 = row(i.y + i.h), c0 = col(i.x), c1 = qMax(col(i.x + i.w), c0 + 2);
            // Under two rows tall, that is 250 mils.
            if (i.h < 2000 / kLinesPerInch) {
                // Too small for a frame of lines: a tick box.
                g.put(r0, c0, QLatin1Char('['));
                for (int c = c0 + 1; c < c1; ++c) g.put(r0, c, QLatin1Char('_'));
                g.put(r0, c1, QLatin1Char(']'));
                continue;
            }
            for (int r = r0 + 1; r < r1; ++r)
                for (int c = c0 + 1; c < c1; ++c) g.put(r, c, kShades[qMin<int>(i.shade, 4)]);
            for (int c = c0 + 1; c < c1; ++c) { g.put(r0, c, QLatin1Char('-')); g.put(r1, c, QLatin1Char('-')); }
            for (int r = r0 + 1; r < r1; ++r) { g.put(r, c0, QLatin1Char('|')); g.put(r, c1, QLatin1Char('|')); }
            g.put(r0, c0, QLatin1Char('/'));
            g.put(r0, c1, QLatin1Char('\\'));
            g.put(r1, c0, QLatin1Char('\\'));
            g.put(r1, c1, QLatin1Char('/'));
        }
    }
    QStringList out;
    for (int r = 0; r < g.rows; ++r) {
        QString& l = g.lines[size_t(r)];
        if (textRow[size_t(r)])
            for (int c = 0; c < g.cols; ++c)
                if (!text[size_t(r)].at(c).isNull()) l[c] = text[size_t(r)].at(c);
        qsizetype n = l.size();
        while (n > 0 && l.at(n - 1) == QLatin1Char(' ')) --n;
        out << l.left(n);
    }
    return out;
}

Status TextOutput::begin(const DocumentInfo& info) {
    m_info = &info;
    return {};
}

Status TextOutput::page(Page&& p) {
    if (!m_file.isOpen()) {
        // The file opens on the first page, so a run with no pages creates no file, and end then
        // reports success.
        if (const Status st = m_file.open(); !st.ok()) return cannotWrite(st.message());
        // In text mode each "\n" is written as the platform's line ending.
        m_file.file().setTextModeEnabled(true);
    }
    QStringList lines = render(p, *m_info);
    const int length = m_info->textPageLength;
    if (length == 0) {
        // Run on: no page padding, and no run of blank lines longer than one.
        QStringList kept;
        for (const QString& l : lines)
            if (!l.isEmpty() || (!kept.isEmpty() && !kept.last().isEmpty())) kept << l;
        while (!kept.isEmpty() && kept.last().isEmpty()) kept.removeLast();
        lines = kept;
    } else {
        // A negative length keeps the rendered height as it is.
        const int n = length > 0 ? length : int(lines.size());
        while (lines.size() > n) lines.removeLast();
        while (lines.size() < n) lines << QString();
        // The form feed goes before every page except the first.
        if (m_pages > 0 && !m_file.file().putChar('\f')) return cannotWrite(m_file.file().errorString());
    }
    QByteArray bytes;
    for (const QString& l : lines) bytes += l.toUtf8() + '\n';
    // The page goes out in one write, and a short write counts as failure.
    if (m_file.file().write(bytes) != bytes.size()) return cannotWrite(m_file.file().errorString());
    ++m_pages;
    return {};
}

Status TextOutput::end() {
    if (!m_file.isOpen()) return {};
    // A failed commit is reported with the target path.
    if (const Status st = m_file.commit(); !st.ok()) return cannotWrite(st.message());
    return {};
}

void TextOutput::abort() { m_file.discard(); }

Status TextOutput::cannotWrite(const QString& reason) const {
    return Status::error(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(m_file.target()), reason));
}

}  // namespace Report
