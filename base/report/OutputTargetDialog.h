#pragma once
#include "report/ReportExport.h"
#include <QDialog>

class QRadioButton;

namespace Report {

enum class Target { Printer, Pdf, Text };

// Asks where a report goes: the printer (the default), a PDF file or a text file.
class REPORT_EXPORT OutputTargetDialog : public QDialog {
    Q_OBJECT
public:
    explicit OutputTargetDialog(const QString& reportTitle, QWidget* parent = nullptr);
    Target target() const;

private:
    QRadioButton* m_printer;
    QRadioButton* m_pdf;
    QRadioButton* m_text;
};

}  // namespace Report
