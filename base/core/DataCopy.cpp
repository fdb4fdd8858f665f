/*
 * Copies every table except work tables, plus the history of changes, from one database into
 * another, and checks each table's row count afterwards. tablesToCopy describes each table with
 * its columns, a text-or-integer flag per column and the column to page by. readPages feeds pages
 * of rows to copyTable, which writes them with the server's bulk load or with one insert per row.
 * copy opens a read snapshot on the source and a transaction on the target before touching either.
 * It reaches the commit only when every table arrived complete; every earlier return skips it.
 */
#include "core/DataCopy.h"
#include "core/Catalogue.h"
#include "core/Database.h"
#include "core/History.h"
#include "core/Query.h"
#include "core/Schema.h"
#include "core/Statement.h"

namespace DataCopy {

namespace {

// A table as copied: its name, its columns, which of them hold text, and its ordering column.
struct Table {
    QString name;
    QString label;       // as the user knows it
    QStringList columns;
    // Runs parallel to columns, one flag per column: true reads and writes the value as text,
    // false as a 64-bit integer.
    std::vector<bool> text;
    // The column that pages are keyed on; readPages looks it up among columns to find where each
    // row keeps it.
    QString order;
};

std::vector<Table> tablesToCopy() {
    std::vector<Table> out;
    for (const TableDef& t : Catalogue::tables()) {
        if (t.workTable) continue;   // a run's rows belong to the program that made them
        // The name is quoted for SQL while the label keeps the plain name for messages; every
        // register pages by _RecId.
        Table c{Schema::quoted(t.name), t.name, {}, {}, QStringLiteral("_RecId")};
        for (const FieldDef& f : t.fields) {
            c.columns << Schema::quoted(f.name);
            c.text.push_back(Schema::isText(f));
        }
        // _RecId and _Version come last and are copied as they stand, so record identities and
        // versions survive the copy.
        c.columns << QStringLiteral("_RecId") << QStringLiteral("_Version");
        c.text.push_back(false);
        c.text.push_back(false);
        out.push_back(c);
    }
    // The history table goes last, paged by Seq, with the columns and text flags that
    // History::storedColumns gives.
    Table h{QStringLiteral("_HISTORY"), QStringLiteral("the history of changes"), {}, {}, QStringLiteral("Seq")};
    for (const auto& [column, isText] : History::storedColumns()) {
        h.columns << column;
        h.text.push_back(isText);
    }
    out.push_back(h);
    return out;
}

// The callback stops after the single row; on failure *st holds the error and the result stays 0.
qint64 rowCount(Database& db, const Table& t, Status* st) {
    qint64 n = 0;
    *st = db.step(QStringLiteral("SELECT count(*) FROM %1").arg(t.name), {}, QStringLiteral("Counting %1").arg(t.label),
                  [&](const Row& row) { n = row.integer(0); return false; });
    return n;
}

// COPY's text form of one value.
void appendCopyText(QByteArray& out, QByteArrayView v) {
    // Backslash, tab, newline and carriage return are escaped because a tab separates columns and
    // a newline ends a row. For example, the text a, tab, b becomes a, backslash, t, b; every
    // other byte passes through unchanged.
    for (const char c : v) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
}

// Rows read per page; a page shorter than this is the last one.
constexpr int kPage = 5000;

// Reads the source a page at a time, in the order of its identity column, handing on each page.
Status readPages(Database& from, const Table& t, const std::function<Status(const std::vector<QVariantList>&)>& page) {
    // Keyset paging: each query continues after the largest order value already handed on, in that
    // column's order, with the page size bound as LIMIT.
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 > ? ORDER BY %3 LIMIT ?").arg(t.columns.join(QLatin1Char(',')), t.name, t.order);
    const int orderColumn = int(t.columns.indexOf(t.order));
    // Starting below every possible value makes the first query read from the beginning.
    qint64 after = std::numeric_limits<qint64>::min();
    for (;;) {
        std::vector<QVariantList> rows;
        rows.reserve(kPage);
        const Status st = from.step(sql, {after, kPage}, QStringLiteral("Reading %1").arg(t.label), [&](const Row& row) {
            // Each value is read as text or as an integer according to its column's flag, which is
            // also how copyTable writes it.
            QVariantList values;
            values.reserve(t.columns.size());
            for (int i = 0; i < int(t.columns.size()); ++i)
                values << (t.text[size_t(i)] ? QVariant(row.text(i)) : QVariant(row.integer(i)));
            rows.push_back(std::move(values));
            return true;
        });
        if (!st.ok()) return st;
        if (rows.empty()) return Status();
        // Because of ORDER BY, the page's last row holds its largest order value, and the next
        // query begins there.
        after = rows.back()[orderColumn].toLongLong();
        const Status written = page(rows);
        if (!written.ok()) return written;
        // With 12,000 rows the pages hold 5,000, 5,000 and 2,000, and the short third page ends
        // the loop. With exactly 10,000 rows a third query returns nothing, and the empty-page
        // check ends it instead.
        if (int(rows.size()) < kPage) return Status();
    }
}

Status copyTable(Database& from, Database& to, const Table& t) {
    // A server target receives each page as one tab-separated text chunk through copyIn; an
    // embedded target gets one bound INSERT per row.
    if (to.engine() == Database::Engine::Server) {
        // The server's bulk path.
        return readPages(from, t, [&](const std::vector<QVariantList>& rows) {
            QByteArray chunk;
            for (const QVariantList& values : rows) {
                for (int i = 0; i < values.size(); ++i) {
                    if (i) chunk += '\t';
                    // Text goes out as escaped UTF-8, integers as decimal text.
                    if (t.text[size_t(i)]) appendCopyText(chunk, values[i].toString().toUtf8());
                    else chunk += QByteArray::number(values[i].toLongLong());
                }
                chunk += '\n';
            }
            return to.copyIn(t.name, t.columns, chunk, t.label);
        });
    }
    QStringList marks;
    for (qsizetype i = 0; i < t.columns.size(); ++i) marks << QStringLiteral("?");
    // One placeholder per column, in the same order as the values that readPages builds.
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(t.name, t.columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    return readPages(from, t, [&](const std::vector<QVariantList>& rows) {
        for (const QVariantList& values : rows) {
            const Status st = to.step(insert, values, QStringLiteral("Adding to %1").arg(t.label));
            if (!st.ok()) return st;
        }
        return Status();
    });
}

}  // namespace

// Looks for a single row in every copied table, history included. The first table with a row, or
// the first failed read, ends the search; a failed read returns false with *st set.
bool holdsData(Database& db, Status* st) {
    for (const Table& t : tablesToCopy()) {
        bool any = false;
        *st = db.step(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(t.name), {}, QStringLiteral("Reading %1").arg(t.label),
                      [&](const Row&) { any = true; return false; });
        if (!st->ok() || any) return any;
    }
    return false;
}

Outcome copy(Database& from, Database& to, bool replace, const std::function<bool(const QString&)>& progress) {
    Outcome out;
    Status& st = out.status;
    // The same path on the same engine is one database; it is refused as Invalid before anything
    // is read or written.
    if (from.path() == to.path() && from.engine() == to.engine()) {
        st = Status::error(QStringLiteral("The source and the target are the same database."), Status::Invalid);
        return out;
    }
    // full decides both the refusal below and whether the target's tables are emptied before
    // copying.
    const bool full = holdsData(to, &st);
    if (!st.ok()) return out;
    if (full && !replace) {
        st = Status::error(QStringLiteral("%1 holds data already; nothing was copied (--replace replaces it)").arg(to.path()), Status::Duplicate);
        return out;
    }
    // One snapshot of the source: a parish at work on it meanwhile is copied as it was at the start.
    if (!(st = from.exec(Schema::beginSnapshot(from.engine()))).ok()) return out;
    // Declared before tx, so on any return the target's transaction object is destroyed first and
    // the source's snapshot is rolled back after it.
    struct EndSnapshot {
        Database& db;
        ~EndSnapshot() { (void)db.exec(QStringLiteral("ROLLBACK")); }   // it only read
    } endSnapshot{from};
    Transaction tx(to);
    if (!(st = tx.status()).ok()) return out;
    const std::vector<Table> tables = tablesToCopy();
    if (full) {
        for (const Table& t : tables) {
            // _HISTORY is left out of this emptying.
            if (t.name == QLatin1String("_HISTORY")) continue;
            if (!(st = to.exec(QStringLiteral("DELETE FROM %1").arg(t.name))).ok()) return out;
        }
    }
    // Also into an empty target: the history's head then follows the history copied.
    if (!(st = History::replaceAll(to)).ok()) return out;
    for (const Table& t : tables) {
        // progress is asked before each table; an answer of false ends the copy before the commit.
        if (progress && !progress(t.label)) {
            st = Status::error(QStringLiteral("The copy was stopped; nothing was kept."));
            return out;
        }
        // The count is taken inside the source's snapshot, so rows written to the source meanwhile
        // change neither the count nor the rows read.
        const qint64 expected = rowCount(from, t, &st);
        if (!st.ok()) return out;
        if (!(st = copyTable(from, to, t)).ok()) return out;
        const qint64 copied = rowCount(to, t, &st);
        if (!st.ok()) return out;
        // For example, 5,000 rows counted in the source but 4,999 found in the target ends the
        // copy with this message and no commit.
        if (copied != expected) {
            st = Status::error(QStringLiteral("%1: %2 rows were read but %3 arrived; nothing was kept.").arg(t.label).arg(expected).arg(copied));
            return out;
        }
        // continueNumbering is called for each register, never for _HISTORY.
        if (t.name != QLatin1String("_HISTORY") && !(st = to.continueNumbering(t.name)).ok()) return out;
        // tables and rows grow only for tables whose counts matched.
        ++out.tables;
        out.rows += copied;
    }
    // The outcome's status is the commit's result, while its counts stay even when the commit
    // fails.
    st = tx.commit();
    return out;
}

}  // namespace DataCopy
