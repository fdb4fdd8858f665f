#pragma once
#include "ui/UiExport.h"
#include "core/CsvImport.h"
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// "Import from CSV…" of a browse: the file is first checked whole (a dry run, with the progress
// window and its Cancel), then this window shows what would be added and every problem by line
// and field. "Import" loads the rows (all or none, again with progress and Cancel); it is not
// offered while the file has problems.
class UI_EXPORT CsvImportWindow : public QDialog {
    Q_OBJECT
public:
    CsvImportWindow(TableId table, const QString& fileName, QWidget* parent = nullptr);

    // The whole exchange; returns the rows loaded (0 when nothing was).
    int run();

    QLabel* summary() const { return m_summary; }
    QPlainTextEdit* findings() const { return m_findings; }
    QPushButton* importButton() const { return m_import; }
    QPushButton* closeButton() const { return m_close; }

private:
    enum class Pass { Done, Cancelled, Failed };
    Pass pass(Database& db, CsvImport& import, Status* st);

    TableId m_table;
    QString m_fileName;
    QLabel* m_summary;
    QPlainTextEdit* m_findings;
    QPushButton* m_import;
    QPushButton* m_close;
};
