#pragma once
#include "core/BaseExport.h"
#include "core/Query.h"
#include <vector>

// Reads one record per distinct value of a number or date field, in that field's order, with
// chosen amounts added up over the rows folded into it; every other field stays empty. A summary
// that prints only totals per group reads a few hundred records this way instead of every row.
class BASE_EXPORT GroupTotals {
public:
    GroupTotals(Database& db, TableId table);
    GroupTotals& where(const Cond& c);
    GroupTotals& groupBy(const FieldRef& field);
    GroupTotals& sum(const FieldRef& field);

    Status forEach(const std::function<bool(const Record&)>& fn);

private:
    Database& m_db;
    const TableDef& m_table;
    Cond m_cond;
    int m_group = -1;
    std::vector<int> m_sums;
};
