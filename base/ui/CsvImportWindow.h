#pragma once
#include "ui/UiExport.h"
#include "core/CsvImport.h"
#include <QDialog>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

// "Import from CSV…" of a browse: the file is first checked whole (a dry run, with the progress
// window and its Cancel), then this window shows what would be added and every problem by line
// and field. Each of the file's headings has a field chooser ("(leave out)" among the choices),
// and the file's decimal mark a choice of its own, proposed from what the amounts show; a change
// is checked again before anything can be imported. "Import" loads the rows (all or none, again
// with progress and Cancel); it is not offered while the file has problems. Once loaded, "Undo
// this import" takes the batch out again while none of its rows has changed. The last map of
// each table is kept in the INI file.
class UI_EXPORT CsvImportWindow : public QDialog {
    Q_OBJECT
public:
    CsvImportWindow(TableId table, const QString& fileName, QWidget* parent = nullptr);

    // The whole exchange; returns the rows loaded (0 when nothing was, or they were undone).
    int run();

    QLabel* summary() const { return m_summary; }
    QPlainTextEdit* findings() const { return m_findings; }
    QPushButton* importButton() const { return m_import; }
    QPushButton* checkButton() const { return m_check; }
    QPushButton* undoButton() const { return m_undo; }
    QPushButton* closeButton() const { return m_close; }
    QComboBox* decimalChoice() const { return m_decimal; }
    QTableWidget* headingMap() const { return m_map; }
    // The chooser of the file's column with this heading.
    QComboBox* fieldChooser(const QString& heading) const;

private:
    enum class Pass { Done, Cancelled, Failed };
    Pass pass(Database& db, CsvImport& import, Status* st);
    void configure(CsvImport& import) const;
    void fillMap();
    bool check();
    void changed();
    void load();
    void undo();
    QString section() const;

    TableId m_table;
    QString m_fileName;
    Database* m_db = nullptr;
    QLabel* m_summary;
    QComboBox* m_decimal;
    QTableWidget* m_map;
    QPlainTextEdit* m_findings;
    QPushButton* m_check;
    QPushButton* m_import;
    QPushButton* m_undo;
    QPushButton* m_close;
    int m_loaded = 0;
    qint64 m_batch = 0;
};
