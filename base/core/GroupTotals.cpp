#include "core/GroupTotals.h"
#include "core/CheckedSum.h"
#include "core/Schema.h"
#include "core/Statement.h"
#include <algorithm>
#include <cstdint>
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
        sql += QStringLiteral(" WHERE ") + m_cond.sql(m_db.engine());
        binds << m_cond.binds();
    }
    // One slot of running sums per group, in one flat array: a row costs a hash look-up and the
    // additions, with nothing allocated.
    const size_t n = m_sums.size();
    std::unordered_map<qint64, size_t> slotOf;
    std::vector<qint64> keys, firstRows, sums;
    qint64 lastKey = 0;
    size_t last = SIZE_MAX;
    bool tooLarge = false;
    Status st = m_db.step(sql, binds, QStringLiteral("Reading %1").arg(m_table.name), [&](const Row& s) {
        const qint64 key = s.integer(0);
        const qint64 row = s.integer(1);
        if (last == SIZE_MAX || key != lastKey) {
            const auto [it, added] = slotOf.try_emplace(key, keys.size());
            if (added) {
                keys.push_back(key);
                firstRows.push_back(row);
                sums.resize(sums.size() + n, 0);
            }
            last = it->second;
            lastKey = key;
        }
        firstRows[last] = std::min(firstRows[last], row);
        qint64* to = sums.data() + last * n;
        for (size_t i = 0; i < n; ++i)
            if (!CheckedSum::add(to[i], s.integer(int(i) + 2))) {
                tooLarge = true;
                return false;
            }
        return true;
    });
    if (!st.ok()) return st;
    if (tooLarge) return CheckedSum::tooLarge();
    std::vector<size_t> order(keys.size());
    for (size_t g = 0; g < order.size(); ++g) order[g] = g;
    std::sort(order.begin(), order.end(), [&keys](size_t a, size_t b) { return keys[a] < keys[b]; });
    for (const size_t g : order) {
        Record r(m_table.id);
        r.loadValue(m_group, QVariant(keys[g]));
        for (size_t i = 0; i < n; ++i) r.loadValue(m_sums[i], QVariant(sums[g * n + i]));
        r.setStorage(firstRows[g], 0);
        if (!fn(r)) break;
    }
    return {};
}
