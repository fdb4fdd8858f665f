#pragma once
#include "report/ReportDefinition.h"
#include "core/Globals.h"

// What the printed outputs share: fonts, the common page header and footer, plain column
// listings, and the computed title strings (month headings, date-range lines).
namespace Reports {

using namespace Report;

FontStyle arial(qreal points, bool bold = false);
FontStyle arialNarrow(qreal points, bool bold = false);
FontStyle verdana(qreal points, bool bold = false);
FontStyle script(qreal points);

QString creditLine();
// Dots that fill width (thousandths of an inch) in the font: the forms' lines for handwriting.
QString leader(int width, const FontStyle& font);
// The width of text in the font, in thousandths of an inch: where a label ends and its value may start.
int textWidth(const QString& text, const FontStyle& font);
// A computed string cut to its declared width, as the fixed-width strings of the reports are.
QString fit(const QString& s, int width);

// "BIRTHDAYS FOR THE MONTH OF : " + "NOVEMBER 2026"; a month that is no "Jan".."Dec" leaves
// the heading alone.
QString monthHeading(const QString& heading, const QString& month, Date today);
// "For the date range : 2026/01/01 to 2026/12/31"; a zero date prints blank.
QString rangeLine(const QString& lead, Date start, Date end);

// The start of a definition: the report's name, its table read in the order of key, the records the
// filter lets through, and what the progress window says meanwhile.
ReportDefinition reportOn(const QString& name, TableId table, const KeyRef& key, const Cond& filter = Cond(),
                    const QString& userText = QStringLiteral("Generating Report......"));

// Each baptism's godparents, joined by the baptism's number, and one of them as a printed line.
Join godparentsOf();
QString godparentLine(const Record& godparent);
// A group key that changes with every baptism.
ValueFn baptismNumber();

// Names of the run strings the common header prints under the title.
inline const QString kTitle = QStringLiteral("title");
inline const QString kTitle2 = QStringLiteral("title2");

// One column of a listing: its heading, the value printed and where; line is the row of a
// multi-line detail (and of the heading above it).
struct Column {
    QString heading;
    ValueFn value;
    int x = 0;
    int w = 1000;
    Align align = Align::Left;
    int line = 0;
};
Column col(const QString& heading, const FieldRef& f, const QString& picture, int x, int w, int line = 0);
Column num(const QString& heading, const FieldRef& f, const QString& picture, int x, int w, int line = 0);

inline constexpr int kLine = 150;  // one line of 8-point text

// Page header: parish name and title centred, the extra title lines, the column headings and a
// rule. Returns the header's height.
int commonHeader(Layout& l, const ValueFn& title, int extraLines, const std::vector<Column>& headings, const FontStyle& headingFont = arial(8, true));
int commonHeader(Layout& l, const QString& title, int extraLines, const std::vector<Column>& headings, const FontStyle& headingFont = arial(8, true));
// Page footer: "Date:", date stamp, "Time:", time stamp, the credit line (unless left out),
// "Page" and the page number (unless left out).
void commonFooter(Layout& l, bool credit = true, bool pageNumber = true);
// A listing: header with the columns' headings, a detail band with their values, the common footer.
void listing(Layout& l, const ValueFn& title, int extraLines, const std::vector<Column>& columns, const FontStyle& detailFont = arial(8));
void listing(Layout& l, const QString& title, int extraLines, const std::vector<Column>& columns, const FontStyle& detailFont = arial(8));
ValueFn fixed(const QString& text);

// The parish's settings record, as log-in reads it (the last one wins).
Record defaultsRecord(Database& db, Status* st);

}  // namespace Reports
