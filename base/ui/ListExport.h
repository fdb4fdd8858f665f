#pragma once
#include "ui/UiExport.h"
#include "ui/BrowseDefinition.h"
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Row;

// The two files a browse's view is exported to: the CSV file other tools read, and a workbook
// made for spreadsheets.
enum class ExportFormat { Csv, Spreadsheet };

// What the export window and the command line drive, whichever the file: start, batches of
// records in the view's order, then finish (the file takes its name) or abandon (nothing
// changes under that name). The records are read a batch at a time from where the last batch
// ended, so a list of any length is written with the memory of one batch.
class UI_EXPORT ListExport {
public:
    ListExport(const BrowseView& view, const CsvLayout& layout);
    virtual ~ListExport();
    ListExport(const ListExport&) = delete;
    ListExport& operator=(const ListExport&) = delete;

    // The writer of a browse's export in the format; a spreadsheet's headings are the screen's.
    static std::unique_ptr<ListExport> make(ExportFormat format, const BrowseView& view, const BrowseDefinition& definition);
    // The file the export suggests, as the layout names it: "\Parishn.CSV", or "\Parishn.xlsx".
    static QString suggestedName(ExportFormat format, const CsvLayout& layout);

    // Starts the file and writes the headings. Failures carry the message the user sees:
    // "Error Creating " or "Error Adding Header to ", the file name and the reason.
    virtual Status start(const QString& fileName) = 0;
    // Writes up to max more records; *finished once the view has no more. After a failure the
    // file is given up.
    virtual Status writeBatch(int max, bool* finished) = 0;
    // The file as written so far takes its name (all records, or those written before the
    // user stopped). Nothing to do when no file is open.
    virtual Status finish() = 0;
    // Gives the file up: nothing changes under its name. Also what happens to a file that is
    // neither finished nor given up when the export goes.
    virtual void abandon() = 0;
    virtual bool isOpen() const = 0;
    qint64 written() const { return m_written; }

protected:
    // Restarts the reading at the view's first record.
    void rewind();
    // Reads up to max records after the last batch's, handing each row to each; *read: how many,
    // *finished: the view has no more. The row's columns are the table's field indexes.
    Status readBatch(int max, const std::function<void(const Row&)>& each, int* read, bool* finished);

    BrowseView m_view;
    CsvLayout m_layout;
    qint64 m_written = 0;

private:
    std::vector<int> m_fieldIndexes;
    std::optional<Record> m_last;
};
