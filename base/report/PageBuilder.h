#pragma once
#include "report/ReportExport.h"
#include "report/ReportLayout.h"
#include <QFontMetricsF>
#include <QHash>
#include <memory>

namespace Report {

// Lays the records of one run out on pages and hands each finished page to the sink. The
// caller fills current() with the record(s) of a row and calls row(); finish() closes the open
// groups and the last page.
//
// No text runs past its column: a value too wide for its element wraps onto further lines and the
// band grows to hold them; in the page header and footer, whose height is fixed, it is cut. Widths
// are measured in the element's font, or in cells of the text grid when the sink asks for
// characterCells() (then every position and height also falls on whole rows).
class REPORT_EXPORT PageBuilder {
public:
    PageBuilder(const Layout& layout, PageSink& sink, ReportContext::Run& run);
    ~PageBuilder();
    DocumentInfo& info() { return m_info; }

    Status start();
    ReportContext& current() { return m_ctx[m_cur]; }
    Status row();
    Status finish();
    int pages() const { return m_pageCount; }
    qint64 rows() const { return m_rows; }

private:
    // The text of each text and block element of a band, in lines that fit its width; empty for
    // the other elements. A text that fits on one line as it is keeps the width it was measured
    // at, so that a renderer aligning it need not measure it again.
    struct Laid {
        QStringList lines;
        qreal advance = -1;
    };
    using Lines = std::vector<Laid>;

    quint16 fontId(const FontStyle& f);
    const QFontMetricsF& metrics(quint16 font);
    qreal advance(quint16 font, const QString& text);
    int down(int mils) const;
    int lineHeight(quint16 font);
    int textHeight(quint16 font);
    int elementWidth(const Element& e) const;
    Lines layText(const Band& band, const ReportContext& ctx, bool grow);
    std::vector<int> pushDown(const Band& band, const Lines& lines, int* height);
    int bodyTop() const;
    int bodyBottom() const;
    int footerTop() const;
    void startPage(const ReportContext& ctx);
    Status endPage();
    Status placeBand(const Band& band, const ReportContext& ctx);
    void put(const Band& band, const ReportContext& ctx, int top, const Lines& lines, const std::vector<int>& shift, int flowing, int firstLine,
             int lastLine, bool withFixed);
    Status accumulate(const ReportContext& ctx);
    void resetTotals(Total::Reset reset, int group);

    const Layout& m_layout;
    PageSink& m_sink;
    ReportContext::Run& m_run;
    DocumentInfo m_info;
    bool m_cells = false;
    std::vector<std::unique_ptr<QFontMetricsF>> m_metrics;
    // Widths already measured, per font: headings repeat on every page, amounts often repeat.
    std::vector<QHash<QString, qreal>> m_advances;
    ReportContext m_ctx[2];
    int m_cur = 0;
    const ReportContext* m_last = nullptr;   // the context of the last band printed
    std::vector<QString> m_keys;
    Page m_page;
    bool m_pageOpen = false;
    int m_y = 0;
    int m_pageCount = 0;
    qint64 m_rows = 0;
    Status m_status;
};

}  // namespace Report
