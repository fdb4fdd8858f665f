#include "core/GroupTotals.h"
#include "core/Schema.h"
#include <sqlite3.h>
#include <algorithm>
#include <unordered_map>

GroupTotals::GroupTotals(Database& db, TableId table) : m_db(db), m_table(Catalogue::table(table)) {}

GroupTotals& GroupTotals::where(const Cond& c) { m_cond = m_cond && c; return *this; }
GroupTotals& GroupTotals::groupBy(const FieldRef& field) { m_group = field.index; return *this; }
GroupTotals& GroupTotals::sum(const FieldRef& field) { m_sums.push_back(field.index); return *this; }

Status GroupTotals::forEach(const std::function<bool(const Record&)>& fn) {
    if (m_group < 0 || Schema::isText(m_table.fields[size_t(m_group)]))
        return Status::error(QStringLiteral("%1: totals are grouped by a number or a date").arg(m_table.name), Status::Invalid);
    // The rows are read in the table's own order and added up here: grouping in the engine
    // would sort every row, and walking a key in group order would fetch each row by a separate
    // look-up; both are several times slower than a few hundred running sums.
    QStringList cols{Schema::quoted(m_table.fields[size_t(m_group)].name), QStringLiteral("_RecId")};
    for (int f : m_sums) cols << Schema::quoted(m_table.fields[size_t(f)].name);
    QVariantList binds;
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QLatin1Char(',')), Schema::quoted(m_table.name));
    if (!m_cond.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + m_cond.sql();
        binds << m_cond.binds();
    }
    struct Sums { qint64 firstRow; std::vector<qint64> values; };
    std::unordered_map<qint64, Sums> groups;
    const size_t n = m_sums.size();
    Status st = m_db.step(sql, binds, QStringLiteral("Reading %1").arg(m_table.name), [&](sqlite3_stmt* s) {
        auto [it, added] = groups.try_emplace(sqlite3_column_int64(s, 0), Sums{sqlite3_column_int64(s, 1), std::vector<qint64>(n, 0)});
        if (!added) it->second.firstRow = std::min(it->second.firstRow, sqlite3_column_int64(s, 1));
        for (size_t i = 0; i < n; ++i) it->second.values[i] += sqlite3_column_int64(s, int(i) + 2);
        return true;
    });
    if (!st.ok()) return st;
    std::vector<std::pair<qint64, Sums>> ordered(std::make_move_iterator(groups.begin()), std::make_move_iterator(groups.end()));
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [key, g] : ordered) {
        Record r(m_table.id);
        r.loadValue(m_group, QVariant(key));
        for (size_t i = 0; i < n; ++i) r.loadValue(m_sums[i], QVariant(g.values[i]));
        r.setStorage(g.firstRow, 0);
        if (!fn(r)) break;
    }
    return {};
}
