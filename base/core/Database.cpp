#include "core/Database.h"
#include "core/History.h"
#include "core/Schema.h"
#include "core/platform/Platform.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QSysInfo>
#include <optional>
#include <sqlite3.h>
#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QMutex g_folderMutex;
QString g_dataFolder;
thread_local std::unique_ptr<Database> t_current;

QString sqliteText(sqlite3* db) {
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

// The registry of work-table runs: who owns each run, so that the rows of a run whose program
// has ended (killed, crashed) can be told from the rows of one still at work.
const QString kCreateRunTable =
    QStringLiteral("CREATE TABLE IF NOT EXISTS _RUNS (RunId INTEGER PRIMARY KEY, Pid INTEGER NOT NULL, "
                   "Started INTEGER NOT NULL, Host TEXT NOT NULL)");

bool isBusy(int rc) {
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

QString busyText(const QString& file) {
    return QStringLiteral("%1 is being written by another program; try again when it has finished").arg(file);
}

// Folders and files that hold the parish's data are the user's alone.
bool makePrivateFolder(const QString& folder) {
    const QFileInfo info(folder);
    if (!QDir().mkpath(info.absolutePath())) return false;
#ifdef Q_OS_WIN
    return QDir().mkdir(folder);
#else
    return ::mkdir(QFile::encodeName(folder).constData(), 0700) == 0;
#endif
}

bool makePrivateFile(const QString& file) {
#ifdef Q_OS_WIN
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::NewOnly);
#else
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
#endif
}

// Reads the header values of an existing file without writing to it.
Status inspectFile(const QString& file, bool deep, int* appId, int* version, bool* hasTables) {
    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(file);
    if (QFileInfo(file).size() == 0)   // an empty file is where a database would be, not one
        return Status::error(QStringLiteral("%1 is not a Vesperon database (the file is empty)").arg(file), Status::Invalid);
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const QString why = sqliteText(db);
        sqlite3_close(db);
        return Status::error(QStringLiteral("%1 cannot be opened: %2").arg(file, why));
    }
    // This look comes before the main connection and must wait out a writer as patiently.
    sqlite3_busy_timeout(db, Database::kBusyTimeoutMs);
    auto single = [&](const char* sql, int* out) -> int {
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(s);
            if (rc == SQLITE_ROW) { *out = sqlite3_column_int(s, 0); rc = SQLITE_OK; }
        }
        sqlite3_finalize(s);
        return rc;
    };
    int tables = 0;
    int rc = single("PRAGMA application_id", appId);
    if (rc == SQLITE_OK) rc = single("PRAGMA user_version", version);
    if (rc == SQLITE_OK) rc = single("SELECT count(*) FROM sqlite_master", &tables);
    if (rc == SQLITE_OK && deep) {
        // Before anything is written to it, a file about to be upgraded or seeded must be sound.
        sqlite3_stmt* s = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &s, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(s);
            if (rc == SQLITE_ROW) {
                const char* verdict = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
                rc = verdict && qstrcmp(verdict, "ok") == 0 ? SQLITE_OK : SQLITE_CORRUPT;
            }
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    if (rc == SQLITE_NOTADB) return Status::error(QStringLiteral("%1 is not a Vesperon database").arg(file), Status::Invalid);
    if (rc == SQLITE_CORRUPT) return Status::error(QStringLiteral("%1 is damaged and cannot be read").arg(file), Status::Invalid);
    if (isBusy(rc)) return Status::error(busyText(file));
    if (rc != SQLITE_OK) return Status::error(QStringLiteral("%1 cannot be read (%2)").arg(file, QString::fromUtf8(sqlite3_errstr(rc))));
    *hasTables = tables > 0;
    return Status();
}

