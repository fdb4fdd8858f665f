#include "Platform.h"
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStorageInfo>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <clocale>
#include <csignal>
#include <locale.h>
#include <unistd.h>
#endif

namespace Platform {

std::optional<bool> fullWindowDrag() {
#ifdef Q_OS_WIN
    BOOL on = FALSE;
    if (SystemParametersInfoA(SPI_GETDRAGFULLWINDOWS, 0, &on, 0)) return on != FALSE;
    return std::nullopt;
#else
    // X11 and Wayland window managers keep this choice to themselves; report it as off so
    // that nothing is changed and nothing needs restoring.
    return false;
#endif
}

bool setFullWindowDrag(bool on) {
#ifdef Q_OS_WIN
    return SystemParametersInfoA(SPI_SETDRAGFULLWINDOWS, on ? 1 : 0, nullptr, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE) != 0;
#else
    Q_UNUSED(on);
    return false;
#endif
}

QString tempFolder() {
    return QDir::tempPath();
}

QByteArray cFileName(const QString& path) {
#ifdef Q_OS_WIN
    const QString native = QDir::toNativeSeparators(path);
    const QByteArray local = native.toLocal8Bit();
    if (QString::fromLocal8Bit(local) == native) return local;
    wchar_t shortName[MAX_PATH];
    const DWORD n = GetShortPathNameW(reinterpret_cast<LPCWSTR>(native.utf16()), shortName, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return local;   // no short name: the caller's open fails and says so
    return QString::fromWCharArray(shortName, int(n)).toLocal8Bit();
#else
    return QFile::encodeName(path);
#endif
}

#ifdef Q_OS_WIN
// A Windows program's C library keeps the "C" locale unless the program sets another, and
// neither we nor Qt do there.
PointDecimals::PointDecimals() = default;
PointDecimals::~PointDecimals() = default;
#else
// Qt sets the user's locale for the C library at start; this thread alone is given "C" numbers.
PointDecimals::PointDecimals() {
    static const locale_t point = newlocale(LC_NUMERIC_MASK, "C", duplocale(LC_GLOBAL_LOCALE));
    if (point) m_previous = uselocale(point);
}
PointDecimals::~PointDecimals() {
    if (m_previous) uselocale(static_cast<locale_t>(m_previous));
}
#endif

QString installedSettingsFolder() {
    const QString dir = QCoreApplication::applicationDirPath();
#ifdef Q_OS_WIN
    if (!QFileInfo::exists(dir + QStringLiteral("/Uninstall.exe"))) return QString();
    // %APPDATA%\Vesperon: settings follow the user from one office computer to the next.
    const QString appData = qEnvironmentVariable("APPDATA");
    return appData.isEmpty() ? QString() : QDir::fromNativeSeparators(appData) + QStringLiteral("/Vesperon");
#else
    if (!QFileInfo(dir + QStringLiteral("/../lib/vesperon")).isDir()) return QString();
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
#endif
}

bool restartProgram() {
    QStringList args = QCoreApplication::arguments();
    if (args.isEmpty()) return false;
    args.removeFirst();
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), args, QDir::currentPath());
}

namespace {
bool g_restartRequested = false;
std::function<void()>& restartHandler() {
    static std::function<void()> h;
    return h;
}
}  // namespace

void requestRestart() {
    if (restartHandler()) {
        restartHandler()();
        return;
    }
    g_restartRequested = true;
    // Leaves nested loops too (a message box over the frame, the log-in window).
    QCoreApplication::exit(0);
}

bool restartRequested() { return g_restartRequested; }

void setRestartHandler(std::function<void()> handler) { restartHandler() = std::move(handler); }

namespace {
std::function<QList<RemovableDrive>()>& driveSource() {
    static std::function<QList<RemovableDrive>()> source;
    return source;
}
}  // namespace

