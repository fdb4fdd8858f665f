#include "core/Database.h"
#include "core/DataChanges.h"
#include "core/CheckedSum.h"
#include "core/DatabaseFiles.h"
#include "core/Engines.h"
#include "core/History.h"
#include "core/Migrations.h"
#include "core/Schema.h"
#include "core/platform/Platform.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QSysInfo>
#include <algorithm>
#include <limits>
#include <optional>
#include <sqlite3.h>
#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Guards the data folder and the server address, which any thread may set or read.
QMutex g_folderMutex;
QString g_dataFolder;
QString g_server;
// Each thread's own connection; t_currentLocation records where it points.
thread_local std::unique_ptr<Database> t_current;

QString sqliteText(sqlite3* db) {
    // With no handle, as when opening failed before one was allocated, there is no message to
    // read.
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

bool isBusy(int rc) {
    // Masking the low byte folds extended codes, such as SQLITE_BUSY_SNAPSHOT, into their primary
    // BUSY or LOCKED code.
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

QString busyText(const QString& file) {
    return QStringLiteral("%1 is being written by another program; try again when it has finished").arg(file);
}

// Folders and files that hold the parish's data are the user's alone.
bool makePrivateFolder(const QString& folder) {
    // Parents are made with default permissions. Outside Windows only the last folder gets mode
    // 0700, and mkdir fails if that folder already exists.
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
    // O_EXCL refuses an existing file; the new file gets mode 0600 and is closed at once, left
    // empty.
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
    // Opened read-only, so looking never creates a journal or changes the file.
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const QString why = sqliteText(db);
        sqlite3_close(db);
        return Status::error(QStringLiteral("%1 cannot be opened: %2").arg(file, why));
    }
    // This look comes before the main connection and must wait out a writer as patiently.
    sqlite3_busy_timeout(db, Database::kBusyTimeoutMs);
    // Runs one statement and takes the first column of its first row. A statement that gives no
    // row leaves *out alone and returns SQLITE_DONE, which ends in the generic read failure.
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
    // Counts every schema object, tables and indexes alike; any at all sets hasTables.
    if (rc == SQLITE_OK) rc = single("SELECT count(*) FROM sqlite_master", &tables);
    if (rc == SQLITE_OK && deep) {
        // Before anything is written to it, a file about to be upgraded or seeded must be sound.
        sqlite3_stmt* s = nullptr;
        // quick_check(1) stops at the first problem; only the single verdict "ok" passes, and
        // anything else is taken as damage.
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
    // appId and version may already be set when this fails; hasTables is set only on success.
    sqlite3_close(db);
    // Codes become messages in this order: not a database and damaged are Invalid, and a busy file
    // gets the try-again message.
    if (rc == SQLITE_NOTADB) return Status::error(QStringLiteral("%1 is not a Vesperon database").arg(file), Status::Invalid);
    if (rc == SQLITE_CORRUPT) return Status::error(QStringLiteral("%1 is damaged and cannot be read").arg(file), Status::Invalid);
    if (isBusy(rc)) return Status::error(busyText(file));
    if (rc != SQLITE_OK) return Status::error(QStringLiteral("%1 cannot be read (%2)").arg(file, QString::fromUtf8(sqlite3_errstr(rc))));
    *hasTables = tables > 0;
    return Status();
}

// The columns are the record's fields, then _Version fixed at 1, then _RunId for a work table. For
// example, a work table with fields A and B gives (A,B,_Version,_RunId) VALUES (?,?,1,?), so the
// run id binds at field count + 1.
QString insertSql(Database::Engine engine, const TableDef& t) {
    QStringList cols, marks;
    for (const FieldDef& f : t.fields) { cols << Schema::quoted(f.name); marks << QStringLiteral("?"); }
    cols << QStringLiteral("_Version");
    marks << QStringLiteral("1");
    if (t.workTable) { cols << QStringLiteral("_RunId"); marks << QStringLiteral("?"); }
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(Schema::quoted(t.name), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    // On a server a failed statement spoils the whole transaction; a key already taken is
    // told by the missing row instead, and the new record's identity comes back with it.
    if (engine == Database::Engine::Server) sql += QStringLiteral(" ON CONFLICT DO NOTHING RETURNING _RecId");
    return sql;
}

// Binds the fields at 1..n, _RecId at n+1 and the expected version at n+2. A row whose version has
// moved on matches nothing, and the update changes no row.
QString updateSql(const TableDef& t) {
    QStringList sets;
    for (const FieldDef& f : t.fields) sets << Schema::quoted(f.name) + QStringLiteral("=?");
    sets << QStringLiteral("_Version=_Version+1");
    return QStringLiteral("UPDATE %1 SET %2 WHERE _RecId=? AND _Version=?").arg(Schema::quoted(t.name), sets.join(QLatin1Char(',')));
}

// Only Int fields are checked, by their IntKind: Byte 0 to 255, Short 16-bit signed, Long 32-bit
// signed; other kinds pass. For example, 300 in a Byte field is refused as Invalid, naming the
// qualified field.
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

// Matches the database file's name and its -wal, -shm and -journal companions, ignoring case.
bool Database::isDatabaseFile(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    for (const QLatin1String suffix : {QLatin1String(""), QLatin1String("-wal"), QLatin1String("-shm"), QLatin1String("-journal")})
        if (name.compare(fileName() + suffix, Qt::CaseInsensitive) == 0) return true;
    return false;
}

Database::~Database() {
    // Statements go before their connection.
    m_chain.insert.reset();
    m_statements.clear();
    m_tableStatements.clear();
    if (m_files) {
        // Files another program has taken over are left as they are: what this connection
        // still has in its -wal is stale and never folded back into the database.
        if (!m_files->check(false).ok()) (void)sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        m_files->beforeClose();
    }
    // The connection closes after its statements and after the watcher's beforeClose, and before
    // the watcher itself is released.
    if (m_db) sqlite3_close(m_db);
    m_files.reset();
    closeServer();
}

// SQLite calls this just before each commit on this connection. The files are checked on every
// commit, and the check is told whether this commit holds the file's write lock.
int Database::beforeCommit(void* connection) {
    const Database* db = static_cast<Database*>(connection);
    // (A transaction that wrote only temporary tables holds no lock of the file's.)
    const bool writing = sqlite3_txn_state(db->m_db, "main") == SQLITE_TXN_WRITE;
    return db->m_files && !db->m_files->check(writing).ok() ? 1 : 0;   // non-zero turns the commit into a rollback
}

// A server address goes to openServer; otherwise the folder's database file is opened in the given
// mode. status may be null; on any failure the result is null and the reason is in status.
std::unique_ptr<Database> Database::open(const QString& dataFolder, Open mode, Status* status) {
    if (isServerAddress(dataFolder)) return openServer(dataFolder, mode, status);
    Status dummy;
    Status& st = status ? *status : dummy;
    st = Status();
    const bool create = mode == Open::CreateOrUpgrade;
    const bool readOnly = mode == Open::ReadOnly || mode == Open::AsIsReadOnly;
    const bool asIs = mode == Open::AsIs || mode == Open::AsIsReadOnly;
    QDir dir(dataFolder);
    if (!dir.exists()) {
        // Only CreateOrUpgrade makes a missing folder.
        if (!create || !makePrivateFolder(dir.absolutePath())) {
            st = Status::error(!create ? QStringLiteral("The data folder %1 does not exist").arg(dataFolder)
                                       : QStringLiteral("The data folder %1 cannot be created").arg(dataFolder));
            return nullptr;
        }
    }
    const QString file = dir.absoluteFilePath(fileName());
    const bool exists = QFileInfo::exists(file);
    // A throwaway file proves the folder is writable before anything is made or upgraded in it.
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
        // The soundness check runs only for CreateOrUpgrade.
        st = inspectFile(file, create, &appId, &version, &hasTables);
        if (!st.ok()) return nullptr;
        // A file with no schema objects is accepted whatever its application id; a file with
        // objects must carry this program's id.
        if (hasTables && appId != kApplicationId) {
            st = Status::error(QStringLiteral("%1 is not a Vesperon database").arg(file), Status::Invalid);
            return nullptr;
        }
        // A schema newer than the newest migration is refused in every mode, read-only ones
        // included.
        if (version > newestSchemaVersion()) {
            st = Status::error(QStringLiteral("%1 was written by a newer Vesperon (schema %2; this program knows up to %3)")
                                   .arg(file).arg(version).arg(newestSchemaVersion()), Status::Invalid);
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
    // Read-only modes never create, and writable modes create only in CreateOrUpgrade. NOMUTEX
    // gives the connection no locking of its own, so only one thread may use it at a time.
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0)) | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(name.constData(), &raw, flags, nullptr) != SQLITE_OK) {
        st = Status::error(QStringLiteral("%1 cannot be opened: %2").arg(file, sqliteText(raw)));
        sqlite3_close(raw);
        return nullptr;
    }
    // From here the handle belongs to db, so each failed return below closes it.
    std::unique_ptr<Database> db(new Database(raw, file));
    db->m_readOnly = readOnly;
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    // A file opened to be read, or only to be looked at, keeps its journal mode.
    QStringList pragmas = {QStringLiteral("PRAGMA foreign_keys=OFF"), QStringLiteral("PRAGMA cache_size=-65536"),
                           QStringLiteral("PRAGMA temp_store=MEMORY")};
    // A negative cache_size counts KiB, so -65536 is 64 MiB. WAL with synchronous=NORMAL is set
    // only for writable modes that are not AsIs.
    if (!readOnly && !asIs) pragmas << QStringLiteral("PRAGMA journal_mode=WAL") << QStringLiteral("PRAGMA synchronous=NORMAL");
    for (const QString& pragma : std::as_const(pragmas)) {
        st = db->exec(pragma);
        if (!st.ok()) return nullptr;
    }
    // The schema work and the history install run before the files are attached, so their commits
    // pass no file check.
    st = db->finishOpening(mode, version, file);
    if (!st.ok()) return nullptr;
    db->m_files = DatabaseFiles::attach(file);
    // The hook receives this connection as its argument; without a watcher, no check runs before
    // commits.
    if (db->m_files) sqlite3_commit_hook(raw, &Database::beforeCommit, db.get());
    return db;
}

// Existing and ReadOnly refuse an older schema. CreateOrUpgrade migrates an older schema and
// otherwise makes whatever is missing. The AsIs modes take the version as found.
Status Database::finishOpening(Open mode, int version, const QString& shown) {
    const bool create = mode == Open::CreateOrUpgrade;
    if (version < newestSchemaVersion() && (mode == Open::Existing || mode == Open::ReadOnly))
        return Status::error(QStringLiteral("%1 has schema %2 and needs an upgrade; run \"vesperon-cli init\"").arg(shown).arg(version), Status::Invalid);
    Status st;
    if (create && !(st = version < newestSchemaVersion() ? migrate(version) : ensureSchema(nullptr)).ok()) return st;
    // Every connection that writes records its writes; a database looked at as it is gains no table.
    if (!m_readOnly) {
        // (One made or upgraded here has it from its schema already.)
        if (mode != Open::AsIs && !create && !(st = History::ensureTable(*this)).ok()) return st;
        // Installed on every writable connection, whether the file was made, upgraded or opened as
        // it is.
        st = History::install(*this);
    }
    return st;
}

// Makes what the catalogue has and the file lacks: tables, columns added since a table was
// first made, indexes and the run registry. *made names the tables and indexes made.
Status Database::ensureSchema(QStringList* made) {
    Status st;
    // Read before anything is made, so the list names what this call had to make.
    const QStringList missing = missingSchema(&st);
    if (!st.ok()) return st;
    Transaction tx(*this);
    if (!tx.status().ok()) return tx.status();
    for (const TableDef& t : Catalogue::tables()) {
        // Runs for every catalogue table, present or not; the columns a table lacks are then found
        // by name.
        st = exec(Schema::createTable(engine(), t));
        if (!st.ok()) return st;
        QSet<QString> present;
        st = step(Schema::columnsQuery(engine()), {t.name}, QStringLiteral("Reading the columns of %1").arg(t.name), [&](const Row& row) {
            present.insert(row.text(0).toLower());
            return true;
        });
        if (!st.ok()) return st;
        for (const FieldDef& f : t.fields) {
            // Names compare without case, so a column that differs only in case is not added a
            // second time.
            if (present.contains(f.name.toLower())) continue;
            st = exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(Schema::quoted(t.name), Schema::columnDecl(engine(), f)));
            if (!st.ok()) return st;
        }
        for (const QString& sql : Schema::createIndexes(engine(), t)) {
            st = exec(sql);
            if (!st.ok()) return st;
        }
    }
    st = exec(Schema::runTable(engine()));
    if (st.ok()) st = History::ensureTable(*this);
    if (!st.ok()) return st;
    st = tx.commit();
    if (st.ok() && made) *made = missing;
    // The note is set only when no note is set yet.
    if (st.ok() && !missing.isEmpty() && m_upgradeNote.isEmpty())
        m_upgradeNote = QStringLiteral("made again what was missing: %1").arg(missing.join(QStringLiteral(", ")));
    return st;
}