QString insertSql(const TableDef& t) {
    QStringList cols, marks;
    for (const FieldDef& f : t.fields) { cols << Schema::quoted(f.name); marks << QStringLiteral("?"); }
    cols << QStringLiteral("_Version");
    marks << QStringLiteral("1");
    if (t.workTable) { cols << QStringLiteral("_RunId"); marks << QStringLiteral("?"); }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(Schema::quoted(t.name), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

QString updateSql(const TableDef& t) {
    QStringList sets;
    for (const FieldDef& f : t.fields) sets << Schema::quoted(f.name) + QStringLiteral("=?");
    sets << QStringLiteral("_Version=_Version+1");
    return QStringLiteral("UPDATE %1 SET %2 WHERE _RecId=? AND _Version=?").arg(Schema::quoted(t.name), sets.join(QLatin1Char(',')));
}

Status checkRanges(const Record& r) {
    const TableDef& t = r.def();
    for (size_t i = 0; i < t.fields.size(); ++i) {
        const FieldDef& f = t.fields[i];
        if (f.type != FieldType::Int) continue;
        const qint64 v = r.value(int(i)).toLongLong();
        bool ok = true;
        switch (f.intKind) {
        case IntKind::Byte: ok = v >= 0 && v <= 255; break;
        case IntKind::Short: ok = v >= -32768 && v <= 32767; break;
        case IntKind::Long: ok = v >= INT32_MIN && v <= INT32_MAX; break;
        default: break;
        }
        if (!ok) return Status::error(QStringLiteral("%1 cannot hold the value %2").arg(f.qualified).arg(v), Status::Invalid);
    }
    return Status();
}

}  // namespace

Database::Database(sqlite3* db, const QString& path) : m_db(db), m_path(path) {}

Database::~Database() {
    for (const std::vector<sqlite3_stmt*>& list : std::as_const(m_statements))
        for (sqlite3_stmt* s : list) sqlite3_finalize(s);
    for (sqlite3_stmt* s : m_tableStatements) sqlite3_finalize(s);
    sqlite3_close(m_db);
}

std::unique_ptr<Database> Database::open(const QString& dataFolder, Open mode, Status* status) {
    Status dummy;
    Status& st = status ? *status : dummy;
    st = Status();
    const bool create = mode == Open::CreateOrUpgrade;
    const bool readOnly = mode == Open::ReadOnly || mode == Open::AsIsReadOnly;
    const bool asIs = mode == Open::AsIs || mode == Open::AsIsReadOnly;
    QDir dir(dataFolder);
    if (!dir.exists()) {
        if (!create || !makePrivateFolder(dir.absolutePath())) {
            st = Status::error(!create ? QStringLiteral("The data folder %1 does not exist").arg(dataFolder)
                                       : QStringLiteral("The data folder %1 cannot be created").arg(dataFolder));
            return nullptr;
        }
    }
    const QString file = dir.absoluteFilePath(fileName());
    const bool exists = QFileInfo::exists(file);
    if (create || (!exists && !readOnly)) {
        QFile probe(dir.absoluteFilePath(QStringLiteral(".write-test")));
        if (!probe.open(QIODevice::WriteOnly)) {
            st = Status::error(QStringLiteral("The data folder %1 cannot be written").arg(dir.absolutePath()));
            return nullptr;
        }
        probe.close();
        probe.remove();
    }
    int version = 0;
    if (exists) {
        int appId = 0;
        bool hasTables = false;
        st = inspectFile(file, create, &appId, &version, &hasTables);
        if (!st.ok()) return nullptr;
        if (hasTables && appId != kApplicationId) {
            st = Status::error(QStringLiteral("%1 is not a Vesperon database").arg(file), Status::Invalid);
            return nullptr;
        }
        if (version > kSchemaVersion) {
            st = Status::error(QStringLiteral("%1 was written by a newer Vesperon (schema %2; this program knows up to %3)")
                                   .arg(file).arg(version).arg(kSchemaVersion), Status::Invalid);
            return nullptr;
        }
    } else if (!create) {
        st = Status::error(QStringLiteral("%1 does not exist; run \"vesperon-cli init\" first").arg(file), Status::NotFound);
        return nullptr;
    } else if (!makePrivateFile(file)) {
        // Made here, empty and private, so that SQLite's journal files take the same mode.
        st = Status::error(QStringLiteral("%1 cannot be created").arg(file));
        return nullptr;
    }

    sqlite3* raw = nullptr;
    const QByteArray name = QFile::encodeName(file);
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0)) | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(name.constData(), &raw, flags, nullptr) != SQLITE_OK) {
        st = Status::error(QStringLiteral("%1 cannot be opened: %2").arg(file, sqliteText(raw)));
        sqlite3_close(raw);
        return nullptr;
    }
    std::unique_ptr<Database> db(new Database(raw, file));
    db->m_readOnly = readOnly;
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    // A file opened to be read, or only to be looked at, keeps its journal mode.
    QStringList pragmas = {QStringLiteral("PRAGMA foreign_keys=OFF"), QStringLiteral("PRAGMA cache_size=-65536"),
                           QStringLiteral("PRAGMA temp_store=MEMORY")};
    if (!readOnly && !asIs) pragmas << QStringLiteral("PRAGMA journal_mode=WAL") << QStringLiteral("PRAGMA synchronous=NORMAL");
    for (const QString& pragma : std::as_const(pragmas)) {
        st = db->exec(pragma);
        if (!st.ok()) return nullptr;
    }
    if (version < kSchemaVersion && (mode == Open::Existing || mode == Open::ReadOnly)) {
        st = Status::error(QStringLiteral("%1 has schema %2 and needs an upgrade; run \"vesperon-cli init\"").arg(file).arg(version), Status::Invalid);
        return nullptr;
    }
    if (create) {
        st = version < kSchemaVersion ? db->migrate(version) : db->ensureSchema(nullptr);
        if (!st.ok()) return nullptr;
    }
    // Every connection that writes records its writes; a file looked at as it is gains no table.
    if (!readOnly) {
        // (A file made or upgraded here has it from its schema already.)
        if (!asIs && !create && !(st = History::ensureTable(*db)).ok()) return nullptr;
        if (!(st = History::install(*db)).ok()) return nullptr;
    }
    return db;
}

