#include "core/Backup.h"
#include "core/Clock.h"
#include "core/DataCopy.h"
#include "core/Database.h"
#include "core/History.h"
#include "core/SafeFile.h"
#include "core/Statement.h"
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QSysInfo>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <optional>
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

// The text of a one-row statement (empty when there is none).
QString singleText(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    QString out;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    return out;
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
// as one self-contained file. stampMs and run: when it was taken and the backup's mark, written
// into it (stampMs 0: not written).
// SyncedByCaller: target is a temporary thrown away on failure and flushed to the disk by the
// caller, so it needs neither a rollback journal nor syncs of its own.
Status snapshot(const QString& source, const QString& target, qint64 stampMs, const QString& run, Durability durability) {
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
    // The data may come from a restored backup that still carries the mark of its own.
    st = exec(dst.db, "DROP TABLE IF EXISTS _BACKUP; CREATE TABLE _BACKUP (Taken INTEGER NOT NULL, Host TEXT NOT NULL, Run TEXT NOT NULL)", what);
    if (!st.ok()) return st;
    sqlite3_stmt* s = nullptr;
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const QByteArray mark = run.toUtf8();
    int rc = sqlite3_prepare_v2(dst.db, "INSERT INTO _BACKUP (Taken, Host, Run) VALUES (?, ?, ?)", -1, &s, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int64(s, 1, stampMs);
    if (rc == SQLITE_OK) rc = sqlite3_bind_text(s, 2, host.constData(), int(host.size()), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK) rc = sqlite3_bind_text(s, 3, mark.constData(), int(mark.size()), SQLITE_TRANSIENT);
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
    if (version > Database::newestSchemaVersion())
        return Status::error(QStringLiteral("%1 was made by a newer Vesperon (schema %2; this program knows up to %3)")
                                 .arg(native(file))
                                 .arg(version)
                                 .arg(Database::newestSchemaVersion()),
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
        info->run = singleText(c.db, "SELECT Run FROM _BACKUP");
    }
    return {};
}

const QString kManifest = QStringLiteral("backup-manifest.txt");
const QString kManifestHeader = QStringLiteral("Vesperon backup 1");
const QString kJournal = QStringLiteral("journal");
const QString kJournalHeader = QStringLiteral("Vesperon restore 1");
const QString kBefore = QStringLiteral("before");
const QString kMarkerTable = QStringLiteral("_RESTORE");
constexpr qint64 kChunk = 1 << 20;

// Names of our temporaries: "<base>.<tag>.part", or "old.<tag>" for folders replaced by a backup.
QString temporaryName(const QString& folder, const QString& base) {
    return QDir(folder).filePath(base + QLatin1Char('.') + SafeFile::uniqueTag() + QStringLiteral(".part"));
}

bool makePrivate(const QString& file) {
    return QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool makePrivateFolder(const QString& folder) {
    return QDir().mkdir(folder) && QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

bool removeEntry(const QString& path) {
    const QFileInfo f(path);
    if (f.isDir() && !f.isSymLink()) return QDir(path).removeRecursively();
    return !f.exists() && !f.isSymLink() ? true : QFile::remove(path);
}

// Folders and files removed when the work that made them ends, however it ends.
class Scratch {
public:
    Scratch() = default;
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch() {
        for (const QString& p : std::as_const(m_paths)) (void)removeEntry(p);
    }
    void add(const QString& path) { m_paths << path; }
    void keep(const QString& path) { m_paths.removeAll(path); }

private:
    QStringList m_paths;
};

QString uniqueName(const QString& base) {
    QString name = base;
    for (int n = 2; QFileInfo::exists(name); ++n) name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

// ---- the completion mark of a backup ------------------------------------------------------

struct Manifest {
    struct Entry {
        QString path;   // relative to the backup folder, '/' between names
        bool folder = false;
        qint64 size = 0;
        QByteArray digest;   // SHA-256 in hex; empty: a document of an older version's backup
    };
    // Complete: a backup's own mark. Older: what inspect() found in an older version's backup,
    // which has no run and nothing that its documents' contents could be held to.
    enum class Kind { Complete, Older };
    QString run;
    qint64 taken = 0;
    QList<Entry> entries;   // the database first, then each folder before what it holds

    QByteArray text() const {
        QByteArray out = kManifestHeader.toUtf8() + "\nrun " + run.toUtf8() + "\ntaken " + QByteArray::number(taken) + '\n';
        for (const Entry& e : entries) {
            const QByteArray path = QUrl::toPercentEncoding(e.path, "/");
            out += e.folder ? "folder " + path + '\n'
                            : "file " + QByteArray::number(e.size) + ' ' + (e.digest.isEmpty() ? QByteArray("-") : e.digest) + ' ' + path + '\n';
        }
        return out + "end\n";
    }

    static std::optional<Manifest> parse(const QByteArray& text, Kind kind = Kind::Complete) {
        Manifest m;
        const QList<QByteArray> lines = text.split('\n');
        if (lines.size() < 4 || lines[0] != kManifestHeader.toUtf8() || lines.size() < 2 || lines[lines.size() - 2] != "end" || !lines.last().isEmpty())
            return std::nullopt;
        for (qsizetype i = 1; i < lines.size() - 2; ++i) {
            const QByteArray& l = lines[i];
            if (l.startsWith("run ")) {
                m.run = QString::fromUtf8(l.mid(4));
            } else if (l.startsWith("taken ")) {
                m.taken = l.mid(6).toLongLong();
            } else if (l.startsWith("folder ")) {
                m.entries.append({QUrl::fromPercentEncoding(l.mid(7)), true, 0, {}});
            } else if (l.startsWith("file ")) {
                const QList<QByteArray> f = l.mid(5).split(' ');
                // Only the documents of an older version's backup go unhashed, never a database.
                const bool unhashed = kind == Kind::Older && !m.entries.isEmpty() && f.size() == 3 && f[1] == "-";
                if (f.size() != 3 || (f[1].size() != 64 && !unhashed)) return std::nullopt;
                bool ok = false;
                const qint64 size = f[0].toLongLong(&ok);
                if (!ok) return std::nullopt;
                m.entries.append({QUrl::fromPercentEncoding(f[2]), false, size, unhashed ? QByteArray() : f[1]});
            } else {
                return std::nullopt;
            }
        }
        // Names that would leave the folder, or a database not first, are not ours.
        for (const Entry& e : std::as_const(m.entries))
            if (e.path.isEmpty() || QDir::isAbsolutePath(e.path) || e.path.split(QLatin1Char('/')).contains(QStringLiteral(".."))) return std::nullopt;
        if (m.run.isEmpty() != (kind == Kind::Older) || m.entries.isEmpty() || m.entries.first().folder || m.entries.first().path != Database::fileName()) return std::nullopt;
        return m;
    }

    // The document folders the backup holds.
    QStringList folders() const {
        QStringList out;
        for (const Entry& e : entries)
            if (e.folder && !e.path.contains(QLatin1Char('/')) && Backup::documentFolders().contains(e.path)) out << e.path;
        return out;
    }
};

// Copies from to a new file to, reading it once: *entry hears its size and digest, and a
// digest expected (non-empty) must be met. progress hears each piece.
Status copyFile(const QString& from, const QString& to, const QString& shown, Manifest::Entry* entry, const QByteArray& expected,
                const Backup::Progress& progress) {
    QFile in(from), out(to);
    if (!in.open(QIODevice::ReadOnly)) return Status::error(QStringLiteral("%1 cannot be read: %2").arg(native(from), in.errorString()));
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return Status::error(QStringLiteral("%1 cannot be written: %2").arg(native(to), out.errorString()));
    (void)makePrivate(to);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 size = 0;
    for (;;) {
        const QByteArray piece = in.read(kChunk);
        if (piece.isEmpty()) break;
        hash.addData(piece);
        size += piece.size();
        if (out.write(piece) != piece.size()) return Status::error(QStringLiteral("%1 cannot be written: %2").arg(native(to), out.errorString()));
        if (progress) progress(Backup::Step::Reading, shown);
    }
    if (in.error() != QFileDevice::NoError) return Status::error(QStringLiteral("%1 cannot be read: %2").arg(native(from), in.errorString()));
    if (!out.flush()) return Status::error(QStringLiteral("%1 cannot be written: %2").arg(native(to), out.errorString()));
    entry->path = shown;
    entry->size = size;
    entry->digest = hash.result().toHex();
    if (!expected.isEmpty() && entry->digest != expected) return Status::error(shown, Status::Conflict);
    return {};
}

Status hashFile(const QString& file, QByteArray* digest, qint64* size) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return Status::error(QStringLiteral("%1 cannot be read: %2").arg(native(file), f.errorString()));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f)) return Status::error(QStringLiteral("%1 cannot be read: %2").arg(native(file), f.errorString()));
    *digest = hash.result().toHex();
    *size = f.size();
    return {};
}

// The folders and files under from, relative to it: folders before what they hold, in one order
// on every system.
void listTree(const QString& from, QStringList* dirs, QStringList* files) {
    const QDir base(from);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f = it.nextFileInfo();
        (f.isDir() ? dirs : files)->append(base.relativeFilePath(f.filePath()));
    }
    std::sort(dirs->begin(), dirs->end());
    std::sort(files->begin(), files->end());
}

// Copies the folder from to the new folder to, adding it and what it holds to *m under the
// name shown (relative to the backup folder).
Status copyTree(const QString& from, const QString& to, const QString& shown, Manifest* m, const Backup::Progress& progress) {
    const QDir base(from);
    m->entries.append({shown, true, 0, {}});
    QStringList dirs, files;
    listTree(from, &dirs, &files);
    for (const QString& d : std::as_const(dirs)) {
        if (!QDir().mkpath(QDir(to).filePath(d))) return Status::error(QStringLiteral("The folder %1 cannot be created").arg(native(QDir(to).filePath(d))));
        m->entries.append({shown + QLatin1Char('/') + d, true, 0, {}});
    }
    for (const QString& f : std::as_const(files)) {
        Manifest::Entry e;
        const Status st = copyFile(base.filePath(f), QDir(to).filePath(f), shown + QLatin1Char('/') + f, &e, {}, progress);
        if (!st.ok()) return st;
        m->entries.append(e);
    }
    return {};
}

// What an older version's backup in backupFolder holds, as its own mark would name it: the
// database by its digest, so that one changed before the restore is refused; the documents by
// their size only, as there is nothing their contents could be held to.
Status olderManifest(const QString& backupFolder, Manifest* m) {
    Manifest::Entry database{Database::fileName(), false, 0, {}};
    const Status st = hashFile(QDir(backupFolder).filePath(database.path), &database.digest, &database.size);
    if (!st.ok()) return st;
    m->entries.append(database);
    for (const QString& name : Backup::documentFolders()) {
        const QString folder = QDir(backupFolder).filePath(name);
        if (!QFileInfo(folder).isDir()) continue;
        m->entries.append({name, true, 0, {}});
        QStringList dirs, files;
        listTree(folder, &dirs, &files);
        for (const QString& d : std::as_const(dirs)) m->entries.append({name + QLatin1Char('/') + d, true, 0, {}});
        for (const QString& f : std::as_const(files)) m->entries.append({name + QLatin1Char('/') + f, false, QFileInfo(QDir(folder).filePath(f)).size(), {}});
    }
    return {};
}

// ---- the drive a backup goes to ----------------------------------------------------------

// The backup folder may be made, but the drive (or folder) it is on must be there: a backup
// written to the local disk in place of a missing drive would look like a good one.
Status driveIsThere(const QString& backupFolder) {
    const QString root = QFileInfo(backupFolder).absolutePath();
    if (!QFileInfo(root).isDir())
        return Status::error(QStringLiteral("The drive %1 is not there: put it in, or choose another").arg(native(root)), Status::NotFound);
#ifndef Q_OS_WIN
    // A mount point of a removable drive with no drive mounted on it is a folder of the system's
    // own disk.
    const QString canonical = QFileInfo(root).canonicalFilePath();
    for (const char* media : {"/media/", "/run/media/", "/mnt/"}) {
        if (canonical.startsWith(QLatin1String(media)) && QStorageInfo(canonical).rootPath() == QStorageInfo(QStringLiteral("/")).rootPath())
            return Status::error(QStringLiteral("No drive is mounted on %1: put it in, or choose another").arg(native(root)), Status::NotFound);
    }
#endif
    return {};
}

// ---- staging --------------------------------------------------------------------------------

// A folder copied under a temporary name beside where it goes, moved into place only once whole.
class StagedFolder {
public:
    StagedFolder(const QString& from, const QString& to, Scratch& scratch)
        : m_from(from), m_to(to), m_dir(temporaryName(QFileInfo(to).absolutePath(), QFileInfo(to).fileName())) {
        scratch.add(m_dir);
    }
    Status copy(Manifest* m, const Backup::Progress& progress) {
        if (!QDir().mkdir(m_dir)) return Status::error(QStringLiteral("The folder %1 cannot be written").arg(native(QFileInfo(m_to).absolutePath())));
        return copyTree(m_from, m_dir, QFileInfo(m_to).fileName(), m, progress);
    }
    const QString& target() const { return m_to; }
    // Moves the copy in; what was there goes to oldName.
    Status moveIn(const QString& oldName) {
        const bool hadOld = QFileInfo::exists(m_to);
        if (hadOld && !QDir().rename(m_to, oldName)) return Status::error(QStringLiteral("%1 cannot be replaced").arg(native(m_to)));
        if (!QDir().rename(m_dir, m_to)) {
            if (hadOld) (void)QDir().rename(oldName, m_to);
            return Status::error(QStringLiteral("%1 cannot be replaced").arg(native(m_to)));
        }
        return {};
    }

private:
    QString m_from, m_to, m_dir;
};

// A server's data as an embedded file in folder: one snapshot of them, read in one transaction.
Status copyFromServer(const QString& server, const QString& folder) {
    Status st;
    auto from = Database::open(server, Database::Open::ReadOnly, &st);
    if (!from) return st;
    auto to = Database::open(folder, Database::Open::CreateOrUpgrade, &st);
    if (!to) return st;
    return DataCopy::copy(*from, *to, true).status;
}

// The end of a database's history chain ("seq hash"; "none" for an empty one): after a restore
// to a server, the server's end is the backup's.
Status historyHead(const QString& where, QString* head) {
    Status st;
    auto db = Database::open(where, Database::Open::AsIsReadOnly, &st);
    if (!db) return st;
    *head = QStringLiteral("none");
    if (!db->hasTable(QStringLiteral("_HISTORY"), &st)) return st;
    return db->step(QStringLiteral("SELECT Seq, Hash FROM _HISTORY ORDER BY Seq DESC LIMIT 1"), {}, QStringLiteral("Reading the history"), [&](const Row& r) {
        *head = QStringLiteral("%1 %2").arg(r.integer(0)).arg(r.text(1));
        return false;
    });
}

// ---- the journal of a restore ---------------------------------------------------------------

struct Journal {
    QString token;        // the mark put into the restored database (embedded data)
    QString server;       // the server restored to, without its password; empty for the file
    QString head;         // for a server: the end of the backup's history chain
    QString databaseAside;   // where the database that was live is kept
    struct Folder {
        QString name;
        bool inBackup = false;
        QString aside;
    };
    QList<Folder> folders;

    QByteArray text() const {
        QByteArray out = kJournalHeader.toUtf8() + "\ntoken " + token.toUtf8() + "\nserver " + QUrl::toPercentEncoding(server) + "\nhead " +
                         QUrl::toPercentEncoding(head) + "\naside " + QUrl::toPercentEncoding(databaseAside) + '\n';
        for (const Folder& f : folders)
            out += "folder " + QUrl::toPercentEncoding(f.name) + (f.inBackup ? " in " : " out ") + QUrl::toPercentEncoding(f.aside) + '\n';
        return out + "end\n";
    }

    static std::optional<Journal> read(const QString& file) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
        const QList<QByteArray> lines = f.readAll().split('\n');
        if (lines.size() < 3 || lines[0] != kJournalHeader.toUtf8() || lines[lines.size() - 2] != "end") return std::nullopt;
        Journal j;
        for (qsizetype i = 1; i < lines.size() - 2; ++i) {
            const QList<QByteArray> w = lines[i].split(' ');
            const auto word = [&](int n) { return n < w.size() ? QUrl::fromPercentEncoding(w[n]) : QString(); };
            if (w[0] == "token") j.token = word(1);
            else if (w[0] == "server") j.server = word(1);
            else if (w[0] == "head") j.head = word(1);
            else if (w[0] == "aside") j.databaseAside = word(1);
            else if (w[0] == "folder" && w.size() == 4) j.folders.append({word(1), w[2] == "in", word(3)});
            else return std::nullopt;
        }
        if (j.token.isEmpty() || j.databaseAside.isEmpty()) return std::nullopt;
        return j;
    }
};

