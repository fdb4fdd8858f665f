#pragma once
#include "core/Database.h"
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
class CsvImport {
public:
    class Reader;
    explicit CsvImport(TableId table);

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

    int loaded() const { return m_loaded; }
    const QStringList& problems() const { return m_problems; }   // "line 7: ..."

    // One CSV record: its fields and the line it starts on. Quoted fields may hold commas,
    // doubled quotes and line breaks.
    struct Row {
        int line = 0;
        QStringList fields;
    };
    static std::vector<Row> parse(const QString& text, QString* error);

    // Reads the records of CSV text one at a time, from a device (UTF-8) or from a string.
    class Reader {
    public:
        explicit Reader(QIODevice& in);
        explicit Reader(const QString& text);
        // The next record; false at the end or on an error, which error() then names.
        bool next(Row& row);
        const QString& error() const { return m_error; }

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
    };
    // A value as messages show it: at most 40 characters, then "...".
    static QString shown(const QString& value);

private:
    bool mapHeader(const Row& header);
    bool fill(const Row& row, Record& rec);
    void problem(int line, const QString& what);

    TableId m_table;
    std::vector<int> m_columns;   // field index per CSV column
    int m_loaded = 0;
    int m_bad = 0;
    int m_problemCount = 0;
    QStringList m_problems;
};
