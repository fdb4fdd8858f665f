/*
 * Builds the menu's to-do browse from TaskList's shared parts. It puts two unfiltered tabs,
 * ordered by date and by number, before the shared active, inactive and today's tabs, and opens it
 * in a TaskList window.
 */
#include "ToDoNew.h"
#include "TaskList.h"
#include "ui/BrowseRegistry.h"

namespace ToDoNew {

BrowseDefinition definition() {
    BrowseDefinition d;
    d.procedure = QStringLiteral("ToDoNew");
    d.title = QStringLiteral("To Do Tasks");
    d.listName = QStringLiteral("Browsing the ToDo file");
    d.table = TableId::TODO;
    // These two tabs have no condition, so they list done and undone tasks alike. Only the number
    // tab has a locator.
    d.tabs = {{QStringLiteral("&1) KeyDate"), {}, TOD::KEYDATE, Cond(), LocatorKind::None},
              {QStringLiteral("&2) KeyNumber"), {}, TOD::KEYNUMBER, Cond(), LocatorKind::Incremental, TOD::NUMBER},
              TaskList::activeTab(), TaskList::inactiveTab(), TaskList::todaysTab()};
    d.columns = TaskList::columns();
    d.csv = TaskList::csv(QStringLiteral("\\ToDoExport.CSV"));
    return d;
}

}  // namespace ToDoNew

VESPERON_PROCEDURE(ToDoNew, [](const Procedures::Args&) { Procedures::show(new TaskList(ToDoNew::definition())); })
VESPERON_BROWSE_EXPORT(ToDoNew, &ToDoNew::definition)