Status writeJournal(const QString& staging, const Journal& j) {
    SafeFile out(QDir(staging).filePath(kJournal));
    Status st = out.open();
    if (st.ok() && out.file().write(j.text()) < 0) st = Status::error(out.file().errorString());
    if (st.ok()) st = out.commit();
    if (!st.ok()) return Status::error(QStringLiteral("The restore cannot be prepared: %1").arg(st.message()));
    return {};
}

// Whether the live database of dataFolder is the one a restore with this journal put in.
Status restoredIn(const QString& dataFolder, const Journal& j, const QString& server, bool* swapped) {
    *swapped = false;
    if (!j.server.isEmpty()) {
        // The journal is of a restore to a server: only that server can say.
        if (Database::withoutPassword(server) != j.server) return Status::error(QStringLiteral("An interrupted restore to %1 can be finished only with that server chosen").arg(j.server));
        QString head;
        const Status st = historyHead(server, &head);
        if (st.ok()) *swapped = head == j.head;
        return st;
    }
    const QString live = QDir(dataFolder).filePath(Database::fileName());
    if (!QFileInfo(live).isFile()) return {};
    Connection c;
    Status st = openFile(c, live, SQLITE_OPEN_READONLY);
    if (!st.ok()) return st;
    *swapped = singleText(c.db, "SELECT Token FROM _RESTORE") == j.token;
    return {};
}

