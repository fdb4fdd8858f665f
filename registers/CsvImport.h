#pragma once
#include "core/Database.h"
#include <QStringList>
#include <functional>

class QIODevice;

// Loads rows into one table from CSV text whose first line names the fields ("TOWN" or
// "PSC:TOWN", in any order; fields not named stay blank). Every row is checked against the
// catalogue (width, date, number) and written in one transaction: when any row is bad,
// nothing is loaded and each bad row is reported with its line number.
class CsvImport {
public:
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

    int loaded() const { return m_loaded; }
    const QStringList& problems() const { return m_problems; }   // "line 7: ..."

    // One CSV record: its fields and the line it starts on. Quoted fields may hold commas,
    // doubled quotes and line breaks.
    struct Row {
        int line = 0;
        QStringList fields;
    };
    static std::vector<Row> parse(const QString& text, QString* error);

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
