#pragma once
#include "core/BaseExport.h"
#include "core/Record.h"
#include "core/Status.h"
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

class Database;
class Row;

// The history of every insert, change and delete made through the storage layer: one row per
// record written in the same transaction as the record, chained by hashes so that a row edited
// outside the program is noticed. Work tables are not recorded; password fields are recorded as
// changed without their values.
namespace History {

// Recorded in place of a password's value.
inline constexpr const char* kChanged = "changed";

// Restore: a deleted record put back (an insert that names the delete it undoes). Baseline: a
// record that was there before the history kept it, taken in as it was found.
enum class Action { Insert, Change, Delete, Restore, Baseline };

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
    qint64 restores = 0; // for a restore, the delete entry it put back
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

// The connection refuses changes and deletes of the history (done by Database on opening a
// connection that writes). Refused, so that nothing is written on top of them: a trigger or
// rule that Vesperon did not make, and a history that no longer reaches its head or the
// anchor file (whose anchor is brought up to date here otherwise).
BASE_EXPORT Status install(Database& db);
// The stored columns in order, each with whether it holds text (for copying the history whole).
BASE_EXPORT std::vector<std::pair<QString, bool>> storedColumns();
// Empties the history, for a copy of a whole parish's data that replaces what was there.
BASE_EXPORT Status replaceAll(Database& db);

// The Fields of a history row (JSON): an insert lists the fields it filled in, a change those
// whose stored value differs from the record's, a delete every field; empty when there is
// nothing to tell. Rows read from storage carry the table's fields first, in catalogue order.
BASE_EXPORT QByteArray insertFields(const Record& r);
BASE_EXPORT QByteArray insertFields(const TableDef& t, const Row& row);
BASE_EXPORT QByteArray changeFields(const Row& stored, const Record& now);
BASE_EXPORT QByteArray deleteFields(const TableDef& t, const Row& stored);
// A history row's Fields read back, in order; *restores (optional) hears the delete entry a
// restore names.
BASE_EXPORT QList<FieldChange> fieldsOf(QByteArrayView fields, qint64* restores = nullptr);
// The Fields of an entry that names no record of its own (an import's batch): each name with
// its value, read back by fieldsOf() as the values after.
BASE_EXPORT QByteArray notedFields(const QList<std::pair<QString, QVariant>>& values);
// Adds one row to the end of the chain; the caller's transaction holds the write with it.
BASE_EXPORT Status append(Database& db, const TableDef& t, qint64 recId, Action action, const QByteArray& fields);
// The Fields of a restore: the delete entry it puts back first, then the insert's fields.
BASE_EXPORT QByteArray restoreFields(qint64 deleteEntry, const QByteArray& insertFields);

struct Filter {
    QString table;
    std::optional<qint64> recordId;
    QString user;
    std::optional<QDate> since;
    std::optional<Action> action;
};
// Newest first.
BASE_EXPORT Status read(Database& db, const Filter& filter, QList<Entry>* out);

// The end of the chain, kept apart from its rows so that rows cut from the end, or a chain
// written anew, show: in the database itself (written in the transaction of the last row),
// in a file beside an embedded database, and on paper or in an e-mail as text() prints it.
struct Anchor {
    qint64 entries = 0;   // the number of the last entry (0: no history yet)
    QByteArray hash;      // that entry's hash in hex; one written down may be shortened
    // "1234:3fa9c2e18b7d40aa51c6" (a shortened hash, enough to tell chains apart).
    BASE_EXPORT QString text() const;
    // The same form, the hash at least 16 digits long; nullopt for anything else.
    BASE_EXPORT static std::optional<Anchor> parse(const QString& text);
};
// The file beside an embedded database that keeps its anchor as of the last time the database
// was opened for writing.
BASE_EXPORT QString anchorFile(const QString& databaseFile);

struct Checks {
    // Every record of the registers compared with the state its history ends in (slower).
    bool deep = false;
    // An anchor written down earlier: the chain must still hold that entry, unchanged.
    std::optional<Anchor> anchor;
};
// Walks the chain; a row changed, removed or added outside the program fails with the first
// row that does not fit; so do rows cut from the end or all of them, the table dropped, the
// numbers shifted and a chain that no longer reaches the head the database, the anchor file
// beside it or checks.anchor keeps, and a trigger or rule that Vesperon did not make. A file
// from before the history passes. *notes (optional) hears the objects that are not Vesperon's
// but change nothing (views, tables), one line each.
BASE_EXPORT Status verify(Database& db, const Checks& checks = {}, QStringList* notes = nullptr);
// The anchor of a chain that verify() finds whole.
BASE_EXPORT Status anchor(Database& db, Anchor* out);
// Moves the database's head to the end of the chain when the transaction added to it; Database
// calls it as every transaction commits (the head is written once per transaction, not per row).
BASE_EXPORT Status writeHead(Database& db);

// Puts a deleted record back from its delete row, as a new record whose history starts with a
// restore naming that delete. A record is put back once. *restored (optional) hears the
// record as stored.
BASE_EXPORT Status restore(Database& db, qint64 seq, Record* restored = nullptr);

// The deleted records not put back since, newest first.
BASE_EXPORT Status deletedRecords(Database& db, QList<Entry>* out);
// Whether the logged-in user may see the history and put records back (the administrators).
BASE_EXPORT bool mayView();

BASE_EXPORT QString actionName(Action a);   // "insert", "change", "delete", "restore"
BASE_EXPORT QString describe(const FieldChange& c);   // "SURNAME: Smith -> Smyth"
// The same with dates, times and amounts as the screens show them ("Date: 2026/04/11 -> ...").
BASE_EXPORT QString describe(const QString& table, const FieldChange& c);

}  // namespace History
