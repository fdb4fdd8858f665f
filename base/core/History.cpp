#include "core/History.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/Money.h"
#include "core/Picture.h"
#include "core/Schema.h"
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSet>
#include <QTimeZone>
#include <functional>
#include <openssl/evp.h>
#include "core/Statement.h"

namespace History {

namespace {

QMutex g_userMutex;
QString g_user;

// Entries are numbered one after another (the connection refuses to delete any), so a gap in
// the numbers is a row removed by hand.
QString createSql(Database::Engine e) {
    const QString integer = e == Database::Engine::Server ? QStringLiteral("BIGINT") : QStringLiteral("INTEGER");
    return QStringLiteral("CREATE TABLE IF NOT EXISTS _HISTORY (Seq %1 PRIMARY KEY, TableName TEXT NOT NULL, "
                          "RecId %1 NOT NULL, Action TEXT NOT NULL, UserName TEXT NOT NULL, At TEXT NOT NULL, "
                          "Fields TEXT NOT NULL, Hash TEXT NOT NULL)").arg(integer);
}
// A record's entries are found by its identity; the table is told apart among the few entries
// of that number (an integer key keeps every write's index entry short).
const QString kCreateIndex = QStringLiteral("CREATE INDEX IF NOT EXISTS \"_HISTORY:RECORD\" ON _HISTORY (RecId)");
const QString kTimeFormat = QStringLiteral("yyyy/MM/dd HH:mm:ss.zzz");


std::optional<Action> actionFrom(const QString& name) {
    if (name == QLatin1String("insert")) return Action::Insert;
    if (name == QLatin1String("change")) return Action::Change;
    if (name == QLatin1String("delete")) return Action::Delete;
    if (name == QLatin1String("restore")) return Action::Restore;
    return std::nullopt;
}

QVariant variantOf(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    return QVariant(qint64(v.toInteger()));
}

// Every column the chain protects, the previous row's hash first, as UTF-8 joined by 0x1f.
QByteArray hashOf(QByteArrayView prev, QByteArrayView table, qint64 recId, QByteArrayView action, QByteArrayView user,
                  QByteArrayView at, QByteArrayView fields) {
    QByteArray text;
    text.reserve(prev.size() + table.size() + action.size() + user.size() + at.size() + fields.size() + 32);
    const char sep = 0x1f;
    text.append(prev).append(sep).append(table).append(sep).append(QByteArray::number(recId)).append(sep).append(action).append(sep)
        .append(user).append(sep).append(at).append(sep).append(fields);
    // The system's SHA-256, which uses the processor's own instructions where it has them:
    // every recorded write pays for one.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.constData(), size_t(text.size()), digest, &length, EVP_sha256(), nullptr) != 1)
        return QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex();
    return QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex();
}

Entry entryFrom(const Row& s) {
    Entry e;
    e.seq = s.integer(0);
    e.table = s.text(1);
    e.recordId = s.integer(2);
    e.action = actionFrom(s.text(3)).value_or(Action::Change);
    e.user = s.text(4);
    // Stored in UTC, so that workstations in any zone agree; shown in the local time.
    e.at = QDateTime::fromString(s.text(5), kTimeFormat);
    e.at.setTimeZone(QTimeZone::utc());
    e.at = e.at.toLocalTime();
    const QJsonArray list = QJsonDocument::fromJson(s.bytes(6).toByteArray()).array();
    for (const QJsonValue& v : list) {
        const QJsonObject o = v.toObject();
        if (o.contains(QStringLiteral("restores"))) {
            e.restores = o.value(QStringLiteral("restores")).toInteger();
            continue;
        }
        FieldChange c;
        c.field = o.value(QStringLiteral("field")).toString();
        if (o.contains(QStringLiteral("old"))) c.before = variantOf(o.value(QStringLiteral("old")));
        if (o.contains(QStringLiteral("new"))) c.after = variantOf(o.value(QStringLiteral("new")));
        e.fields << c;
    }
    return e;
}

bool hasTable(Database& db, Status* st) {
    return db.hasTable(QStringLiteral("_HISTORY"), st);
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
    Status st = db.exec(createSql(db.engine()));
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
    case Action::Restore: return QStringLiteral("restore");
    }
    return QString();
}

QString describe(const QString& table, const FieldChange& c) {
    const TableDef* t = Catalogue::find(table);
    const int i = t ? t->fieldIndex(c.field) : -1;
    if (i < 0 || isSecret(t->fields[size_t(i)])) return describe(c);
    const FieldDef& f = t->fields[size_t(i)];
    auto shown = [&](const QVariant& v) -> QVariant {
        if (!v.isValid()) return v;
        switch (f.type) {
        case FieldType::Date: return Picture(QStringLiteral("@d10")).formatDate(Date(v.toLongLong()));
        case FieldType::Time: return Picture(QStringLiteral("@t6")).formatTime(v.toLongLong());
        case FieldType::Money: return Picture(QStringLiteral("@n-15.2")).formatMoney(Money::fromCents(v.toLongLong())).trimmed();
        default: return v;
        }
    };
    return describe(FieldChange{c.field, shown(c.before), shown(c.after)});
}

QString describe(const FieldChange& c) {
    auto shown = [](const QVariant& v) { return v.isValid() ? v.toString() : QString(); };
    if (!c.before.isValid()) return QStringLiteral("%1: %2").arg(c.field, shown(c.after));
    if (!c.after.isValid()) return QStringLiteral("%1: %2").arg(c.field, shown(c.before));
    return QStringLiteral("%1: %2 -> %3").arg(c.field, shown(c.before), shown(c.after));
}

namespace {

void appendJsonText(QByteArray& out, QByteArrayView text) {
    out += '"';
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            out += "\\u00";
            out += "0123456789abcdef"[c >> 4];
            out += "0123456789abcdef"[c & 15];
        } else {
            out += ch;
        }
    }
    out += '"';
}

