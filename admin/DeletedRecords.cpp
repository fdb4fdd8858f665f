// The Maintenance menu's list of deleted records, from which an administrator puts one back.
#include "core/Base.h"
#include "core/Database.h"
#include "core/ErrorManager.h"
#include "core/Procedures.h"
#include "ui/HistoryWindow.h"
#include <QApplication>

VESPERON_PROCEDURE(DeletedRecords, [](const Procedures::Args&) {
    Status st;
    Database* db = Database::current(&st);
    if (!db) {
        BASE::context().errors().report(st);
        return;
    }
    HistoryWindow* w = HistoryWindow::deletedRecords(*db, QApplication::activeWindow());
    w->setWindowFlag(Qt::Window);
    w->show();
})