// Makes what the catalogue has and the file lacks: tables, columns added since a table was
// first made, indexes and the run registry. *made names the tables and indexes made.
Status Database::ensureSchema(QStringList* made) {
    Status st;
    const QStringList missing = missingSchema(&st);
    if (!st.ok()) return st;
    Transaction tx(*this);
    if (!tx.status().ok()) return tx.status();
    for (const TableDef& t : Catalogue::tables()) {
        st = exec(Schema::createTable(t));
        if (!st.ok()) return st;
        QSet<QString> present;
        sqlite3_stmt* info = prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"), &st);
        if (!info) return st;
        st = bindAll(info, {t.name});
        int rc = SQLITE_DONE;
        if (st.ok()) {
            while ((rc = sqlite3_step(info)) == SQLITE_ROW)
                present.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 0))).toLower());
            if (rc != SQLITE_DONE) st = lastError(QStringLiteral("Reading the columns of %1").arg(t.name));
        }
        sqlite3_reset(info);
        if (!st.ok()) return st;
        for (const FieldDef& f : t.fields) {
            if (present.contains(f.name.toLower())) continue;
            st = exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(Schema::quoted(t.name), Schema::columnDecl(f)));
            if (!st.ok()) return st;
        }
        for (const QString& sql : Schema::createIndexes(t)) {
            st = exec(sql);
            if (!st.ok()) return st;
        }
    }
    st = exec(kCreateRunTable);
    if (st.ok()) st = History::ensureTable(*this);
    if (!st.ok()) return st;
    st = tx.commit();
    if (st.ok() && made) *made = missing;
    if (st.ok() && !missing.isEmpty() && m_upgradeNote.isEmpty())
        m_upgradeNote = QStringLiteral("made again what was missing: %1").arg(missing.join(QStringLiteral(", ")));
    return st;
}

QStringList Database::missingSchema(Status* st) {
    Status local;
    QSet<QString> tables, indexes;
    sqlite3_stmt* s = prepare(QStringLiteral("SELECT type, name FROM sqlite_master WHERE type IN ('table','index')"), &local);
    if (s) {
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
            (qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "table") == 0 ? tables : indexes).insert(name.toLower());
        }
        if (rc != SQLITE_DONE) local = lastError(QStringLiteral("Reading the schema"));
        sqlite3_reset(s);
    }
    QStringList missing;
    if (local.ok()) {
        for (const TableDef& t : Catalogue::tables()) {
            if (!tables.contains(t.name.toLower())) missing << QStringLiteral("table %1").arg(t.name);
            for (const KeyDef& k : t.keys)
                if (!indexes.contains(k.qualified.toLower())) missing << QStringLiteral("index %1").arg(k.qualified);
            if (t.workTable && !indexes.contains((t.prefix + QStringLiteral(":RUN")).toLower()))
                missing << QStringLiteral("index %1:RUN").arg(t.prefix);
        }
    }
    if (st) *st = local;
    return missing;
}

Status Database::migrate(int from) {
    Transaction tx(*this);
    if (!tx.status().ok()) return tx.status();
    // Numbered steps that reshape existing data go here as the schema grows; the catalogue
    // then brings tables, columns and indexes up to date.
    Status st = ensureSchema(nullptr);
    if (!st.ok()) return st;
    st = exec(QStringLiteral("PRAGMA application_id=%1").arg(kApplicationId));
    if (st.ok()) st = exec(QStringLiteral("PRAGMA user_version=%1").arg(kSchemaVersion));
    if (!st.ok()) return st;
    st = tx.commit();
    if (st.ok())
        m_upgradeNote = from == 0 ? QStringLiteral("created the schema (version %1)").arg(kSchemaVersion)
                                  : QStringLiteral("upgraded the schema from version %1 to %2").arg(from).arg(kSchemaVersion);
    return st;
}

int Database::schemaVersion(Status* st) const {
    sqlite3_stmt* s = nullptr;
    int v = -1;
    int rc = sqlite3_prepare_v2(m_db, "PRAGMA user_version", -1, &s, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) v = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    if (st) *st = v >= 0 ? Status() : lastError(QStringLiteral("Reading the schema version"));
    return v;
}

void Database::setDataFolder(const QString& folder) {
    QMutexLocker lock(&g_folderMutex);
    g_dataFolder = folder;
}

QString Database::dataFolder() {
    QMutexLocker lock(&g_folderMutex);
    return g_dataFolder;
}

Database* Database::current(Status* status) {
    if (!t_current || QFileInfo(t_current->path()).absolutePath() != QDir(dataFolder()).absolutePath()) {
        t_current.reset();
        Status st;
        t_current = open(dataFolder(), Open::Existing, &st);
        if (status) *status = st;
    }
    return t_current.get();
}

Database* Database::currentReadOnly(Status* status) {
    t_current.reset();
    Status st;
    t_current = open(dataFolder(), Open::ReadOnly, &st);
    if (status) *status = st;
    return t_current.get();
}

void Database::closeCurrent() {
    t_current.reset();
}

sqlite3_stmt* Database::prepare(const QString& sql, Status* st) {
    std::vector<sqlite3_stmt*>& list = m_statements[sql];
    for (sqlite3_stmt* s : list) {
        if (sqlite3_stmt_busy(s)) continue;   // still stepping in a loop further out
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return s;
    }
    sqlite3_stmt* s = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
        if (st) *st = lastError(QStringLiteral("prepare"));
        if (list.empty()) m_statements.remove(sql);
        return nullptr;
    }
    list.push_back(s);
    return s;
}

Status Database::exec(const QString& sql) {
    char* err = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : "unknown error");
        sqlite3_free(err);
        if (isBusy(rc)) return Status::error(busyText(m_path));
        return Status::error(msg);
    }
    return Status();
}

Status Database::lastError(const QString& what) const {
    const int rc = sqlite3_extended_errcode(m_db);
    // The record's own writers put this in the user's words (duplicateOf); this plain text is
    // for the few that reach a unique key another way.
    if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY)
        return Status::error(QStringLiteral("A record with the same key already exists."), Status::Duplicate);
    if (isBusy(rc)) return Status::error(busyText(m_path));
    return Status::error(QStringLiteral("%1: %2").arg(what, sqliteText(m_db)));
}