QList<RemovableDrive> removableDrives() {
    if (driveSource()) return driveSource()();
    QList<RemovableDrive> drives;
#ifdef Q_OS_WIN
    // The letters A to L always (a letter with no drive behind it fails when used), then any
    // removable drive the system has given a later letter.
    const DWORD present = GetLogicalDrives();
    for (char c = 'A'; c <= 'Z'; ++c) {
        const QString root = QString(QLatin1Char(c)) + QStringLiteral(":\\");
        if (c > 'L') {
            if (!(present & (DWORD(1) << (c - 'A')))) continue;
            if (GetDriveTypeW(reinterpret_cast<LPCWSTR>(root.utf16())) != DRIVE_REMOVABLE) continue;
        }
        drives.append({QString(QLatin1Char(c)), root});
    }
#else
    // Linux has no drive letters: removable media are mounted by the desktop under /media or
    // /run/media (or by hand under /mnt) and known by their labels.
    for (const QStorageInfo& s : QStorageInfo::mountedVolumes()) {
        const QString root = s.rootPath();
        if (!s.isValid() || !s.isReady()) continue;
        if (!root.startsWith(QLatin1String("/media/")) && !root.startsWith(QLatin1String("/run/media/")) && !root.startsWith(QLatin1String("/mnt/")))
            continue;
        const QString name = s.name().isEmpty() ? QDir(root).dirName() : s.name();
        drives.append({name, root});
    }
#endif
    return drives;
}

bool drivesOfferOtherFolder() {
#ifdef Q_OS_WIN
    return false;
#else
    return true;
#endif
}

QString backupFolderOn(const QString& drive) {
    QString d = drive.trimmed();
#ifdef Q_OS_WIN
    if (d.size() == 1 || (d.size() == 2 && d.endsWith(QLatin1Char(':')))) return d.left(1).toUpper() + QStringLiteral(":\\Backup");
#endif
    if (d.isEmpty()) return QString();
    return QDir::toNativeSeparators(QDir(d).filePath(QStringLiteral("Backup")));
}

void setDriveSource(std::function<QList<RemovableDrive>()> source) { driveSource() = std::move(source); }

qint64 processId() {
    return QCoreApplication::applicationPid();
}

bool processExists(qint64 pid) {
#ifdef Q_OS_WIN
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!h) return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool running = GetExitCodeProcess(h, &code) && code == STILL_ACTIVE;
    CloseHandle(h);
    return running;
#else
    if (pid <= 0) return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#endif
}

std::optional<qint64> processStarted(qint64 pid) {
#ifdef Q_OS_LINUX
    // Field 22 of /proc/PID/stat is the start in clock ticks after boot; the boot time comes
    // from /proc/stat, so a process id used again after a restart gives another value.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');   // the command name may hold blanks
    if (close < 0) return std::nullopt;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // fields[0] is field 3 (state), so field 22 is fields[19].
    if (fields.size() < 20) return std::nullopt;
    bool ok = false;
    const qint64 ticks = fields[19].toLongLong(&ok);
    if (!ok) return std::nullopt;
    static const qint64 bootTime = [] {
        QFile f(QStringLiteral("/proc/stat"));
        if (!f.open(QIODevice::ReadOnly)) return qint64(0);
        for (const QByteArray& l : f.readAll().split('\n'))
            if (l.startsWith("btime ")) return l.mid(6).trimmed().toLongLong();
        return qint64(0);
    }();
    const long hz = sysconf(_SC_CLK_TCK);
    if (hz <= 0) return std::nullopt;
    return bootTime * 1000 + ticks * 1000 / hz;
#elif defined(Q_OS_WIN)
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!h) return std::nullopt;
    FILETIME created, exited, kernel, user;
    const bool ok = GetProcessTimes(h, &created, &exited, &kernel, &user);
    CloseHandle(h);
    if (!ok) return std::nullopt;
    const qint64 t = (qint64(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    return t / 10000 - 11644473600000LL;
#else
    Q_UNUSED(pid);
    return std::nullopt;
#endif
}

bool processRuns(qint64 pid, qint64 started) {
    if (!processExists(pid)) return false;
    const std::optional<qint64> now = processStarted(pid);
    return !now || started == 0 || *now == started;
}

}  // namespace Platform
