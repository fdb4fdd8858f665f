#include "core/History.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/Schema.h"
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QTimeZone>
#include <sqlite3.h>

namespace History {

namespace {

QMutex g_userMutex;
QString g_user;

const QString kCreate = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS _HISTORY (Seq INTEGER PRIMARY KEY AUTOINCREMENT, TableName TEXT NOT NULL, "
    "RecId INTEGER NOT NULL, Action TEXT NOT NULL, UserName TEXT NOT NULL, At TEXT NOT NULL, "
    "Fields TEXT NOT NULL, PrevHash TEXT NOT NULL, Hash TEXT NOT NULL)");
const QString kCreateIndex = QStringLiteral("CREATE INDEX IF NOT EXISTS \"_HISTORY:RECORD\" ON _HISTORY (TableName, RecId, Seq)");
const QString kTimeFormat = QStringLiteral("yyyy/MM/dd HH:mm:ss.zzz");

QString columnText(sqlite3_stmt* s, int i) {
    const int bytes = sqlite3_column_bytes(s, i);
    return bytes ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)), bytes) : QString();
}

std::optional<Action> actionFrom(const QString& name) {
    if (name == QLatin1String("insert")) return Action::Insert;
    if (name == QLatin1String("change")) return Action::Change;
    if (name == QLatin1String("delete")) return Action::Delete;
    return std::nullopt;
}

QVariant variantOf(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    return QVariant(qint64(v.toInteger()));
}

// Every column the chain protects, the previous row's hash first.
QString hashOf(const QString& prev, const QString& table, qint64 recId, const QString& action, const QString& user,
               const QString& at, const QString& fields) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    const QChar sep(0x1f);
    h.addData(QStringList{prev, table, QString::number(recId), action, user, at, fields}.join(sep).toUtf8());
    return QString::fromLatin1(h.result().toHex());
}

Entry entryFrom(sqlite3_stmt* s) {
    Entry e;
    e.seq = sqlite3_column_int64(s, 0);
    e.table = columnText(s, 1);
    e.recordId = sqlite3_column_int64(s, 2);
    e.action = actionFrom(columnText(s, 3)).value_or(Action::Change);
    e.user = columnText(s, 4);
    // Stored in UTC, so that workstations in any zone agree; shown in the local time.
    e.at = QDateTime::fromString(columnText(s, 5), kTimeFormat);
    e.at.setTimeZone(QTimeZone::utc());
    e.at = e.at.toLocalTime();
    const QJsonArray list = QJsonDocument::fromJson(columnText(s, 6).toUtf8()).array();
    for (const QJsonValue& v : list) {
        const QJsonObject o = v.toObject();
        FieldChange c;
        c.field = o.value(QStringLiteral("field")).toString();
        if (o.contains(QStringLiteral("old"))) c.before = variantOf(o.value(QStringLiteral("old")));
        if (o.contains(QStringLiteral("new"))) c.after = variantOf(o.value(QStringLiteral("new")));
        e.fields << c;
    }
    return e;
}

bool hasTable(Database& db, Status* st) {
    bool found = false;
    *st = db.step(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name='_HISTORY'"), {},
                  QStringLiteral("Reading the schema"), [&](sqlite3_stmt*) { found = true; return false; });
    return found;
}

}  // namespace

void setUser(const QString& name) {
    QMutexLocker lock(&g_userMutex);
    g_user = name;
}

QString systemAccount() {
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty()) name = qEnvironmentVariable("USERNAME");
    return name.isEmpty() ? QStringLiteral("unknown") : name;
}

QString user() {
    {
        QMutexLocker lock(&g_userMutex);
        if (!g_user.isEmpty()) return g_user;
    }
    if (!GLO.INNAME.isEmpty()) return GLO.INNAME;
    return systemAccount();
}

Status ensureTable(Database& db) {
    Status st = db.exec(kCreate);
    if (st.ok()) st = db.exec(kCreateIndex);
    return st;
}

bool recorded(const TableDef& t) {
    return !t.workTable;
}

bool isSecret(const FieldDef& f) {
    static const QStringList secrets = {QStringLiteral("MAI:PASSWD"), QStringLiteral("USE:USERPASSWD"), QStringLiteral("DEF:EMAILPASSWORD")};
    return secrets.contains(f.qualified, Qt::CaseInsensitive);
}

QString actionName(Action a) {
    switch (a) {
    case Action::Insert: return QStringLiteral("insert");
    case Action::Change: return QStringLiteral("change");
    case Action::Delete: return QStringLiteral("delete");
    }
    return QString();
}

QString describe(const FieldChange& c) {
    auto shown = [](const QVariant& v) { return v.isValid() ? v.toString() : QString(); };
    if (!c.before.isValid()) return QStringLiteral("%1: %2").arg(c.field, shown(c.after));
    if (!c.after.isValid()) return QStringLiteral("%1: %2").arg(c.field, shown(c.before));
    return QStringLiteral("%1: %2 -> %3").arg(c.field, shown(c.before), shown(c.after));
}