bool Database::bindValue(sqlite3_stmt* s, int index, const QVariant& v) {
    if (v.typeId() == QMetaType::QString) {
        const QString* text = static_cast<const QString*>(v.constData());
        if (text->isEmpty()) return sqlite3_bind_text(s, index, "", 0, SQLITE_STATIC) == SQLITE_OK;
        const QByteArray utf8 = text->toUtf8();
        return sqlite3_bind_text(s, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    return sqlite3_bind_int64(s, index, v.toLongLong()) == SQLITE_OK;
}

Status Database::bindAll(sqlite3_stmt* s, const QVariantList& values, int first) const {
    for (int i = 0; i < values.size(); ++i)
        if (!bindValue(s, first + i, values[i])) return lastError(QStringLiteral("Passing a value"));
    return Status();
}

Status Database::step(const QString& sql, const QVariantList& binds, const QString& what, const std::function<bool(sqlite3_stmt*)>& fn) {
    Status st;
    sqlite3_stmt* s = prepare(sql, &st);
    if (!s) return st;
    if (!(st = bindAll(s, binds)).ok()) {
        sqlite3_reset(s);
        return st;
    }
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        if (!fn || !fn(s)) { rc = SQLITE_DONE; break; }
    }
    if (rc != SQLITE_DONE) st = lastError(what);
    sqlite3_reset(s);
    return st;
}

void Database::readRow(sqlite3_stmt* s, Record& r) {
    const TableDef& t = r.def();
    const int n = int(t.fields.size());
    for (int i = 0; i < n; ++i) {
        if (Schema::isText(t.fields[size_t(i)])) {
            const char* txt = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
            const int bytes = sqlite3_column_bytes(s, i);
            r.loadValue(i, bytes ? QVariant(QString::fromUtf8(txt, bytes)) : QVariant(QString()));
        } else {
            r.loadValue(i, QVariant(qint64(sqlite3_column_int64(s, i))));
        }
    }
    r.setStorage(sqlite3_column_int64(s, n), sqlite3_column_int64(s, n + 1));
}

namespace {
enum StatementKind { InsertStatement, UpdateStatement, NextNumberStatement, StoredRowStatement, StatementKinds };
}

sqlite3_stmt* Database::tableStatement(int kind, const TableDef& t, Status* st) {
    const size_t slot = size_t(t.id) * StatementKinds + size_t(kind);
    if (m_tableStatements.empty()) m_tableStatements.assign(Catalogue::tables().size() * StatementKinds, nullptr);
    if (sqlite3_stmt* s = m_tableStatements[slot]) {
        sqlite3_reset(s);
        return s;
    }
    QString sql;
    switch (kind) {
    case InsertStatement: sql = insertSql(t); break;
    case StoredRowStatement: sql = QStringLiteral("SELECT %1 FROM %2 WHERE _RecId=? AND _Version=?").arg(Schema::columnList(t), Schema::quoted(t.name)); break;
    case UpdateStatement: sql = updateSql(t); break;
    default:
        sql = QStringLiteral("SELECT COALESCE(MAX(%1),0)+1 FROM %2").arg(Schema::quoted(t.fields[size_t(t.autoNumber)].name), Schema::quoted(t.name));
    }
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
        if (st) *st = lastError(QStringLiteral("prepare"));
        return nullptr;
    }
    m_tableStatements[slot] = s;
    return s;
}

qint64 Database::nextNumber(const TableDef& t, Status* st) {
    sqlite3_stmt* s = tableStatement(NextNumberStatement, t, st);
    if (!s) return 0;
    qint64 n = 0;
    if (sqlite3_step(s) == SQLITE_ROW) n = sqlite3_column_int64(s, 0);
    else *st = lastError(QStringLiteral("Numbering %1").arg(t.name));
    sqlite3_reset(s);
    return n;
}

Status Database::insert(Record& r) {
    return insertRecorded(r, 0);
}

Status Database::putBack(Record& r, qint64 deleteEntry) {
    return insertRecorded(r, deleteEntry);
}

Status Database::insertRecorded(Record& r, qint64 restores) {
    const TableDef& t = r.def();
    if (t.workTable && r.runId() == 0) return Status::error(QStringLiteral("%1: a work-table row needs its run").arg(t.name), Status::Invalid);
    Status st = checkRanges(r);
    if (!st.ok()) return st;
    if (t.workTable && !(st = claimRun(r.runId())).ok()) return st;
    // The record and its history row land together: in the write's own transaction, or in the
    // caller's, which may then not commit without both.
    const bool recorded = History::recorded(t);
    std::optional<Transaction> tx;
    if (recorded && m_depth == 0 && !tx.emplace(*this).status().ok()) return tx->status();
    if (t.autoNumber >= 0 && r.value(t.autoNumber).toLongLong() == 0) {
        const qint64 n = nextNumber(t, &st);
        if (!st.ok()) return st;
        r.setValue(t.autoNumber, n);
    }
    sqlite3_stmt* s = tableStatement(InsertStatement, t, &st);
    if (!s) return st;
    const int n = r.fieldCount();
    for (int i = 0; i < n && st.ok(); ++i)
        if (!bindValue(s, i + 1, r.value(i))) st = lastError(QStringLiteral("Adding to %1").arg(t.name));
    if (st.ok() && t.workTable && sqlite3_bind_int64(s, n + 1, r.runId()) != SQLITE_OK) st = lastError(QStringLiteral("Adding to %1").arg(t.name));
    if (!st.ok()) {
        sqlite3_reset(s);
        return st;
    }
    if (sqlite3_step(s) != SQLITE_DONE) {
        st = lastError(QStringLiteral("Adding to %1").arg(t.name));
        sqlite3_reset(s);
        return st.code() == Status::Duplicate ? duplicateOf(r) : st;
    }
    sqlite3_reset(s);
    r.setStorage(sqlite3_last_insert_rowid(m_db), 1);
    if (recorded) {
        QByteArray fields = History::insertFields(r);
        if (fields.isEmpty()) fields = QByteArrayLiteral("[]");
        if (restores) fields = History::restoreFields(restores, fields);
        if (!(st = History::append(*this, t, r.rowId(), restores ? History::Action::Restore : History::Action::Insert, fields)).ok()) {
            r.forgetStorage();
            return spoil(st, tx.has_value());
        }
    }
    if (tx && !(st = tx->commit()).ok()) r.forgetStorage();
    return st;
}

