#pragma once
#include "report/ReportExport.h"
#include "report/OutputTargetDialog.h"
#include "report/ReportDefinition.h"
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace Report {

class PageCollector;
class ReportPreview;
class ReportProcess;
class ReportProgress;

// One report run with its windows: the sort choice where the report has one, the progress
// window, the output choice, the steps over the view and the preview. It deletes itself when
// the report ends.
class REPORT_EXPORT ReportRun : public QObject {
    Q_OBJECT
public:
    explicit ReportRun(ReportDefinition definition);
    ~ReportRun() override;
    void start();
    bool hasEnded() const { return m_ended; }
    ReportPreview* preview() const { return m_preview; }

signals:
    void ended();

private:
    void tick();
    void cancel();
    void nothingToPrint();
    void end();
    void closeProgress();
    bool writeStraight(Database& db);

    ReportDefinition m_definition;
    QPointer<ReportProgress> m_window;
    QPointer<ReportPreview> m_preview;
    std::unique_ptr<PageCollector> m_pages;
    std::unique_ptr<ReportProcess> m_process;
    QTimer m_timer;
    Target m_target = Target::Printer;
    QString m_file;
    bool m_ended = false;
};

}  // namespace Report
