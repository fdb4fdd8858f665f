#pragma once
#include "report/ReportExport.h"
#include "core/Status.h"
#include <QString>
#include <QStringList>
#include <vector>

// The page model every report produces: pages of positioned items, all in thousandths of an
// inch from the top-left corner of the paper. Renderers (preview, printer, PDF, text) read it;
// tests read it instead of pixels.
namespace Report {

struct FontStyle {
    QString family = QStringLiteral("Arial");
    qreal points = 8;
    bool bold = false;
    bool italic = false;
    bool operator==(const FontStyle&) const = default;
};

enum class Align : quint8 { Left, Center, Right };

struct PageItem {
    enum class Kind : quint8 { Text, Line, Box, Image };
    Kind kind = Kind::Text;
    Align align = Align::Left;
    quint16 font = 0;      // index into DocumentInfo::fonts (text)
    quint8 shade = 0;      // boxes: 0 = not filled, 1..4 lighter to darkest
    qint32 x = 0, y = 0;   // top-left; lines run from (x, y) to (x + w, y + h)
    qint32 w = 0, h = 0;
    QString text;          // the text, or the image file's name
    qreal advance = -1;    // text: its width in its font as laid out, when known (< 0: not measured)
};

struct REPORT_EXPORT Page {
    int number = 0;
    std::vector<PageItem> items;
    // Texts in reading order (top to bottom, then left to right), for tests and the text output.
    QStringList texts() const;
};

struct DocumentInfo {
    QString name;              // the report's mixed-case name
    QString title;             // "Parishn Report"
    int pageWidth = 8268;      // A4
    int pageHeight = 11693;
    int textPageLength = -1;   // lines per page in the text output; 0 = no page breaks; -1 = the page's
    bool characterCells = false;  // laid out on the text output's grid (report/TextGrid.h), not in the fonts
    std::vector<FontStyle> fonts;
};

// Receives pages as they are finished, so that a long listing never holds every page at once.
class REPORT_EXPORT PageSink {
public:
    virtual ~PageSink() = default;
    virtual Status begin(const DocumentInfo& info) = 0;  // info stays valid until end()
    virtual Status page(Page&& page) = 0;
    virtual Status end() = 0;
    // True when the pages are to be laid out on the text grid: one character a cell, one line a
    // row, so that what fits a column in the layout fits it in the text as well.
    virtual bool characterCells() const { return false; }
};

// Keeps every page: the preview, and tests.
class REPORT_EXPORT PageCollector : public PageSink {
public:
    Status begin(const DocumentInfo& info) override;
    Status page(Page&& p) override;
    Status end() override;
    bool characterCells() const override { return m_cells; }
    // Collects pages laid out for the text output (a preview of a text file).
    void setCharacterCells(bool on) { m_cells = on; }
    const DocumentInfo& info() const { return m_info; }
    const std::vector<Page>& pages() const { return m_pages; }
    bool begun() const { return m_begun; }

private:
    DocumentInfo m_info;
    const DocumentInfo* m_live = nullptr;
    std::vector<Page> m_pages;
    bool m_begun = false;
    bool m_cells = false;
};

}  // namespace Report
