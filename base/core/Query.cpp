#include "core/Query.h"
#include "core/Schema.h"
#include "core/Statement.h"
#include <limits>

namespace {
// A field as it orders and compares: text case-blind.
QString column(Database::Engine e, const FieldDef& f) {
    return Schema::isText(f) ? Schema::caseBlind(e, Schema::quoted(f.name)) : Schema::quoted(f.name);
}
QString mark(Database::Engine e, const FieldDef& f) {
    return Schema::isText(f) ? Schema::caseBlindValue(e) : QStringLiteral("?");
}
}  // namespace

Cond Cond::compare(const FieldRef& f, const char* op, const QVariant& v) {
    const FieldDef& d = f.def();
    Cond c;
    c.m_sql = c.m_server = QStringLiteral("%1 %2 ?").arg(Schema::quoted(d.name), QString::fromLatin1(op));
    c.m_binds << (Schema::isText(d) ? QVariant(Record::cutText(v.toString(), d.type == FieldType::Text ? d.width : 0)) : QVariant(v.toLongLong()));
    return c;
}

Cond Cond::startsWith(const TextField& f, const QString& prefix) {
    Cond c;
    // substr comparison keeps LIKE's wildcards out of the user's text.
    const QString start = QStringLiteral("substr(%1,1,?)").arg(Schema::quoted(f.def().name));
    for (const Database::Engine e : {Database::Engine::Embedded, Database::Engine::Server})
        (e == Database::Engine::Server ? c.m_server : c.m_sql) = QStringLiteral("%1 = %2").arg(Schema::caseBlind(e, start), Schema::caseBlindValue(e));
    const QString p = Record::cutText(prefix, f.def().width);
    c.m_binds << qint64(p.size()) << p;
    return c;
}

Cond Cond::join(const Cond& o, const char* op) const {
    if (isEmpty()) return o;
    if (o.isEmpty()) return *this;
    Cond c;
    c.m_sql = QStringLiteral("(%1)%2(%3)").arg(m_sql, QString::fromLatin1(op), o.m_sql);
    c.m_server = QStringLiteral("(%1)%2(%3)").arg(m_server, QString::fromLatin1(op), o.m_server);
    c.m_binds = m_binds + o.m_binds;
    return c;
}

Cond Cond::operator!() const {
    if (isEmpty()) return *this;
    Cond c;
    c.m_sql = QStringLiteral("NOT (%1)").arg(m_sql);
    c.m_server = QStringLiteral("NOT (%1)").arg(m_server);
    c.m_binds = m_binds;
    return c;
}

Query::Query(Database& db, TableId table) : m_db(db), m_table(Catalogue::table(table)) {}

Query& Query::where(const Cond& c) { m_cond = m_cond && c; return *this; }

Query& Query::orderBy(const KeyRef& key, bool reverse) {
    m_order.clear();
    for (const KeyPart& p : key.def().parts) m_order.push_back({p.field, p.descending});
    m_uniqueOrder = key.def().unique && !m_table.workTable;
    m_reverse = reverse;
    return *this;
}

Query& Query::orderBy(const FieldRef& field, bool descending) {
    m_order = {{field.index, descending}};
    m_uniqueOrder = false;
    m_reverse = false;
    return *this;
}

Query& Query::reversed(bool reverse) { m_reverse = reverse; return *this; }
Query& Query::run(qint64 runId) { m_runId = runId; return *this; }
Query& Query::after(const Record& r) { m_seek = r; m_seekForward = true; return *this; }
Query& Query::before(const Record& r) { m_seek = r; m_seekForward = false; return *this; }
Query& Query::from(const QVariantList& leadingValues) { m_from = leadingValues; return *this; }
Query& Query::limit(qint64 n) { m_limit = n; return *this; }
Query& Query::offset(qint64 n) { m_offset = n; return *this; }

Query& Query::only(const std::vector<int>& fields) {
    m_wanted.assign(m_table.fields.size(), false);
    for (const int f : fields) m_wanted[size_t(f)] = true;
    return *this;
}

// The fields in record order, then _RecId and _Version; a field not wanted is read as NULL, so
// that every column keeps its place. The order's fields are always read: paging seeks from them.
QString Query::columns() const {
    if (m_wanted.empty()) return Schema::columnList(m_table);
    std::vector<bool> wanted = m_wanted;
    for (const Part& p : m_order) wanted[size_t(p.field)] = true;
    QStringList cols;
    for (size_t i = 0; i < m_table.fields.size(); ++i) cols << (wanted[i] ? Schema::quoted(m_table.fields[i].name) : QStringLiteral("NULL"));
    cols << QStringLiteral("_RecId") << QStringLiteral("_Version");
    return cols.join(QLatin1Char(','));
}

