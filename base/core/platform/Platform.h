#pragma once
#include "core/BaseExport.h"
#include "core/Status.h"
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// What the program takes from the operating system's desktop, in one place.
namespace Platform {
// Whether windows are dragged with their contents shown; nullopt when the desktop has no such setting.
BASE_EXPORT std::optional<bool> fullWindowDrag();
BASE_EXPORT bool setFullWindowDrag(bool on);
BASE_EXPORT QString tempFolder();
// The name a C library's fopen() opens an existing file or folder by: its path in the local
// encoding, or on Windows its short name where a character has no place in the code page.
BASE_EXPORT QByteArray cFileName(const QString& path);
// While one lives, C's number formatting in this thread writes a point before the decimals,
// whatever the user's locale (a library that prints numbers into a file format relies on it).
class BASE_EXPORT PointDecimals {
public:
    PointDecimals();
    ~PointDecimals();
    PointDecimals(const PointDecimals&) = delete;
    PointDecimals& operator=(const PointDecimals&) = delete;

private:
    void* m_previous = nullptr;
};
// Where an installed program keeps the user's settings: the configuration folder on Linux (the
// libraries in the private folder beside bin tell an installed program), the roaming application
// data on Windows (an installed program has its uninstaller beside it). Empty for a program run
// from its build tree, whose settings stay in the current folder.
BASE_EXPORT QString installedSettingsFolder();
// Starts this executable again with the same arguments; the caller then ends the program.
BASE_EXPORT bool restartProgram();
// Ends this run so that the program starts again: every event loop (frame, log-in window,
// open dialogs) is left, shutdown runs as usual, and main() then calls restartProgram().
// Tests install a handler that only records the request.
BASE_EXPORT void requestRestart();
BASE_EXPORT bool restartRequested();
BASE_EXPORT void setRestartHandler(std::function<void()> handler);   // empty: the real restart
// A drive a backup can go to: the name the user sees and the folder at its root.
struct RemovableDrive {
    QString name;
    QString root;
};
// On Windows the letters "A" to "L" (a letter with no drive behind it fails when used) and any
// removable drive with a later letter; elsewhere
// the mounted removable drives (under /media, /run/media, /mnt) by their names.
BASE_EXPORT QList<RemovableDrive> removableDrives();
// Whether the drive choice also offers a folder of the user's choosing: where drives have no
// letters, a drive may be mounted anywhere.
BASE_EXPORT bool drivesOfferOtherFolder();
// The backup folder on a drive: "E:\Backup" for a letter, else "Backup" under the folder given.
BASE_EXPORT QString backupFolderOn(const QString& drive);
// Tests name the drives; an empty source gives the system's again.
BASE_EXPORT void setDriveSource(std::function<QList<RemovableDrive>()> source);
// Processes on this host, for telling whether the owner of a piece of work still runs.
BASE_EXPORT qint64 processId();
// When the process started, in milliseconds since the epoch, stable for the life of the
// process; nullopt when there is no such process or the system does not tell.
BASE_EXPORT std::optional<qint64> processStarted(qint64 pid);
BASE_EXPORT bool processExists(qint64 pid);
// Whether the process that had pid and started at started (0: not known) still runs; a number
// used again by a later process is not it.
BASE_EXPORT bool processRuns(qint64 pid, qint64 started);
}
