#pragma once
#include "core/BaseExport.h"
#include "core/Status.h"
#include <QString>
#include <functional>

class Database;

// Moves a parish's whole data from one database to another (the embedded file of a data folder
// or a database server, either way): every register and book with its record identities, and
// the history of changes with its chain. The source is read in one snapshot; the target is
// written in one transaction and checked table by table against the source's row counts.
namespace DataCopy {
struct Outcome {
    Status status;
    qint64 tables = 0;
    qint64 rows = 0;
};
// A target that holds data already is refused unless replace, which empties it first.
// progress (optional) hears the table being copied; returning false stops (nothing is kept).
BASE_EXPORT Outcome copy(Database& from, Database& to, bool replace, const std::function<bool(const QString& table)>& progress = {});
// Whether the database holds any record or history.
BASE_EXPORT bool holdsData(Database& db, Status* st);
}