// Lists what the schema lacks: the catalogue's tables, the indexes of their keys and each work
// table's PREFIX:RUN index, all compared by lowercased name. Every object that is not a table
// counts as an index. If the read fails, nothing is listed and *st holds the error.
QStringList Database::missingSchema(Status* st) {
    Status local;
    QSet<QString> tables, indexes;
    local = step(Schema::objectsQuery(engine()), {}, QStringLiteral("Reading the schema"), [&](const Row& row) {
        (row.bytes(0) == "table" ? tables : indexes).insert(row.text(1).toLower());
        return true;
    });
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

int Database::newestSchemaVersion() {
    return Migrations::newestVersion();
}

// Everything runs in one transaction, so ensureSchema and each step nest inside it as savepoints;
// nothing is committed unless every step and markVersion succeed.
Status Database::migrate(int from) {
    Transaction tx(*this);
    if (!tx.status().ok()) return tx.status();
    Status st;
    // A file from before versions were kept (0, with tables) is taken as version 1.
    bool fresh = false;
    if (from == 0) {
        const QStringList missing = missingSchema(&st);
        if (!st.ok()) return st;
        const auto tablesMissing = std::count_if(missing.begin(), missing.end(), [](const QString& m) { return m.startsWith(QLatin1String("table ")); });
        // fresh means every catalogue table is missing, so there is nothing to upgrade.
        fresh = size_t(tablesMissing) == Catalogue::tables().size();
    }
    const int newest = newestSchemaVersion();
    if (!(st = ensureSchema(nullptr)).ok()) return st;
    QStringList done;
    // Step v-1 takes version v to v+1. For example, from 2 with newest 4 runs steps 1 and 2, a
    // file at 0 that has tables starts from 1, and a fresh file runs no step and is only marked as
    // newest.
    for (int v = fresh ? newest : std::max(from, 1); v < newest; ++v) {
        const MigrationStep& step = Migrations::steps()[size_t(v - 1)];
        if (!(st = step.apply(*this)).ok())
            return Status::error(QStringLiteral("Upgrading the schema from version %1 to %2 (%3) failed: %4").arg(v).arg(v + 1).arg(step.what, st.message()),
                                 st.code());
        done << step.what;
    }
    if (!(st = markVersion()).ok() || !(st = tx.commit()).ok()) return st;
    // A file already at the newest version keeps whatever note ensureSchema left.
    if (fresh) m_upgradeNote = QStringLiteral("created the schema (version %1)").arg(newest);
    else if (from != newest)
        m_upgradeNote = QStringLiteral("upgraded the schema from version %1 to %2").arg(from).arg(newest) +
                        (done.isEmpty() ? QString() : QStringLiteral(": ") + done.join(QStringLiteral("; ")));
    return st;
}

// Asks the server, or reads user_version from the file; -1 means the version could not be read.
int Database::schemaVersion(Status* st) const {
    if (m_server) {
        int appId = 0, version = -1;
        bool hasTables = false;
        const Status read = const_cast<Database*>(this)->serverVersion(&appId, &version, &hasTables);
        if (st) *st = read;
        return read.ok() ? version : -1;
    }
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

void Database::setServer(const QString& address) {
    QMutexLocker lock(&g_folderMutex);
    g_server = address;
}

QString Database::server() {
    QMutexLocker lock(&g_folderMutex);
    return g_server;
}

// A server address, once set, takes precedence over the data folder.
QString Database::location() {
    const QString address = server();
    return address.isEmpty() ? dataFolder() : address;
}

namespace {
// Where the thread's connection goes, a folder as its absolute path: the connection is opened
// again when that changes.
thread_local QString t_currentLocation;
// Gives each folder one spelling, so a relative path and an absolute path to the same folder don't
// make the connection reopen.
QString normalised(const QString& where) {
    return Database::isServerAddress(where) ? where : QDir(where).absolutePath();
}
}  // namespace

// Reopens in Existing mode when the thread has no connection or the location has changed, and
// writes status only when it tries to open. A failed open leaves no connection, so the next call
// tries again.
Database* Database::current(Status* status) {
    const QString where = normalised(location());
    if (!t_current || t_currentLocation != where) {
        t_current.reset();
        Status st;
        t_current = open(where, Open::Existing, &st);
        t_currentLocation = where;
        if (status) *status = st;
    }
    return t_current.get();
}

// Always replaces the thread's connection with a read-only one at the current location. Later
// current() calls hand that same read-only connection back until the location changes or it is
// closed.
Database* Database::currentReadOnly(Status* status) {
    t_current.reset();
    Status st;
    t_currentLocation = normalised(location());
    t_current = open(t_currentLocation, Open::ReadOnly, &st);
    if (status) *status = st;
    return t_current.get();
}

void Database::closeCurrent() {
    t_current.reset();
}

// Moves the thread's connection out; the next current() opens a new one.
std::unique_ptr<Database> Database::takeCurrent(Status* status) {
    if (!current(status)) return nullptr;
    return std::move(t_current);
}

void Database::restoreCurrent(std::unique_ptr<Database> db) {
    // The connection is taken back only while the thread has none and the location is unchanged;
    // otherwise the one passed in is closed on return.
    if (db && !t_current && t_currentLocation == normalised(location())) t_current = std::move(db);
}

// Prepared outside the cache, and owned by the caller.
std::unique_ptr<Statement> Database::prepareKept(const QString& sql, Status* st) {
    std::unique_ptr<Statement> s = m_server ? prepareServer(*m_server, sql) : prepareEmbedded(m_db, sql.toUtf8());
    if (!s && st) *st = lastError(QStringLiteral("prepare"));
    return s;
}

// Several statements may be cached for one SQL text, so the same text can run nested inside a loop
// that is stepping it. m_uses stamps each use for eviction.
Statement* Database::prepare(const QString& sql, Status* st) {
    const quint64 use = ++m_uses;
    if (auto it = m_statements.find(sql); it != m_statements.end()) {
        for (Cached& c : it->second) {
            if (c.statement->busy()) continue;   // still stepping in a loop further out
            c.statement->reset();
            c.used = use;
            return c.statement.get();
        }
    }
    // Room is made before adding. If every cached statement is stepping, none is evicted and the
    // cache grows past its limit.
    if (m_cachedCount >= kStatementCache) evictLeastRecent();
    std::unique_ptr<Statement> s = prepareKept(sql, st);
    if (!s) return nullptr;
    std::vector<Cached>& list = m_statements[sql];
    list.push_back({std::move(s), use});
    ++m_cachedCount;
    return list.back().statement.get();
}

// Scans every cached statement for the idle one with the oldest stamp.
void Database::evictLeastRecent() {
    auto oldestList = m_statements.end();
    size_t oldest = 0;
    quint64 oldestUse = std::numeric_limits<quint64>::max();
    for (auto it = m_statements.begin(); it != m_statements.end(); ++it) {
        for (size_t i = 0; i < it->second.size(); ++i) {
            const Cached& c = it->second[i];
            if (c.used < oldestUse && !c.statement->busy()) {
                oldestList = it;
                oldest = i;
                oldestUse = c.used;
            }
        }
    }
    // Every one stepping (loops nested that deep): the cache grows until they end.
    if (oldestList == m_statements.end()) return;
    std::vector<Cached>& list = oldestList->second;
    list.erase(list.begin() + std::ptrdiff_t(oldest));   // an embedded statement is finalized here
    if (list.empty()) m_statements.erase(oldestList);
    --m_cachedCount;
    releaseRetired();
}

// sqlite3_exec runs every statement in the text, with no bound values. A lost file is reported
// before a busy one, and a busy one before the engine's own message.
Status Database::exec(const QString& sql) {
    if (m_server) return execServer(sql);
    char* err = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : "unknown error");
        sqlite3_free(err);
        if (m_files && m_files->lost()) return m_files->lostStatus();
        if (isBusy(rc)) return Status::error(busyText(m_path));
        return Status::error(msg);
    }
    return Status();
}