// Once the database is in: the copy of the old one moves to its place beside it, and each
// document folder of the backup replaces the one there (kept aside). Done again after a kill,
// it takes up where the last run stopped.
Status finishRestore(const QString& dataFolder, const QString& staging, const Journal& j) {
    const QString before = QDir(QDir(staging).filePath(kBefore)).filePath(Database::fileName());
    if (QFileInfo::exists(before) && !QDir().rename(before, j.databaseAside))
        return Status::error(QStringLiteral("The data that were there cannot be kept in %1").arg(native(j.databaseAside)));
    for (const Journal::Folder& f : j.folders) {
        const QString live = QDir(dataFolder).filePath(f.name), staged = QDir(staging).filePath(f.name);
        const bool stagedThere = f.inBackup && QFileInfo(staged).isDir();
        if (!f.inBackup || stagedThere) {
            // The documents of today go aside even where the backup has none: they belong with
            // the database that went aside.
            if (QFileInfo::exists(live) && !QDir().rename(live, uniqueName(f.aside)))
                return Status::error(QStringLiteral("%1 cannot be replaced").arg(native(live)));
        }
        if (stagedThere && !QDir().rename(staged, live)) return Status::error(QStringLiteral("%1 cannot be replaced").arg(native(live)));
    }
    return {};
}