// A field's entry, led by a comma; a password's value is never written.
void appendField(QByteArray& out, const FieldDef& f, const char* key, const std::function<void()>& value) {
    out += ",{\"field\":\"";
    out += f.name.toUtf8();
    out += '"';
    if (isSecret(f)) {
        out += ",\"new\":\"";
        out += kChanged;
        out += "\"}";
        return;
    }
    out += key;
    value();
    out += '}';
}

void appendValue(QByteArray& out, const FieldDef& f, const QVariant& v) {
    if (Schema::isText(f)) appendJsonText(out, v.toString().toUtf8());
    else out += QByteArray::number(v.toLongLong());
}

void appendColumn(QByteArray& out, const FieldDef& f, const Row& row, int i) {
    if (Schema::isText(f)) appendJsonText(out, row.bytes(i));
    else out += QByteArray::number(row.integer(i));
}

// Compared in place, without copies: a change compares every field of the record.
bool sameAsColumn(const FieldDef& f, const QVariant& v, const Row& row, int i) {
    if (!Schema::isText(f)) return !row.holdsText(i) && !row.isNull(i) && row.integer(i) == v.toLongLong();
    if (!row.holdsText(i)) return false;
    const QString* now = v.typeId() == QMetaType::QString ? static_cast<const QString*>(v.constData()) : nullptr;
    const QByteArrayView stored = row.bytes(i);
    if (!now) return stored.isEmpty() && v.toString().isEmpty();
    if (stored.isEmpty() || now->isEmpty()) return stored.isEmpty() && now->isEmpty();
    return QAnyStringView::equal(QUtf8StringView(stored.data(), stored.size()), *now);
}

QByteArray closed(QByteArray pieces) {
    if (pieces.isEmpty()) return QByteArray();
    pieces[0] = '[';
    pieces += ']';
    return pieces;
}

// The time of a write in UTC, to the millisecond; formatted once per millisecond, as bulk
// work writes many rows within one.
QByteArray utcNow() {
    thread_local qint64 lastMs = -1;
    thread_local QByteArray text;
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    if (ms != lastMs) {
        lastMs = ms;
        text = QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).toString(kTimeFormat).toUtf8();
    }
    return text;
}

const QString kInsert = QStringLiteral(
    "INSERT INTO _HISTORY (Seq, TableName, RecId, Action, UserName, At, Fields, Hash) VALUES (?,?,?,?,?,?,?,?)");

// The program's own connection refuses to alter the history. The embedded file holds no
// trigger of ours (a copy opened elsewhere stays plain); the server keeps one for every client.
const QString kGuards = QStringLiteral(
    "CREATE TEMP TRIGGER IF NOT EXISTS _history_kept_changes BEFORE UPDATE ON main._HISTORY "
    "BEGIN SELECT RAISE(ABORT, 'The history of changes cannot be altered.'); END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS _history_kept_deletes BEFORE DELETE ON main._HISTORY "
    "BEGIN SELECT RAISE(ABORT, 'The history of changes cannot be altered.'); END;");
const QString kServerGuards = QStringLiteral(
    "DO $$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_trigger WHERE tgname = '_history_kept' AND tgrelid = to_regclass('_history')) THEN "
    "CREATE OR REPLACE FUNCTION _history_kept() RETURNS trigger LANGUAGE plpgsql AS "
    "$f$BEGIN RAISE EXCEPTION 'The history of changes cannot be altered.'; END$f$; "
    "CREATE TRIGGER _history_kept BEFORE UPDATE OR DELETE ON _HISTORY FOR EACH ROW EXECUTE FUNCTION _history_kept(); "
    "END IF; END$$");

}  // namespace

