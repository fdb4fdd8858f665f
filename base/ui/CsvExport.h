#pragma once
#include "ui/UiExport.h"
#include "ui/BrowseDefinition.h"
#include "core/SafeFile.h"
#include <QFuture>
#include <QThreadPool>
#include <memory>
#include <optional>
#include <vector>

// Writes a browse's view to a CSV file, a batch at a time; the export window and
// "vesperon-cli export-csv" both drive it.
//
// The first line holds the field names, each in double quotes, separated by commas. Each record
// follows as one line ending in CR LF: text in double quotes at its full declared width (a
// 20-character surname always fills 20 characters), a date in double quotes as yyyy/mm/dd (""
// when there is none), a number plain and unquoted, a memo cut or padded to 255 characters. A
// double quote inside a value is written twice, so that the file stays valid CSV and no column
// shifts. Files are written in UTF-8.
//
// The file is written under a temporary name beside its target (see SafeFile) and takes its
// name at finish(): an export that fails or is killed leaves no cut-off file under that name.
// A batch's lines are written on a thread of the export's own while the next batch is read; a
// write that failed is reported by the next call.
class UI_EXPORT CsvExport {
public:
    static constexpr int kMemoWidth = 255;

    CsvExport(const BrowseView& view, const CsvLayout& layout);
    ~CsvExport();
    CsvExport(const CsvExport&) = delete;
    CsvExport& operator=(const CsvExport&) = delete;

    // Starts the file and writes the header line. Failures carry the message the user sees:
    // "Error Creating " or "Error Adding Header to ", the file name and the system's reason.
    Status start(const QString& fileName);
    // Writes up to max more records; *finished once the view has no more. After a failure the
    // file is given up.
    Status writeBatch(int max, bool* finished);
    // The file as written so far takes its name (all records, or those written before the
    // user stopped). Nothing to do when no file is open.
    Status finish();
    // Gives the file up: nothing changes under its name. Also what happens to a file that is
    // neither finished nor given up when the export goes.
    void abandon();
    qint64 written() const { return m_written; }
    bool isOpen() const { return m_file && m_file->isOpen(); }

    QByteArray headerLine() const;
    QByteArray line(const Record& r) const;

private:
    Status fileError(const char* prefix, const QString& reason);
    // The outcome of the batch being written; the file is given up if it failed.
    Status waitForWrite();

    BrowseView m_view;
    CsvLayout m_layout;
    std::vector<int> m_fieldIndexes;
    std::unique_ptr<SafeFile> m_file;
    std::optional<Record> m_last;
    qint64 m_written = 0;
    QByteArray m_chunk;          // the batch being read, kept from batch to batch
    QByteArray m_writingChunk;   // the batch being written meanwhile
    QFuture<std::optional<QString>> m_writing;   // its failure's reason, if it failed
    QThreadPool m_writer;
};
