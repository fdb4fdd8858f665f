#include "core/History.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/Money.h"
#include "core/Picture.h"
#include "core/SafeFile.h"
#include "core/Schema.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>
#include <functional>
#include <sodium.h>
#include "core/Statement.h"

namespace History {

namespace {

QMutex g_userMutex;
QString g_user;
// The connections (one per thread) whose history grew in the transaction under way: their head
// is written as it commits. One left here by a rollback costs a needless, harmless write.
thread_local QSet<const Database*> t_moved;

// Entries are numbered one after another (the connection refuses to delete any), so a gap in
// the numbers is a row removed by hand.
QString createSql(Database::Engine e) {
    const QString integer = e == Database::Engine::Server ? QStringLiteral("BIGINT") : QStringLiteral("INTEGER");
    return QStringLiteral("CREATE TABLE IF NOT EXISTS _HISTORY (Seq %1 PRIMARY KEY, TableName TEXT NOT NULL, "
                          "RecId %1 NOT NULL, Action TEXT NOT NULL, UserName TEXT NOT NULL, At TEXT NOT NULL, "
                          "Fields TEXT NOT NULL, Hash TEXT NOT NULL)").arg(integer);
}
// The chain's head: the number and hash of its last entry, one row written in the transaction
// of the entries it ends, so that entries cut from the end (or all of them, or the table) show.
QString createHeadSql(Database::Engine e) {
    const QString integer = e == Database::Engine::Server ? QStringLiteral("BIGINT") : QStringLiteral("INTEGER");
    return QStringLiteral("CREATE TABLE IF NOT EXISTS _HISTORY_HEAD (Id %1 PRIMARY KEY, Seq %1 NOT NULL, Hash TEXT NOT NULL)").arg(integer);
}
// A history kept before the head was: its head is where it ends now.
const QString kAdoptHead = QStringLiteral(
    "INSERT INTO _HISTORY_HEAD (Id, Seq, Hash) SELECT 1, e.s, e.h FROM (SELECT coalesce(max(Seq), 0) AS s, "
    "coalesce((SELECT Hash FROM _HISTORY ORDER BY Seq DESC LIMIT 1), '') AS h FROM _HISTORY) e "
    "WHERE NOT EXISTS (SELECT 1 FROM _HISTORY_HEAD)");
const QString kLastEntry = QStringLiteral("SELECT Seq, Hash FROM _HISTORY ORDER BY Seq DESC LIMIT 1");
const QString kAnchorName = QStringLiteral("history.anchor");
// Tables of ours besides the catalogue's: runs, history, its head, a backup's stamp, a server's mark.
const QStringList kOwnTables = {QStringLiteral("_runs"), QStringLiteral("_history"), QStringLiteral("_history_head"), QStringLiteral("_backup"),
                                QStringLiteral("_vesperon")};
// The one trigger of ours that lives in a database (the server's guard of the history).
const QString kOwnTrigger = QStringLiteral("_history_kept");
// What could change or hide writes (triggers, rules), what only sits there (views, tables).
QString objectsSql(Database::Engine e) {
    if (e == Database::Engine::Server)
        return QStringLiteral(
            "SELECT 'trigger', t.tgname, c.relname FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
            "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = current_schema() AND NOT t.tgisinternal "
            "UNION ALL SELECT 'rule', rulename, tablename FROM pg_rules WHERE schemaname = current_schema() "
            "UNION ALL SELECT 'view', viewname, viewname FROM pg_views WHERE schemaname = current_schema() "
            "UNION ALL SELECT 'table', tablename, tablename FROM pg_tables WHERE schemaname = current_schema()");
    return QStringLiteral("SELECT type, name, tbl_name FROM sqlite_master WHERE type IN ('trigger', 'view') "
                          "OR (type = 'table' AND name NOT LIKE 'sqlite!_%' ESCAPE '!')");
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
    if (name == QLatin1String("baseline")) return Action::Baseline;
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
    // One SHA-256 on every platform, from the library the passwords already use.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        return QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex();
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.constData()), quint64(text.size()));
    return QByteArray(reinterpret_cast<const char*>(digest), int(sizeof digest)).toHex();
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
    e.fields = fieldsOf(s.bytes(6), &e.restores);
    return e;
}

bool hasTable(Database& db, Status* st) {
    return db.hasTable(QStringLiteral("_HISTORY"), st);
}

