#pragma once
#include "report/ReportExport.h"
#include "core/SafeFile.h"
#include "report/ReportModel.h"
#include <memory>

class QPdfWriter;
class QPainter;

namespace Report {

class PagePainter;

// Writes the pages to a PDF file as they come. The file appears only when the run ends well
// (see SafeFile).
class REPORT_EXPORT PdfOutput : public PageSink {
public:
    explicit PdfOutput(const QString& fileName);
    ~PdfOutput() override;
    Status begin(const DocumentInfo& info) override;
    Status page(Page&& p) override;
    Status end() override;
    void abort();
    int pages() const { return m_pages; }
    static QString documentTitle() { return QStringLiteral("Vesperon Report"); }

private:
    Status writeInfo();
    Status cannotWrite(const QString& reason) const;
    SafeFile m_file;
    const DocumentInfo* m_info = nullptr;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<PagePainter> m_pagePainter;
    int m_pages = 0;
};

}  // namespace Report
