#pragma once
#include "report/ReportExport.h"
#include "core/SafeFile.h"
#include "report/ReportModel.h"
#include "report/TextGrid.h"
#include <QFile>
#include <QStringList>

namespace Report {

// Writes the pages as plain text, all in one file: a character grid of 15 columns and 8 lines
// to the inch, margins 0. The page builder lays the pages out on that grid for it, so values
// that are too long for their column arrive wrapped, never cut. Lines and boxes are drawn with
// "-", "|" and "/", "\" at the corners, filled areas with the block characters from darkest to
// empty. A page length of 0 runs the
// pages on without page breaks or blank runs; otherwise each page fills its lines and a form
// feed follows.
class REPORT_EXPORT TextOutput : public PageSink {
public:
    explicit TextOutput(const QString& fileName);
    ~TextOutput() override;
    Status begin(const DocumentInfo& info) override;
    Status page(Page&& p) override;
    Status end() override;
    void abort();
    bool characterCells() const override { return true; }

    static constexpr int kColumnsPerInch = TextGrid::kColumnsPerInch;
    static constexpr int kLinesPerInch = TextGrid::kLinesPerInch;
    // The first cell and the number of cells a text item takes on its row, as it is written
    // (before the page's edge cuts it).
    static TextGrid::Cells span(const PageItem& text);
    // The page as lines of text (trailing blanks removed), as it is written.
    static QStringList render(const Page& p, const DocumentInfo& info);

private:
    Status cannotWrite(const QString& reason) const;

    SafeFile m_file;
    const DocumentInfo* m_info = nullptr;
    int m_pages = 0;
};

}  // namespace Report
