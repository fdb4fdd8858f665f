#pragma once
#include "core/BaseExport.h"
#include "core/Catalogue.h"
#include <QVariant>
#include <vector>

// One record of one table: values by field, typed access through the catalogue constants
// (rec.get(PAR::Surname), rec.set(PAR::Surname, ...)). Text is cut to its width and kept
// without trailing blanks; dates, times, money and whole numbers are kept as integers.
class BASE_EXPORT Record {
public:
    explicit Record(TableId table);
    const TableDef& def() const { return *m_def; }
    TableId tableId() const { return m_def->id; }

    template <class V>
    V get(const TypedField<V>& f) const { return convert<V>(m_values[size_t(check(f))]); }
    qint64 get(const TimeField& f) const { return m_values[size_t(check(f))].toLongLong(); }
    template <class V>
    void set(const TypedField<V>& f, const V& v) { setValue(check(f), store(v)); }
    void set(const TextField& f, const char* v) { setValue(check(f), QString::fromUtf8(v)); }
    void set(const IntField& f, int v) { setValue(check(f), qint64(v)); }
    void set(const TimeField& f, qint64 v) { setValue(check(f), v); }

    // Untyped access by field index for the generic machinery (lists, forms, CSV, import).
    const QVariant& value(int field) const { return m_values[size_t(field)]; }
    void setValue(int field, const QVariant& v);
    // For rows read back from storage, which are already cut and trimmed.
    void loadValue(int field, QVariant&& v) { m_values[size_t(field)] = std::move(v); }
    int fieldCount() const { return int(m_values.size()); }

    void clear();                              // blank texts, zero numbers; keeps nothing of the old row
    bool sameValues(const Record& other) const;

    // Storage identity: assigned on insert, used to write the row back or delete it.
    qint64 rowId() const { return m_rowId; }
    qint64 version() const { return m_version; }
    qint64 runId() const { return m_runId; }
    void setStorage(qint64 rowId, qint64 version) { m_rowId = rowId; m_version = version; }
    void setRunId(qint64 run) { m_runId = run; }
    void forgetStorage() { m_rowId = 0; m_version = 0; }

    static QString cutText(const QString& s, int width);  // trailing blanks off, then cut to width

private:
    int check(const FieldRef& f) const {
        Q_ASSERT(f.table == m_def->id);
        return f.index;
    }
    template <class V>
    static V convert(const QVariant& v) {
        if constexpr (std::is_same_v<V, QString>) return v.toString();
        else if constexpr (std::is_same_v<V, Date>) return Date(v.toLongLong());
        else if constexpr (std::is_same_v<V, Money>) return Money::fromCents(v.toLongLong());
        else return v.toLongLong();
    }
    static QVariant store(const QString& v) { return v; }
    static QVariant store(Date d) { return d.serial(); }
    static QVariant store(Money m) { return m.cents(); }
    static QVariant store(qint64 v) { return v; }

    const TableDef* m_def;
    std::vector<QVariant> m_values;
    qint64 m_rowId = 0;
    qint64 m_version = 0;
    qint64 m_runId = 0;
};
