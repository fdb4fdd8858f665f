/*
 * Records an import as one history entry that names the stretch of insert entries its rows made,
 * and undoes such a batch by deleting those rows. close() appends that entry with record id 0,
 * holding the file, the row count and the first and last entry numbers as noted fields. undo()
 * finds the entry by its number and, inside one transaction, checks that no undo entry already
 * names it. It then gathers the record ids of the table's inserts in that stretch and reloads each
 * one. Only when every row is still present and unchanged are they all removed and an undo entry
 * appended before commit.
 */
#include "core/ImportBatch.h"
#include "core/Database.h"
#include "core/History.h"
#include "core/Statement.h"
#include <optional>

namespace ImportBatch {

namespace {
// The entry's fields, as the history's readers show them ("Imported rows: 250").
const QString kSource = QStringLiteral("Imported file");
const QString kRows = QStringLiteral("Imported rows");
const QString kFirst = QStringLiteral("First entry");
const QString kLast = QStringLiteral("Last entry");
const QString kUndone = QStringLiteral("Undone import");
const QString kRemoved = QStringLiteral("Removed rows");

// Noted fields come back from fieldsOf() as after values, so each name maps to its after value; a
// name given twice keeps the later one.
QHash<QString, QVariant> valuesOf(QByteArrayView fields) {
    QHash<QString, QVariant> out;
    for (const History::FieldChange& c : History::fieldsOf(fields)) out.insert(c.field, c.after);
    return out;
}

const QString kReading = QStringLiteral("Reading the history");

// A row as a user finds it again: by its record number, else by its unique key, else by its
// first text.
QString named(const Record& r) {
    const TableDef& t = r.def();
    const QString label = Catalogue::recordLabel(t.id);
    if (t.autoNumber >= 0) return QStringLiteral("%1 %2").arg(label).arg(r.value(t.autoNumber).toLongLong());
    // Only the first unique key is used, because the loop returns on it; its parts are joined with
    // ", " after the label.
    for (const KeyDef& k : t.keys) {
        if (!k.unique) continue;
        QStringList values;
        for (const KeyPart& p : k.parts) values << r.value(p.field).toString();
        return QStringLiteral("%1 %2").arg(label, values.join(QStringLiteral(", ")));
    }
    // With neither an auto number nor a unique key, the first text field that is not empty is
    // quoted; a record with none is named by its label alone.
    for (int i = 0; i < int(t.fields.size()); ++i)
        if (t.fields[size_t(i)].type == FieldType::Text && !r.value(i).toString().isEmpty()) return QStringLiteral("%1 \"%2\"").arg(label, r.value(i).toString());
    return label;
}
}  // namespace

Status close(Database& db, const TableDef& t, qint64 firstEntry, qint64 lastEntry, qint64 rows, const QString& source, qint64* id) {
    // Record id 0 marks an entry with no record of its own, which undo() relies on to tell the
    // batch entry apart from its rows' inserts.
    const Status st = History::append(db, t, 0, History::Action::Insert,
                                      History::notedFields({{kSource, source}, {kRows, rows}, {kFirst, firstEntry}, {kLast, lastEntry}}));
    // After the append, the chain's last sequence number is the entry just written, and it becomes
    // the batch's id.
    if (st.ok()) *id = db.historyChain().lastSeq;
    return st;
}

Status undo(Database& db, qint64 id, Undone* out) {
    *out = Undone();
    const Status none = Status::error(QStringLiteral("There is no import %1.").arg(id), Status::NotFound);
    Status st;
    // Without a history table no batch can exist, so the answer is NotFound; a failure of the
    // check itself is passed on instead.
    if (!db.hasTable(QStringLiteral("_HISTORY"), &st)) return st.ok() ? none : st;
    std::optional<QHash<QString, QVariant>> batch;
    const QString insert = History::actionName(History::Action::Insert), change = History::actionName(History::Action::Change);
    // Only an insert entry with record id 0 at this number is a batch; the callback takes the
    // first matching row.
    st = db.step(QStringLiteral("SELECT TableName, Fields FROM _HISTORY WHERE Seq = ? AND RecId = 0 AND Action = ?"), {id, insert}, kReading,
                 [&](const Row& row) {
                     out->table = row.text(0);
                     batch = valuesOf(row.bytes(1));
                     return false;
                 });
    if (!st.ok()) return st;
    // An entry without both ends of its stretch cannot be undone, so it counts as no batch.
    if (!batch || !batch->contains(kFirst) || !batch->contains(kLast)) return none;
    const TableDef* t = Catalogue::find(out->table);
    if (!t) return Status::error(QStringLiteral("Import %1 loaded a table this program no longer has.").arg(id), Status::Invalid);

    Transaction tx(db);
    if (!tx.status().ok()) return tx.status();
    bool undone = false;
    // An undo is recorded as a change entry with record id 0 for the same table, whose Undone
    // field holds the batch id; the read stops at the first one that matches.
    st = db.step(QStringLiteral("SELECT Fields FROM _HISTORY WHERE RecId = 0 AND Action = ? AND TableName = ?"), {change, t->name}, kReading,
                 [&](const Row& row) {
                     undone = valuesOf(row.bytes(0)).value(kUndone).toLongLong() == id;
                     return !undone;
                 });
    if (!st.ok()) return st;
    if (undone) return Status::error(QStringLiteral("Import %1 was undone already.").arg(id), Status::Duplicate);

    std::vector<qint64> ids;
    // The range is inclusive and limited to inserts that have a record, so the batch entry and any
    // restores are left out; ordering by Seq keeps the rows in the order they were added.
    st = db.step(QStringLiteral("SELECT RecId FROM _HISTORY WHERE Seq >= ? AND Seq <= ? AND TableName = ? AND Action = ? AND RecId <> 0 ORDER BY Seq"),
                 {batch->value(kFirst).toLongLong(), batch->value(kLast).toLongLong(), t->name, insert}, kReading, [&](const Row& row) {
                     ids.push_back(row.integer(0));
                     return true;
                 });
    if (!st.ok()) return st;
    // Read first, all of them: a row changed since the import is the user's later work, and
    // undoing half a batch would leave neither the old state nor the new.
    std::vector<Record> rows;
    rows.reserve(ids.size());
    for (const qint64 recId : ids) {
        Record r(t->id);
        r.setStorage(recId, 0);
        st = db.reload(r);
        // For a row deleted since, the newest delete entry (read() gives newest first) supplies
        // the row's last values, so the message can name it and the user who deleted it.
        if (st.code() == Status::Deleted) {
            History::Filter f;
            f.table = t->name;
            f.recordId = recId;
            f.action = History::Action::Delete;
            QList<History::Entry> deletes;
            if (!(st = History::read(db, f, &deletes)).ok()) return st;
            Record gone(t->id);
            if (!deletes.isEmpty())
                for (const History::FieldChange& c : std::as_const(deletes.front().fields))
                    if (const int i = t->fieldIndex(c.field); i >= 0) gone.setValue(i, c.before);
            out->changed << QStringLiteral("%1 was deleted since%2").arg(named(gone), deletes.isEmpty() ? QString() : QStringLiteral(" (by %1)").arg(deletes.front().user));
            continue;
        }
        if (!st.ok()) return st;
        // A row still at version 1 is taken as unchanged since its insert; any other version
        // counts as later work.
        if (r.version() != 1) out->changed << QStringLiteral("%1 was changed since").arg(named(r));
        rows.push_back(r);
    }
    // For example, 2 altered rows out of 250 give "2 of the 250 rows of import 7 were changed or
    // deleted since it was made; nothing was undone", returned before any removal and without
    // commit.
    if (!out->changed.isEmpty())
        return Status::error(QStringLiteral("%1 of the %2 rows of import %3 were changed or deleted since it was made; nothing was undone")
                                 .arg(out->changed.size()).arg(ids.size()).arg(id),
                             Status::Conflict);
    // The first failed removal returns before the commit, so the undo is never recorded half done.
    for (const Record& r : rows)
        if (!(st = db.remove(r)).ok()) return st;
    out->removed = qint64(rows.size());
    // The undo entry is written in the same transaction as the removals, so a later undo of the
    // same id finds it and answers Duplicate.
    if (!(st = History::append(db, *t, 0, History::Action::Change, History::notedFields({{kUndone, id}, {kRemoved, out->removed}}))).ok()) return st;
    return tx.commit();
}

}  // namespace ImportBatch