QString Query::orderSql() const {
    QStringList parts;
    for (const Part& p : m_order)
        parts << column(m_db.engine(), m_table.fields[size_t(p.field)]) + ((p.descending != m_reverse) ? QStringLiteral(" DESC") : QString());
    // Equal keys keep a stable order by the row's identity; a unique key has none equal, and
    // without the identity a server reads the key's own index in order rather than sorting.
    if (!m_uniqueOrder) parts << (m_reverse ? QStringLiteral("_RecId DESC") : QStringLiteral("_RecId"));
    return parts.join(QLatin1Char(','));
}

// Rows strictly beyond r in the current order: (a > x) OR (a = x AND b > y) OR ...
QString Query::seekSql(const Record& r, bool forward, QVariantList* binds) const {
    struct Comp { QString col; QString mark; bool desc; QVariant value; };
    const Database::Engine e = m_db.engine();
    std::vector<Comp> comps;
    for (const Part& p : m_order) {
        const FieldDef& f = m_table.fields[size_t(p.field)];
        comps.push_back({column(e, f), mark(e, f), p.descending != m_reverse, r.value(p.field)});
    }
    comps.push_back({QStringLiteral("_RecId"), QStringLiteral("?"), m_reverse, r.rowId()});
    QStringList ors;
    // The OR chain alone makes SQLite walk the index from its start; the redundant bound on the
    // leading component lets it seek straight to r.
    QString bound;
    if (comps.size() > 1) {
        const bool greater = comps[0].desc != !forward;
        bound = comps[0].col + (greater ? QStringLiteral(" <= ") : QStringLiteral(" >= ")) + comps[0].mark + QStringLiteral(" AND ");
        *binds << comps[0].value;
    }
    for (size_t i = 0; i < comps.size(); ++i) {
        QStringList ands;
        for (size_t j = 0; j < i; ++j) {
            ands << comps[j].col + QStringLiteral(" = ") + comps[j].mark;
            *binds << comps[j].value;
        }
        const bool greater = comps[i].desc != !forward;
        ands << comps[i].col + (greater ? QStringLiteral(" < ") : QStringLiteral(" > ")) + comps[i].mark;
        *binds << comps[i].value;
        ors << QLatin1Char('(') + ands.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    }
    return QLatin1Char('(') + bound + QLatin1Char('(') + ors.join(QStringLiteral(" OR ")) + QStringLiteral("))");
}

