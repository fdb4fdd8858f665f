#pragma once
#include "report/ReportExport.h"
#include "report/ReportContext.h"
#include "report/ReportModel.h"
#include <functional>
#include <optional>

// A report's layout: bands of elements in thousandths of an inch, printed in the order page
// header, group headers, details, group footers, page footer. Element values are functions of
// the report context, evaluated when the band prints.
namespace Report {

using ValueFn = std::function<QString(const ReportContext&)>;

// A field of the current record through a display picture ("@s20", "@n_7", "@D10").
REPORT_EXPORT ValueFn fieldValue(const FieldRef& f, const QString& picture);
REPORT_EXPORT QString formatField(const Record& r, int field, const QString& picture);
// A computed string of the context.
REPORT_EXPORT ValueFn str(const QString& name);

inline constexpr int kFullWidth = -1;  // an element as wide as the printable width

struct Element {
    enum class Kind { Text, Block, Line, Box, Image };
    Kind kind = Kind::Text;
    int x = 0, y = 0, w = 0, h = 0;
    ValueFn value;            // text, block text or image file name
    FontStyle font;
    Align align = Align::Left;
    quint8 shade = 0;
};

class REPORT_EXPORT Band {
public:
    explicit Band(int height = 0) : m_height(height) {}
    int height() const { return m_height; }
    void setHeight(int h) { m_height = h; }
    bool isEmpty() const { return m_height == 0 && m_elements.empty(); }
    const std::vector<Element>& elements() const { return m_elements; }

    // The font of the elements added after this call.
    Band& font(const FontStyle& f) { m_font = f; return *this; }
    Band& font(const QString& family, qreal points, bool bold = false) { return font(FontStyle{family, points, bold, false}); }
    const FontStyle& currentFont() const { return m_font; }

    Band& text(int x, int y, int w, const QString& fixed, Align a = Align::Left);
    Band& value(int x, int y, int w, ValueFn fn, Align a = Align::Left);
    Band& field(int x, int y, int w, const FieldRef& f, const QString& picture, Align a = Align::Left);
    Band& block(int x, int y, int w, ValueFn fn);   // wraps within w; the band grows to hold it
    Band& line(int x, int y, int w, int h);         // from (x, y) to (x + w, y + h)
    Band& box(int x, int y, int w, int h, quint8 shade = 0);
    Band& image(int x, int y, int w, int h, ValueFn file);
    Band& total(int x, int y, int w, int totalId, const QString& picture, Align a = Align::Right);

private:
    Band& add(Element e);
    int m_height;
    FontStyle m_font;
    std::vector<Element> m_elements;
};

struct Group {
    ValueFn key;              // a new group starts when this value changes
    Band header;
    Band footer;
    bool newPage = false;     // each group starts on a page of its own
};

struct Total {
    enum class Kind { Sum, Count };
    enum class Reset { Never, Group, Page };
    Kind kind = Kind::Count;
    Reset reset = Reset::Never;
    int group = 0;                                    // for Reset::Group: the break's index
    std::function<qint64(const ReportContext&)> value;  // for sums: the detail's value
};

struct REPORT_EXPORT Layout {
    // A4 with the printable width of about 8 in centred; positions are from the paper's edge.
    int pageWidth = 8268;
    int pageHeight = 11693;
    int left = 134, top = 250, right = 134, bottom = 250;
    Band pageHeader;
    Band pageFooter;
    std::vector<Group> groups;
    std::vector<Band> detail;    // printed in order for every record
    std::vector<Total> totals;
    int detailTop = -1;          // from the paper's top; -1: right under the page header
    int detailBottom = -1;       // -1: right above the page footer
    int footerTop = -1;          // -1: at the bottom margin
    bool printWhenEmpty = true;  // a run without records still prints the header and footer
    int textPageLength = -1;     // text output: 0 = no page breaks; -1 = the page's own lines

    int printableWidth() const { return pageWidth - left - right; }
    int addTotal(Total t) { totals.push_back(std::move(t)); return int(totals.size()) - 1; }
    void setLandscape();
};

}  // namespace Report
