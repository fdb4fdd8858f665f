#pragma once
#include "ui/UiExport.h"
#include "ui/ListExport.h"
#include "core/SafeFile.h"
#include <QFuture>
#include <QThreadPool>
#include <memory>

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
class UI_EXPORT CsvExport : public ListExport {
public:
    static constexpr int kMemoWidth = 255;

    CsvExport(const BrowseView& view, const CsvLayout& layout);
    ~CsvExport() override;

    // See ListExport; the reasons are the system's.
    Status start(const QString& fileName) override;
    Status writeBatch(int max, bool* finished) override;
    Status finish() override;
    void abandon() override;
    bool isOpen() const override { return m_file && m_file->isOpen(); }

    QByteArray headerLine() const;
    QByteArray line(const Record& r) const;

private:
    Status fileError(const char* prefix, const QString& reason);
    // The outcome of the batch being written; the file is given up if it failed.
    Status waitForWrite();

    std::unique_ptr<SafeFile> m_file;
    QByteArray m_chunk;          // the batch being read, kept from batch to batch
    QByteArray m_writingChunk;   // the batch being written meanwhile
    QFuture<std::optional<QString>> m_writing;   // its failure's reason, if it failed
    QThreadPool m_writer;
};
