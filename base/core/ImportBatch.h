#pragma once
#include "core/BaseExport.h"
#include "core/Catalogue.h"
#include "core/Status.h"
#include <QStringList>

class Database;

// An import is one batch: the rows it added are the insert entries of its table in a stretch of
// the history, and one more entry after them (no record of its own) names that stretch. The
// batch's id is that entry's number. Undoing a batch deletes exactly its rows, each delete in
// the history as any other, and then records that the batch was undone; a batch one of whose
// rows was changed or deleted since is not undone at all.
namespace ImportBatch {

// Written inside the import's transaction, after its rows: firstEntry and lastEntry are the
// history entries of its first and last row.
BASE_EXPORT Status close(Database& db, const TableDef& t, qint64 firstEntry, qint64 lastEntry, qint64 rows, const QString& source, qint64* id);

struct Undone {
    QString table;         // "INCOME"
    qint64 removed = 0;    // rows deleted
    QStringList changed;   // when refused: each row changed or deleted since, by name
};
// Refused (Conflict) naming the rows changed since, NotFound when id is no batch, Duplicate when
// it was undone already; otherwise every row of the batch is deleted in one transaction.
BASE_EXPORT Status undo(Database& db, qint64 id, Undone* out);

}  // namespace ImportBatch