Status Database::spoil(const Status& why, bool ownTransaction) {
    if (!why.ok() && !ownTransaction && m_depth > 0 && m_spoiled.ok()) {
        m_spoiled = why;
        m_spoiledDepth = m_depth;
    }
    return why;
}

Status Database::beginRecorded(const Record& r, std::optional<Transaction>& tx, bool removing, QByteArray* fields) {
    if (m_depth == 0 && !tx.emplace(*this).status().ok()) return tx->status();
    Status st;
    sqlite3_stmt* s = tableStatement(StoredRowStatement, r.def(), &st);
    if (!s) return st;
    // No row: changed or deleted meanwhile, which the write then reports.
    if (sqlite3_bind_int64(s, 1, r.rowId()) == SQLITE_OK && sqlite3_bind_int64(s, 2, r.version()) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        *fields = removing ? History::deleteFields(r.def(), s) : History::changeFields(s, r);
    sqlite3_reset(s);
    return st;
}

qint64 Database::lastRecId(const TableDef& t, Status* st) {
    qint64 last = 0;
    *st = step(QStringLiteral("SELECT max(_RecId) FROM %1").arg(Schema::quoted(t.name)), {}, QStringLiteral("Reading %1").arg(t.name),
               [&](sqlite3_stmt* s) { last = sqlite3_column_int64(s, 0); return false; });
    return last;
}

Status Database::recordInserts(const TableDef& t, qint64 afterRecId) {
    if (!History::recorded(t)) return Status();
    const int idColumn = int(t.fields.size());
    Status written;
    const Status st = step(QStringLiteral("SELECT %1 FROM %2 WHERE _RecId>? ORDER BY _RecId").arg(Schema::columnList(t), Schema::quoted(t.name)),
                           {afterRecId}, QStringLiteral("Reading %1").arg(t.name), [&](sqlite3_stmt* s) {
                               const QByteArray fields = History::insertFields(t, s);
                               written = History::append(*this, t, sqlite3_column_int64(s, idColumn), History::Action::Insert,
                                                         fields.isEmpty() ? QByteArrayLiteral("[]") : fields);
                               return written.ok();
                           });
    return spoil(st.ok() ? written : st, false);
}

namespace {
const QString kDeletedMeanwhile = QStringLiteral("This record was deleted by another user or window; your changes were not saved.");
const QString kChangedMeanwhile = QStringLiteral("This record was changed by another user or window since you opened it; your changes were not saved.");
}

Status Database::update(Record& r) {
    const TableDef& t = r.def();
    if (r.rowId() == 0) return Status::error(QStringLiteral("%1: this record has not been stored").arg(t.name), Status::Invalid);
    Status st = checkRanges(r);
    if (!st.ok()) return st;
    const bool recorded = History::recorded(t);
    std::optional<Transaction> tx;
    QByteArray fields;   // what changes, against the row as stored
    if (recorded && !(st = beginRecorded(r, tx, false, &fields)).ok()) return st;
    sqlite3_stmt* s = tableStatement(UpdateStatement, t, &st);
    if (!s) return st;
    const int n = r.fieldCount();
    for (int i = 0; i < n && st.ok(); ++i)
        if (!bindValue(s, i + 1, r.value(i))) st = lastError(QStringLiteral("Changing %1").arg(t.name));
    if (st.ok() && (sqlite3_bind_int64(s, n + 1, r.rowId()) != SQLITE_OK || sqlite3_bind_int64(s, n + 2, r.version()) != SQLITE_OK))
        st = lastError(QStringLiteral("Changing %1").arg(t.name));
    if (!st.ok()) {
        sqlite3_reset(s);
        return st;
    }
    if (sqlite3_step(s) != SQLITE_DONE) {
        st = lastError(QStringLiteral("Changing %1").arg(t.name));
        sqlite3_reset(s);
        return st.code() == Status::Duplicate ? duplicateOf(r) : st;
    }
    sqlite3_reset(s);
    if (sqlite3_changes(m_db) == 0) {
        Record now(t.id);
        now.setStorage(r.rowId(), 0);
        const Status there = reload(now);
        if (there.code() == Status::Deleted) return Status::error(kDeletedMeanwhile, Status::Deleted);
        if (!there.ok()) return there;
        return Status::error(kChangedMeanwhile, Status::Conflict);
    }
    // Saved as it was: nothing to tell.
    if (!fields.isEmpty() && !(st = History::append(*this, t, r.rowId(), History::Action::Change, fields)).ok()) return spoil(st, tx.has_value());
    if (tx && !(st = tx->commit()).ok()) return st;
    r.setStorage(r.rowId(), r.version() + 1);
    return Status();
}

Status Database::remove(const Record& r) {
    const TableDef& t = r.def();
    if (r.rowId() == 0) return Status::error(QStringLiteral("%1: this record has not been stored").arg(t.name), Status::Invalid);
    Status st;
    const bool recorded = History::recorded(t);
    std::optional<Transaction> tx;
    QByteArray fields;   // the whole record as stored, so that it can be put back
    if (recorded && !(st = beginRecorded(r, tx, true, &fields)).ok()) return st;
    // By identity and version, as a change is: a record changed since it was read is not
    // deleted unseen, and a delete that finds nothing says so.
    sqlite3_stmt* s = prepare(QStringLiteral("DELETE FROM %1 WHERE _RecId=? AND _Version=?").arg(Schema::quoted(t.name)), &st);
    if (!s) return st;
    if (sqlite3_bind_int64(s, 1, r.rowId()) != SQLITE_OK || sqlite3_bind_int64(s, 2, r.version()) != SQLITE_OK)
        st = lastError(QStringLiteral("Deleting from %1").arg(t.name));
    else if (sqlite3_step(s) != SQLITE_DONE)
        st = lastError(QStringLiteral("Deleting from %1").arg(t.name));
    sqlite3_reset(s);
    if (st.ok() && sqlite3_changes(m_db) > 0) {
        if (recorded && !(st = History::append(*this, t, r.rowId(), History::Action::Delete, fields.isEmpty() ? QByteArrayLiteral("[]") : fields)).ok())
            return spoil(st, tx.has_value());
        return tx ? tx->commit() : st;
    }
    if (!st.ok()) return st;
    Record now(t.id);
    now.setStorage(r.rowId(), 0);
    const Status there = reload(now);
    if (there.code() == Status::Deleted)
        return Status::error(QStringLiteral("This record was already deleted by another user or window."), Status::Deleted);
    if (!there.ok()) return there;
    return Status::error(QStringLiteral("This record was changed by another user or window since you opened it; it was not deleted."), Status::Conflict);
}

Status Database::duplicateOf(const Record& r) {
    const TableDef& t = r.def();
    for (const KeyDef& k : t.keys) {
        if (!k.unique) continue;
        QStringList where, shown;
        QVariantList values;
        for (const KeyPart& p : k.parts) {
            const FieldDef& f = t.fields[size_t(p.field)];
            const QVariant v = r.value(p.field);
            where << Schema::quoted(f.name) + (Schema::isText(f) ? QStringLiteral(" = ? COLLATE NOCASE") : QStringLiteral(" = ?"));
            values << v;
            if (Schema::isText(f)) shown << QStringLiteral("\"%1\"").arg(v.toString());
            else if (f.type == FieldType::Date) shown << Date(v.toLongLong()).toQDate().toString(QStringLiteral("yyyy/MM/dd"));
            else shown << QString::number(v.toLongLong());
        }
        Status st;
        sqlite3_stmt* s = prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2 AND _RecId <> ? LIMIT 1")
                                      .arg(Schema::quoted(t.name), where.join(QStringLiteral(" AND "))), &st);
        if (!s) return st;
        values << r.rowId();
        st = bindAll(s, values);
        const int rc = st.ok() ? sqlite3_step(s) : SQLITE_DONE;
        sqlite3_reset(s);
        if (!st.ok()) return st;
        if (rc == SQLITE_ROW)
            return Status::error(QStringLiteral("%1 %2 already exists.").arg(Catalogue::recordLabel(t.id), shown.join(QStringLiteral(", "))), Status::Duplicate);
    }
    return Status::error(QStringLiteral("A %1 record with the same key already exists.").arg(Catalogue::recordLabel(t.id).toLower()), Status::Duplicate);
}