// Reports the last failure on this connection, checked in this order: server, lost files, unique
// key, busy, integer overflow, then the plain message prefixed with what.
Status Database::lastError(const QString& what) const {
    if (m_server) return serverError(what);
    if (m_files && m_files->lost()) return m_files->lostStatus();
    const int rc = sqlite3_extended_errcode(m_db);
    // The record's own writers put this in the user's words (duplicateOf); this plain text is
    // for the few that reach a unique key another way.
    if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY)
        return Status::error(QStringLiteral("A record with the same key already exists."), Status::Duplicate);
    if (isBusy(rc)) return Status::error(busyText(m_path));
    // A SUM the engine refused because it would not fit, in the words every other total uses.
    if (rc == SQLITE_ERROR && qstrcmp(sqlite3_errmsg(m_db), "integer overflow") == 0) return CheckedSum::tooLarge();
    return Status::error(QStringLiteral("%1: %2").arg(what, sqliteText(m_db)));
}

// Binds values to consecutive positions starting at first; the first value refused stops the
// binding and is reported.
Status Database::bindAll(Statement* s, const QVariantList& values, int first) const {
    for (int i = 0; i < values.size(); ++i)
        if (!s->bind(first + i, values[i])) return lastError(QStringLiteral("Passing a value"));
    return Status();
}

