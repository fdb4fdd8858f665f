#include "core/SafeFile.h"
#include "core/platform/Platform.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <QRandomGenerator>
#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The temporaries that are open, for the signal handler to remove. Fixed storage: a handler may
// not allocate or lock. A slot is claimed (free -> filling), written, then made live; the handler
// only reads live slots.
constexpr int kSlots = 64;
constexpr int kPathBytes = 4096;
enum SlotState : int { Free, Filling, Live };
std::atomic<int> slotState[kSlots];
char slotPath[kSlots][kPathBytes];

int registerTemporary(const QByteArray& path) {
    if (path.size() >= kPathBytes) return -1;
    for (int i = 0; i < kSlots; ++i) {
        int expected = Free;
        if (slotState[i].compare_exchange_strong(expected, Filling)) {
            std::memcpy(slotPath[i], path.constData(), size_t(path.size()) + 1);
            slotState[i].store(Live);
            return i;
        }
    }
    return -1;   // more than kSlots files at once: this one is not removed on a signal
}

void unregisterTemporary(int slot) {
    if (slot >= 0) slotState[slot].store(Free);
}

#ifndef Q_OS_WIN
struct sigaction previousInt, previousTerm;

extern "C" void removeTemporariesAndLeave(int sig) {
    for (int i = 0; i < kSlots; ++i)
        if (slotState[i].load() == Live) ::unlink(slotPath[i]);
    // Then what would have happened without us: the earlier handler, or the default end.
    const struct sigaction& previous = sig == SIGINT ? previousInt : previousTerm;
    if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(sig);
        return;
    }
    if ((previous.sa_flags & SA_SIGINFO) && previous.sa_sigaction) {
        previous.sa_sigaction(sig, nullptr, nullptr);
        return;
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

void installHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int sig : {SIGINT, SIGTERM}) {
            struct sigaction& previous = sig == SIGINT ? previousInt : previousTerm;
            if (sigaction(sig, nullptr, &previous) != 0) continue;
            // A signal the process was told to ignore (nohup, a background job) stays ignored.
            if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) continue;
            struct sigaction act {};
            act.sa_handler = removeTemporariesAndLeave;
            sigemptyset(&act.sa_mask);
            act.sa_flags = SA_RESTART;
            sigaction(sig, &act, nullptr);
        }
    });
}

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The file a path names once its symbolic links are followed (a link to a missing file names
// the file it would create).
std::optional<QString> followLinks(const QString& path, QString* reason) {
    QString p = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(QFile::encodeName(p).constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        const QString to = QFileInfo(p).symLinkTarget();
        if (to.isEmpty()) {
            // symLinkTarget() gives nothing for a link whose target is missing: read it ourselves.
            char buf[kPathBytes];
            const ssize_t n = readlink(QFile::encodeName(p).constData(), buf, sizeof buf - 1);
            if (n < 0) {
                *reason = systemReason(errno);
                return std::nullopt;
            }
            const QString raw = QFile::decodeName(QByteArray(buf, n));
            p = QDir::cleanPath(QFileInfo(raw).isAbsolute() ? raw : QFileInfo(p).absolutePath() + QLatin1Char('/') + raw);
        } else {
            p = to;
        }
    }
    *reason = QStringLiteral("it is a chain of links that does not end");
    return std::nullopt;
}
#endif

QString randomSuffix() {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString s;
    for (int i = 0; i < 6; ++i) s += QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof letters) - 1)]);
    return s;
}

// Four hex digits of the host's name: enough to tell the machines that share a folder apart.
QString hostMark() {
    static const QString mark =
        QString::fromLatin1(QCryptographicHash::hash(QSysInfo::machineHostName().toUtf8(), QCryptographicHash::Sha256).toHex().left(4));
    return mark;
}

// Made again in a child process: a fork() inherits the parent's.
QString ownerMark() {
    static std::mutex lock;
    static qint64 markedPid = -1;
    static QString mark;
    const qint64 pid = Platform::processId();
    std::lock_guard<std::mutex> hold(lock);
    if (pid != markedPid) {
        mark = QStringLiteral("%1-%2-%3").arg(pid).arg(Platform::processStarted(pid).value_or(0)).arg(hostMark());
        markedPid = pid;
    }
    return mark;
}

}  // namespace

QString SafeFile::uniqueTag() { return ownerMark() + QLatin1Char('-') + randomSuffix(); }

QString SafeFile::tagPattern() { return QStringLiteral("[0-9]{1,10}-[0-9]{1,16}-[0-9a-f]{4}-[A-Za-z0-9]{6}"); }

bool SafeFile::ownerGone(const QString& tag) {
    static const QRegularExpression form(QStringLiteral("^([0-9]+)-([0-9]+)-([0-9a-f]{4})-[A-Za-z0-9]{6}$"));
    const QRegularExpressionMatch m = form.match(tag);
    if (!m.hasMatch() || m.captured(3) != hostMark()) return false;
    const qint64 pid = m.captured(1).toLongLong();
    const qint64 started = m.captured(2).toLongLong();
    if (pid == Platform::processId()) return false;
    return !Platform::processRuns(pid, started);
}

SafeFile::SafeFile(const QString& target) : m_target(target) {}

SafeFile::~SafeFile() { discard(); }