QString Query::whereSql(QVariantList* binds, bool withSeek) const {
    QStringList parts;
    if (m_table.workTable) {
        parts << QStringLiteral("_RunId = ?");
        *binds << m_runId;
    }
    if (!m_cond.isEmpty()) {
        parts << m_cond.sql(m_db.engine());
        *binds << m_cond.binds();
    }
    if (withSeek && !m_from.isEmpty()) {
        // Leading components at or beyond the values given (a locator's jump).
        QStringList ors;
        QStringList eqs;
        QVariantList eqBinds;
        QVariantList orBinds;
        const int n = int(qMin<qsizetype>(m_from.size(), qsizetype(m_order.size())));
        for (int i = 0; i < n; ++i) {
            const FieldDef& f = m_table.fields[size_t(m_order[size_t(i)].field)];
            const bool desc = m_order[size_t(i)].descending != m_reverse;
            const QVariant v = Schema::isText(f) ? QVariant(Record::cutText(m_from[i].toString(), f.width)) : QVariant(m_from[i].toLongLong());
            const Database::Engine e = m_db.engine();
            const QString cmp = (i == n - 1) ? (desc ? QStringLiteral(" <= ") : QStringLiteral(" >= ")) : (desc ? QStringLiteral(" < ") : QStringLiteral(" > "));
            QStringList ands = eqs;
            ands << column(e, f) + cmp + mark(e, f);
            ors << QLatin1Char('(') + ands.join(QStringLiteral(" AND ")) + QLatin1Char(')');
            orBinds << eqBinds << v;
            eqs << column(e, f) + QStringLiteral(" = ") + mark(e, f);
            eqBinds << v;
        }
        if (n > 1) {
            // Same seek-friendly leading bound as in seekSql().
            const FieldDef& f = m_table.fields[size_t(m_order[0].field)];
            const bool desc = m_order[0].descending != m_reverse;
            parts << column(m_db.engine(), f) + (desc ? QStringLiteral(" <= ") : QStringLiteral(" >= ")) + mark(m_db.engine(), f);
            *binds << (Schema::isText(f) ? QVariant(Record::cutText(m_from[0].toString(), f.width)) : QVariant(m_from[0].toLongLong()));
        }
        if (!ors.isEmpty()) parts << QLatin1Char('(') + ors.join(QStringLiteral(" OR ")) + QLatin1Char(')');
        *binds << orBinds;
    }
    if (withSeek && m_seek) parts << seekSql(*m_seek, m_seekForward, binds);
    return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

qint64 Query::count(Status* st) {
    QVariantList binds;
    const QString sql = QStringLiteral("SELECT count(*) FROM %1%2").arg(Schema::quoted(m_table.name), whereSql(&binds, true));
    qint64 n = 0;
    const Status local = m_db.step(sql, binds, QStringLiteral("Counting %1").arg(m_table.name), [&n](const Row& row) {
        n = row.integer(0);
        return false;
    });
    if (st) *st = local;
    return n;
}

qint64 Query::quickCount(Status* st, bool* estimated) {
    *estimated = false;
    if (m_db.engine() == Database::Engine::Server && m_cond.isEmpty() && !m_table.workTable && m_from.isEmpty() && !m_seek) {
        // Counting a server's table reads all of it; its statistics say about how many rows it has.
        qint64 rows = -1;
        const Status local = m_db.step(Schema::estimatedRowsQuery(), {Schema::quoted(m_table.name)},
                                       QStringLiteral("Counting %1").arg(m_table.name), [&](const Row& row) { rows = row.integer(0); return false; });
        if (!local.ok()) {
            if (st) *st = local;
            return 0;
        }
        if (rows >= 100000) {
            *estimated = true;
            if (st) *st = Status();
            return rows;
        }
    }
    return count(st);
}

Status Query::forEach(const std::function<bool(const Record&)>& fn) {
    Record r(m_table.id);
    return forEachRow([&](const Row& row) {
        Database::readRow(row, r);
        r.setRunId(m_runId);
        return fn(r);
    });
}

Status Query::forEachRow(const std::function<bool(const Row&)>& fn) {
    // A server hands over a statement's rows all at once: a whole table is read a window at a
    // time instead, each window starting after the last row of the one before.
    if (m_db.engine() == Database::Engine::Server && m_limit < 0 && m_offset == 0) {
        constexpr qint64 kWindow = 5000;
        Query window = *this;
        window.m_limit = kWindow;
        for (;;) {
            qint64 rows = 0;
            bool stopped = false;
            Record last(m_table.id);
            const Status st = window.rows([&](const Row& row) {
                if (!fn(row)) {
                    stopped = true;
                    return false;
                }
                if (++rows == kWindow) Database::readRow(row, last);
                return true;
            });
            if (!st.ok() || stopped || rows < kWindow) return st;
            window.m_seek = last;
            window.m_seekForward = true;
        }
    }
    return rows(fn);
}

Status Query::rows(const std::function<bool(const Row&)>& fn) {
    QVariantList binds;
    QString sql = QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
                      .arg(columns(), Schema::quoted(m_table.name), whereSql(&binds, true), orderSql());
    // Bound, not written into the text: every page of a list is the one cached statement.
    if (m_limit >= 0 || m_offset > 0) {
        sql += QStringLiteral(" LIMIT ? OFFSET ?");
        // No limit is the largest (a server refuses a negative one).
        binds << (m_limit >= 0 ? m_limit : std::numeric_limits<qint64>::max()) << m_offset;
    }
    return m_db.step(sql, binds, QStringLiteral("Reading %1").arg(m_table.name), fn);
}

std::vector<Record> Query::fetch(Status* st) {
    std::vector<Record> out;
    const Status s = forEach([&](const Record& r) { out.push_back(r); return true; });
    if (st) *st = s;
    return out;
}

qint64 Query::positionOf(const Record& r, Status* st) {
    const std::optional<Record> savedSeek = m_seek;
    const bool savedDir = m_seekForward;
    const bool savedReverse = m_reverse;
    // Rows before r in this order are the rows after it in the reversed order.
    m_reverse = !m_reverse;
    m_seek = r;
    m_seekForward = true;
    const qint64 n = count(st);
    m_seek = savedSeek;
    m_seekForward = savedDir;
    m_reverse = savedReverse;
    return n;
}