// The mark put into the restored database is taken out once all is in place.
Status dropMarker(const QString& dataFolder) {
    Connection c;
    Status st = openFile(c, QDir(dataFolder).filePath(Database::fileName()), SQLITE_OPEN_READWRITE);
    if (st.ok()) st = exec(c.db, "DROP TABLE IF EXISTS _RESTORE", QStringLiteral("The restored data cannot be marked complete"));
    return st;
}

}  // namespace

QString Backup::databaseIn(const QString& backupFolder) { return QDir(backupFolder).filePath(Database::fileName()); }

const QStringList& Backup::documentFolders() {
    static const QStringList folders = {QStringLiteral("Letters"), QStringLiteral("Scans")};
    return folders;
}

Status Backup::tidy(const QString& folder, const QString& server, QStringList* done) {
    if (!QFileInfo(folder).isDir()) return {};
    const QString tag = QStringLiteral("(") + SafeFile::tagPattern() + QStringLiteral(")");
    static const QStringList bases = {Database::fileName(), kManifest, QStringLiteral("Letters"), QStringLiteral("Scans"), QStringLiteral("server")};
    QStringList alternatives;
    for (const QString& b : bases) alternatives << QRegularExpression::escape(b);
    const QRegularExpression temporary(QStringLiteral("^(?:%1)\\.%2\\.part$").arg(alternatives.join(QLatin1Char('|')), tag));
    const QRegularExpression replaced(QStringLiteral("^old\\.%1$").arg(tag));
    const QRegularExpression restoring(QStringLiteral("^restore\\.%1\\.part$").arg(tag));
    Status result;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    for (const QFileInfo& e : entries) {
        const QString name = e.fileName();
        QRegularExpressionMatch m = restoring.match(name);
        if (m.hasMatch() && e.isDir() && !e.isSymLink()) {
            if (!SafeFile::ownerGone(m.captured(1))) continue;
            // A restore that was killed: finished when its database was in, else undone.
            const std::optional<Journal> j = Journal::read(QDir(e.filePath()).filePath(kJournal));
            if (j) {
                bool swapped = false;
                Status st = restoredIn(folder, *j, server, &swapped);
                if (st.ok() && swapped) {
                    st = finishRestore(folder, e.filePath(), *j);
                    if (st.ok() && j->server.isEmpty()) st = dropMarker(folder);
                    if (st.ok() && done)
                        *done << QStringLiteral("finished a restore that was interrupted; the data that were there are kept in %1").arg(native(j->databaseAside));
                } else if (st.ok() && done) {
                    *done << QStringLiteral("undid a restore that was interrupted before it changed anything");
                }
                if (!st.ok()) {
                    // Left as it is, for the next try.
                    result = Status::error(QStringLiteral("A restore that was interrupted cannot be finished: %1").arg(st.message()));
                    continue;
                }
            }
            if (!removeEntry(e.filePath())) result = Status::error(QStringLiteral("%1 cannot be removed").arg(native(e.filePath())));
            else if (!j && done) *done << QStringLiteral("removed %1, left by a restore that was interrupted before it changed anything").arg(native(e.filePath()));
            continue;
        }
        m = temporary.match(name);
        if (!m.hasMatch()) m = replaced.match(name);
        if (!m.hasMatch() || !SafeFile::ownerGone(m.captured(1))) continue;
        if (!removeEntry(e.filePath())) {
            result = Status::error(QStringLiteral("%1 cannot be removed").arg(native(e.filePath())));
            continue;
        }
        if (done) *done << QStringLiteral("removed %1, left by a backup or restore that was interrupted").arg(native(e.filePath()));
    }
    return result;
}