// The anchor file belongs to the parish's own database file (not to a copy of it being
// staged or checked elsewhere under another name), and a server's database has none.
std::optional<QString> anchorFileOf(const Database& db) {
    if (db.engine() != Database::Engine::Embedded || QFileInfo(db.path()).fileName() != Database::fileName()) return std::nullopt;
    return anchorFile(db.path());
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
    Status st;
    const bool hadHead = db.hasTable(QStringLiteral("_HISTORY_HEAD"), &st);
    if (st.ok()) st = db.exec(createSql(db.engine()));
    if (st.ok()) st = db.exec(kCreateIndex);
    if (!st.ok() || hadHead) return st;
    // The head is made once. A database whose head went while the anchor file beside it stayed
    // gets none: install refuses to write on it, and check tells why.
    Transaction tx(db);
    if (!(st = tx.status()).ok() || !(st = db.exec(createHeadSql(db.engine()))).ok()) return st;
    if (const std::optional<QString> file = anchorFileOf(db); file && QFileInfo::exists(*file)) return tx.commit();
    // Records from before the history are taken in as found, so that each record's history
    // tells its state; the head then starts where the history ends.
    for (const TableDef& t : Catalogue::tables()) {
        if (!recorded(t)) continue;
        const QString table = Schema::quoted(t.name);
        Status written;
        st = db.step(QStringLiteral("SELECT %1 FROM %2 WHERE NOT EXISTS (SELECT 1 FROM _HISTORY h WHERE h.RecId = %2._RecId AND h.TableName = ?) "
                                    "ORDER BY _RecId")
                         .arg(Schema::columnList(t), table),
                     {t.name}, QStringLiteral("Reading %1").arg(t.name), [&](const Row& row) {
                         const QByteArray fields = insertFields(t, row);
                         written = append(db, t, row.integer(int(t.fields.size())), Action::Baseline, fields.isEmpty() ? QByteArrayLiteral("[]") : fields);
                         return written.ok();
                     });
        if (st.ok()) st = written;
        if (!st.ok()) return st;
    }
    if (!(st = db.exec(kAdoptHead)).ok()) return st;
    return tx.commit();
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
    case Action::Baseline: return QStringLiteral("baseline");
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
        chain.user = (db.actingUser().isEmpty() ? user() : db.actingUser()).toUtf8();
        chain.known = true;
    }
    if (!chain.insert && !(chain.insert = db.prepareKept(kInsert, &st))) return st;
    Statement* s = chain.insert.get();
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
        t_moved.insert(&db);
    }
    // Outside a transaction another program may append next.
    if (!db.inTransaction()) chain.known = false;
    return st;
}

