/*
 * Restores the data folder from a backup on the chosen drive. proceed() first inspects the backup
 * through runWork and stops with nothing changed if the check fails. It then asks for
 * confirmation, naming the target and the backup's description. After that it restores through
 * runWork, reports where the replaced data were put, and offers a restart.
 */
#include "RestoreWindow.h"
#include "RestartQuestion.h"
#include "core/Backup.h"
#include "core/Database.h"
#include "core/Messages.h"
#include "core/Procedures.h"
#include <QApplication>
#include <QDir>

namespace {
const QString kFailedCaption = QStringLiteral("Restore Unsuccessful");
const QString kFailedText = QStringLiteral("The restore failed!");
}  // namespace

RestoreWindow::RestoreWindow(QWidget* parent)
    : DriveWindow({QStringLiteral("RestoreWindow"), QStringLiteral("Restore Data  Window"),
                   QStringLiteral("This function will copy the data files from the Flash Drive to the Hard Drive"), QStringLiteral("XT ernal Drive")},
                  parent) {}

void RestoreWindow::proceed() {
    const QString target = dataFolder();
    const QString folder = backupFolder();
    Backup::Info info;
    Status st;
    // When runWork returns false, proceed ends without a message. Only when it returns true is the
    // status it filled checked.
    if (!runWork([folder, &info] { return Backup::inspect(folder, &info); }, &st)) return;
    if (!st.ok()) {
        Messages::show(kFailedCaption, QStringLiteral("%1|%2|Nothing was changed.").arg(kFailedText, st.message()), Messages::Icon::Error);
        return;
    }
    // When a database server is set, the question names the server rather than the local data
    // folder.
    const QString question = QStringLiteral("Replace the data in %1|with the backup of %2?|The data there now are kept aside.")
                                 .arg(Database::server().isEmpty() ? QDir::toNativeSeparators(target) : Database::server(), Backup::describe(info));
    // No is passed as the default answer, so accepting the question by default does not start a
    // restore.
    if (!Messages::askYesNo(QStringLiteral("Restore"), question, Messages::No)) return;
    QString aside;
    // info is captured by copy. aside, captured by reference, receives the folder where the old
    // data were moved.
    if (!runWork([target, info, &aside] { return Backup::restore(target, info, &aside); }, &st)) return;
    if (!st.ok()) {
        Messages::show(kFailedCaption, QStringLiteral("%1|%2").arg(kFailedText, st.message()), Messages::Icon::Error);
        return;
    }
    QString text = QStringLiteral("The files were copied successfully!");
    // An empty aside gives the plain success message without a location.
    if (!aside.isEmpty()) text += QStringLiteral("|The data that were there are kept in %1.").arg(QDir::toNativeSeparators(aside));
    Messages::show(QStringLiteral("Restore Successful"), text);
    // Windows still open show rows that may be gone.
    RestartQuestion::askAfterRestore();
}

VESPERON_PROCEDURE(RestoreWindow, [](const Procedures::Args&) {
    // The window runs modally, parented to whichever window is active.
    RestoreWindow w(QApplication::activeWindow());
    w.exec();
})
