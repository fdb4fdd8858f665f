#pragma once
#include "core/BaseExport.h"
#include "core/Database.h"
#include <functional>
#include <vector>

// A condition over one table's fields, built from catalogue constants with bound values; no
// text from outside ever becomes SQL.
class BASE_EXPORT Cond {
public:
    Cond() = default;  // matches every record
    static Cond compare(const FieldRef& f, const char* op, const QVariant& v);
    template <class V>
    static Cond eq(const TypedField<V>& f, const V& v) { return compare(f, "=", raw(v)); }
    static Cond eq(const TextField& f, const char* v) { return compare(f, "=", QString::fromUtf8(v)); }
    template <class V>
    static Cond ne(const TypedField<V>& f, const V& v) { return compare(f, "<>", raw(v)); }
    static Cond ne(const TextField& f, const char* v) { return compare(f, "<>", QString::fromUtf8(v)); }
    template <class V>
    static Cond ge(const TypedField<V>& f, const V& v) { return compare(f, ">=", raw(v)); }
    template <class V>
    static Cond le(const TypedField<V>& f, const V& v) { return compare(f, "<=", raw(v)); }
    template <class V>
    static Cond gt(const TypedField<V>& f, const V& v) { return compare(f, ">", raw(v)); }
    template <class V>
    static Cond lt(const TypedField<V>& f, const V& v) { return compare(f, "<", raw(v)); }
    template <class V>
    static Cond between(const TypedField<V>& f, const V& lo, const V& hi) { return ge(f, lo) && le(f, hi); }
    // Text that starts with the given text, case-blind (incremental locators, look-ups).
    static Cond startsWith(const TextField& f, const QString& prefix);

    Cond operator&&(const Cond& o) const { return join(o, " AND "); }
    Cond operator||(const Cond& o) const { return join(o, " OR "); }
    Cond operator!() const;

    bool isEmpty() const { return m_sql.isEmpty(); }
    // The text for the engine that runs it (they differ only where text compares case-blind).
    const QString& sql(Database::Engine e) const { return e == Database::Engine::Server ? m_server : m_sql; }
    // Equal conditions: the same text and the same values.
    bool operator==(const Cond& o) const { return m_sql == o.m_sql && m_binds == o.m_binds; }
    const QVariantList& binds() const { return m_binds; }

    static QVariant raw(const QString& v) { return v; }
    static QVariant raw(Date d) { return d.serial(); }
    static QVariant raw(Money m) { return m.cents(); }
    static QVariant raw(qint64 v) { return v; }

private:
    Cond join(const Cond& o, const char* op) const;
    QString m_sql;
    QString m_server;
    QVariantList m_binds;
};

// Reads one table in a key order (or by one column), under a condition, a window at a time.
class BASE_EXPORT Query {
public:
    Query(Database& db, TableId table);
    Query& where(const Cond& c);
    Query& orderBy(const KeyRef& key, bool reverse = false);
    Query& orderBy(const FieldRef& field, bool descending = false);  // column-header sort
    Query& reversed(bool reverse = true);
    Query& run(qint64 runId);           // work tables: only this run's rows
    Query& after(const Record& r);      // rows strictly after r in the order (keyset paging)
    Query& before(const Record& r);     // rows strictly before r; pair with reversed()
    Query& from(const QVariantList& leadingValues);  // rows at or after these key values
    Query& limit(qint64 n);
    Query& offset(qint64 n);            // skips n rows first (a list's scroll-bar jump)
    // Reads only these fields (and those the order needs); the others come back empty. Bulk
    // readers that show a few columns of wide records (the CSV export) move far fewer bytes.
    Query& only(const std::vector<int>& fields);

    qint64 count(Status* st = nullptr);
    // The count at once: a server's own estimate for a large table read whole (*estimated then
    // true), else the exact count.
    qint64 quickCount(Status* st, bool* estimated);
    std::vector<Record> fetch(Status* st = nullptr);
    // Calls fn for each record in order until it returns false.
    Status forEach(const std::function<bool(const Record&)>& fn);
    // The same rows as the statement holds them, columns as Schema::columnList gives them (the
    // fields in record order, then _RecId and _Version): for bulk readers such as the CSV export
    // that would otherwise convert every value twice.
    Status forEachRow(const std::function<bool(const Row&)>& fn);
    // Index (0-based) of r in the ordered, filtered list.
    qint64 positionOf(const Record& r, Status* st = nullptr);

private:
    struct Part { int field; bool descending; };
    Status rows(const std::function<bool(const Row&)>& fn);   // one statement
    QString whereSql(QVariantList* binds, bool withSeek) const;
    QString orderSql() const;
    QString seekSql(const Record& r, bool forward, QVariantList* binds) const;
    QString columns() const;

    Database& m_db;
    const TableDef& m_table;
    Cond m_cond;
    std::vector<Part> m_order;
    bool m_uniqueOrder = false;   // a unique key's order: no two rows tie
    bool m_reverse = false;
    qint64 m_runId = 0;
    qint64 m_limit = -1;
    qint64 m_offset = 0;
    std::optional<Record> m_seek;
    bool m_seekForward = true;
    QVariantList m_from;
    std::vector<bool> m_wanted;   // empty: every field
};
