#include "core/Backup.h"
#include "core/Clock.h"
#include "core/Database.h"
#include "core/History.h"
#include "core/SafeFile.h"
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSysInfo>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include "core/DataCopy.h"
#include <sqlite3.h>

namespace {

const QString kAsideMark = QStringLiteral(".before-restore-");

struct Connection {
    sqlite3* db = nullptr;
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { close(); }
    void close() {
        sqlite3_close(db);
        db = nullptr;
    }
};

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

QString sqliteText(sqlite3* db) { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory"); }

Status openFile(Connection& c, const QString& file, int flags) {
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &c.db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        const QString why = sqliteText(c.db);
        c.close();
        return Status::error(QStringLiteral("%1 cannot be opened: %2").arg(native(file), why));
    }
    sqlite3_busy_timeout(c.db, Database::kBusyTimeoutMs);
    return {};
}

Status exec(sqlite3* db, const char* sql, const QString& what) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return {};
    return Status::error(QStringLiteral("%1: %2").arg(what, sqliteText(db)));
}

// One value of a one-row statement; the SQLite result code on failure.
int single(sqlite3* db, const char* sql, qint64* out) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
            *out = sqlite3_column_int64(s, 0);
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            rc = SQLITE_NOTFOUND;
        }
    }
    sqlite3_finalize(s);
    return rc;
}

// The whole database in one step: one read transaction on the source, so a writer elsewhere goes
// on and the copy is never restarted by it. A lock held for a moment is waited out.
Status copyDatabase(sqlite3* target, sqlite3* source) {
    sqlite3_backup* b = sqlite3_backup_init(target, "main", source, "main");
    if (!b) return Status::error(sqliteText(target));
    QDeadlineTimer patience(Database::kBusyTimeoutMs);
    int rc;
    for (;;) {
        rc = sqlite3_backup_step(b, -1);
        if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && !patience.hasExpired()) {
            sqlite3_sleep(20);
            continue;
        }
        break;
    }
    const int finished = sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) return Status::error(QString::fromUtf8(sqlite3_errstr(rc)));
    if (finished != SQLITE_OK) return Status::error(sqliteText(target));
    return {};
}

enum class Durability { Synced, SyncedByCaller };

