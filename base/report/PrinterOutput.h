#pragma once
#include "report/ReportExport.h"
#include "report/ReportModel.h"

class QPrinter;

namespace Report {

// Prints collected pages on a printer (or into the preview, which paints through a printer).
class REPORT_EXPORT PrinterOutput {
public:
    static void setUp(QPrinter& printer, const DocumentInfo& info);
    static Status print(QPrinter& printer, const DocumentInfo& info, const std::vector<Page>& pages);
};

}  // namespace Report