// Prepares from the cache, binds, and hands each row to fn until fn returns false; with no fn it
// stops after the first row. *changed is set unless the step failed. The statement is reset either
// way, so the cache can hand it out again.
Status Database::step(const QString& sql, const QVariantList& binds, const QString& what, const std::function<bool(const Row&)>& fn,
                      qint64* changed) {
    Status st;
    Statement* s = prepare(sql, &st);
    if (!s) return st;
    if (!(st = bindAll(s, binds)).ok()) {
        s->reset();
        return st;
    }
    Statement::Step rc;
    while ((rc = s->step()) == Statement::HasRow) {
        if (!fn || !fn(s->row())) { rc = Statement::Done; break; }
    }
    if (rc == Statement::Failed) st = lastError(what);
    else if (changed) *changed = s->changes();
    s->reset();
    return st;
}

// Expects the fields in catalogue order, followed at once by _RecId and _Version.
void Database::readRow(const Row& row, Record& r) {
    const TableDef& t = r.def();
    const int n = int(t.fields.size());
    for (int i = 0; i < n; ++i) {
        if (Schema::isText(t.fields[size_t(i)])) r.loadValue(i, QVariant(row.text(i)));
        else r.loadValue(i, QVariant(row.integer(i)));
    }
    r.setStorage(row.integer(n), row.integer(n + 1));
}

bool Database::hasTable(const QString& name, Status* st) {
    bool found = false;
    *st = step(Schema::tableQuery(engine()), {name}, QStringLiteral("Reading the schema"), [&](const Row&) { found = true; return false; });
    return found;
}

namespace {
// StatementKinds counts the kinds, which gives each table that many slots.
enum StatementKind { InsertStatement, UpdateStatement, NextNumberStatement, StoredRowStatement, StatementKinds };
}

// One kept statement per table and kind, at slot id × 4 + kind; for example, table 3's update
// statement sits in slot 13. The vector is sized on first use for the whole catalogue, and these
// statements are never evicted.
Statement* Database::tableStatement(int kind, const TableDef& t, Status* st) {
    const size_t slot = size_t(t.id) * StatementKinds + size_t(kind);
    if (m_tableStatements.empty()) m_tableStatements.resize(Catalogue::tables().size() * StatementKinds);
    if (Statement* s = m_tableStatements[slot].get()) {
        s->reset();
        return s;
    }
    QString sql;
    switch (kind) {
    case InsertStatement: sql = insertSql(engine(), t); break;
    case StoredRowStatement: sql = QStringLiteral("SELECT %1 FROM %2 WHERE _RecId=? AND _Version=?").arg(Schema::columnList(t), Schema::quoted(t.name)); break;
    case UpdateStatement: sql = updateSql(t); break;
    default: {
        // The highest number in use, in the table and in the fields of others that carry its numbers.
        QStringList highest{QStringLiteral("SELECT COALESCE(MAX(%1),0) AS n FROM %2").arg(Schema::quoted(t.fields[size_t(t.autoNumber)].name), Schema::quoted(t.name))};
        for (const auto& [carrier, field] : t.numberedPast) {
            const TableDef& c = Catalogue::table(carrier);
            highest << QStringLiteral("SELECT COALESCE(MAX(%1),0) FROM %2").arg(Schema::quoted(c.fields[size_t(field)].name), Schema::quoted(c.name));
        }
        sql = QStringLiteral("SELECT MAX(n)+1 FROM (%1) AS h").arg(highest.join(QStringLiteral(" UNION ALL ")));
    }
    }
    std::unique_ptr<Statement> s = prepareKept(sql, st);
    if (!s) return nullptr;
    m_tableStatements[slot] = std::move(s);
    return m_tableStatements[slot].get();
}

