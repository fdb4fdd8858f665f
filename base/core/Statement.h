#pragma once
#include "core/BaseExport.h"
#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <sqlite3.h>

struct pg_result;

// One row of a statement's results, read by column (0-based): integers and UTF-8 text, as
// either engine holds them. Valid until the statement steps on. Reading the embedded engine's
// rows stays inline, since bulk readers (CSV export, sums) read every column of every row.
class BASE_EXPORT Row {
public:
    explicit Row(sqlite3_stmt* s) : m_s(s) {}
    Row(const pg_result* r, int row) : m_r(r), m_row(row) {}

    qint64 integer(int c) const { return m_s ? sqlite3_column_int64(m_s, c) : serverInteger(c); }
    QByteArrayView bytes(int c) const {
        if (!m_s) return serverBytes(c);
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(m_s, c));
        return QByteArrayView(t, t ? sqlite3_column_bytes(m_s, c) : 0);
    }
    QString text(int c) const {
        const QByteArrayView b = bytes(c);
        return b.isEmpty() ? QString() : QString::fromUtf8(b);
    }
    // Whether the column holds text (rather than a number) in this row.
    bool holdsText(int c) const { return m_s ? sqlite3_column_type(m_s, c) == SQLITE_TEXT : serverHoldsText(c); }
    bool isNull(int c) const { return m_s ? sqlite3_column_type(m_s, c) == SQLITE_NULL : serverIsNull(c); }

private:
    qint64 serverInteger(int c) const;
    QByteArrayView serverBytes(int c) const;
    bool serverHoldsText(int c) const;
    bool serverIsNull(int c) const;
    sqlite3_stmt* m_s = nullptr;
    const pg_result* m_r = nullptr;
    int m_row = 0;
};

// A prepared statement of either engine. Values are bound from index 1; step() runs it and moves
// to the next row. A statement is reused: reset() ends a run early and clears its values.
class BASE_EXPORT Statement {
public:
    enum Step { HasRow, Done, Failed };
    virtual ~Statement() = default;
    virtual bool bindInt(int index, qint64 v) = 0;
    // The text is copied unless the caller keeps it alive until the statement is reset.
    virtual bool bindText(int index, QByteArrayView utf8, bool keptByCaller = false) = 0;
    bool bind(int index, const QVariant& v);
    virtual Step step() = 0;
    virtual Row row() const = 0;
    virtual void reset() = 0;
    // Still between its first row and its end: a loop further out is reading it.
    virtual bool busy() const = 0;
    // Rows the last run inserted, changed or deleted.
    virtual qint64 changes() const = 0;
};
