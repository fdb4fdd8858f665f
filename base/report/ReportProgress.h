#pragma once
#include "report/ReportExport.h"
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace Report {

// The small window every report opens while it reads its view: "Report <table>", a progress
// bar, the report's user text, the percentage and Cancel.
class REPORT_EXPORT ReportProgress : public QWidget {
    Q_OBJECT
public:
    ReportProgress(const QString& tableName, const QString& userText, QWidget* parent = nullptr);
    void setPercent(int percent);
    QPushButton* cancelButton() const { return m_cancel; }

signals:
    void cancelled();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QProgressBar* m_bar;
    QLabel* m_text;
    QLabel* m_percent;
    QPushButton* m_cancel;
};

}  // namespace Report