// Reads the next number without the numbering lock or a transaction, so nothing reserves it; a
// table that isn't numbered gives 0 with Invalid.
qint64 Database::provisionalNumber(TableId table, Status* st) {
    const TableDef& t = Catalogue::table(table);
    Status ignored;
    if (!st) st = &ignored;
    if (t.autoNumber < 0) {
        *st = Status::error(QStringLiteral("%1: its records are not numbered").arg(t.name), Status::Invalid);
        return 0;
    }
    return highestPlusOne(t, st);
}

qint64 Database::nextNumber(const TableDef& t, Status* st) {
    // Workstations number one at a time: the lock is held until the transaction ends, and is
    // taken before the highest number is read, so that the read sees the last holder's record.
    // The embedded engine's write transaction (BEGIN IMMEDIATE) is that lock already.
    if (m_server && !(*st = step(Schema::lockQuery(), {Schema::lockKey(int(t.id))},
                                 QStringLiteral("Numbering %1").arg(t.name))).ok())
        return 0;
    return highestPlusOne(t, st);
}

// Returns 0 with *st set when the statement cannot be prepared or gives no row.
qint64 Database::highestPlusOne(const TableDef& t, Status* st) {
    Statement* s = tableStatement(NextNumberStatement, t, st);
    if (!s) return 0;
    qint64 n = 0;
    if (s->step() == Statement::HasRow) n = s->row().integer(0);
    else *st = lastError(QStringLiteral("Numbering %1").arg(t.name));
    s->reset();
    return n;
}

// A new record; putBack inserts the same way but records the history entry as a restore of
// deleteEntry.
Status Database::insert(Record& r) {
    return insertRecorded(r, 0);
}

Status Database::putBack(Record& r, qint64 deleteEntry) {
    return insertRecorded(r, deleteEntry);
}

// The order matters: checks, run claim, transaction, number, insert, history, commit. The number
// is read after the transaction opens, so the lock it takes lasts until the record is committed.
Status Database::insertRecorded(Record& r, qint64 restores) {
    const TableDef& t = r.def();
    // A run id of 0 means no run, so a work-table row must carry one.
    if (t.workTable && r.runId() == 0) return Status::error(QStringLiteral("%1: a work-table row needs its run").arg(t.name), Status::Invalid);
    Status st = checkRanges(r);
    if (!st.ok()) return st;
    // The run is registered before its first row, once per run on this connection.
    if (t.workTable && !(st = claimRun(r.runId())).ok()) return st;
    // The record and its history row land together: in the write's own transaction, or in the
    // caller's, which may then not commit without both.
    const bool recorded = History::recorded(t);
    // A record is numbered here only while its number field is still 0; a number the caller set is
    // kept.
    const bool numbered = t.autoNumber >= 0 && r.value(t.autoNumber).toLongLong() == 0;
    std::optional<Transaction> tx;
    // The numbering lock lasts as long as the transaction that takes it.
    if ((recorded || numbered) && m_depth == 0 && !tx.emplace(*this).status().ok()) return tx->status();
    if (numbered) {
        const qint64 n = nextNumber(t, &st);
        if (!st.ok()) return st;
        r.setValue(t.autoNumber, n);
    }
    Statement* s = tableStatement(InsertStatement, t, &st);
    if (!s) return st;
    const int n = r.fieldCount();
    for (int i = 0; i < n && st.ok(); ++i)
        if (!s->bind(i + 1, r.value(i))) st = lastError(QStringLiteral("Adding to %1").arg(t.name));
    if (st.ok() && t.workTable && !s->bindInt(n + 1, r.runId())) st = lastError(QStringLiteral("Adding to %1").arg(t.name));
    if (!st.ok()) {
        s->reset();
        return st;
    }
    const Statement::Step rc = s->step();
    // On a server, a step without the RETURNING row means ON CONFLICT skipped the insert, so the
    // key is already taken.
    if (rc == Statement::Failed || (m_server && rc != Statement::HasRow)) {
        st = rc == Statement::Failed ? lastError(QStringLiteral("Adding to %1").arg(t.name))
                                     : Status::error(QStringLiteral("A record with the same key already exists."), Status::Duplicate);
        s->reset();
        // A duplicate is reported in duplicateOf's words, which name the key's values.
        return st.code() == Status::Duplicate ? duplicateOf(r) : st;
    }
    // Version 1 matches the value that insertSql writes.
    const qint64 id = m_server ? s->row().integer(0) : sqlite3_last_insert_rowid(m_db);
    s->reset();
    r.setStorage(id, 1);
    touched(t.id);
    if (recorded) {
        QByteArray fields = History::insertFields(r);
        if (fields.isEmpty()) fields = QByteArrayLiteral("[]");
        if (restores) fields = History::restoreFields(restores, fields);
        if (!(st = History::append(*this, t, r.rowId(), restores ? History::Action::Restore : History::Action::Insert, fields)).ok()) {
            // The record forgets its identity again, because its row has no history.
            r.forgetStorage();
            return spoil(st, tx.has_value());
        }
    }
    // A failed commit also takes the identity back.
    if (tx && !(st = tx->commit()).ok()) r.forgetStorage();
    return st;
}

// Remembers the first failed write inside a caller's transaction and the depth where it failed, so
// the outermost commit refuses to keep anything. For example, a write spoiled at depth 2 is
// cleared by rolling back level 2 or level 1. Committing down to depth 1 keeps it, so commit
// refuses it there.
Status Database::spoil(const Status& why, bool ownTransaction) {
    if (!why.ok() && !ownTransaction && m_depth > 0 && m_spoiled.ok()) {
        m_spoiled = why;
        m_spoiledDepth = m_depth;
    }
    return why;
}

// Opens a transaction if none is open, then reads the stored row at the record's identity and
// version, so the history holds the values being replaced or removed. A missing row leaves *fields
// empty.
Status Database::beginRecorded(const Record& r, std::optional<Transaction>& tx, bool removing, QByteArray* fields) {
    if (m_depth == 0 && !tx.emplace(*this).status().ok()) return tx->status();
    Status st;
    Statement* s = tableStatement(StoredRowStatement, r.def(), &st);
    if (!s) return st;
    // No row: changed or deleted meanwhile, which the write then reports.
    if (s->bindInt(1, r.rowId()) && s->bindInt(2, r.version()) && s->step() == Statement::HasRow)
        *fields = removing ? History::deleteFields(r.def(), s->row()) : History::changeFields(s->row(), r);
    s->reset();
    return st;
}

// The highest _RecId in the table; recordInserts writes history for rows above a value given this
// way.
qint64 Database::lastRecId(const TableDef& t, Status* st) {
    qint64 last = 0;
    *st = step(QStringLiteral("SELECT max(_RecId) FROM %1").arg(Schema::quoted(t.name)), {}, QStringLiteral("Reading %1").arg(t.name),
               [&](const Row& row) { last = row.integer(0); return false; });
    return last;
}

