#include "Platform.h"
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStorageInfo>
#ifdef Q_OS_WIN
#include <windows.h>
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

QStringList removableDriveRoots() {
    QStringList roots;
    for (const QStorageInfo& s : QStorageInfo::mountedVolumes()) {
        const QString root = s.rootPath();
#ifdef Q_OS_WIN
        if (s.isValid() && s.isReady() && root.size() <= 3) roots << root;
#else
        if (s.isValid() && s.isReady() && (root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/run/media/")) || root.startsWith(QLatin1String("/mnt/"))))
            roots << root;
#endif
    }
    return roots;
}

}  // namespace Platform
