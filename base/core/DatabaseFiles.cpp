#include "core/DatabaseFiles.h"
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <vector>

namespace {

// Where SQLite's unix locks lie. In the database file: the shared lock of every connection
// covers 510 bytes from SHARED_FIRST, and taking the database for unused (to checkpoint it
// and remove the -wal) needs all of them exclusively. In the -shm: the byte after the eight
// WAL locks (DMS) is held shared by every process that uses the -shm, and the first WAL lock
// is the writer's.
constexpr qint64 kPendingByte = 0x40000000;
constexpr qint64 kSharedFirst = kPendingByte + 2;
constexpr qint64 kShmWriteLock = 120;
constexpr qint64 kShmInUse = 128;

}  // namespace

// A descriptor of one file, shared by every connection of the process that uses the file.
// Closing it would drop SQLite's locks on the file as a stray close does, and SQLite may still
// have the file open after the last connection that used the slot closed (a backup's own
// connection, say); so it stays open while the file exists, its locks let go, and is closed
// only once the file has been removed.
struct DatabaseFiles::Slot {
    std::unique_ptr<Platform::FileHold> hold;
    qint64 byte = 0;
    int users = 0;
};

namespace {
QMutex g_mutex;
}

std::vector<std::unique_ptr<DatabaseFiles::Slot>>& DatabaseFiles::heldFiles() {
    static std::vector<std::unique_ptr<Slot>> table;
    return table;
}

std::unique_ptr<DatabaseFiles> DatabaseFiles::attach(const QString& file) {
    const QString wal = file + QStringLiteral("-wal");
    const QString shm = file + QStringLiteral("-shm");
    const auto walId = Platform::fileIdentity(wal);
    if (!walId || !Platform::fileIdentity(shm)) return nullptr;
    QMutexLocker lock(&g_mutex);
    auto& table = heldFiles();
    std::erase_if(table, [](const std::unique_ptr<Slot>& s) { return s->users == 0 && !s->hold->linked(); });
    auto slotFor = [&](const QString& path, qint64 byte) -> Slot* {
        const auto id = Platform::fileIdentity(path);
        if (!id) return nullptr;
        for (const auto& s : table)
            if (s->hold->identity() == *id) return s.get();
        auto hold = Platform::FileHold::open(path);
        if (!hold || !(hold->identity() == *id)) return nullptr;
        table.push_back(std::make_unique<Slot>());
        table.back()->hold = std::move(hold);
        table.back()->byte = byte;
        return table.back().get();
    };
    Slot* db = slotFor(file, kSharedFirst);
    Slot* memory = db ? slotFor(shm, kShmInUse) : nullptr;
    if (!db || !memory) return nullptr;
    std::unique_ptr<DatabaseFiles> files(new DatabaseFiles);
    files->m_file = file;
    files->m_db = db;
    files->m_shm = memory;
    files->m_wal = *walId;
    for (Slot* s : {db, memory}) {
        // A file system without such locks keeps only the checks.
        if (s->users++ == 0) (void)s->hold->holdShared(s->byte);
    }
    return files;
}

DatabaseFiles::~DatabaseFiles() {
    QMutexLocker lock(&g_mutex);
    for (Slot* s : {m_db, m_shm}) --s->users;
}

void DatabaseFiles::beforeClose() {
    QMutexLocker lock(&g_mutex);
    for (Slot* s : {m_db, m_shm})
        if (s->users == 1) s->hold->release();
}

Status DatabaseFiles::lostStatus() const {
    return Status::error(QStringLiteral("Another program changed the data files in %1 while Vesperon was using them. To keep the parish's "
                                        "data safe, this step was not saved and nothing more will be.|Close Vesperon and start it again.")
                             .arg(QDir::toNativeSeparators(QFileInfo(m_file).absolutePath())),
                         Status::Failed);
}

Status DatabaseFiles::check(bool writing) {
    if (m_lost) return lostStatus();
    using Held = Platform::FileHold::Held;
    const bool same = Platform::fileIdentity(m_file) == m_db->hold->identity() && Platform::fileIdentity(m_file + QStringLiteral("-wal")) == m_wal
                      && Platform::fileIdentity(m_file + QStringLiteral("-shm")) == m_shm->hold->identity();
    const bool locked = same && m_db->hold->processHolds(kSharedFirst, false) != Held::No && m_shm->hold->processHolds(kShmInUse, false) != Held::No
                        && (!writing || m_shm->hold->processHolds(kShmWriteLock, true) != Held::No);
    if (locked) return Status();
    m_lost = true;
    return lostStatus();
}
