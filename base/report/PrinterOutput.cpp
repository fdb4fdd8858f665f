/*
 * Sets a printer up for the document's page and paints a range of collected pages on it, scaled
 * from thousandths of an inch to printer dots.
 */
#include "report/PrinterOutput.h"
#include "report/PagePainter.h"
#include <QPainter>
#include <QPrinter>

namespace Report {

void PrinterOutput::setUp(QPrinter& printer, const DocumentInfo& info) {
    printer.setFullPage(true);
    // The size is given upright and the orientation is set separately, so a wide layout prints
    // landscape on a loosely matched standard paper size.
    printer.setPageSize(QPageSize(QSizeF(qMin(info.pageWidth, info.pageHeight) / 1000.0, qMax(info.pageWidth, info.pageHeight) / 1000.0),
                                  QPageSize::Inch, QString(), QPageSize::FuzzyMatch));
    printer.setPageOrientation(info.pageWidth > info.pageHeight ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    printer.setDocName(info.title);
}

Status PrinterOutput::print(QPrinter& printer, const DocumentInfo& info, const std::vector<Page>& pages) {
    QPainter p;
    if (!p.begin(&printer)) return Status::error(QStringLiteral("The printer could not be started."));
    PagePainter painter(info);
    // At 600 dots per inch the scale is 0.6. Save and restore keep it from compounding from page
    // to page.
    const qreal scale = printer.resolution() / 1000.0;
    // A range of 0 means all pages. Pages count from 1, and the loop stops at the last page
    // collected.
    const int from = printer.fromPage() > 0 ? printer.fromPage() : 1;
    const int to = printer.toPage() > 0 ? printer.toPage() : int(pages.size());
    bool first = true;
    for (int i = from; i <= to && i <= int(pages.size()); ++i) {
        if (!first) printer.newPage();
        first = false;
        p.save();
        p.scale(scale, scale);
        painter.paint(p, pages[size_t(i - 1)]);
        p.restore();
    }
    p.end();
    return {};
}

}  // namespace Report