namespace {

// SQL text literal of a catalogue name.
QString literal(const QString& text) {
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// The Fields column's JSON: one object per field the write touched, in the table's order.
// A change lists the fields whose values differ, an insert those it filled in, a delete every
// field. A password appears as "changed" only.
QString fieldsExpression(const TableDef& t, Action action) {
    QStringList pieces;
    for (const FieldDef& f : t.fields) {
        const QString col = Schema::quoted(f.name), name = literal(f.name);
        const QString oldV = QStringLiteral("OLD.") + col, newV = QStringLiteral("NEW.") + col;
        QString object, when;
        if (isSecret(f)) object = QStringLiteral("json_object('field',%1,'new','changed')").arg(name);
        switch (action) {
        case Action::Insert:
            when = Schema::isText(f) ? QStringLiteral("%1<>''").arg(newV) : QStringLiteral("%1<>0").arg(newV);
            if (object.isEmpty()) object = QStringLiteral("json_object('field',%1,'new',%2)").arg(name, newV);
            break;
        case Action::Change:
            when = QStringLiteral("%1 IS NOT %2").arg(oldV, newV);
            if (object.isEmpty()) object = QStringLiteral("json_object('field',%1,'old',%2,'new',%3)").arg(name, oldV, newV);
            break;
        case Action::Delete:
            if (object.isEmpty()) object = QStringLiteral("json_object('field',%1,'old',%2)").arg(name, oldV);
            break;
        }
        pieces << (when.isEmpty() ? QStringLiteral("','||") + object
                                  : QStringLiteral("CASE WHEN %1 THEN ','||%2 ELSE '' END").arg(when, object));
    }
    if (pieces.isEmpty()) return QStringLiteral("'[]'");
    return QStringLiteral("'['||ltrim(%1,',')||']'").arg(pieces.join(QStringLiteral("||")));
}

// One trigger per table and kind of write: the history row goes in the write's own statement,
// so it commits and rolls back with it whatever path wrote the record (a form, a bulk copy,
// an INSERT ... SELECT). The time is SQLite's 'now', which stays the same within one step, so
// the value stored and the value hashed agree.
QString triggerSql(const TableDef& t, Action action) {
    static const char* const events[] = {"INSERT", "UPDATE", "DELETE"};
    const QString name = literal(t.name), act = literal(actionName(action));
    const QString id = action == Action::Delete ? QStringLiteral("OLD._RecId") : QStringLiteral("NEW._RecId");
    return QStringLiteral(
               "CREATE TEMP TRIGGER IF NOT EXISTS %1 AFTER %2 ON main.%3 BEGIN "
               "INSERT INTO main._HISTORY (TableName, RecId, Action, UserName, At, Fields, PrevHash, Hash) "
               "SELECT %4, %5, %6, u, a, f, p, vesperon_history_hash(p, %4, %5, %6, u, a, f) FROM ("
               "SELECT vesperon_history_user() AS u, strftime('%Y/%m/%d %H:%M:%f','now') AS a, %7 AS f, "
               "coalesce((SELECT Hash FROM main._HISTORY ORDER BY Seq DESC LIMIT 1),'') AS p) WHERE f<>'[]'; END")
        .arg(Schema::quoted(QStringLiteral("_history_%1_%2").arg(t.name, actionName(action))), QLatin1String(events[int(action)]),
             Schema::quoted(t.name), name, id, act, fieldsExpression(t, action));
}

// Every table's triggers, made once per process: the catalogue does not change while it runs.
const QHash<QString, QString>& triggersByTable() {
    static const QHash<QString, QString> all = [] {
        QHash<QString, QString> out;
        for (const TableDef& t : Catalogue::tables()) {
            if (!recorded(t)) continue;
            out.insert(t.name.toLower(), triggerSql(t, Action::Insert) + QLatin1Char(';') + triggerSql(t, Action::Change) +
                                             QLatin1Char(';') + triggerSql(t, Action::Delete) + QLatin1Char(';'));
        }
        return out;
    }();
    return all;
}

const QString kGuards = QStringLiteral(
    "CREATE TEMP TRIGGER IF NOT EXISTS _history_kept_changes BEFORE UPDATE ON main._HISTORY "
    "BEGIN SELECT RAISE(ABORT, 'The history of changes cannot be altered.'); END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS _history_kept_deletes BEFORE DELETE ON main._HISTORY "
    "BEGIN SELECT RAISE(ABORT, 'The history of changes cannot be altered.'); END;");

void userFunction(sqlite3_context* ctx, int, sqlite3_value**) {
    const QByteArray name = user().toUtf8();
    sqlite3_result_text(ctx, name.constData(), int(name.size()), SQLITE_TRANSIENT);
}

void hashFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (int i = 0; i < argc; ++i) {
        if (i) h.addData(QByteArrayView("\x1f", 1));
        const unsigned char* text = sqlite3_value_text(argv[i]);
        if (text) h.addData(QByteArrayView(reinterpret_cast<const char*>(text), sqlite3_value_bytes(argv[i])));
    }
    const QByteArray hex = h.result().toHex();
    sqlite3_result_text(ctx, hex.constData(), int(hex.size()), SQLITE_TRANSIENT);
}

}  // namespace

