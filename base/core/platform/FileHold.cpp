#include "FileHold.h"
#include <QFile>
#include <limits>
#ifdef Q_OS_LINUX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#elif !defined(Q_OS_WIN)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace Platform {

std::optional<FileIdentity> fileIdentity(const QString& path) {
#ifdef Q_OS_WIN
    const HANDLE h = CreateFileW(reinterpret_cast<LPCWSTR>(path.utf16()), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info;
    const bool ok = GetFileInformationByHandle(h, &info);
    CloseHandle(h);
    if (!ok) return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber, (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
#else
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return FileIdentity{quint64(st.st_dev), quint64(st.st_ino)};
#endif
}

#ifdef Q_OS_WIN
// Windows: nothing to hold (see the header); the identity is enough.
std::unique_ptr<FileHold> FileHold::open(const QString& path) {
    const auto id = fileIdentity(path);
    if (!id) return nullptr;
    std::unique_ptr<FileHold> hold(new FileHold);
    hold->m_identity = *id;
    return hold;
}
FileHold::~FileHold() = default;
bool FileHold::linked() const { return true; }
bool FileHold::holdShared(qint64) { return false; }
void FileHold::release() {}
FileHold::Held FileHold::processHolds(qint64, bool) const { return Held::Yes; }
#else

std::unique_ptr<FileHold> FileHold::open(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::unique_ptr<FileHold> hold(new FileHold);
    hold->m_fd = fd;
    hold->m_identity = FileIdentity{quint64(st.st_dev), quint64(st.st_ino)};
    return hold;
}

FileHold::~FileHold() {
    if (m_fd >= 0) ::close(m_fd);
}

bool FileHold::linked() const {
    struct stat st;
    return ::fstat(m_fd, &st) == 0 && st.st_nlink > 0;
}

#ifdef Q_OS_LINUX
namespace {
struct flock byteLock(short type, qint64 offset) {
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = off_t(offset);
    lock.l_len = 1;
    lock.l_pid = 0;   // required of open-file-description locks
    return lock;
}

// /proc/locks, for when another process's lock on the byte hides ours from F_OFD_GETLK:
// "1: POSIX  ADVISORY  READ 1234 08:02:131 128 128".
FileHold::Held fromLockTable(const FileIdentity& file, qint64 offset, bool exclusive) {
    QFile table(QStringLiteral("/proc/locks"));
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text)) return FileHold::Held::Unknown;
    const QByteArray pid = QByteArray::number(qint64(::getpid()));
    const dev_t dev = dev_t(file.device);
    const QByteArray where = QByteArray::number(major(dev), 16).rightJustified(2, '0') + ':' + QByteArray::number(minor(dev), 16).rightJustified(2, '0')
                             + ':' + QByteArray::number(file.inode);
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 8 || f[1] != "POSIX" || f[4] != pid || f[5] != where) continue;   // "->" lines (waiters) have more fields before
        if (exclusive && f[3] != "WRITE") continue;
        const qint64 start = f[6].toLongLong();
        const qint64 end = f[7] == "EOF" ? std::numeric_limits<qint64>::max() : f[7].toLongLong();
        if (start <= offset && offset <= end) return FileHold::Held::Yes;
    }
    return FileHold::Held::No;
}
}  // namespace

bool FileHold::holdShared(qint64 offset) {
    struct flock lock = byteLock(F_RDLCK, offset);
    if (::fcntl(m_fd, F_OFD_SETLK, &lock) != 0) return false;
    m_held << offset;
    return true;
}

void FileHold::release() {
    for (qint64 offset : std::as_const(m_held)) {
        struct flock lock = byteLock(F_UNLCK, offset);
        (void)::fcntl(m_fd, F_OFD_SETLK, &lock);   // only this descriptor's locks go
    }
    m_held.clear();
}

FileHold::Held FileHold::processHolds(qint64 offset, bool exclusive) const {
    // Asked through this hold's own descriptor, the process's POSIX locks conflict like any
    // other's; the hold's own locks never do.
    struct flock probe = byteLock(exclusive ? F_RDLCK : F_WRLCK, offset);
    if (::fcntl(m_fd, F_OFD_GETLK, &probe) != 0) return Held::Unknown;
    if (probe.l_type == F_UNLCK) return Held::No;
    if (probe.l_pid == ::getpid()) return exclusive && probe.l_type != F_WRLCK ? Held::No : Held::Yes;
    // An exclusive lock is one owner's: another's means not ours. A shared one may be several
    // owners', and the kernel names only the first.
    if (exclusive) return Held::No;
    return fromLockTable(m_identity, offset, false);
}
#else
// Other systems without open-file-description locks: no hold, and nothing to tell.
bool FileHold::holdShared(qint64) { return false; }
void FileHold::release() {}
FileHold::Held FileHold::processHolds(qint64, bool) const { return Held::Unknown; }
#endif
#endif

}  // namespace Platform
