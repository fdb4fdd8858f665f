#pragma once
#include "ui/UiExport.h"
#include "ui/ListExport.h"
#include "core/SafeFile.h"
#include <QFuture>
#include <QStringList>
#include <QThreadPool>
#include <memory>
#include <optional>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// Writes a browse's view to a workbook a spreadsheet opens as the screen shows it: the CSV
// layout's rows and columns, under the list's own headings in bold, the heading row frozen.
// Text is text (a leading zero stays), without blanks around it; a date is a date shown
// yyyy/mm/dd (one before March 1900, which spreadsheets cannot hold as a date, is that text);
// money is a number shown with two decimals; an identity number is its 13 digits as text; other
// numbers are numbers. No value, no date, no identity number: an empty cell. Columns are as wide
// as their longest value.
//
// Rows go to the worksheet's temporary file as they are written (memory stays flat however long
// the list), on a thread of the export's own while the next batch is read; a write that failed
// is reported by the next call. finish() packs the workbook under a temporary name beside the target (see
// SafeFile), which then takes the target's name.
class UI_EXPORT XlsxExport : public ListExport {
public:
    static constexpr int kMaxCellCharacters = 32767;   // what a cell holds
    static constexpr double kMaxColumnWidth = 60;

    XlsxExport(const BrowseView& view, const CsvLayout& layout, const QStringList& headings);
    ~XlsxExport() override;

    // Each field's heading: the caption of the list's column that shows it, else its name in
    // words ("CellNumber" -> "Cell Number").
    static QStringList headings(const BrowseDefinition& definition);
    static QString inWords(const QString& fieldName);

    Status start(const QString& fileName) override;
    Status writeBatch(int max, bool* finished) override;
    Status finish() override;
    void abandon() override;
    bool isOpen() const override { return m_book != nullptr; }

private:
    struct Cell;
    struct Batch;
    Status fail(const char* prefix, const QString& reason);
    void addCell(quint32 row, quint16 column, const FieldDef& def, const Row& s, int index);
    std::optional<QString> writeCells(const Batch& b);
    std::optional<QString> sheetProblem();
    Status waitForWrite();
    void widen(quint16 column, qsizetype characters);

    QStringList m_headings;
    std::unique_ptr<SafeFile> m_file;
    QByteArray m_tmpdir;          // kept alive for the workbook
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_bold = nullptr;
    lxw_format* m_date = nullptr;
    lxw_format* m_money = nullptr;
    lxw_format* m_time = nullptr;
    quint32 m_row = 0;            // the last row read; the headings are row 0
    std::vector<qsizetype> m_widths;
    std::unique_ptr<Batch> m_reading;   // the batch being read
    std::unique_ptr<Batch> m_toWrite;   // the batch being written meanwhile
    QFuture<std::optional<QString>> m_writing;   // its failure's reason, if it failed
    QThreadPool m_writer;
};
