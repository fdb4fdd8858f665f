#include "core/History.h"
#include "core/Clock.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/Schema.h"
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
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
const QString kInsert = QStringLiteral(
    "INSERT INTO _HISTORY (TableName, RecId, Action, UserName, At, Fields, PrevHash, Hash) VALUES (?,?,?,?,?,?,?,?)");
const QString kLastHash = QStringLiteral("SELECT Hash FROM _HISTORY ORDER BY Seq DESC LIMIT 1");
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

QJsonValue jsonOf(const QVariant& v) {
    if (v.typeId() == QMetaType::QString) return v.toString();
    return QJsonValue(v.toLongLong());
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

QString fieldsText(Action action, const Record* before, const Record* after, bool* any) {
    const Record& shape = after ? *after : *before;
    const TableDef& t = shape.def();
    QJsonArray list;
    for (int i = 0; i < int(t.fields.size()); ++i) {
        const FieldDef& f = t.fields[size_t(i)];
        const QVariant* old = before ? &before->value(i) : nullptr;
        const QVariant* now = after ? &after->value(i) : nullptr;
        if (action == Action::Change && *old == *now) continue;
        // An insert records what it filled in; a delete keeps the whole record.
        if (action == Action::Insert && (now->isNull() || now->toString().isEmpty() || (!Schema::isText(f) && now->toLongLong() == 0)))
            continue;
        QJsonObject o;
        o.insert(QStringLiteral("field"), f.name);
        if (isSecret(f)) {
            o.insert(QStringLiteral("new"), QString::fromLatin1(kChanged));
        } else {
            if (old) o.insert(QStringLiteral("old"), jsonOf(*old));
            if (now) o.insert(QStringLiteral("new"), jsonOf(*now));
        }
        list.append(o);
    }
    *any = !list.isEmpty();
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

Entry entryFrom(sqlite3_stmt* s) {
    Entry e;
    e.seq = sqlite3_column_int64(s, 0);
    e.table = columnText(s, 1);
    e.recordId = sqlite3_column_int64(s, 2);
    e.action = actionFrom(columnText(s, 3)).value_or(Action::Change);
    e.user = columnText(s, 4);
    e.at = QDateTime::fromString(columnText(s, 5), kTimeFormat);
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

Status write(Database& db, Action action, const Record* before, const Record* after) {
    const Record& r = after ? *after : *before;
    const TableDef& t = r.def();
    if (!recorded(t)) return Status();
    bool any = false;
    const QString fields = fieldsText(action, before, after, &any);
    if (action == Action::Change && !any) return Status();   // saved as it was: nothing to tell
    Status st;
    sqlite3_stmt* s = db.prepare(kInsert, &st);
    if (!s) {
        // A file from before the history was kept: it is made with the first write.
        if (!(st = ensureTable(db)).ok()) return st;
        if (!(s = db.prepare(kInsert, &st))) return st;
    }
    QString prev;
    st = db.step(kLastHash, {}, QStringLiteral("Reading the history"), [&](sqlite3_stmt* q) { prev = columnText(q, 0); return false; });
    if (!st.ok()) return st;
    const QString name = actionName(action), who = user(), at = Clock::now().toString(kTimeFormat);
    const qint64 recId = r.rowId();
    st = db.bindAll(s, {t.name, recId, name, who, at, fields, prev, hashOf(prev, t.name, recId, name, who, at, fields)});
    if (st.ok() && sqlite3_step(s) != SQLITE_DONE) st = db.lastError(QStringLiteral("Writing the history"));
    sqlite3_reset(s);
    return st;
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
    if (filter.since) { where << QStringLiteral("At >= ?"); binds << filter.since->toString(QStringLiteral("yyyy/MM/dd")); }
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