Status Backup::take(const QString& dataFolder, const QString& backupFolder, Info* info, const Progress& progress) {
    Status st = driveIsThere(backupFolder);
    if (!st.ok()) return st;
    if (!QFileInfo(backupFolder).isDir() && !QDir().mkdir(backupFolder))
        return Status::error(QStringLiteral("The folder %1 cannot be created").arg(native(backupFolder)));
    // A restore killed half-way is settled before its data are copied; what killed runs left on
    // the drive goes.
    const QString server = Database::server();
    st = tidy(dataFolder, server);
    if (!st.ok()) return st;
    (void)tidy(backupFolder, QString());

    // A workstation of a server backs up the server's data, in the same form as its own file.
    Scratch scratch;
    QString live = QDir(dataFolder).filePath(Database::fileName());
    if (!server.isEmpty()) {
        const QString folder = temporaryName(backupFolder, QStringLiteral("server"));
        scratch.add(folder);
        const Status copied = copyFromServer(server, folder);
        if (!copied.ok()) return Status::error(QStringLiteral("The database could not be copied: %1").arg(copied.message()));
        live = QDir(folder).filePath(Database::fileName());
    }
    if (!QFileInfo(live).isFile()) return Status::error(QStringLiteral("There is no database in %1").arg(native(dataFolder)), Status::NotFound);

    SafeFile out(databaseIn(backupFolder));
    st = out.open();
    if (!st.ok()) return Status::error(QStringLiteral("%1 cannot be written: %2").arg(native(out.target()), st.message()));
    // The parish's data: private on a disk that keeps permissions.
    (void)makePrivate(out.temporaryPath());
    const QDateTime taken = Clock::now();
    Manifest m;
    m.run = SafeFile::uniqueTag();
    m.taken = taken.toMSecsSinceEpoch();
    st = snapshot(live, out.temporaryPath(), m.taken, m.run, Durability::SyncedByCaller);
    if (!st.ok()) return Status::error(QStringLiteral("The database could not be copied: %1").arg(st.message()));
    Info checked;
    st = checkDatabase(out.temporaryPath(), Depth::Quick, &checked);
    if (!st.ok()) return Status::error(QStringLiteral("The copy failed its check: %1").arg(st.message()));
    Manifest::Entry database{Database::fileName(), false, 0, {}};
    st = hashFile(out.temporaryPath(), &database.digest, &database.size);
    if (!st.ok()) return Status::error(QStringLiteral("The copy failed its check: %1").arg(st.message()));
    m.entries.append(database);

    std::vector<std::unique_ptr<StagedFolder>> staged;
    for (const QString& name : documentFolders()) {
        const QString source = QDir(dataFolder).filePath(name);
        if (!QFileInfo(source).isDir()) continue;
        staged.push_back(std::make_unique<StagedFolder>(source, QDir(backupFolder).filePath(name), scratch));
        st = staged.back()->copy(&m, progress);
        if (!st.ok()) return st;
    }
    if (progress) progress(Step::Staged, QString());

    // The parts go in one after the other; until the mark is written last, the backup's
    // database names a run the mark does not, and the backup is refused as incomplete.
    st = out.commit();
    if (!st.ok()) return Status::error(QStringLiteral("%1 cannot be written: %2").arg(native(out.target()), st.message()));
    if (progress) progress(Step::DatabaseInPlace, QString());
    // From here the previous backup is gone and the new one not yet whole.
    const auto incomplete = [&](const Status& why) {
        return Status::error(QStringLiteral("%1; the backup in %2 is incomplete and is refused until a backup succeeds").arg(why.message(), native(backupFolder)));
    };
    const QString old = QDir(backupFolder).filePath(QStringLiteral("old.") + SafeFile::uniqueTag());
    scratch.add(old);
    if (!QDir().mkdir(old)) return incomplete(Status::error(QStringLiteral("The folder %1 cannot be written").arg(native(backupFolder))));
    for (const auto& folder : staged) {
        st = folder->moveIn(QDir(old).filePath(QFileInfo(folder->target()).fileName()));
        if (!st.ok()) return incomplete(st);
        if (progress) progress(Step::FolderInPlace, QFileInfo(folder->target()).fileName());
    }
    // A folder the data no longer have does not stay to be restored with them.
    for (const QString& name : documentFolders()) {
        const QString there = QDir(backupFolder).filePath(name);
        if (!m.folders().contains(name) && QFileInfo::exists(there) && !QDir().rename(there, QDir(old).filePath(name)))
            return incomplete(Status::error(QStringLiteral("%1 cannot be removed").arg(native(there))));
    }
    SafeFile mark(QDir(backupFolder).filePath(kManifest));
    st = mark.open();
    if (st.ok() && mark.file().write(m.text()) < 0) st = Status::error(mark.file().errorString());
    if (st.ok()) st = mark.commit();
    if (!st.ok()) return incomplete(Status::error(QStringLiteral("The backup cannot be marked complete: %1").arg(st.message())));
    if (progress) progress(Step::Complete, QString());
    if (info) {
        *info = checked;
        info->file = out.target();
        info->taken = taken;
        info->run = m.run;
        info->manifest = m.text();
        info->bytes = 0;
        for (const Manifest::Entry& e : std::as_const(m.entries)) info->bytes += e.size;
    }
    return {};
}

