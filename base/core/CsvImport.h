#pragma once
#include "core/BaseExport.h"
#include "core/Database.h"
#include <QDeadlineTimer>
#include <QHash>
#include <QStringList>
#include <QStringDecoder>
#include <functional>
#include <memory>

class QIODevice;

// Loads rows into one table from CSV text whose first line names the fields ("TOWN" or
// "PSC:TOWN", in any order; fields not named stay blank). Every row is checked against the
// catalogue (width, date, number, no control characters) and written in one transaction: when
// any row is bad, nothing is loaded and each bad row is reported with its line number. The file
// is read a piece at a time, so a large file needs no more memory than a small one.
//
// A dry run checks every row exactly as a load would (against the rows before it in the same
// file too) and then takes nothing: the transaction is rolled back.
class BASE_EXPORT CsvImport {
public:
    class Reader;
    explicit CsvImport(TableId table);
    ~CsvImport();

    void setDryRun(bool on) { m_dryRun = on; }
    bool dryRun() const { return m_dryRun; }
    // The file's own column headings for the catalogue's fields: "Last name" -> "Surname"
    // (or "PAR:Surname"). Headings are matched without regard to case or surrounding blanks.
    void setHeadings(const QHash<QString, QString>& headingToField);
    // Reads such a list of pairs from a file: "Last name=Surname" lines (an INI file; [sections]
    // and ; or # comments are skipped) or CSV lines of two fields ("Last name","Surname").
    static Status readHeadings(const QString& fileName, QHash<QString, QString>* headingToField);

    // Tables whose rows may be loaded from outside: the reference lists of codes, and the
    // tables a screen library opens with allow(). A completer does to each good row what the
    // table's form does before it saves (copy a description, work out amounts); an error it
    // returns is reported against the row's line.
    using RowCompleter = std::function<Status(Database&, Record&)>;
    static void allow(TableId table, RowCompleter complete = {});
    static bool allowed(TableId table);
    static QStringList allowedNames();

    // Inside a transaction the caller already holds, the rows join it as a savepoint: a file
    // with bad rows leaves none of its rows behind, whatever the caller then commits.
    Status run(Database& db, QIODevice& in);
    Status run(Database& db, const QString& text);
    Status run(Database& db, Reader& in);

    // The same run in slices, for a window that stays responsive and can be cancelled: begin()
    // reads the header and opens the transaction, step() checks and adds rows until the
    // deadline, finish() commits (or, in a dry run, takes nothing back). An import dropped before
    // finish() leaves nothing behind. The reader must outlive the import.
    Status begin(Database& db, Reader& in);
    Status step(const QDeadlineTimer& deadline, bool* finished, double* progress);
    Status finish();

    // Rows loaded; in a dry run, the rows that would be.
    int loaded() const { return m_loaded; }
    int bad() const { return m_bad; }
    const QStringList& problems() const { return m_problems; }   // "line 7: ..."

    // One CSV record: its fields and the line it starts on. Quoted fields may hold commas,
    // doubled quotes and line breaks.
    struct Row {
        int line = 0;
        QStringList fields;
    };
    static std::vector<Row> parse(const QString& text, QString* error);

    // Reads the records of CSV text one at a time, from a device or from a string. A device's
    // text is UTF-8, or UTF-16 when it starts with that byte-order mark; a file that can be read
    // twice and is not valid UTF-8 is read as Windows-1252, as spreadsheets of old save it.
    class BASE_EXPORT Reader {
    public:
        explicit Reader(QIODevice& in);
        explicit Reader(const QString& text);
        // The next record; false at the end or on an error, which error() then names.
        bool next(Row& row);
        const QString& error() const { return m_error; }
        // How far through the device reading has come, 0 to 1 (0 for text and unknown sizes).
        double fraction() const;
        bool windows1252() const { return m_windows1252; }

    private:
        bool more();   // decodes the next piece of the device; false at its end
        bool get(QChar& c);
        bool peekIs(QChar c);

        QIODevice* m_in = nullptr;
        QString m_text;
        qsizetype m_pos = 0;
        int m_line = 1;
        bool m_first = true;
        QString m_error;
        std::unique_ptr<QStringDecoder> m_decode;
        bool m_windows1252 = false;
        qint64 m_size = 0;
        qint64 m_read = 0;
    };
    // Text of bytes that are UTF-8 (a byte-order mark dropped), or else Windows-1252.
    static QString decode(const QByteArray& bytes);
    // A value as messages show it: at most 40 characters, then "...".
    static QString shown(const QString& value);

private:
    bool mapHeader(const Row& header);
    bool fill(const Row& row, Record& rec);
    void problem(int line, const QString& what);

    Status unreadable();
    Status badRows();

    TableId m_table;
    bool m_dryRun = false;
    QHash<QString, QString> m_headings;   // lower-cased heading -> field name
    std::vector<int> m_columns;   // field index per CSV column
    Database* m_db = nullptr;
    Reader* m_in = nullptr;
    std::unique_ptr<Transaction> m_tx;
    int m_inserted = 0;
    int m_loaded = 0;
    int m_bad = 0;
    int m_problemCount = 0;
    QStringList m_problems;
};
