#pragma once
#include "core/BaseExport.h"
#include "core/Record.h"
#include "core/Status.h"
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class Database;

// The history of every insert, change and delete made through the storage layer: one row per
// record written in the same transaction as the record, chained by hashes so that a row edited
// outside the program is noticed. Work tables are not recorded; password fields are recorded as
// changed without their values.
namespace History {

inline constexpr const char* kTable = "_HISTORY";
// Recorded in place of a password's value.
inline constexpr const char* kChanged = "changed";

enum class Action { Insert, Change, Delete };

struct FieldChange {
    QString field;       // "SURNAME"
    QVariant before;     // invalid for an insert
    QVariant after;      // invalid for a delete
};

struct Entry {
    qint64 seq = 0;
    QString table;       // "PARISHN"
    qint64 recordId = 0; // the row's storage identity
    Action action = Action::Insert;
    QString user;
    QDateTime at;        // local time
    QList<FieldChange> fields;
};

// Who the writes are recorded against: the name given here (the command line's --user or the
// system account), else the logged-in user, else the system account.
BASE_EXPORT void setUser(const QString& name);
BASE_EXPORT QString user();
BASE_EXPORT QString systemAccount();

BASE_EXPORT bool recorded(const TableDef& t);
// Makes the history's table where it is missing (done with the schema, and by the first write).
BASE_EXPORT Status ensureTable(Database& db);
BASE_EXPORT bool isSecret(const FieldDef& f);

// Makes the connection record every insert, change and delete of the tables the history
// keeps, whatever statement makes it (done by Database when it opens a file for writing).
// The history itself refuses changes and deletes through the connection.
BASE_EXPORT Status install(Database& db);

struct Filter {
    QString table;
    std::optional<qint64> recordId;
    QString user;
    std::optional<QDate> since;
    std::optional<Action> action;
};
// Newest first.
BASE_EXPORT Status read(Database& db, const Filter& filter, QList<Entry>* out);

// Walks the chain; a row changed, removed or added outside the program fails with the first
// row that does not fit. A file without a history passes.
BASE_EXPORT Status verify(Database& db);

// Puts a deleted record back from its delete row, as a new insert (so it gets a history row of
// its own). *restored (optional) hears the record as stored.
BASE_EXPORT Status restore(Database& db, qint64 seq, Record* restored = nullptr);

BASE_EXPORT QString actionName(Action a);   // "insert", "change", "delete"
BASE_EXPORT QString describe(const FieldChange& c);   // "SURNAME: Smith -> Smyth"

}  // namespace History
