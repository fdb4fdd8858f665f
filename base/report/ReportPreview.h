#pragma once
#include "report/ReportExport.h"
#include "report/OutputTargetDialog.h"
#include "report/ReportModel.h"
#include <QWidget>
#include <memory>

class QPrinter;
class QPrintPreviewWidget;
class QLabel;

namespace Report {

// Shows a report's pages before anything is printed. "Print" sends them to the target chosen
// for the run: the printer (through the print dialog), the PDF file or the text file.
class REPORT_EXPORT ReportPreview : public QWidget {
    Q_OBJECT
public:
    ReportPreview(DocumentInfo info, std::vector<Page> pages, Target target, const QString& file, QWidget* parent = nullptr);
    ~ReportPreview() override;
    int pageCount() const { return int(m_pages.size()); }
    QPrintPreviewWidget* view() const { return m_view; }
    QLabel* pageLabel() const { return m_pageLabel; }
    bool printed() const { return m_printed; }

public slots:
    bool printPages();

signals:
    void done();

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void fitIntoRoom();
    void updatePageLabel();
    DocumentInfo m_info;
    std::vector<Page> m_pages;
    Target m_target;
    QString m_file;
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget* m_view;
    QLabel* m_pageLabel;
    bool m_printed = false;
    bool m_sized = false;
};

}  // namespace Report