namespace {

struct Head {
    bool table = false;   // the database has a head (a file from before it has none)
    bool row = false;
    Anchor anchor;
};

Status lastEntry(Database& db, Anchor* out) {
    *out = Anchor();
    return db.step(kLastEntry, {}, QStringLiteral("Reading the history"), [&](const Row& s) {
        out->entries = s.integer(0);
        out->hash = s.bytes(1).toByteArray();
        return false;
    });
}

Status readHead(Database& db, Head* out) {
    *out = Head();
    Status st;
    out->table = db.hasTable(QStringLiteral("_HISTORY_HEAD"), &st);
    if (!st.ok() || !out->table) return st;
    return db.step(QStringLiteral("SELECT Seq, Hash FROM _HISTORY_HEAD WHERE Id = 1"), {}, QStringLiteral("Reading the history"), [&](const Row& s) {
        out->row = true;
        out->anchor.entries = s.integer(0);
        out->anchor.hash = s.bytes(1).toByteArray();
        return false;
    });
}

Status readAnchorFile(const QString& file, std::optional<Anchor>* out) {
    out->reset();
    QFile f(file);
    if (!f.exists()) return Status();
    if (!f.open(QIODevice::ReadOnly)) return Status::error(QStringLiteral("%1 cannot be read: %2").arg(file, f.errorString()));
    *out = Anchor::parse(QString::fromLatin1(f.read(256)).trimmed());
    if (!*out) return Status::error(QStringLiteral("The history of changes was edited outside Vesperon: %1 does not hold an anchor").arg(file), Status::Invalid);
    return Status();
}

Status writeAnchorFile(const QString& file, const Anchor& a) {
    SafeFile out(file);
    Status st = out.open();
    // A data folder's files are its owner's alone.
    if (st.ok() && !out.file().setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) st = Status::error(out.file().errorString());
    if (st.ok() && out.file().write(QByteArray::number(a.entries) + ':' + a.hash + '\n') < 0) st = Status::error(out.file().errorString());
    if (st.ok()) st = out.commit();
    else out.discard();
    return st.ok() ? st : Status::error(QStringLiteral("%1 cannot be written: %2").arg(file, st.message()));
}

// Whether the chain (ending at entry last) still holds the anchor's entry unchanged; *why
// hears what does not fit.
Status reaches(Database& db, const Anchor& a, qint64 last, QString* why) {
    why->clear();
    if (a.entries == 0) return Status();
    if (a.entries > last) {
        *why = QStringLiteral("it has %1 entries, fewer than the %2 the anchor names").arg(last).arg(a.entries);
        return Status();
    }
    bool same = false;
    const Status st = db.step(QStringLiteral("SELECT Hash FROM _HISTORY WHERE Seq = ?"), {a.entries}, QStringLiteral("Reading the history"),
                              [&](const Row& s) { same = s.bytes(0).startsWith(a.hash); return false; });
    if (st.ok() && !same) *why = QStringLiteral("entry %1 is not the one the anchor names").arg(a.entries);
    return st;
}

// Triggers and rules (which could change or hold back what is written) and views and tables
// (which only sit there) that Vesperon did not make, as the user reads them.
Status foreignObjects(Database& db, QStringList* changing, QStringList* inert) {
    QSet<QString> own;
    for (const TableDef& t : Catalogue::tables()) own.insert(t.name.toLower());
    for (const QString& t : kOwnTables) own.insert(t);
    return db.step(objectsSql(db.engine()), {}, QStringLiteral("Reading the schema"), [&](const Row& s) {
        const QByteArrayView type = s.bytes(0);
        const QString name = s.text(1), on = s.text(2);
        if (type == "trigger" || type == "rule") {
            if (db.engine() == Database::Engine::Server && name == kOwnTrigger && on.compare(QLatin1String("_history"), Qt::CaseInsensitive) == 0)
                return true;
            changing->append(QStringLiteral("a %1 \"%2\" on %3").arg(type == "rule" ? QStringLiteral("rule") : QStringLiteral("trigger"), name, on));
        } else if (type == "view") {
            if (inert) inert->append(QStringLiteral("a view \"%1\"").arg(name));
        } else if (!own.contains(name.toLower())) {
            if (inert) inert->append(QStringLiteral("a table \"%1\"").arg(name));
        }
        return true;
    });
}

// Reads that must agree (the head, the chain's end, the rows) see one moment of the database,
// whatever other programs commit meanwhile; inside a caller's transaction they do already.
class Snapshot {
public:
    explicit Snapshot(Database& db) : m_db(db) {
        if (db.inTransaction()) return;
        m_status = db.exec(Schema::beginSnapshot(db.engine()));
        m_open = m_status.ok();
    }
    ~Snapshot() { end(); }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;
    const Status& status() const { return m_status; }
    void end() {
        if (m_open) (void)m_db.exec(QStringLiteral("ROLLBACK"));   // it only read
        m_open = false;
    }

private:
    Database& m_db;
    Status m_status;
    bool m_open = false;
};

Status edited(const QString& why) {
    return Status::error(QStringLiteral("The history of changes was edited outside Vesperon: %1").arg(why), Status::Invalid);
}

}  // namespace

QString anchorFile(const QString& databaseFile) {
    return QFileInfo(databaseFile).dir().filePath(kAnchorName);
}

QString Anchor::text() const {
    return QStringLiteral("%1:%2").arg(entries).arg(QString::fromLatin1(hash.left(20)));
}

std::optional<Anchor> Anchor::parse(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^(\\d{1,18}):([0-9a-fA-F]{16,64})?$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    Anchor a;
    a.entries = m.captured(1).toLongLong();
    a.hash = m.captured(2).toLower().toLatin1();
    if ((a.entries == 0) != a.hash.isEmpty()) return std::nullopt;
    return a;
}