Status install(Database& db) {
    sqlite3* h = db.handle();
    if (sqlite3_create_function_v2(h, "vesperon_history_user", 0, SQLITE_UTF8, nullptr, userFunction, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_create_function_v2(h, "vesperon_history_hash", 7, SQLITE_UTF8, nullptr, hashFunction, nullptr, nullptr, nullptr) != SQLITE_OK)
        return db.lastError(QStringLiteral("Preparing the history of changes"));
    // Only the tables the file has: a file opened as it is may lack some.
    Status st;
    QStringList present;
    bool history = false;
    st = db.step(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"), {}, QStringLiteral("Reading the schema"),
                 [&](sqlite3_stmt* s) {
                     const QString name = columnText(s, 0).toLower();
                     if (name == QLatin1String("_history")) history = true;
                     else present << name;
                     return true;
                 });
    if (!st.ok() || !history) return st;
    QString sql = kGuards;
    const QHash<QString, QString>& triggers = triggersByTable();
    for (const QString& name : std::as_const(present)) sql += triggers.value(name);
    return db.exec(sql);
}

Status read(Database& db, const Filter& filter, QList<Entry>* out) {
    out->clear();
    Status st;
    if (!hasTable(db, &st)) return st;
    QStringList where;
    QVariantList binds;
    if (!filter.table.isEmpty()) { where << QStringLiteral("TableName = ? COLLATE NOCASE"); binds << filter.table; }
    if (filter.recordId) { where << QStringLiteral("RecId = ?"); binds << *filter.recordId; }
    if (!filter.user.isEmpty()) { where << QStringLiteral("UserName = ? COLLATE NOCASE"); binds << filter.user; }
    if (filter.since) { where << QStringLiteral("At >= ?"); binds << QDateTime(filter.since->startOfDay()).toUTC().toString(kTimeFormat); }
    if (filter.action) { where << QStringLiteral("Action = ?"); binds << actionName(*filter.action); }
    const QString sql = QStringLiteral("SELECT Seq, TableName, RecId, Action, UserName, At, Fields FROM _HISTORY%1 ORDER BY Seq DESC")
                            .arg(where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")));
    return db.step(sql, binds, QStringLiteral("Reading the history"), [&](sqlite3_stmt* s) { out->append(entryFrom(s)); return true; });
}

Status verify(Database& db) {
    Status st;
    if (!hasTable(db, &st)) return st;
    QString prev;
    qint64 expected = 0;
    Status broken;
    st = db.step(QStringLiteral("SELECT Seq, TableName, RecId, Action, UserName, At, Fields, PrevHash, Hash FROM _HISTORY ORDER BY Seq"), {},
                 QStringLiteral("Reading the history"), [&](sqlite3_stmt* s) {
                     const qint64 seq = sqlite3_column_int64(s, 0);
                     const QString hash = hashOf(prev, columnText(s, 1), sqlite3_column_int64(s, 2), columnText(s, 3), columnText(s, 4),
                                                 columnText(s, 5), columnText(s, 6));
                     QString why;
                     if (expected != 0 && seq != expected) why = QStringLiteral("entries before entry %1 are missing").arg(seq);
                     else if (columnText(s, 7) != prev || columnText(s, 8) != hash) why = QStringLiteral("entry %1 was altered").arg(seq);
                     if (!why.isEmpty()) {
                         broken = Status::error(QStringLiteral("The history of changes was edited outside Vesperon: %1").arg(why), Status::Invalid);
                         return false;
                     }
                     prev = hash;
                     expected = seq + 1;
                     return true;
                 });
    return st.ok() ? broken : st;
}

Status restore(Database& db, qint64 seq, Record* restored) {
    Filter all;
    Status st;
    if (!hasTable(db, &st)) return st.ok() ? Status::error(QStringLiteral("There is no such deleted record."), Status::NotFound) : st;
    std::optional<Entry> found;
    st = db.step(QStringLiteral("SELECT Seq, TableName, RecId, Action, UserName, At, Fields FROM _HISTORY WHERE Seq = ?"), {seq},
                 QStringLiteral("Reading the history"), [&](sqlite3_stmt* s) { found = entryFrom(s); return false; });
    if (!st.ok()) return st;
    if (!found || found->action != Action::Delete)
        return Status::error(QStringLiteral("There is no such deleted record."), Status::NotFound);
    const TableDef* t = Catalogue::find(found->table);
    if (!t) return Status::error(QStringLiteral("The deleted record belongs to a table this program no longer has."), Status::Invalid);
    Record r(t->id);
    for (const FieldChange& c : std::as_const(found->fields)) {
        const int i = t->fieldIndex(c.field);
        if (i < 0) continue;
        // A password was never recorded; the record comes back without one.
        if (isSecret(t->fields[size_t(i)])) continue;
        r.setValue(i, c.before);
    }
    st = db.insert(r);
    if (st.ok() && restored) *restored = r;
    return st;
}

}  // namespace History
