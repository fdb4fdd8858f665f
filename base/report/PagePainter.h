#pragma once
#include "report/ReportExport.h"
#include "report/ReportModel.h"
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <memory>

class QPainter;

namespace Report {

// Paints pages of the model with a painter whose unit is one thousandth of an inch: the
// preview, the printer and the PDF file all draw through here.
class REPORT_EXPORT PagePainter {
public:
    explicit PagePainter(const DocumentInfo& info) : m_info(info) {}
    void paint(QPainter& p, const Page& page);

private:
    struct Font { QFont font; std::unique_ptr<QFontMetricsF> metrics; };
    const Font& font(quint16 id);
    const QImage& image(const QString& file);

    const DocumentInfo& m_info;
    std::vector<std::unique_ptr<Font>> m_fonts;
    QHash<QString, QImage> m_images;
};

}  // namespace Report