// Writes an Insert history row for each row past afterRecId, in _RecId order, and stops at the
// first failed append; any failure spoils a caller's transaction. The table is noted even when no
// history is kept for it.
Status Database::recordInserts(const TableDef& t, qint64 afterRecId) {
    touched(t.id);
    if (!History::recorded(t)) return Status();
    const int idColumn = int(t.fields.size());
    Status written;
    const Status st = step(QStringLiteral("SELECT %1 FROM %2 WHERE _RecId>? ORDER BY _RecId").arg(Schema::columnList(t), Schema::quoted(t.name)),
                           {afterRecId}, QStringLiteral("Reading %1").arg(t.name), [&](const Row& row) {
                               const QByteArray fields = History::insertFields(t, row);
                               written = History::append(*this, t, row.integer(idColumn), History::Action::Insert,
                                                         fields.isEmpty() ? QByteArrayLiteral("[]") : fields);
                               return written.ok();
                           });
    return spoil(st.ok() ? written : st, false);
}

namespace {
const QString kDeletedMeanwhile = QStringLiteral("This record was deleted by another user or window; your changes were not saved.");
const QString kChangedMeanwhile = QStringLiteral("This record was changed by another user or window since you opened it; your changes were not saved.");
}

// The history diff is read first, the row changes only at the version the record was read at, and
// the version goes up in memory only after the commit.
Status Database::update(Record& r) {
    const TableDef& t = r.def();
    if (r.rowId() == 0) return Status::error(QStringLiteral("%1: this record has not been stored").arg(t.name), Status::Invalid);
    Status st = checkRanges(r);
    if (!st.ok()) return st;
    const bool recorded = History::recorded(t);
    std::optional<Transaction> tx;
    QByteArray fields;   // what changes, against the row as stored
    if (recorded && !(st = beginRecorded(r, tx, false, &fields)).ok()) return st;
    // On a server a failed statement spoils the transaction it is in, so a key already taken is
    // looked for first; the unique index still stops one taken at the same moment.
    if (m_server && !(st = duplicateOf(r, false)).ok()) return st;
    Statement* s = tableStatement(UpdateStatement, t, &st);
    if (!s) return st;
    const int n = r.fieldCount();
    for (int i = 0; i < n && st.ok(); ++i)
        if (!s->bind(i + 1, r.value(i))) st = lastError(QStringLiteral("Changing %1").arg(t.name));
    if (st.ok() && (!s->bindInt(n + 1, r.rowId()) || !s->bindInt(n + 2, r.version())))
        st = lastError(QStringLiteral("Changing %1").arg(t.name));
    if (!st.ok()) {
        s->reset();
        return st;
    }
    if (s->step() == Statement::Failed) {
        st = lastError(QStringLiteral("Changing %1").arg(t.name));
        s->reset();
        // On the embedded engine the unique index's failure becomes duplicateOf's message; on a
        // server the check above has already run.
        return st.code() == Status::Duplicate && !m_server ? duplicateOf(r) : st;
    }
    const qint64 changed = s->changes();
    s->reset();
    // No row changed: reloading by identity alone tells a deleted record from one changed since it
    // was read.
    if (changed == 0) {
        Record now(t.id);
        now.setStorage(r.rowId(), 0);
        const Status there = reload(now);
        if (there.code() == Status::Deleted) return Status::error(kDeletedMeanwhile, Status::Deleted);
        if (!there.ok()) return there;
        return Status::error(kChangedMeanwhile, Status::Conflict);
    }
    touched(t.id);
    // Saved as it was: nothing to tell.
    if (!fields.isEmpty() && !(st = History::append(*this, t, r.rowId(), History::Action::Change, fields)).ok()) return spoil(st, tx.has_value());
    if (tx && !(st = tx->commit()).ok()) return st;
    // Matches the _Version=_Version+1 of the update.
    r.setStorage(r.rowId(), r.version() + 1);
    return Status();
}