Status Database::reload(Record& r) {
    const TableDef& t = r.def();
    Status st;
    sqlite3_stmt* s = prepare(QStringLiteral("SELECT %1 FROM %2 WHERE _RecId=?").arg(Schema::columnList(t), Schema::quoted(t.name)), &st);
    if (!s) return st;
    const int rc = sqlite3_bind_int64(s, 1, r.rowId()) == SQLITE_OK ? sqlite3_step(s) : sqlite3_errcode(m_db);
    if (rc == SQLITE_ROW) readRow(s, r);
    else st = rc == SQLITE_DONE ? Status::error(QStringLiteral("The record is no longer in %1").arg(t.name), Status::Deleted)
                                : lastError(QStringLiteral("Reading %1").arg(t.name));
    sqlite3_reset(s);
    return st;
}

Status Database::fetch(const KeyRef& key, const QVariantList& values, Record& out) {
    const TableDef& t = Catalogue::table(key.table);
    const KeyDef& k = key.def();
    QStringList where, order;
    for (int i = 0; i < int(k.parts.size()); ++i) {
        const FieldDef& f = t.fields[size_t(k.parts[size_t(i)].field)];
        const QString col = Schema::quoted(f.name) + (Schema::isText(f) ? QStringLiteral(" COLLATE NOCASE") : QString());
        if (i < values.size()) where << col + QStringLiteral("=?");
        order << col + (k.parts[size_t(i)].descending ? QStringLiteral(" DESC") : QString());
    }
    order << QStringLiteral("_RecId");
    const QString sql = QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4 LIMIT 1")
                            .arg(Schema::columnList(t), Schema::quoted(t.name),
                                 where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")),
                                 order.join(QLatin1Char(',')));
    Status st;
    sqlite3_stmt* s = prepare(sql, &st);
    if (!s) return st;
    QVariantList binds;
    for (int i = 0; i < values.size() && i < int(k.parts.size()); ++i) {
        const FieldDef& f = t.fields[size_t(k.parts[size_t(i)].field)];
        binds << (Schema::isText(f) ? QVariant(Record::cutText(values[i].toString(), f.width)) : values[i]);
    }
    st = bindAll(s, binds);
    if (!st.ok()) {
        sqlite3_reset(s);
        return st;
    }
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) readRow(s, out);
    else st = rc == SQLITE_DONE ? Status::error(QStringLiteral("No %1 record matches").arg(t.name), Status::NotFound)
                                : lastError(QStringLiteral("Reading %1").arg(t.name));
    sqlite3_reset(s);
    return st;
}