Status Backup::inspect(const QString& backupFolder, Info* info) {
    // Quick, before the user is asked: the full check is made by restore() on its own copy,
    // the file that goes in.
    Info checked;
    Status st = checkDatabase(databaseIn(backupFolder), Depth::Quick, &checked);
    if (!st.ok()) return st;
    const QString shown = native(backupFolder);
    const QFileInfo markFile(QDir(backupFolder).filePath(kManifest));
    std::optional<Manifest> m;
    QByteArray text;
    if (checked.run.isEmpty() && !markFile.exists() && !markFile.isSymLink()) {
        // Taken by a version before backups were marked: neither a run in its database nor a
        // mark. (Every backup of ours writes its run into the database before anything on the
        // drive is replaced, so an interrupted one of ours is never taken for this.)
        m.emplace();
        st = olderManifest(backupFolder, &*m);
        if (!st.ok()) return st;
        text = m->text();
        checked.older = true;
    } else {
        QFile mark(markFile.filePath());
        if (!mark.open(QIODevice::ReadOnly)) {
            if (markFile.exists()) return Status::error(QStringLiteral("%1 cannot be read: %2").arg(native(mark.fileName()), mark.errorString()));
            return Status::error(QStringLiteral("The backup in %1 is incomplete: it has no mark that it was finished (it was interrupted)").arg(shown),
                                 Status::Invalid);
        }
        text = mark.readAll();
        m = Manifest::parse(text);
    }
    if (!m) return Status::error(QStringLiteral("The backup in %1 is incomplete: its mark that it was finished cannot be read").arg(shown), Status::Invalid);
    if (m->run != checked.run)
        return Status::error(QStringLiteral("The backup in %1 is incomplete: its database is not the one its mark names (a backup was interrupted)").arg(shown),
                             Status::Invalid);
    checked.bytes = 0;
    for (const Manifest::Entry& e : m->entries) {
        const QFileInfo f(QDir(backupFolder).filePath(e.path));
        if (e.folder ? !f.isDir() : (!f.isFile() || f.size() != e.size))
            return Status::error(QStringLiteral("The backup in %1 is incomplete: %2 is missing or not whole").arg(shown, native(e.path)), Status::Invalid);
        checked.bytes += e.size;
    }
    checked.manifest = text;
    if (info) *info = checked;
    return {};
}

