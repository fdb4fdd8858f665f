/*
 * Builds report layouts. Free functions turn a field or a context string, shown through a display
 * picture, into a ValueFn. Band's builder methods wrap each kind of element into an Element that
 * carries the band's current font, and each returns the band so that calls chain. Values stay
 * unevaluated functions of the ReportContext until the band prints.
 */
#include "report/ReportLayout.h"
#include "core/Picture.h"

namespace Report {

// Formats one field of a record that is already loaded, choosing the Picture method by the field's
// declared type. Money goes through formatNumber with two decimals, and a type outside the switch
// falls back to the value's plain string.
QString formatField(const Record& r, int field, const QString& picture) {
    const FieldDef& f = r.def().fields[size_t(field)];
    const QVariant& v = r.value(field);
    const Picture p(picture);
    switch (f.type) {
    case FieldType::Text:
    case FieldType::Memo: return p.formatText(v.toString());
    case FieldType::Date: return p.formatDate(Date(v.toLongLong()));
    case FieldType::Time: return p.formatTime(v.toLongLong());
    case FieldType::Money: return p.formatNumber(v.toLongLong(), 2);
    case FieldType::Int: return p.formatInt(v.toLongLong());
    }
    return v.toString();
}

// The lambdas capture the picture, table and field index by value, so each call reads whichever
// record of that table the context holds at the time. An unlisted type yields an empty function.
ValueFn fieldValue(const FieldRef& f, const QString& picture) {
    const Picture p(picture);
    const FieldDef& def = f.def();
    const TableId t = f.table;
    const int i = f.index;
    // The picture is parsed once here, not for every record.
    switch (def.type) {
    case FieldType::Text:
    case FieldType::Memo: return [=](const ReportContext& c) { return p.formatText(c.rec(t).value(i).toString()); };
    case FieldType::Date: return [=](const ReportContext& c) { return p.formatDate(Date(c.rec(t).value(i).toLongLong())); };
    case FieldType::Time: return [=](const ReportContext& c) { return p.formatTime(c.rec(t).value(i).toLongLong()); };
    case FieldType::Money: return [=](const ReportContext& c) { return p.formatNumber(c.rec(t).value(i).toLongLong(), 2); };
    case FieldType::Int: return [=](const ReportContext& c) { return p.formatInt(c.rec(t).value(i).toLongLong()); };
    }
    return {};
}

ValueFn str(const QString& name) {
    return [name](const ReportContext& c) { return c.str(name); };
}

Band& Band::add(Element e) {
    // Each element takes the font set by the last font() call, so a font change applies only to
    // elements added after it.
    e.font = m_font;
    m_elements.push_back(std::move(e));
    return *this;
}

Band& Band::text(int x, int y, int w, const QString& fixed, Align a) {
    return add({Element::Kind::Text, x, y, w, 0, [fixed](const ReportContext&) { return fixed; }, {}, a, 0});
}

Band& Band::value(int x, int y, int w, ValueFn fn, Align a) {
    return add({Element::Kind::Text, x, y, w, 0, std::move(fn), {}, a, 0});
}

Band& Band::field(int x, int y, int w, const FieldRef& f, const QString& picture, Align a) {
    ValueFn fn = fieldValue(f, picture);
    // Numbers are set flush right in their box, without the picture's padding.
    if (a == Align::Right) fn = [inner = std::move(fn)](const ReportContext& c) { return inner(c).trimmed(); };
    return value(x, y, w, std::move(fn), a);
}

Band& Band::block(int x, int y, int w, ValueFn fn) {
    return add({Element::Kind::Block, x, y, w, 0, std::move(fn), {}, Align::Left, 0});
}

Band& Band::line(int x, int y, int w, int h) {
    return add({Element::Kind::Line, x, y, w, h, {}, {}, Align::Left, 0});
}

Band& Band::box(int x, int y, int w, int h, quint8 shade) {
    return add({Element::Kind::Box, x, y, w, h, {}, {}, Align::Left, shade});
}

Band& Band::image(int x, int y, int w, int h, ValueFn file) {
    return add({Element::Kind::Image, x, y, w, h, std::move(file), {}, Align::Left, 0});
}

Band& Band::total(int x, int y, int w, int totalId, const QString& picture, Align a) {
    const Picture p(picture);
    // Totals are formatted through formatInt whatever the picture, then trimmed.
    return value(x, y, w, [p, totalId](const ReportContext& c) { return p.formatInt(c.total(totalId)).trimmed(); }, a);
}

void Layout::setLandscape() {
    // Swapping width and height turns the page, while the margins stay as they are.
    std::swap(pageWidth, pageHeight);
}

}  // namespace Report
