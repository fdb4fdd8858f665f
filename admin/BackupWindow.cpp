/*
 * Backup window: once a drive is chosen, Accept copies the data folder into the backup folder on
 * that drive through Backup::take on a worker thread. It then reports either the failure message
 * or Backup's summary of the copy together with the folder.
 */
#include "BackupWindow.h"
#include "core/Backup.h"
#include "core/Messages.h"
#include "core/Procedures.h"
#include <QApplication>
#include <QDir>

BackupWindow::BackupWindow(QWidget* parent)
    : DriveWindow({QStringLiteral("BackupWindow"), QStringLiteral("Backup Window"),
                   QStringLiteral("This function will copy the data files from the Hard Drive to the Flash Drive"), QStringLiteral("XTernal Flash Drive")},
                  parent) {}

void BackupWindow::proceed() {
    const QString source = dataFolder();
    const QString folder = backupFolder();
    Backup::Info info;
    Status st;
    // The paths are captured by value for the worker thread, while info is captured by reference,
    // which works because runWork waits for the work to end. A false return means the window was
    // destroyed meanwhile, so nothing is reported.
    if (!runWork([source, folder, &info] { return Backup::take(source, folder, &info); }, &st)) return;
    if (!st.ok()) {
        Messages::show(QStringLiteral("Backup Unsuccessful"), QStringLiteral("The backup failed!|%1").arg(st.message()),
                       Messages::Icon::Error);
        return;
    }
    Messages::show(QStringLiteral("Backup Successful"),
                   QStringLiteral("The backup was successfully done!|%1|%2").arg(Backup::describe(info), QDir::toNativeSeparators(folder)));
}

// Opens the window modally over whichever window is active.
VESPERON_PROCEDURE(BackupWindow, [](const Procedures::Args&) {
    BackupWindow w(QApplication::activeWindow());
    w.exec();
})
