#pragma once
#include "report/ReportExport.h"
#include "report/ReportModel.h"
#include <QFont>
#include <QFontMetricsF>

namespace Report {

// The fonts the layouts name (Arial, Arial Narrow, Verdana, Script MT Bold) are not on every
// machine; where one is missing, a metric-compatible or look-alike installed font stands in,
// so that columns keep their widths. The PDF output embeds whichever is used.
class REPORT_EXPORT ReportFonts {
public:
    static QString family(const QString& requested);
    // For drawing on a device (PDF, printer): sized in points.
    static QFont font(const FontStyle& f);
    // For measuring in the layout's units: one pixel is one thousandth of an inch.
    static QFont layoutFont(const FontStyle& f);
};

}  // namespace Report
