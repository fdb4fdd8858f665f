#pragma once
#include "core/BaseExport.h"
#include "core/Query.h"
#include <vector>

// Fills a table (above all a work table) with one row per distinct value of a text field, read
// from one or more source tables at once: sums of amounts per group, and texts taken from the
// group's first source row (sources in the order given, each in record order). The engine does
// the grouping in one statement, so a million source rows never pass through the program.
// Groups compare their text without regard to case, as the target's text keys do. The rows are
// written in the caller's transaction.
class BASE_EXPORT GroupedCopy {
public:
    GroupedCopy(Database& db, TableId target);

    GroupedCopy& run(qint64 runId);                       // the run that owns the new rows

    // The calls below describe the source added last.
    GroupedCopy& source(TableId table, const Cond& where = Cond(), qint64 sourceRun = 0);
    GroupedCopy& group(const TextField& target, const TextField& source);
    GroupedCopy& first(const TextField& target, const TextField& source);
    GroupedCopy& sum(const MoneyField& target, const MoneyField& source);   // a sum a source leaves out adds 0

    Status execute(qint64* rows = nullptr);

private:
    struct Source {
        const TableDef* table;
        Cond where;
        qint64 run = 0;
        int group = -1;                           // source field
        std::vector<std::pair<int, int>> firsts;  // target field, source field
        std::vector<std::pair<int, int>> sums;
    };
    QString statement(QVariantList* binds) const;

    Database& m_db;
    const TableDef& m_target;
    qint64 m_run = 0;
    int m_group = -1;                 // target field
    std::vector<int> m_firsts;        // target fields, in order of first mention
    std::vector<int> m_sums;
    std::vector<Source> m_sources;
    QString m_error;
};