Status writeHead(Database& db) {
    if (!t_moved.remove(&db)) return Status();
    Database::HistoryChain& chain = db.historyChain();
    Anchor end{chain.lastSeq, chain.lastHash};
    Status st;
    if (!chain.known && !(st = lastEntry(db, &end)).ok()) return st;
    const QString what = QStringLiteral("Writing the history of changes");
    qint64 changed = 0;
    st = db.step(QStringLiteral("UPDATE _HISTORY_HEAD SET Seq = ?, Hash = ? WHERE Id = 1"), {end.entries, QString::fromLatin1(end.hash)}, what, {}, &changed);
    if (st.ok() && changed == 0)
        st = db.step(QStringLiteral("INSERT INTO _HISTORY_HEAD (Id, Seq, Hash) VALUES (1, ?, ?)"), {end.entries, QString::fromLatin1(end.hash)}, what);
    return st;
}

Status install(Database& db) {
    QStringList changing;
    Status st = foreignObjects(db, &changing, nullptr);
    if (!st.ok()) return st;
    if (!changing.isEmpty())
        return Status::error(QStringLiteral("%1 holds %2 that Vesperon did not make, which could change or hold back what Vesperon writes; "
                                            "nothing is written to it until that is removed (\"vesperon-cli check\" lists it)")
                                 .arg(db.path(), changing.first()),
                             Status::Invalid);
    if (!hasTable(db, &st)) return st;
    // Nothing is written on top of a history that was cut short or written anew: the head and
    // the anchor file are what show it. The file is read first: the chain read after it has
    // reached at least what it names, whoever writes meanwhile.
    const std::optional<QString> file = anchorFileOf(db);
    std::optional<Anchor> filed;
    if (file && !(st = readAnchorFile(*file, &filed)).ok()) return st;
    Anchor last;
    Head head;
    QString why;
    {
        Snapshot moment(db);
        if (!(st = moment.status()).ok() || !(st = lastEntry(db, &last)).ok() || !(st = readHead(db, &head)).ok()) return st;
        if (head.table && !head.row) why = QStringLiteral("its head was removed");
        else if (head.row && (head.anchor.entries != last.entries || head.anchor.hash != last.hash))
            why = QStringLiteral("it no longer ends where it ended");
        else if (filed && !(st = reaches(db, *filed, last.entries, &why)).ok())
            return st;
    }
    if (!why.isEmpty())
        return Status::error(QStringLiteral("The history of changes in %1 was edited outside Vesperon (%2); nothing is written to it until that "
                                            "is sorted out (\"vesperon-cli check\" tells more; a backup can be restored)")
                                 .arg(db.path(), why),
                             Status::Invalid);
    if (file && last.entries > 0 && (!filed || filed->entries != last.entries || filed->hash != last.hash) && !(st = writeAnchorFile(*file, last)).ok())
        return st;
    return db.exec(db.engine() == Database::Engine::Server ? kServerGuards : kGuards);
}

std::vector<std::pair<QString, bool>> storedColumns() {
    return {{QStringLiteral("Seq"), false}, {QStringLiteral("TableName"), true}, {QStringLiteral("RecId"), false}, {QStringLiteral("Action"), true},
            {QStringLiteral("UserName"), true}, {QStringLiteral("At"), true}, {QStringLiteral("Fields"), true}, {QStringLiteral("Hash"), true}};
}

Status replaceAll(Database& db) {
    // The head follows what is put in its place, as the transaction commits.
    db.historyChain().known = false;
    t_moved.insert(&db);
    if (db.engine() == Database::Engine::Server) return db.exec(QStringLiteral("TRUNCATE _HISTORY"));
    // The connection's own guard goes for the moment, and comes back at once.
    Status st = db.exec(QStringLiteral("DROP TRIGGER IF EXISTS temp._history_kept_deletes"));
    if (st.ok()) st = db.exec(QStringLiteral("DELETE FROM _HISTORY"));
    const Status guarded = install(db);
    return st.ok() ? guarded : st;
}

QList<FieldChange> fieldsOf(QByteArrayView fields, qint64* restores) {
    QList<FieldChange> out;
    const QJsonArray list = QJsonDocument::fromJson(fields.toByteArray()).array();
    for (const QJsonValue& v : list) {
        const QJsonObject o = v.toObject();
        if (o.contains(QStringLiteral("restores"))) {
            if (restores) *restores = o.value(QStringLiteral("restores")).toInteger();
            continue;
        }
        FieldChange c;
        c.field = o.value(QStringLiteral("field")).toString();
        if (o.contains(QStringLiteral("old"))) c.before = variantOf(o.value(QStringLiteral("old")));
        if (o.contains(QStringLiteral("new"))) c.after = variantOf(o.value(QStringLiteral("new")));
        out << c;
    }
    return out;
}