namespace {
// One statement with its values bound: no rows expected (execBound), or whether it gives one.
Status execBound(Database& db, const QString& sql, const QVariantList& values, const QString& what) {
    Status st;
    sqlite3_stmt* s = db.prepare(sql, &st);
    if (!s) return st;
    st = db.bindAll(s, values);
    if (st.ok() && sqlite3_step(s) != SQLITE_DONE) st = db.lastError(what);
    sqlite3_reset(s);
    return st;
}

bool givesRow(Database& db, const QString& sql, const QVariantList& values, const QString& what, Status* st) {
    sqlite3_stmt* s = db.prepare(sql, st);
    if (!s) return false;
    *st = db.bindAll(s, values);
    const int rc = st->ok() ? sqlite3_step(s) : SQLITE_DONE;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) *st = db.lastError(what);
    sqlite3_reset(s);
    return st->ok() && rc == SQLITE_ROW;
}

QString hostName() {
    static const QString host = QSysInfo::machineHostName();
    return host;
}

const QString kRemoveRegistration = QStringLiteral("DELETE FROM _RUNS WHERE RunId=?");
}  // namespace

Status Database::removeRun(TableId workTable, qint64 runId) {
    const TableDef& t = Catalogue::table(workTable);
    Transaction tx(*this);
    if (!tx.status().ok()) return tx.status();
    Status st = execBound(*this, QStringLiteral("DELETE FROM %1 WHERE _RunId=?").arg(Schema::quoted(t.name)), {runId},
                          QStringLiteral("Removing %1").arg(t.name));
    if (!st.ok()) return st;
    // The registration goes with the run's last rows (a run may fill more than one table).
    bool left = false;
    for (const TableDef& w : Catalogue::tables()) {
        if (!w.workTable || left) continue;
        left = givesRow(*this, QStringLiteral("SELECT 1 FROM %1 WHERE _RunId=? LIMIT 1").arg(Schema::quoted(w.name)), {runId},
                        QStringLiteral("Reading %1").arg(w.name), &st);
        if (!st.ok()) return st;
    }
    if (!left && !(st = execBound(*this, kRemoveRegistration, {runId}, QStringLiteral("Removing a run"))).ok()) return st;
    st = tx.commit();
    if (st.ok() && !left) m_claimedRuns.remove(runId);
    return st;
}

qint64 Database::newRunId() {
    return qint64(QRandomGenerator::system()->generate64() >> 2) + 1;
}

Status Database::claimRun(qint64 runId) {
    if (m_claimedRuns.contains(runId)) return Status();
    Status st = exec(kCreateRunTable);
    if (!st.ok()) return st;
    const qint64 pid = Platform::processId();
    st = execBound(*this, QStringLiteral("INSERT OR IGNORE INTO _RUNS (RunId, Pid, Started, Host) VALUES (?,?,?,?)"),
                   {runId, pid, Platform::processStarted(pid).value_or(0), hostName()}, QStringLiteral("Registering a run"));
    if (st.ok()) m_claimedRuns.insert(runId);
    return st;
}