int SafeFile::liveTemporaries() {
    int n = 0;
    for (int i = 0; i < kSlots; ++i)
        if (slotState[i].load() != Free) ++n;
    return n;
}

Status SafeFile::open() {
    discard();
#ifndef Q_OS_WIN
    QString reason;
    const auto resolved = followLinks(m_target, &reason);
    if (!resolved) return Status::error(reason);
    m_resolved = *resolved;
    const QByteArray resolvedName = QFile::encodeName(m_resolved);
    struct stat existing {};
    const bool exists = stat(resolvedName.constData(), &existing) == 0;
    if (!exists && errno != ENOENT) return Status::error(systemReason(errno));
    if (exists && S_ISDIR(existing.st_mode)) return Status::error(QStringLiteral("it is a folder, not a file"));
    if (exists && !S_ISREG(existing.st_mode)) return Status::error(QStringLiteral("it is not a regular file"));
    const QString folder = QFileInfo(m_resolved).absolutePath();
    if (!QFileInfo(folder).isDir()) return Status::error(QStringLiteral("the folder %1 does not exist").arg(QDir::toNativeSeparators(folder)));

    installHandlers();
    // No signal between making the file and registering it, or it would stay behind.
    sigset_t blocked, previousMask;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &blocked, &previousMask);
    int fd = -1, failure = 0;
    for (int attempt = 0; attempt < 100 && fd < 0 && failure == 0; ++attempt) {
        m_temporary = m_resolved + QLatin1Char('.') + uniqueTag() + QStringLiteral(".part");
        // Made with the target's permissions from the start, so a private file is never
        // readable by others, not even half-written.
        const mode_t mode = exists ? (existing.st_mode & 07777) : 0666;
        fd = ::open(QFile::encodeName(m_temporary).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) failure = errno;
    }
    if (fd >= 0) m_slot = registerTemporary(QFile::encodeName(m_temporary));
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    if (fd < 0) {
        m_temporary.clear();
        return Status::error(failure ? systemReason(failure) : QStringLiteral("no free name for a temporary file"));
    }
    if (exists) {
        // The umask may have taken bits the target has; and an owner other than us is kept
        // where we may (as root).
        if (fchmod(fd, existing.st_mode & 07777) != 0) { /* the umask's permissions stay: never wider */ }
        if (existing.st_uid != geteuid() || existing.st_gid != getegid())
            if (fchown(fd, existing.st_uid, existing.st_gid) != 0) { /* not allowed: the file becomes ours */ }
    }
    if (!m_file.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        discard();
        return Status::error(m_file.errorString());
    }
    return {};
#else
    m_resolved = QFileInfo(m_target).absoluteFilePath();
    const QFileInfo fi(m_resolved);
    if (fi.exists() && fi.isDir()) return Status::error(QStringLiteral("it is a folder, not a file"));
    if (!fi.absoluteDir().exists()) return Status::error(QStringLiteral("the folder %1 does not exist").arg(QDir::toNativeSeparators(fi.absolutePath())));
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_temporary = m_resolved + QLatin1Char('.') + uniqueTag() + QStringLiteral(".part");
        m_file.setFileName(m_temporary);
        if (m_file.open(QIODevice::ReadWrite | QIODevice::NewOnly)) {
            m_slot = registerTemporary(QFile::encodeName(m_temporary));
            return {};
        }
        if (QFileInfo::exists(m_temporary)) continue;
        break;
    }
    const QString why = m_file.errorString();
    m_temporary.clear();
    return Status::error(why);
#endif
}

Status SafeFile::commit() {
    if (!m_file.isOpen()) return Status::error(QStringLiteral("the file was not opened"));
    // A write that failed earlier (a full disk) leaves its error on the file.
    bool ok = m_file.error() == QFileDevice::NoError && m_file.flush();
#ifndef Q_OS_WIN
    if (ok && fsync(m_file.handle()) != 0) ok = false;
    const QString why = ok ? QString() : (m_file.error() != QFileDevice::NoError ? m_file.errorString() : systemReason(errno));
    m_file.close();
    if (ok && ::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_resolved).constData()) != 0) {
        const QString failed = systemReason(errno);
        discard();
        return Status::error(failed);
    }
#else
    // To the disk, then in place of the old file in one step: never a moment without either.
    QString why = ok ? QString() : m_file.errorString();
    m_file.close();
    if (ok) {
        const HANDLE h = CreateFileW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(m_temporary).utf16()), GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
        ok = h != INVALID_HANDLE_VALUE && FlushFileBuffers(h);
        if (!ok) why = qt_error_string(int(GetLastError()));
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    if (ok && !MoveFileExW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(m_temporary).utf16()),
                           reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(m_resolved).utf16()),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const QString failed = qt_error_string(int(GetLastError()));
        discard();
        return Status::error(failed);
    }
#endif
    if (!ok) {
        discard();
        return Status::error(why);
    }
    unregisterTemporary(m_slot);
    m_slot = -1;
    m_temporary.clear();
    return {};
}

void SafeFile::discard() {
    if (m_file.isOpen()) m_file.close();
    if (!m_temporary.isEmpty()) QFile::remove(m_temporary);
    unregisterTemporary(m_slot);
    m_slot = -1;
    m_temporary.clear();
}
