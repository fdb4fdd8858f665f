#include "Main.h"
#include "Database.h"
#include "DataFolder.h"
#include "Installation.h"
#include "Messages.h"
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

int Main(const QStringList& arguments, IniManager& ini) {
    const QString folder = DataFolder::choose(arguments);
    QStringList done;
    Status st;
    auto db = Installation::initialise(folder, InstallDefaults::fromIni(ini), &done, &st);
    if (!db) {
        Messages::error(QStringLiteral("Vesperon"), st.message());
        return 1;
    }
    db.reset();
    Database::setDataFolder(folder);

    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("Vesperon"));
    frame.setCentralWidget(new QMdiArea(&frame));
    frame.resize(1024, 720);
    frame.show();
    return QApplication::exec();
}