// On a read-only connection the abandoned runs are only counted.
Status Database::removeAbandonedRuns(int* runs) {
    if (runs) *runs = 0;
    Status st;
    // The registry is made with the first run; a file without one has no registered runs.
    bool registry = givesRow(*this, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?"), {QStringLiteral("_RUNS")},
                             QStringLiteral("Reading the schema"), &st);
    if (!st.ok()) return st;
    if (!registry && !m_readOnly) {
        if (!(st = exec(kCreateRunTable)).ok()) return st;
        registry = true;
    }
    std::optional<Transaction> tx;
    if (!m_readOnly) {
        tx.emplace(*this);
        if (!tx->status().ok()) return tx->status();
    }
    QSet<qint64> gone;
    if (registry) {
        sqlite3_stmt* s = prepare(QStringLiteral("SELECT RunId, Pid, Started, Host FROM _RUNS"), &st);
        if (!s) return st;
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            const qint64 pid = sqlite3_column_int64(s, 1), started = sqlite3_column_int64(s, 2);
            const QString host = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 3)));
            if (host != hostName()) continue;   // another machine's program: nothing to tell from here
            const std::optional<qint64> now = Platform::processStarted(pid);
            const bool alive = Platform::processExists(pid) && (!now || started == 0 || *now == started);
            if (!alive) gone.insert(sqlite3_column_int64(s, 0));
        }
        if (rc != SQLITE_DONE) st = lastError(QStringLiteral("Reading the runs"));
        sqlite3_reset(s);
        if (!st.ok()) return st;
    }
    // Rows no live run owns: those of the runs above, and any left from before runs were
    // registered.
    QSet<qint64> abandoned = gone;
    for (const TableDef& t : Catalogue::tables()) {
        if (!t.workTable) continue;
        sqlite3_stmt* ids = prepare(QStringLiteral("SELECT DISTINCT _RunId FROM %1").arg(Schema::quoted(t.name)), &st);
        if (!ids) return st;
        QList<qint64> present;
        int rc;
        while ((rc = sqlite3_step(ids)) == SQLITE_ROW) present << sqlite3_column_int64(ids, 0);
        if (rc != SQLITE_DONE) st = lastError(QStringLiteral("Reading %1").arg(t.name));
        sqlite3_reset(ids);
        if (!st.ok()) return st;
        for (qint64 run : std::as_const(present)) {
            if (abandoned.contains(run)) continue;
            const bool known = registry && givesRow(*this, QStringLiteral("SELECT 1 FROM _RUNS WHERE RunId=?"), {run}, QStringLiteral("Reading the runs"), &st);
            if (!st.ok()) return st;
            if (!known) abandoned.insert(run);
        }
    }
    if (runs) *runs = int(abandoned.size());
    if (m_readOnly) return Status();
    for (qint64 run : std::as_const(abandoned)) {
        for (const TableDef& t : Catalogue::tables()) {
            if (!t.workTable) continue;
            st = execBound(*this, QStringLiteral("DELETE FROM %1 WHERE _RunId=?").arg(Schema::quoted(t.name)), {run}, QStringLiteral("Removing %1").arg(t.name));
            if (!st.ok()) return st;
        }
        if (!(st = execBound(*this, kRemoveRegistration, {run}, QStringLiteral("Removing a run"))).ok()) return st;
    }
    return tx->commit();
}

Status Database::begin() {
    if (m_depth == 0) m_chain.known = false;   // others may have written since the last transaction
    Status st = m_depth == 0 ? exec(QStringLiteral("BEGIN IMMEDIATE")) : exec(QStringLiteral("SAVEPOINT level%1").arg(m_depth));
    if (st.ok()) ++m_depth;
    return st;
}

Status Database::commit() {
    if (m_depth == 0) return Status::error(QStringLiteral("There is no transaction to commit"));
    if (m_depth > 1) {
        const Status st = exec(QStringLiteral("RELEASE level%1").arg(m_depth - 1));
        if (!st.ok()) {
            (void)rollback();   // the failure is the news; the level is undone either way
            return st;
        }
        --m_depth;
        return st;
    }
    m_chain.known = false;
    if (!m_spoiled.ok()) {
        // A record went without its history: none of the transaction may stay.
        const Status why = m_spoiled;
        (void)rollback();
        return why;
    }
    const Status st = exec(QStringLiteral("COMMIT"));
    if (!st.ok()) {
        // A commit that fails leaves the transaction open; undo it, so that the connection
        // (reused by everything on this thread) can begin again.
        if (inTransaction()) (void)exec(QStringLiteral("ROLLBACK"));
        m_claimedRuns.clear();
    }
    m_depth = 0;
    return st;
}

Status Database::rollback() {
    m_claimedRuns.clear();   // a registration may have gone with the work; the next row makes it again
    m_chain.known = false;
    if (!m_spoiled.ok() && m_spoiledDepth >= m_depth) m_spoiled = Status();   // the spoilt write is undone with this level
    if (m_depth <= 1) {
        m_depth = 0;
        return inTransaction() ? exec(QStringLiteral("ROLLBACK")) : Status();
    }
    --m_depth;
    // The engine may have undone the whole transaction already (a full disk, say); then the
    // savepoint is gone and the outer levels find out when they commit.
    if (!inTransaction()) return Status();
    Status st = exec(QStringLiteral("ROLLBACK TO level%1").arg(m_depth));
    const Status released = exec(QStringLiteral("RELEASE level%1").arg(m_depth));
    return st.ok() ? released : st;
}

bool Database::inTransaction() const {
    return sqlite3_get_autocommit(m_db) == 0;
}

Status Transaction::commit() {
    if (!m_open) return m_status.ok() ? Status::error(QStringLiteral("This transaction has already ended")) : m_status;
    m_open = false;
    return m_db.commit();
}

Status Transaction::rollback() {
    if (!m_open) return Status();
    m_open = false;
    return m_db.rollback();
}

Status Database::integrityCheck(QString* detail) {
    Status st;
    sqlite3_stmt* s = prepare(QStringLiteral("PRAGMA integrity_check"), &st);
    if (!s) return st;
    QStringList lines;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) return lastError(QStringLiteral("Integrity check"));
    if (detail) *detail = lines.join(QLatin1Char('\n'));
    if (lines != QStringList{QStringLiteral("ok")}) return Status::error(QStringLiteral("The database is damaged: %1").arg(lines.value(0)), Status::Invalid);
    return Status();
}