QByteArray insertFields(const Record& r) {
    const TableDef& t = r.def();
    QByteArray out;
    for (int i = 0; i < int(t.fields.size()); ++i) {
        const FieldDef& f = t.fields[size_t(i)];
        const QVariant& v = r.value(i);
        if (v.isNull() || (Schema::isText(f) ? v.toString().isEmpty() : v.toLongLong() == 0)) continue;
        appendField(out, f, ",\"new\":", [&] { appendValue(out, f, v); });
    }
    return closed(out);
}

QByteArray insertFields(const TableDef& t, const Row& row) {
    QByteArray out;
    for (int i = 0; i < int(t.fields.size()); ++i) {
        const FieldDef& f = t.fields[size_t(i)];
        if (Schema::isText(f) ? row.bytes(i).isEmpty() : row.integer(i) == 0) continue;
        appendField(out, f, ",\"new\":", [&] { appendColumn(out, f, row, i); });
    }
    return closed(out);
}

QByteArray changeFields(const Row& stored, const Record& now) {
    const TableDef& t = now.def();
    QByteArray out;
    for (int i = 0; i < int(t.fields.size()); ++i) {
        const FieldDef& f = t.fields[size_t(i)];
        const QVariant& v = now.value(i);
        if (sameAsColumn(f, v, stored, i)) continue;
        appendField(out, f, ",\"old\":", [&] {
            appendColumn(out, f, stored, i);
            out += ",\"new\":";
            appendValue(out, f, v);
        });
    }
    return closed(out);
}

QByteArray deleteFields(const TableDef& t, const Row& stored) {
    QByteArray out;
    for (int i = 0; i < int(t.fields.size()); ++i) {
        const FieldDef& f = t.fields[size_t(i)];
        appendField(out, f, ",\"old\":", [&] { appendColumn(out, f, stored, i); });
    }
    return closed(out);
}

Status append(Database& db, const TableDef& t, qint64 recId, Action action, const QByteArray& fields) {
    Database::HistoryChain& chain = db.historyChain();
    Status st;
    if (!chain.known) {
        // Workstations append to the one chain in turn: the lock is held until the transaction ends.
        if (db.engine() == Database::Engine::Server &&
            !(st = db.step(Schema::lockQuery(), {Schema::historyLockKey()}, QStringLiteral("Writing the history of changes"))).ok())
            return st;
        chain.lastHash.clear();
        chain.lastSeq = 0;
        st = db.step(QStringLiteral("SELECT Seq, Hash FROM _HISTORY ORDER BY Seq DESC LIMIT 1"), {}, QStringLiteral("Reading the history"),
                     [&](const Row& s) {
                         chain.lastSeq = s.integer(0);
                         chain.lastHash = s.bytes(1).toByteArray();
                         return false;
                     });
        if (!st.ok()) return st;
        chain.user = user().toUtf8();
        chain.known = true;
    }
    if (!chain.insert && !(chain.insert = db.prepare(kInsert, &st))) return st;
    Statement* s = chain.insert;
    const QByteArray table = t.name.toUtf8(), &who = chain.user, at = utcNow();
    const QByteArray name = actionName(action).toUtf8();
    const QByteArray hash = hashOf(chain.lastHash, table, recId, name, who, at, fields);
    const auto text = [&](int i, const QByteArray& b) { return s->bindText(i, b, true); };
    const bool bound = s->bindInt(1, chain.lastSeq + 1) && text(2, table) && s->bindInt(3, recId) && text(4, name) && text(5, who) &&
                       text(6, at) && text(7, fields) && text(8, hash);
    if (!bound || s->step() != Statement::Done) st = db.lastError(QStringLiteral("Writing the history of changes"));
    s->reset();
    if (st.ok()) {
        chain.lastHash = hash;
        ++chain.lastSeq;
    }
    // Outside a transaction another program may append next.
    if (!db.inTransaction()) chain.known = false;
    return st;
}

Status install(Database& db) {
    Status st;
    if (!hasTable(db, &st)) return st;
    return db.exec(db.engine() == Database::Engine::Server ? kServerGuards : kGuards);
}

std::vector<std::pair<QString, bool>> storedColumns() {
    return {{QStringLiteral("Seq"), false}, {QStringLiteral("TableName"), true}, {QStringLiteral("RecId"), false}, {QStringLiteral("Action"), true},
            {QStringLiteral("UserName"), true}, {QStringLiteral("At"), true}, {QStringLiteral("Fields"), true}, {QStringLiteral("Hash"), true}};
}

