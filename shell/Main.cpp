#include "Main.h"
#include "core/Backup.h"
#include "core/Base.h"
#include "core/DataFolder.h"
#include "core/Database.h"
#include "core/ErrorManager.h"
#include "core/Installation.h"
#include "MainFrame.h"
#include "core/Messages.h"
#include "admin/LoginWindow.h"
#include "core/platform/Platform.h"
#include <QApplication>

int Main(const QStringList& arguments, IniManager& ini) {
    ProcedureScope scope(BASE::context().errors(), QStringLiteral("Main"));
    const QString folder = DataFolder::choose(arguments);
    QString problem;
    const QString server = DataFolder::server(arguments, &ini, &problem);
    if (!problem.isEmpty()) {
        Messages::error(QStringLiteral("Vesperon"), problem);
        return 1;
    }
    // A restore killed half-way is finished or undone before the data are opened, and what
    // killed backups and restores left in the data folder goes.
    Status st = Backup::tidy(folder, server);
    if (!st.ok()) Messages::show(QStringLiteral("Vesperon"), st.message(), Messages::Icon::Warning);
    QStringList done;
    auto db = Installation::initialise(server.isEmpty() ? folder : server, InstallDefaults::fromIni(ini), &done, &st);
    if (!db) {
        Messages::error(QStringLiteral("Vesperon"), st.message());
        return 1;
    }
    // Work rows of lists whose program was killed or crashed go now. A database held by another
    // program for longer than the wait is tidied at the next start instead.
    (void)db->removeAbandonedRuns();
    db.reset();
    Database::setDataFolder(folder);
    Database::setServer(server);

    // Nothing but the log-in window shows before a user has logged in; cancelling it ends the run.
    {
        LoginWindow login;
        if (!login.run()) return 0;
    }

    MainFrame frame;
    QObject::connect(&frame, &MainFrame::closed, qApp, &QCoreApplication::quit);
    frame.showMaximized();
    frame.opened();
    if (Platform::restartRequested()) return 0;
    return QApplication::exec();
}
