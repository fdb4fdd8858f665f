#pragma once
#include "core/Status.h"
#include "core/platform/FileHold.h"
#include <QString>
#include <memory>
#include <vector>

// The files of an embedded database as one connection holds them: the database, its -wal and
// its -shm. SQLite's locks on them say "in use" to every other program; they are POSIX locks,
// which the process loses when anything in it closes any descriptor of these files. Another
// program then takes the database for unused, checkpoints it, removes the -wal and -shm this
// connection still writes to, and on close this connection would write its stale pages back.
// So each connection keeps (shared by all connections of the process) a descriptor of its own
// on the database and the -shm with locks of its own on the bytes that say "in use", and
// before each write checks that the names still lead to the files it opened and that SQLite's
// locks are still there. Once one is lost, nothing more is written and the stale state is
// never copied back.
class DatabaseFiles {
public:
    // Starts watching the files of the database at file, once SQLite has them open; null
    // when it keeps no -wal and -shm (not in WAL mode), where there is nothing beside it to lose.
    static std::unique_ptr<DatabaseFiles> attach(const QString& file);
    ~DatabaseFiles();   // after SQLite closed the file
    DatabaseFiles(const DatabaseFiles&) = delete;
    DatabaseFiles& operator=(const DatabaseFiles&) = delete;

    // Whether the files and locks are still as opened; writing: also that SQLite holds the
    // -wal's write lock (inside a write transaction). Once lost, lost for good.
    Status check(bool writing);
    bool lost() const { return m_lost; }
    Status lostStatus() const;
    // Before SQLite closes the file: the last connection of the process lets go of its own
    // locks, so that SQLite can fold the -wal into the database and remove it as usual.
    void beforeClose();

private:
    struct Slot;
    static std::vector<std::unique_ptr<Slot>>& heldFiles();   // every file held, by the process
    DatabaseFiles() = default;
    QString m_file;
    Slot* m_db = nullptr;
    Slot* m_shm = nullptr;
    Platform::FileIdentity m_wal;
    bool m_lost = false;
};