// Deletes at the identity and version that were read. The history gets the whole stored row, so
// putBack can restore it.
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
    qint64 deleted = 0;
    st = step(QStringLiteral("DELETE FROM %1 WHERE _RecId=? AND _Version=?").arg(Schema::quoted(t.name)), {r.rowId(), r.version()},
              QStringLiteral("Deleting from %1").arg(t.name), {}, &deleted);
    if (st.ok() && deleted > 0) {
        touched(t.id);
        if (recorded && !(st = History::append(*this, t, r.rowId(), History::Action::Delete, fields.isEmpty() ? QByteArrayLiteral("[]") : fields)).ok())
            return spoil(st, tx.has_value());
        // With its own transaction, the result is the commit's.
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

// Checks each unique key for another record, with a different _RecId, holding the same values;
// text is compared without case. If one is found the result is Duplicate, naming the values: text
// Smith and number 12 show as "Smith", 12, and dates as yyyy/MM/dd. If none is found, the result
// is success when surely is false and a generic Duplicate otherwise.
Status Database::duplicateOf(const Record& r, bool surely) {
    const TableDef& t = r.def();
    for (const KeyDef& k : t.keys) {
        if (!k.unique) continue;
        QStringList where, shown;
        QVariantList values;
        for (const KeyPart& p : k.parts) {
            const FieldDef& f = t.fields[size_t(p.field)];
            const QVariant v = r.value(p.field);
            where << (Schema::isText(f) ? Schema::caseBlind(engine(), Schema::quoted(f.name)) + QStringLiteral(" = ") + Schema::caseBlindValue(engine())
                                        : Schema::quoted(f.name) + QStringLiteral(" = ?"));
            values << v;
            if (Schema::isText(f)) shown << QStringLiteral("\"%1\"").arg(v.toString());
            else if (f.type == FieldType::Date) shown << Date(v.toLongLong()).toQDate().toString(QStringLiteral("yyyy/MM/dd"));
            else shown << QString::number(v.toLongLong());
        }
        values << r.rowId();
        bool found = false;
        const Status st = step(QStringLiteral("SELECT 1 FROM %1 WHERE %2 AND _RecId <> ? LIMIT 1").arg(Schema::quoted(t.name), where.join(QStringLiteral(" AND "))),
                               values, QStringLiteral("Reading %1").arg(t.name), [&](const Row&) { found = true; return false; });
        if (!st.ok()) return st;
        if (found)
            return Status::error(QStringLiteral("%1 %2 already exists.").arg(Catalogue::recordLabel(t.id), shown.join(QStringLiteral(", "))), Status::Duplicate);
    }
    if (!surely) return Status();
    return Status::error(QStringLiteral("A %1 record with the same key already exists.").arg(Catalogue::recordLabel(t.id).toLower()), Status::Duplicate);
}

// Reads by identity alone, taking whatever version is stored; the result is Deleted when the row
// is gone.
Status Database::reload(Record& r) {
    const TableDef& t = r.def();
    bool found = false;
    const Status st = step(QStringLiteral("SELECT %1 FROM %2 WHERE _RecId=?").arg(Schema::columnList(t), Schema::quoted(t.name)), {r.rowId()},
                           QStringLiteral("Reading %1").arg(t.name), [&](const Row& row) { readRow(row, r); found = true; return false; });
    if (st.ok() && !found) return Status::error(QStringLiteral("The record is no longer in %1").arg(t.name), Status::Deleted);
    return st;
}

// Finds the first record, in key order, whose leading key parts equal values. Fewer values than
// parts match a prefix, and no values give the table's first record. For example, key (A, B) with
// the single value x gives WHERE A=x ORDER BY A, B, _RecId LIMIT 1; values beyond the parts are
// ignored.
Status Database::fetch(const KeyRef& key, const QVariantList& values, Record& out) {
    const TableDef& t = Catalogue::table(key.table);
    const KeyDef& k = key.def();
    QStringList where, order;
    for (int i = 0; i < int(k.parts.size()); ++i) {
        const FieldDef& f = t.fields[size_t(k.parts[size_t(i)].field)];
        const QString col = Schema::isText(f) ? Schema::caseBlind(engine(), Schema::quoted(f.name)) : Schema::quoted(f.name);
        if (i < values.size()) where << col + QLatin1Char('=') + (Schema::isText(f) ? Schema::caseBlindValue(engine()) : QStringLiteral("?"));
        order << col + (k.parts[size_t(i)].descending ? QStringLiteral(" DESC") : QString());
    }
    order << QStringLiteral("_RecId");
    const QString sql = QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4 LIMIT 1")
                            .arg(Schema::columnList(t), Schema::quoted(t.name),
                                 where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")),
                                 order.join(QLatin1Char(',')));
    QVariantList binds;
    for (int i = 0; i < values.size() && i < int(k.parts.size()); ++i) {
        const FieldDef& f = t.fields[size_t(k.parts[size_t(i)].field)];
        // Text is cut to the field's width before it is compared.
        binds << (Schema::isText(f) ? QVariant(Record::cutText(values[i].toString(), f.width)) : QVariant(values[i].toLongLong()));
    }
    bool found = false;
    const Status st = step(sql, binds, QStringLiteral("Reading %1").arg(t.name), [&](const Row& row) { readRow(row, out); found = true; return false; });
    if (st.ok() && !found) return Status::error(QStringLiteral("No %1 record matches").arg(t.name), Status::NotFound);
    return st;
}

namespace {
// One statement with its values bound: no rows expected (execBound), or whether it gives one.
Status execBound(Database& db, const QString& sql, const QVariantList& values, const QString& what) {
    return db.step(sql, values, what);
}

bool givesRow(Database& db, const QString& sql, const QVariantList& values, const QString& what, Status* st) {
    bool found = false;
    *st = db.step(sql, values, what, [&](const Row&) { found = true; return false; });
    // True only when the read succeeded and gave a row.
    return st->ok() && found;
}

QString hostName() {
    // Looked up once per process.
    static const QString host = QSysInfo::machineHostName();
    return host;
}

const QString kRemoveRegistration = QStringLiteral("DELETE FROM _RUNS WHERE RunId=?");
}  // namespace

// Deletes one work table's rows of a run. The registration goes only when no work table holds any
// more of its rows, and the run stops counting as claimed only after the commit.
Status Database::removeRun(TableId workTable, qint64 runId) {
    const TableDef& t = Catalogue::table(workTable);
    Transaction tx(*this);
    if (!tx.status().ok()) return tx.status();
    Status st = execBound(*this, QStringLiteral("DELETE FROM %1 WHERE _RunId=?").arg(Schema::quoted(t.name)), {runId},
                          QStringLiteral("Removing %1").arg(t.name));
    if (!st.ok()) return st;
    touched(t.id);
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
    // Dropping the top two bits and adding 1 puts ids between 1 and 2^62, so they are always
    // positive and never 0.
    return qint64(QRandomGenerator::system()->generate64() >> 2) + 1;
}

// Registers a run once per connection. The process id, its start time (0 when unknown) and the
// host let removeAbandonedRuns judge later whether the run is still alive; a registration already
// there is left alone.
Status Database::claimRun(qint64 runId) {
    if (m_claimedRuns.contains(runId)) return Status();
    Status st = exec(Schema::runTable(engine()));
    if (!st.ok()) return st;
    const qint64 pid = Platform::processId();
    st = execBound(*this, QStringLiteral("INSERT INTO _RUNS (RunId, Pid, Started, Host) VALUES (?,?,?,?) ON CONFLICT DO NOTHING"),
                   {runId, pid, Platform::processStarted(pid).value_or(0), hostName()}, QStringLiteral("Registering a run"));
    if (st.ok()) m_claimedRuns.insert(runId);
    return st;
}

// On a read-only connection the abandoned runs are only counted.
Status Database::removeAbandonedRuns(int* runs) {
    // A run is abandoned when its process on this host no longer runs, judged by its pid together
    // with the recorded start time, or when its rows have no registration at all. On a writable
    // connection its rows and its registration go in one transaction.
    if (runs) *runs = 0;
    Status st;
    // The registry is made with the first run; a file without one has no registered runs.
    bool registry = hasTable(QStringLiteral("_RUNS"), &st);
    if (!st.ok()) return st;
    if (!registry && !m_readOnly) {
        if (!(st = exec(Schema::runTable(engine()))).ok()) return st;
        registry = true;
    }
    std::optional<Transaction> tx;
    if (!m_readOnly) {
        tx.emplace(*this);
        if (!tx->status().ok()) return tx->status();
    }
    QSet<qint64> gone;
    if (registry) {
        st = step(QStringLiteral("SELECT RunId, Pid, Started, Host FROM _RUNS"), {}, QStringLiteral("Reading the runs"), [&](const Row& row) {
            const qint64 pid = row.integer(1), started = row.integer(2);
            if (row.text(3) != hostName()) return true;   // another machine's program: nothing to tell from here
            if (!Platform::processRuns(pid, started)) gone.insert(row.integer(0));
            return true;
        });
        if (!st.ok()) return st;
    }
    // Rows no live run owns: those of the runs above, and any left from before runs were
    // registered.
    QSet<qint64> abandoned = gone;
    for (const TableDef& t : Catalogue::tables()) {
        if (!t.workTable) continue;
        QList<qint64> present;
        st = step(QStringLiteral("SELECT DISTINCT _RunId FROM %1").arg(Schema::quoted(t.name)), {}, QStringLiteral("Reading %1").arg(t.name),
                  [&](const Row& row) { present << row.integer(0); return true; });
        if (!st.ok()) return st;
        for (qint64 run : std::as_const(present)) {
            // A run already known to be abandoned needs no lookup.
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
    // Reached only on a writable connection, where tx was opened.
    return tx->commit();
}

// Outside a transaction the change is announced at once. Inside one, each table is noted once per
// depth, for the outermost commit to announce.
void Database::touched(TableId table) {
    if (m_depth == 0) {
        DataChanges::announce({table});   // a write that was its own transaction
        return;
    }
    for (const auto& [depth, t] : m_touched)
        if (depth == m_depth && t == table) return;
    m_touched.emplace_back(m_depth, table);
}

// The outermost level begins a write transaction; a deeper one opens a savepoint named by the
// depth before it grows. For example, BEGIN takes depth 0 to 1, SAVEPOINT level1 takes it to 2,
// and a commit at depth 2 releases level1.
Status Database::begin() {
    if (m_depth == 0) m_chain.known = false;   // others may have written since the last transaction
    // Files found lost before are refused at once; the check itself comes before each commit.
    if (m_files && m_files->lost()) return m_files->lostStatus();
    Status st = m_depth == 0 ? exec(Schema::beginWrite(engine())) : exec(QStringLiteral("SAVEPOINT level%1").arg(m_depth));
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
        // Noted tables move down to the surviving level, so rolling that level back drops them
        // too.
        for (auto& [depth, table] : m_touched) depth = std::min(depth, m_depth);
        return st;
    }
    // A server ends a transaction in which a step failed with a rollback, even when asked to
    // commit: that is told as the failure it is.
    if (m_server && serverTransactionFailed()) {
        (void)rollback();
        return Status::error(QStringLiteral("The work could not be saved: a step of it failed, so none of it was kept."));
    }
    if (!m_spoiled.ok()) {
        // A record went without its history: none of the transaction may stay.
        const Status why = m_spoiled;
        (void)rollback();
        return why;
    }
    // The history's head goes with the rows it ends.
    const Status head = History::writeHead(*this);
    if (!head.ok()) {
        (void)rollback();
        return head;
    }
    m_chain.known = false;
    const Status st = exec(QStringLiteral("COMMIT"));
    if (!st.ok()) {
        // A commit that fails leaves the transaction open; undo it, so that the connection
        // (reused by everything on this thread) can begin again.
        if (inTransaction()) (void)exec(QStringLiteral("ROLLBACK"));
        m_claimedRuns.clear();
    }
    // Depth returns to 0 whether or not COMMIT worked; the noted tables are cleared either way and
    // announced only on success.
    m_depth = 0;
    releaseRetired();
    QList<TableId> changed;
    for (const auto& [depth, table] : m_touched)
        if (!changed.contains(table)) changed << table;
    m_touched.clear();
    if (st.ok()) DataChanges::announce(changed);
    return st;
}

// Undoes the innermost level. Tables noted at that level or deeper are dropped, and a spoil is
// cleared if it arose there or deeper.
Status Database::rollback() {
    m_claimedRuns.clear();   // a registration may have gone with the work; the next row makes it again
    m_chain.known = false;
    if (!m_spoiled.ok() && m_spoiledDepth >= m_depth) m_spoiled = Status();   // the spoilt write is undone with this level
    std::erase_if(m_touched, [this](const auto& touch) { return touch.first >= m_depth; });
    if (m_depth <= 1) {
        m_depth = 0;
        // At depth 1 or less the whole transaction is rolled back, if the engine still has one
        // open.
        const Status st = inTransaction() ? exec(QStringLiteral("ROLLBACK")) : Status();
        releaseRetired();
        return st;
    }
    --m_depth;
    // The engine may have undone the whole transaction already (a full disk, say); then the
    // savepoint is gone and the outer levels find out when they commit.
    if (!inTransaction()) return Status();
    // ROLLBACK TO leaves the savepoint open, so it is released afterwards to end the level.
    Status st = exec(QStringLiteral("ROLLBACK TO level%1").arg(m_depth));
    const Status released = exec(QStringLiteral("RELEASE level%1").arg(m_depth));
    return st.ok() ? released : st;
}

bool Database::inTransaction() const {
    return m_server ? serverInTransaction() : sqlite3_get_autocommit(m_db) == 0;
}

// A transaction ends once: a second call returns its stored error, if it holds one, or else
// reports that it has already ended.
Status Transaction::commit() {
    if (!m_open) return m_status.ok() ? Status::error(QStringLiteral("This transaction has already ended")) : m_status;
    m_open = false;
    return m_db.commit();
}

// Does nothing once the transaction has ended.
Status Transaction::rollback() {
    if (!m_open) return Status();
    m_open = false;
    return m_db.rollback();
}

// On the embedded engine the page cache drops to 2 MiB and returns to 64 MiB; on a server,
// parallel workers are turned off and then reset.
Status Database::setBackgroundScan(bool on) {
    if (m_server) return exec(on ? QStringLiteral("SET max_parallel_workers_per_gather = 0") : QStringLiteral("RESET max_parallel_workers_per_gather"));
    return exec(on ? QStringLiteral("PRAGMA cache_size=-2048") : QStringLiteral("PRAGMA cache_size=-65536"));
}

// sqlite3_interrupt makes the statement running on this connection fail, and it may be called from
// another thread.
void Database::interrupt() {
    if (m_server) interruptServer();
    else if (m_db) sqlite3_interrupt(m_db);
}

Status Database::integrityCheck(QString* detail) {
    // A server keeps its own files sound; what is ours to check there is the schema.
    if (m_server) {
        if (detail) *detail = QStringLiteral("ok");
        return Status();
    }
    QStringList lines;
    const Status st = step(QStringLiteral("PRAGMA integrity_check"), {}, QStringLiteral("Integrity check"),
                           [&](const Row& row) { lines << row.text(0); return true; });
    if (!st.ok()) return st;
    if (detail) *detail = lines.join(QLatin1Char('\n'));
    // Only a single "ok" line passes. Otherwise the error shows the first line, and *detail holds
    // every line.
    if (lines != QStringList{QStringLiteral("ok")}) return Status::error(QStringLiteral("The database is damaged: %1").arg(lines.value(0)), Status::Invalid);
    return Status();
}
