#pragma once
#include "ui/UiExport.h"
#include "ui/CsvExport.h"
#include <QDialog>
#include <QElapsedTimer>
#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

// The window of a browse's export: "Export Browse to CSV File", and "Export Browse to
// Spreadsheet" for the workbook. It asks for the file name, then writes the browse's view 100
// records per timer tick, so the window keeps answering and "Exit" stays usable; it closes
// by itself on the tick after the last record. Records already written stay when the user leaves
// with "Exit". A file error stops the export with its message; the user then leaves with "Exit".
// A workbook is packed at the end on another thread, "Exit" disabled until it is saved.
class UI_EXPORT CsvExportWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kBatch = 100;
    static constexpr int kRedrawMs = 100;

    CsvExportWindow(const BrowseView& view, const CsvLayout& layout, QWidget* parent = nullptr);
    CsvExportWindow(ExportFormat format, const BrowseView& view, const BrowseDefinition& definition, QWidget* parent = nullptr);
    ~CsvExportWindow() override;
    // The current folder + the browse's file name (".xlsx" in place of ".CSV" for the workbook).
    static QString defaultFileName(const CsvLayout& layout, ExportFormat format = ExportFormat::Csv);

    QLineEdit* fileNameEntry() const { return m_fileName; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* exitButton() const { return m_exit; }
    QLabel* progressText() const { return m_text; }
    QProgressBar* progressBar() const { return m_bar; }
    bool running() const { return m_started && !m_finished; }
    qint64 written() const { return m_writer->written(); }

    void startExport();

protected:
    void done(int r) override;

private:
    CsvExportWindow(ExportFormat format, std::unique_ptr<ListExport> writer, const CsvLayout& layout, QWidget* parent);
    void tick();
    void reset();

    ExportFormat m_format;
    std::unique_ptr<ListExport> m_writer;
    QLabel* m_text;
    QProgressBar* m_bar;
    QLineEdit* m_fileName;
    QPushButton* m_export;
    QPushButton* m_exit;
    QTimer* m_timer;
    bool m_started = false;
    bool m_finished = false;
    bool m_saving = false;   // a workbook being packed
    qint64 m_batches = 0;
    QElapsedTimer m_shown;   // since the progress was last drawn
};