// A snapshot of source into target (an existing empty file, or a database to be replaced),
// as one self-contained file. stampMs: when it was taken, written into it (0: not written).
// SyncedByCaller: target is a temporary thrown away on failure and flushed to the disk by the
// caller, so it needs neither a rollback journal nor syncs of its own.
Status snapshot(const QString& source, const QString& target, qint64 stampMs, Durability durability) {
    Connection src, dst;
    Status st = openFile(src, source, SQLITE_OPEN_READWRITE);
    if (!st.ok()) st = openFile(src, source, SQLITE_OPEN_READONLY);   // data on a read-only medium
    if (!st.ok()) return st;
    st = openFile(dst, target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (st.ok() && durability == Durability::SyncedByCaller)
        st = exec(dst.db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", QStringLiteral("The copy cannot be prepared"));
    if (!st.ok()) return st;
    st = copyDatabase(dst.db, src.db);
    if (!st.ok()) return st;
    src.close();
    // The copy carries the live file's WAL mark; a backup must not need files beside it.
    st = exec(dst.db, "PRAGMA journal_mode=DELETE", QStringLiteral("The copy cannot be made self-contained"));
    if (!st.ok() || stampMs == 0) return st;
    const QString what = QStringLiteral("The backup's date cannot be written");
    st = exec(dst.db, "CREATE TABLE IF NOT EXISTS _BACKUP (Taken INTEGER NOT NULL, Host TEXT NOT NULL); DELETE FROM _BACKUP", what);
    if (!st.ok()) return st;
    sqlite3_stmt* s = nullptr;
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    int rc = sqlite3_prepare_v2(dst.db, "INSERT INTO _BACKUP (Taken, Host) VALUES (?, ?)", -1, &s, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int64(s, 1, stampMs);
    if (rc == SQLITE_OK) rc = sqlite3_bind_text(s, 2, host.constData(), int(host.size()), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK) rc = sqlite3_step(s) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
    sqlite3_finalize(s);
    return rc == SQLITE_OK ? Status() : Status::error(QStringLiteral("%1: %2").arg(what, sqliteText(dst.db)));
}

// Quick: every page and every tree of the file read and checked (what a torn or damaged copy
// breaks), in about the time the copy took. Full: besides, every index compared with its table,
// many times slower; for a file about to replace the live data.
enum class Depth { Quick, Full };

// Whether file is a sound database of ours that this program can use.
Status checkDatabase(const QString& file, Depth depth, Backup::Info* info) {
    if (!QFileInfo(file).isFile()) return Status::error(QStringLiteral("There is no backup in %1").arg(native(QFileInfo(file).absolutePath())), Status::NotFound);
    const QString notOurs = QStringLiteral("%1 is not a Vesperon backup").arg(native(file));
    if (QFileInfo(file).size() == 0) return Status::error(notOurs, Status::Invalid);
    Connection c;
    Status st = openFile(c, file, SQLITE_OPEN_READONLY);
    if (!st.ok()) return st;
    auto failure = [&](int rc) {
        if (rc == SQLITE_NOTADB) return Status::error(notOurs, Status::Invalid);
        if (rc == SQLITE_CORRUPT) return Status::error(QStringLiteral("%1 is damaged").arg(native(file)), Status::Invalid);
        return Status::error(QStringLiteral("%1 cannot be read: %2").arg(native(file), sqliteText(c.db)));
    };
    qint64 appId = 0, version = 0, tables = 0;
    int rc = single(c.db, "PRAGMA application_id", &appId);
    if (rc == SQLITE_OK) rc = single(c.db, "PRAGMA user_version", &version);
    if (rc == SQLITE_OK) rc = single(c.db, "SELECT count(*) FROM sqlite_master", &tables);
    if (rc != SQLITE_OK) return failure(rc);
    if (appId != Database::kApplicationId || tables == 0 || version < 1) return Status::error(notOurs, Status::Invalid);
    if (version > Database::kSchemaVersion)
        return Status::error(QStringLiteral("%1 was made by a newer Vesperon (schema %2; this program knows up to %3)")
                                 .arg(native(file))
                                 .arg(version)
                                 .arg(Database::kSchemaVersion),
                             Status::Invalid);
    // A check that walks indexes against tables rereads pages endlessly from a small cache.
    (void)sqlite3_exec(c.db, "PRAGMA cache_size=-131072", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    rc = sqlite3_prepare_v2(c.db, depth == Depth::Full ? "PRAGMA integrity_check(1)" : "PRAGMA quick_check(1)", -1, &s, nullptr);
    QString verdict;
    if (rc == SQLITE_OK && (rc = sqlite3_step(s)) == SQLITE_ROW) {
        verdict = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        rc = SQLITE_OK;
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_OK) return failure(rc);
    if (verdict != QLatin1String("ok")) return failure(SQLITE_CORRUPT);
    if (info) {
        info->file = file;
        info->schema = int(version);
        info->bytes = QFileInfo(file).size();
        qint64 taken = 0;
        // Written into each backup when it is taken: a copied file's own date may not survive.
        info->taken = single(c.db, "SELECT Taken FROM _BACKUP", &taken) == SQLITE_OK ? QDateTime::fromMSecsSinceEpoch(taken) : QFileInfo(file).lastModified();
    }
    return {};
}

qint64 treeBytes(const QString& folder) {
    qint64 n = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) n += it.nextFileInfo().size();
    return n;
}

Status copyTree(const QString& from, const QString& to) {
    if (!QDir().mkpath(to)) return Status::error(QStringLiteral("The folder %1 cannot be created").arg(native(to)));
    const QDir base(from);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f = it.nextFileInfo();
        const QString target = QDir(to).filePath(base.relativeFilePath(f.filePath()));
        if (f.isDir()) {
            if (!QDir().mkpath(target)) return Status::error(QStringLiteral("The folder %1 cannot be created").arg(native(target)));
        } else if (!QFile::copy(f.filePath(), target)) {
            return Status::error(QStringLiteral("%1 cannot be copied to %2").arg(native(f.filePath()), native(target)));
        }
    }
    return {};
}

// A folder copied under a temporary name beside where it goes, moved into place only once whole.
class StagedFolder {
public:
    StagedFolder(const QString& from, const QString& to) : m_from(from), m_to(to), m_dir(to + QStringLiteral(".XXXXXX.part")) {}
    Status copy() {
        if (!m_dir.isValid()) return Status::error(QStringLiteral("The folder %1 cannot be written: %2").arg(native(QFileInfo(m_to).absolutePath()), m_dir.errorString()));
        return copyTree(m_from, m_dir.path());
    }
    const QString& target() const { return m_to; }
    // Moves the copy in; what was there goes to oldName.
    Status moveIn(const QString& oldName) {
        const bool hadOld = QFileInfo::exists(m_to);
        if (hadOld && !QDir().rename(m_to, oldName)) return Status::error(QStringLiteral("%1 cannot be replaced").arg(native(m_to)));
        if (!QDir().rename(m_dir.path(), m_to)) {
            if (hadOld) (void)QDir().rename(oldName, m_to);
            return Status::error(QStringLiteral("%1 cannot be replaced").arg(native(m_to)));
        }
        return {};
    }

private:
    QString m_from, m_to;
    QTemporaryDir m_dir;
};

// Stages every document folder found under from, for the same name under to.
Status stageFolders(const QString& from, const QString& to, std::vector<std::unique_ptr<StagedFolder>>* staged) {
    for (const QString& name : Backup::documentFolders()) {
        const QString source = QDir(from).filePath(name);
        if (!QFileInfo(source).isDir()) continue;
        staged->push_back(std::make_unique<StagedFolder>(source, QDir(to).filePath(name)));
        const Status st = staged->back()->copy();
        if (!st.ok()) return st;
    }
    return {};
}

QString uniqueName(const QString& base) {
    QString name = base;
    for (int n = 2; QFileInfo::exists(name); ++n) name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

bool makePrivate(const QString& file) {
    return QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace

QString Backup::databaseIn(const QString& backupFolder) { return QDir(backupFolder).filePath(Database::fileName()); }

const QStringList& Backup::documentFolders() {
    static const QStringList folders = {QStringLiteral("Letters"), QStringLiteral("Scans")};
    return folders;
}

namespace {
// A server's data as an embedded file in folder: one snapshot of them, read in one transaction.
Status copyFromServer(const QString& server, const QString& folder) {
    Status st;
    auto from = Database::open(server, Database::Open::ReadOnly, &st);
    if (!from) return st;
    auto to = Database::open(folder, Database::Open::CreateOrUpgrade, &st);
    if (!to) return st;
    return DataCopy::copy(*from, *to, true).status;
}
}  // namespace

Status Backup::take(const QString& dataFolder, const QString& backupFolder, Info* info) {
    // A workstation of a server backs up the server's data, in the same form as its own file.
    const QString server = Database::server();
    QTemporaryDir staging;
    QString live = QDir(dataFolder).filePath(Database::fileName());
    if (!server.isEmpty()) {
        if (!staging.isValid()) return Status::error(QStringLiteral("No room for the copy of the server's data: %1").arg(staging.errorString()));
        const QString folder = staging.filePath(QStringLiteral("data"));
        const Status copied = copyFromServer(server, folder);
        if (!copied.ok()) return Status::error(QStringLiteral("The database could not be copied: %1").arg(copied.message()));
        live = QDir(folder).filePath(Database::fileName());
    }
    if (!QFileInfo(live).isFile()) return Status::error(QStringLiteral("There is no database in %1").arg(native(dataFolder)), Status::NotFound);
    if (!QDir().mkpath(backupFolder)) return Status::error(QStringLiteral("The folder %1 cannot be created").arg(native(backupFolder)));

    SafeFile out(databaseIn(backupFolder));
    Status st = out.open();
    if (!st.ok()) return Status::error(QStringLiteral("%1 cannot be written: %2").arg(native(out.target()), st.message()));
    // The parish's data: private on a disk that keeps permissions.
    (void)makePrivate(out.temporaryPath());
    const QDateTime taken = Clock::now();
    st = snapshot(live, out.temporaryPath(), taken.toMSecsSinceEpoch(), Durability::SyncedByCaller);
    if (!st.ok()) return Status::error(QStringLiteral("The database could not be copied: %1").arg(st.message()));
    Info checked;
    st = checkDatabase(out.temporaryPath(), Depth::Quick, &checked);
    if (!st.ok()) return Status::error(QStringLiteral("The copy failed its check: %1").arg(st.message()));

    std::vector<std::unique_ptr<StagedFolder>> staged;
    st = stageFolders(dataFolder, backupFolder, &staged);
    if (!st.ok()) return st;

    st = out.commit();
    if (!st.ok()) return Status::error(QStringLiteral("%1 cannot be written: %2").arg(native(out.target()), st.message()));
    for (size_t i = 0; i < staged.size(); ++i) {
        QTemporaryDir old(backupFolder + QStringLiteral("/old.XXXXXX"));
        st = staged[i]->moveIn(old.path() + QStringLiteral("/folder"));
        if (!st.ok()) return st;
    }
    if (info) {
        *info = checked;
        info->file = out.target();
        info->taken = taken;
        info->bytes = QFileInfo(out.target()).size();
        for (const QString& name : documentFolders()) info->bytes += treeBytes(QDir(backupFolder).filePath(name));
    }
    return {};
}

Status Backup::inspect(const QString& backupFolder, Info* info) {
    Status st = checkDatabase(databaseIn(backupFolder), Depth::Full, info);
    if (st.ok() && info)
        for (const QString& name : documentFolders()) info->bytes += treeBytes(QDir(backupFolder).filePath(name));
    return st;
}

Status Backup::restore(const QString& dataFolder, const Info& checked, QString* keptAside) {
    // The file checked in full before the user was asked must be the one restored: read again,
    // quickly, and known by the moment its snapshot was taken.
    Info info;
    Status st = checkDatabase(checked.file, Depth::Quick, &info);
    if (!st.ok()) return st;
    if (info.taken != checked.taken || checked.taken.isNull())
        return Status::error(QStringLiteral("%1 changed after it was checked; nothing was restored").arg(native(checked.file)), Status::Conflict);
    const QString backupFolder = QFileInfo(checked.file).absolutePath();
    if (!QFileInfo(dataFolder).isDir()) return Status::error(QStringLiteral("The data folder %1 does not exist").arg(native(dataFolder)), Status::NotFound);
    const QString live = QDir(dataFolder).filePath(Database::fileName());
    const QString stamp = Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));

    // Copied before anything changes, so that a failure further on changes nothing.
    std::vector<std::unique_ptr<StagedFolder>> staged;
    st = stageFolders(backupFolder, dataFolder, &staged);
    if (!st.ok()) return st;

    const QString server = Database::server();
    if (!server.isEmpty()) {
        // The server's data as they were are kept aside in the data folder, as a file of the
        // backup's own form; then the backup replaces them in one transaction.
        QTemporaryDir staging;
        if (!staging.isValid()) return Status::error(QStringLiteral("The current data cannot be kept aside: %1").arg(staging.errorString()));
        st = copyFromServer(server, staging.filePath(QStringLiteral("data")));
        const QString aside = uniqueName(live + kAsideMark + stamp);
        if (st.ok() && !QFile::copy(QDir(staging.filePath(QStringLiteral("data"))).filePath(Database::fileName()), aside))
            st = Status::error(QStringLiteral("%1 cannot be written").arg(native(aside)));
        if (!st.ok()) return Status::error(QStringLiteral("The current data cannot be kept aside: %1").arg(st.message()));
        (void)makePrivate(aside);
        if (keptAside) *keptAside = aside;
        auto from = Database::open(backupFolder, Database::Open::AsIsReadOnly, &st);
        auto to = from ? Database::open(server, Database::Open::CreateOrUpgrade, &st) : nullptr;
        if (to) st = DataCopy::copy(*from, *to, true).status;
        if (!st.ok()) return Status::error(QStringLiteral("The restore failed and the data were not changed: %1").arg(st.message()));
        for (const auto& folder : staged) {
            st = folder->moveIn(uniqueName(folder->target() + kAsideMark + stamp));
            if (!st.ok()) return st;
        }
        return {};
    }

    const bool hadLive = QFileInfo(live).isFile();
    if (hadLive) {
        const QString aside = uniqueName(live + kAsideMark + stamp);
        QFile made(aside);
        if (!made.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return Status::error(QStringLiteral("The current data cannot be kept aside in %1: %2").arg(native(aside), made.errorString()));
        made.close();
        (void)makePrivate(aside);
        st = snapshot(live, aside, 0, Durability::Synced);
        if (!st.ok()) {
            // A database too damaged to be read through SQLite is kept as its bytes.
            QFile::remove(aside);
            if (!QFile::copy(live, aside)) return Status::error(QStringLiteral("The current data cannot be kept aside in %1: %2").arg(native(aside), st.message()));
        }
        if (keptAside) *keptAside = aside;
    } else {
        QFile made(live);
        if (!made.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return Status::error(QStringLiteral("%1 cannot be created").arg(native(live)));
        made.close();
        (void)makePrivate(live);
    }

    {
        Connection src, dst;
        st = openFile(src, info.file, SQLITE_OPEN_READONLY);
        if (st.ok()) st = openFile(dst, live, SQLITE_OPEN_READWRITE);
        // One write transaction on the live file: every program that has it open sees the old
        // data or the restored, never a mixture.
        if (st.ok()) st = copyDatabase(dst.db, src.db);
        if (!st.ok()) return Status::error(QStringLiteral("The restore failed and the data were not changed: %1").arg(st.message()));
        src.close();
        if (!hadLive) st = exec(dst.db, "PRAGMA journal_mode=WAL", QStringLiteral("The restored data cannot be opened"));
        if (!st.ok()) return st;
    }
    // The restored history vouches for itself: the anchor kept beside the data replaced (which
    // may be further on) goes, and the next opening writes the restored one's.
    QFile::remove(History::anchorFile(live));
    // What is live now is read back and checked as a backup is.
    st = checkDatabase(live, Depth::Quick, nullptr);
    if (!st.ok()) return Status::error(QStringLiteral("The restored data failed their check: %1").arg(st.message()));
    if (info.schema < Database::kSchemaVersion) {
        auto upgraded = Database::open(dataFolder, Database::Open::CreateOrUpgrade, &st);
        if (!upgraded) return Status::error(QStringLiteral("The restored data could not be brought up to date: %1").arg(st.message()));
    }
    for (const auto& folder : staged) {
        // The document folders that were there are kept aside as the database is.
        st = folder->moveIn(uniqueName(folder->target() + kAsideMark + stamp));
        if (!st.ok()) return st;
    }
    return {};
}

QString Backup::describe(const Info& info) {
    const QLocale locale = QLocale::system();
    return QStringLiteral("%1, %2").arg(locale.toString(info.taken, QLocale::ShortFormat), locale.formattedDataSize(info.bytes));
}
