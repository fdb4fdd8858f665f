/*
 * Builds the parts the report definitions share: font styles, title strings cut to width, the
 * common page header and footer, and plain column listings. A definition starts with reportOn,
 * which sets only its name, table, key, filter and progress text. commonHeader, commonFooter or
 * listing then fill the Layout's page header, detail and footer bands. Column values are ValueFn
 * callbacks evaluated against the ReportContext as each record prints. The header picks up titles
 * from the run strings kTitle and kTitle2, which open hooks set.
 */
#include "ReportParts.h"
#include "core/Picture.h"
#include "report/ReportFonts.h"
#include <QtMath>

namespace Reports {

FontStyle arial(qreal points, bool bold) { return FontStyle{QStringLiteral("Arial"), points, bold, false}; }
FontStyle arialNarrow(qreal points, bool bold) { return FontStyle{QStringLiteral("Arial Narrow"), points, bold, false}; }
FontStyle verdana(qreal points, bool bold) { return FontStyle{QStringLiteral("Verdana"), points, bold, false}; }
// The script face is always bold.
FontStyle script(qreal points) { return FontStyle{QStringLiteral("Script MT Bold"), points, true, false}; }

QString creditLine() { return QStringLiteral("Printed by Vesperon parish administration"); }

// Only cuts and never pads: a string shorter than width comes back unchanged.
QString fit(const QString& s, int width) { return s.left(width); }

int textWidth(const QString& text, const FontStyle& font) {
    // The width is rounded up, so a value placed after it never overlaps the label.
    return qCeil(QFontMetricsF(ReportFonts::layoutFont(font)).horizontalAdvance(text));
}

QString leader(int width, const FontStyle& font) {
    const QFontMetricsF fm(ReportFonts::layoutFont(font));
    const qreal dot = fm.horizontalAdvance(QLatin1Char('.'));
    // The dot count is the width divided by one dot's advance, truncated: a width of 1000 with a
    // 24-wide dot gives 41 dots. A font reporting a zero advance gives an empty string.
    return QString(dot > 0 ? int(width / dot) : 0, QLatin1Char('.'));
}

QString monthHeading(const QString& heading, const QString& month, Date today) {
    static const char* const abbrev[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const char* const names[] = {"JANUARY ", "FEBRUARY ", "MARCH ",     "APRIL ",   "MAY ",      "JUNE ",
                                        "JULY ",    "AUGUST ",   "SEPTEMBER ", "OCTOBER ", "NOVEMBER ", "DECEMBER "};
    // The match is exact and case-sensitive against "Jan".."Dec". The year comes from today, not
    // from the month. Each name ends in a space, so "SEPTEMBER " plus a four-digit year is 14
    // characters and fits the 20.
    for (int m = 0; m < 12; ++m)
        if (month == QLatin1String(abbrev[m])) return heading + fit(QLatin1String(names[m]) + QString::number(today.year()), 20);
    return heading;
}

QString rangeLine(const QString& lead, Date start, Date end) {
    const Picture d10(QStringLiteral("@D10"));
    // Both ends go through the same picture.
    return lead + d10.formatDate(start) + QStringLiteral(" to ") + d10.formatDate(end);
}

ReportDefinition reportOn(const QString& name, TableId table, const KeyRef& key, const Cond& filter, const QString& userText) {
    // Layout, join and hooks keep their defaults for the caller to fill.
    ReportDefinition s;
    s.name = name;
    s.table = table;
    s.key = key;
    s.filter = filter;
    s.userText = userText;
    return s;
}

Join godparentsOf() {
    // Matches a godparent's GPA::NUMBER to the baptism's BAP::NUMBER, read through the godparents'
    // GPA::KEYNUMBER key.
    return Join::on(GPA::NUMBER, BAP::NUMBER, GPA::KEYNUMBER);
}

QString godparentLine(const Record& g) {
    // Surname, name and relationship are joined with two spaces each.
    return g.get(GPA::SURNAME) + QStringLiteral("  ") + g.get(GPA::NAME) + QStringLiteral("  ") + g.get(GPA::RELATIONSHIP);
}

ValueFn baptismNumber() {
    return [](const ReportContext& c) { return QString::number(c.rec(TableId::BAPTISM).get(BAP::NUMBER)); };
}

Column col(const QString& heading, const FieldRef& f, const QString& picture, int x, int w, int line) {
    return Column{heading, fieldValue(f, picture), x, w, Align::Left, line};
}

Column num(const QString& heading, const FieldRef& f, const QString& picture, int x, int w, int line) {
    // Unlike col, num trims the formatted value and aligns it right, so picture padding does not
    // shift the digits away from the column's right edge.
    ValueFn v = fieldValue(f, picture);
    return Column{heading, [v](const ReportContext& c) { return v(c).trimmed(); }, x, w, Align::Right, line};
}

ValueFn fixed(const QString& text) {
    return [text](const ReportContext&) { return text; };
}

int commonHeader(Layout& l, const QString& title, int extraLines, const std::vector<Column>& headings, const FontStyle& headingFont) {
    return commonHeader(l, fixed(title), extraLines, headings, headingFont);
}

int commonHeader(Layout& l, const ValueFn& title, int extraLines, const std::vector<Column>& headings, const FontStyle& headingFont) {
    Band& h = l.pageHeader;
    h.font(arial(10, true));
    // The parish name goes at 0 and the title at 220, both centred across the full width.
    h.value(0, 0, kFullWidth, [](const ReportContext&) { return GLO.PARISHNAME; }, Align::Center);
    h.value(0, 220, kFullWidth, title, Align::Center);
    int y = 440;
    h.font(arial(9, true));
    const QString names[] = {kTitle, kTitle2};
    // Extra lines go at 440 and 640. Any extraLines above 2 is ignored.
    for (int i = 0; i < extraLines && i < 2; ++i, y += 200) h.value(0, y, kFullWidth, str(names[i]), Align::Center);
    y += 60;
    int lines = 0;
    h.font(headingFont);
    for (const Column& c : headings) {
        // A column with an empty heading prints nothing and does not count toward the heading
        // rows.
        if (c.heading.isEmpty()) continue;
        h.text(c.x, y + c.line * kLine, c.w, c.heading, c.align);
        lines = qMax(lines, c.line + 1);
    }
    // Example: one extra line and one-line headings give headings at 700, the rule at 880 and a
    // height of 940. With no headings there is no rule, and the height is 590.
    y += lines * kLine + 30;
    if (lines > 0) h.line(0, y, l.printableWidth(), 0);
    h.setHeight(y + 60);
    return y + 60;
}

void commonFooter(Layout& l, bool credit, bool pageNumber) {
    Band& f = l.pageFooter;
    f.setHeight(260);
    f.line(0, 0, l.printableWidth(), 0);
    f.font(arial(8));
    const int y = 60;
    f.text(0, y, 400, QStringLiteral("Date:"));
    f.value(400, y, 1000, [](const ReportContext& c) { return c.run().dateStamp; });
    f.text(1450, y, 400, QStringLiteral("Time:"));
    f.value(1850, y, 900, [](const ReportContext& c) { return c.run().timeStamp; });
    const int w = l.printableWidth();
    // The credit spans from 2800 to 1100 short of the right edge, leaving room for "Page" and its
    // number.
    if (credit) f.text(2800, y, w - 2800 - 1100, creditLine(), Align::Center);
    if (!pageNumber) return;
    f.text(w - 900, y, 400, QStringLiteral("Page"));
    // Up to three digits with leading blanks suppressed; a larger number is shown whole.
    const Picture n3(QStringLiteral("@n3"));
    f.value(w - 500, y, 500, [n3](const ReportContext& c) { return n3.formatInt(c.page()).trimmed(); });
}

void listing(Layout& l, const QString& title, int extraLines, const std::vector<Column>& columns, const FontStyle& detailFont) {
    listing(l, fixed(title), extraLines, columns, detailFont);
}

// The height commonHeader returns is not used here. The detail band sits below whatever header it
// built.
void listing(Layout& l, const ValueFn& title, int extraLines, const std::vector<Column>& columns, const FontStyle& detailFont) {
    commonHeader(l, title, extraLines, columns);
    int lines = 1;
    Band d;
    d.font(detailFont);
    for (const Column& c : columns) {
        d.value(c.x, c.line * kLine, c.w, c.value, c.align);
        lines = qMax(lines, c.line + 1);
    }
    // One row gives 160 and three rows give 510. A multi-line record gets 60 of spacing, a single
    // line gets 10.
    d.setHeight(lines * kLine + (lines > 1 ? 60 : 10));
    l.detail.push_back(std::move(d));
    commonFooter(l);
}

Record defaultsRecord(Database& db, Status* st) {
    Record out(TableId::DEFAULTS);
    // Every DEFAULTS record overwrites out in NUMBER order, so the highest-numbered one is
    // returned. With no records the result is an empty DEFAULTS record.
    const Status s = Query(db, TableId::DEFAULTS).orderBy(DEF::NUMBER).forEach([&](const Record& r) {
        out = r;
        return true;
    });
    // st may be null, and then the query status is dropped.
    if (st) *st = s;
    return out;
}

}  // namespace Reports