Status Backup::restore(const QString& dataFolder, const Info& checked, QString* keptAside, const Progress& progress) {
    if (keptAside) keptAside->clear();
    if (!QFileInfo(dataFolder).isDir()) return Status::error(QStringLiteral("The data folder %1 does not exist").arg(native(dataFolder)), Status::NotFound);
    const std::optional<Manifest> m = Manifest::parse(checked.manifest, checked.older ? Manifest::Kind::Older : Manifest::Kind::Complete);
    if (!m || checked.run != m->run) return Status::error(QStringLiteral("The backup was not checked; nothing was restored"), Status::Invalid);
    const QString backupFolder = QFileInfo(checked.file).absolutePath();
    const QString server = Database::server();
    Status st = tidy(dataFolder, server);
    if (!st.ok()) return st;
    (void)tidy(backupFolder, QString());

    // Everything is copied into a private folder beside the data and checked there: the drive
    // is read once, and what is checked is what goes in.
    Scratch scratch;
    const QString staging = temporaryName(dataFolder, QStringLiteral("restore"));
    if (!makePrivateFolder(staging)) return Status::error(QStringLiteral("The data folder %1 cannot be written").arg(native(dataFolder)));
    scratch.add(staging);
    const auto changed = [&](const QString& what) {
        return Status::error(QStringLiteral("The backup changed after it was checked (%1 is not what it was); nothing was restored").arg(native(what)),
                             Status::Conflict);
    };
    for (const Manifest::Entry& e : m->entries) {
        const QString from = QDir(backupFolder).filePath(e.path), to = QDir(staging).filePath(e.path);
        if (e.folder) {
            if (!QFileInfo(from).isDir()) return changed(from);
            if (!QDir().mkpath(to)) return Status::error(QStringLiteral("The folder %1 cannot be created").arg(native(to)));
            continue;
        }
        Manifest::Entry got;
        st = copyFile(from, to, e.path, &got, e.digest, progress);
        if (st.code() == Status::Conflict || (st.ok() && got.size != e.size)) return changed(from);
        if (!st.ok()) return Status::error(QStringLiteral("%1; nothing was restored").arg(st.message()));
    }
    const QString staged = QDir(staging).filePath(Database::fileName());
    Info info;
    st = checkDatabase(staged, Depth::Full, &info);
    if (st.ok() && info.run != m->run) return changed(checked.file);
    if (!st.ok()) return Status::error(QStringLiteral("The copy of the backup failed its check: %1; nothing was restored").arg(st.message()));
    // The backup's own mark is not part of the parish's data.
    const auto onCopy = [&](const char* sql) {
        Connection c;
        Status done = openFile(c, staged, SQLITE_OPEN_READWRITE);
        if (done.ok()) done = exec(c.db, sql, QStringLiteral("The copy of the backup cannot be prepared"));
        return done;
    };
    st = onCopy("DROP TABLE IF EXISTS _BACKUP");
    if (!st.ok()) return Status::error(QStringLiteral("%1; nothing was restored").arg(st.message()));
    {
        auto copy = Database::open(staging, Database::Open::AsIsReadOnly, &st);
        if (copy) st = History::verify(*copy);
        if (!st.ok()) return Status::error(QStringLiteral("The history of the backup's data is broken: %1; nothing was restored").arg(st.message()), Status::Invalid);
    }
    if (progress) progress(Step::Staged, QString());

    Journal j;
    j.token = SafeFile::uniqueTag();
    j.server = server.isEmpty() ? QString() : Database::withoutPassword(server);
    if (!server.isEmpty()) st = historyHead(staging, &j.head);
    // The restored file carries this restore's mark until all is in place (told from any
    // earlier restore's by its token): a restore killed meanwhile is then finished, not undone.
    const QByteArray marker = QStringLiteral("CREATE TABLE %1 (Token TEXT NOT NULL); INSERT INTO %1 VALUES ('%2')").arg(kMarkerTable, j.token).toUtf8();
    if (st.ok() && server.isEmpty()) st = onCopy(marker.constData());
    if (!st.ok()) return Status::error(QStringLiteral("%1; nothing was restored").arg(st.message()));

    // The data there now are kept, whole, beside the data.
    const QString live = QDir(dataFolder).filePath(Database::fileName());
    const bool hadLive = !server.isEmpty() || QFileInfo(live).isFile();
    const QString stamp = Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString before = QDir(QDir(staging).filePath(kBefore)).filePath(Database::fileName());
    if (hadLive) {
        j.databaseAside = uniqueName(live + kAsideMark + stamp);
        if (!QDir().mkdir(QDir(staging).filePath(kBefore))) return Status::error(QStringLiteral("The data folder %1 cannot be written").arg(native(dataFolder)));
        if (!server.isEmpty()) {
            st = copyFromServer(server, QFileInfo(before).absolutePath());
        } else {
            QFile made(before);
            st = made.open(QIODevice::WriteOnly | QIODevice::NewOnly) ? Status() : Status::error(made.errorString());
            made.close();
            (void)makePrivate(before);
            if (st.ok()) st = snapshot(live, before, 0, QString(), Durability::Synced);
            if (!st.ok()) {
                // A database too damaged to be read through SQLite is kept as its bytes.
                QFile::remove(before);
                if (QFile::copy(live, before)) st = {};
            }
        }
        if (!st.ok()) return Status::error(QStringLiteral("The current data cannot be kept aside: %1; nothing was restored").arg(st.message()));
    } else {
        j.databaseAside = QStringLiteral("-");
    }
    for (const QString& name : documentFolders())
        j.folders.append({name, m->folders().contains(name), uniqueName(QDir(dataFolder).filePath(name) + kAsideMark + stamp)});
    if (progress) progress(Step::KeptAside, QString());
    st = writeJournal(staging, j);
    if (!st.ok()) return st;
    // The restored history vouches for itself: the anchor kept beside the data replaced (which
    // may be further on) goes, and the next opening writes the restored one's.
    QFile::remove(History::anchorFile(live));

    // From here a kill is finished by the next start: the journal says what goes where.
    const auto failed = [&](const QString& why) {
        QString text = QStringLiteral("The restore failed and the data were not changed: %1").arg(why);
        if (hadLive && QFileInfo::exists(before) && QDir().rename(before, j.databaseAside)) {
            text += QStringLiteral(". A copy of them is kept in %1").arg(native(j.databaseAside));
            if (keptAside) *keptAside = j.databaseAside;
        }
        return Status::error(text);
    };
    if (!server.isEmpty()) {
        auto from = Database::open(staging, Database::Open::AsIsReadOnly, &st);
        auto to = from ? Database::open(server, Database::Open::CreateOrUpgrade, &st) : nullptr;
        if (to) st = DataCopy::copy(*from, *to, true).status;
        if (!st.ok()) return failed(st.message());
    } else if (hadLive) {
        Connection src, dst;
        st = openFile(src, staged, SQLITE_OPEN_READONLY);
        if (st.ok()) st = openFile(dst, live, SQLITE_OPEN_READWRITE);
        // One write transaction on the live file: every program that has it open sees the old
        // data or the restored, never a mixture.
        if (st.ok()) st = copyDatabase(dst.db, src.db);
        if (!st.ok()) return failed(st.message());
    } else {
        // Nobody has a file open that is not there: the checked copy is moved in whole.
        Connection c;
        st = openFile(c, staged, SQLITE_OPEN_READWRITE);
        if (st.ok()) st = exec(c.db, "PRAGMA journal_mode=WAL", QStringLiteral("The restored data cannot be opened"));
        c.close();
        if (st.ok() && !QDir().rename(staged, live)) st = Status::error(QStringLiteral("%1 cannot be created").arg(native(live)));
        if (!st.ok()) return failed(st.message());
    }
    if (progress) progress(Step::DatabaseInPlace, QString());
    st = finishRestore(dataFolder, staging, j);
    if (hadLive && keptAside) *keptAside = j.databaseAside;
    if (!st.ok()) {
        // The journal stays: the next start (or "check") puts the folders in place.
        scratch.keep(staging);
        return Status::error(QStringLiteral("The database was restored, but not yet the documents: %1; they are put in place when Vesperon starts again")
                                 .arg(st.message()));
    }
    for (const QString& name : m->folders())
        if (progress) progress(Step::FolderInPlace, name);
    if (server.isEmpty()) {
        st = dropMarker(dataFolder);
        if (!st.ok()) scratch.keep(staging);   // the next start takes the mark out
        st = checkDatabase(live, Depth::Quick, nullptr);
        if (!st.ok()) return Status::error(QStringLiteral("The restored data failed their check: %1").arg(st.message()));
        if (info.schema < Database::newestSchemaVersion()) {
            auto upgraded = Database::open(dataFolder, Database::Open::CreateOrUpgrade, &st);
            if (!upgraded) return Status::error(QStringLiteral("The restored data could not be brought up to date: %1").arg(st.message()));
        }
    }
    if (progress) progress(Step::Complete, QString());
    return {};
}

QString Backup::describe(const Info& info) {
    const QLocale locale = QLocale::system();
    QString text = QStringLiteral("%1, %2").arg(locale.toString(info.taken, QLocale::ShortFormat), locale.formattedDataSize(info.bytes));
    if (info.older) text += QStringLiteral(" (taken by an older version of Vesperon)");
    return text;
}