Status replaceAll(Database& db) {
    db.historyChain().known = false;
    if (db.engine() == Database::Engine::Server) return db.exec(QStringLiteral("TRUNCATE _HISTORY"));
    // The connection's own guard goes for the moment, and comes back at once.
    Status st = db.exec(QStringLiteral("DROP TRIGGER IF EXISTS temp._history_kept_deletes"));
    if (st.ok()) st = db.exec(QStringLiteral("DELETE FROM _HISTORY"));
    const Status guarded = install(db);
    return st.ok() ? guarded : st;
}

Status read(Database& db, const Filter& filter, QList<Entry>* out) {
    out->clear();
    Status st;
    if (!hasTable(db, &st)) return st;
    QStringList where;
    QVariantList binds;
    const Database::Engine e = db.engine();
    if (!filter.table.isEmpty()) { where << Schema::caseBlind(e, QStringLiteral("TableName")) + QStringLiteral(" = ") + Schema::caseBlindValue(e); binds << filter.table; }
    if (filter.recordId) { where << QStringLiteral("RecId = ?"); binds << *filter.recordId; }
    if (!filter.user.isEmpty()) { where << Schema::caseBlind(e, QStringLiteral("UserName")) + QStringLiteral(" = ") + Schema::caseBlindValue(e); binds << filter.user; }
    if (filter.since) { where << QStringLiteral("At >= ?"); binds << QDateTime(filter.since->startOfDay()).toUTC().toString(kTimeFormat); }
    if (filter.action) { where << QStringLiteral("Action = ?"); binds << actionName(*filter.action); }
    const QString sql = QStringLiteral("SELECT Seq, TableName, RecId, Action, UserName, At, Fields FROM _HISTORY%1 ORDER BY Seq DESC")
                            .arg(where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")));
    return db.step(sql, binds, QStringLiteral("Reading the history"), [&](const Row& s) { out->append(entryFrom(s)); return true; });
}

Status verify(Database& db) {
    Status st;
    if (!hasTable(db, &st)) return st;
    QByteArray prev;
    qint64 expected = 0;
    Status broken;
    st = db.step(QStringLiteral("SELECT Seq, TableName, RecId, Action, UserName, At, Fields, Hash FROM _HISTORY ORDER BY Seq"), {},
                 QStringLiteral("Reading the history"), [&](const Row& s) {
                     const qint64 seq = s.integer(0);
                     const QByteArray hash = hashOf(prev, s.bytes(1), s.integer(2), s.bytes(3), s.bytes(4), s.bytes(5), s.bytes(6));
                     QString why;
                     if (expected != 0 && seq != expected) why = QStringLiteral("entries before entry %1 are missing").arg(seq);
                     else if (s.bytes(7) != hash) why = QStringLiteral("entry %1 was altered").arg(seq);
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
    const Status none = Status::error(QStringLiteral("There is no such deleted record."), Status::NotFound);
    Status st;
    if (!hasTable(db, &st)) return st.ok() ? none : st;
    std::optional<Entry> found;
    bool putBack = false;
    st = db.step(QStringLiteral("SELECT Seq, TableName, RecId, Action, UserName, At, Fields FROM _HISTORY WHERE Seq = ?"), {seq},
                 QStringLiteral("Reading the history"), [&](const Row& s) { found = entryFrom(s); return false; });
    if (st.ok() && found)
        st = db.step(QStringLiteral("SELECT Fields FROM _HISTORY WHERE Seq > ? AND Action = 'restore' AND Fields LIKE ?"),
                     {seq, QStringLiteral("[{\"restores\":%1}%").arg(seq)}, QStringLiteral("Reading the history"),
                     [&](const Row&) { putBack = true; return false; });
    if (!st.ok()) return st;
    if (!found || found->action != Action::Delete) return none;
    if (putBack) return Status::error(QStringLiteral("This record was put back already."), Status::Duplicate);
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
    st = db.putBack(r, seq);
    if (st.ok() && restored) *restored = r;
    return st;
}

Status deletedRecords(Database& db, QList<Entry>* out) {
    out->clear();
    Filter deletes;
    deletes.action = Action::Delete;
    Filter restores;
    restores.action = Action::Restore;
    QList<Entry> all, back;
    Status st = read(db, deletes, &all);
    if (st.ok()) st = read(db, restores, &back);
    if (!st.ok()) return st;
    QSet<qint64> done;
    for (const Entry& e : std::as_const(back)) done.insert(e.restores);
    for (const Entry& e : std::as_const(all))
        if (!done.contains(e.seq)) out->append(e);
    return Status();
}

bool mayView() {
    // The administrators' right: the one that sets up users.
    return GLO.USERRIGHTS != QLatin1String("No");
}

QByteArray restoreFields(qint64 deleteEntry, const QByteArray& insertFields) {
    QByteArray out = "[{\"restores\":" + QByteArray::number(deleteEntry) + '}';
    if (insertFields.size() > 2) out += ',' + insertFields.mid(1);
    else out += ']';
    return out;
}

}  // namespace History