QByteArray notedFields(const QList<std::pair<QString, QVariant>>& values) {
    QJsonArray list;
    for (const auto& [name, value] : values) list.append(QJsonObject{{QStringLiteral("field"), name}, {QStringLiteral("new"), QJsonValue::fromVariant(value)}});
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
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

namespace {

// The state each record's history ends in, built entry by entry: field -> value, as the
// entries wrote them. A record whose history starts with a change (from before the history)
// is known only by the fields changed since.
struct Replay {
    struct State {
        QHash<QString, QVariant> fields;
        bool whole = false;
    };
    QHash<QString, QHash<qint64, State>> tables;

    void apply(const QString& table, qint64 recId, QByteArrayView action, QByteArrayView fields) {
        // An import's own entry (record 0) names its batch, not a record.
        if (recId <= 0) return;
        QHash<qint64, State>& records = tables[table];
        if (action == "delete") {
            records.remove(recId);
            return;
        }
        State& state = records[recId];
        const bool starts = action == "insert" || action == "restore" || action == "baseline";
        if (starts) state = State{{}, true};
        for (const FieldChange& c : fieldsOf(fields))
            if (!c.field.isEmpty()) state.fields.insert(c.field, c.after);
    }

    // Every record of the recorded tables against its state; *problems hears each that does not fit.
    Status compare(Database& db, QStringList* problems) {
        for (const TableDef& t : Catalogue::tables()) {
            if (!recorded(t)) continue;
            QHash<qint64, State> records = tables.take(t.name);
            const int idColumn = int(t.fields.size());
            const Status st = db.step(QStringLiteral("SELECT %1 FROM %2").arg(Schema::columnList(t), Schema::quoted(t.name)), {},
                                      QStringLiteral("Reading %1").arg(t.name), [&](const Row& row) {
                                          const qint64 id = row.integer(idColumn);
                                          const auto found = records.constFind(id);
                                          if (found == records.constEnd()) {
                                              *problems << QStringLiteral("record %1 of %2 has no history").arg(id).arg(t.name);
                                              return true;
                                          }
                                          const QString field = differing(t, found->fields, found->whole, row);
                                          if (!field.isEmpty())
                                              *problems << QStringLiteral("record %1 of %2 differs from its history (%3)").arg(id).arg(t.name, field);
                                          records.erase(found);
                                          return true;
                                      });
            if (!st.ok()) return st;
            for (auto it = records.cbegin(); it != records.cend(); ++it)
                *problems << QStringLiteral("record %1 of %2 is gone without a delete in its history").arg(it.key()).arg(t.name);
        }
        return Status();
    }

    // The first field whose stored value is not the one the history ends with (a field the
    // history never filled is blank); passwords, recorded as changed only, are not compared.
    static QString differing(const TableDef& t, const QHash<QString, QVariant>& fields, bool whole, const Row& row) {
        for (int i = 0; i < int(t.fields.size()); ++i) {
            const FieldDef& f = t.fields[size_t(i)];
            if (isSecret(f)) continue;
            const auto v = fields.constFind(f.name);
            if (v == fields.constEnd() && !whole) continue;
            const bool text = Schema::isText(f);
            const QVariant value = v == fields.constEnd() ? QVariant() : *v;
            const bool same = text ? row.bytes(i) == value.toString().toUtf8() : row.integer(i) == value.toLongLong();
            if (!same) return f.name;
        }
        return QString();
    }
};

}  // namespace

Status verify(Database& db, const Checks& checks, QStringList* notes) {
    QStringList changing, inert;
    Status st = foreignObjects(db, &changing, &inert);
    if (!st.ok()) return st;
    if (notes) *notes = inert;
    if (!changing.isEmpty())
        return Status::error(QStringLiteral("%1 holds %2 that Vesperon did not make, which could change or hold back what Vesperon writes")
                                 .arg(db.path(), changing.join(QStringLiteral(", "))),
                         Status::Invalid);
    // Anchors kept apart from the rows: the file beside an embedded database (read before the
    // rows, which have reached it whoever writes meanwhile), and one given.
    std::vector<std::pair<Anchor, QString>> anchors;
    std::optional<Anchor> filed;
    if (const std::optional<QString> file = anchorFileOf(db)) {
        if (!(st = readAnchorFile(*file, &filed)).ok()) return st;
        if (filed) anchors.emplace_back(*filed, QStringLiteral("the anchor kept beside the database"));
    }
    if (checks.anchor) anchors.emplace_back(*checks.anchor, QStringLiteral("the anchor given"));
    Snapshot moment(db);
    if (!(st = moment.status()).ok()) return st;
    Head head;
    if (!(st = readHead(db, &head)).ok()) return st;

    // A head is made before the anchor file is first written.
    if (!head.table && filed && filed->entries > 0) return edited(QStringLiteral("its head was removed"));
    const bool kept = hasTable(db, &st);
    if (!st.ok()) return st;
    if (!kept) {
        if (head.row && head.anchor.entries > 0) return edited(QStringLiteral("all its %1 entries are missing").arg(head.anchor.entries));
        for (const auto& [a, which] : anchors)
            if (a.entries > 0) return edited(QStringLiteral("it is missing, though %1 names entry %2").arg(which).arg(a.entries));
        return Status();   // a file from before the history
    }

    QByteArray prev;
    qint64 last = 0;
    Status broken, unanchored;   // the rows themselves; the anchors kept apart (told after the head)
    std::optional<Replay> replay;
    if (checks.deep) replay.emplace();
    st = db.step(QStringLiteral("SELECT Seq, TableName, RecId, Action, UserName, At, Fields, Hash FROM _HISTORY ORDER BY Seq"), {},
                 QStringLiteral("Reading the history"), [&](const Row& s) {
                     const qint64 seq = s.integer(0);
                     const QByteArray hash = hashOf(prev, s.bytes(1), s.integer(2), s.bytes(3), s.bytes(4), s.bytes(5), s.bytes(6));
                     // Numbered from 1 without a gap: shifted numbers show as well as rows removed.
                     if (seq != last + 1) broken = edited(QStringLiteral("entries before entry %1 are missing").arg(seq));
                     else if (s.bytes(7) != hash) broken = edited(QStringLiteral("entry %1 was altered").arg(seq));
                     if (!broken.ok()) return false;
                     for (const auto& [a, which] : anchors)
                         if (a.entries == seq && !hash.startsWith(a.hash) && unanchored.ok())
                             unanchored = edited(QStringLiteral("entry %1 is not the one %2 names").arg(seq).arg(which));
                     if (replay) replay->apply(s.text(1), s.integer(2), s.bytes(3), s.bytes(6));
                     prev = hash;
                     last = seq;
                     return true;
                 });
    if (!st.ok()) return st;
    if (!broken.ok()) return broken;
    if (head.table && !head.row) return edited(QStringLiteral("its head was removed"));
    if (head.row) {
        if (head.anchor.entries > last)
            return edited(last == 0 ? QStringLiteral("all its %1 entries are missing").arg(head.anchor.entries)
                                    : QStringLiteral("entries %1 to %2 are missing from its end").arg(last + 1).arg(head.anchor.entries));
        if (head.anchor.entries < last) return edited(QStringLiteral("entries after entry %1 were added").arg(head.anchor.entries));
        if (head.anchor.hash != prev) return edited(QStringLiteral("it was written anew and no longer ends where it ended"));
    }
    if (!unanchored.ok()) return unanchored;
    for (const auto& [a, which] : anchors)
        if (a.entries > last) return edited(QStringLiteral("it has %1 entries, fewer than the %2 that %3 names").arg(last).arg(a.entries).arg(which));
    if (replay) {
        QStringList problems;
        if (!(st = replay->compare(db, &problems)).ok()) return st;
        if (!problems.isEmpty()) {
            QString why = problems.first();
            if (problems.size() > 1) why += QStringLiteral(" (and %1 more)").arg(problems.size() - 1);
            return Status::error(QStringLiteral("A record was changed outside Vesperon: %1").arg(why), Status::Invalid);
        }
    }
    return Status();
}

Status anchor(Database& db, Anchor* out) {
    *out = Anchor();
    Snapshot moment(db);   // the end given is the one found whole
    Status st = moment.status();
    if (st.ok()) st = verify(db);
    if (!st.ok()) return st;
    const bool kept = hasTable(db, &st);
    return st.ok() && kept ? lastEntry(db, out) : st;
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
