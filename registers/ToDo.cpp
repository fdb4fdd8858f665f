/*
 * Builds the older to-do browse from TaskList's shared tabs, columns and CSV layout, under its own
 * export file name, and opens it in a TaskList window.
 */
#include "ToDo.h"
#include "TaskList.h"
#include "ui/BrowseRegistry.h"

namespace ToDo {

BrowseDefinition definition() {
    BrowseDefinition d;
    d.procedure = QStringLiteral("ToDo");
    d.title = QStringLiteral("To Do Tasks");
    d.listName = QStringLiteral("Browsing the ToDo file");
    d.table = TableId::TODO;
    // The active-task tab is listed first.
    d.tabs = {TaskList::activeTab(), TaskList::inactiveTab(), TaskList::todaysTab()};
    d.columns = TaskList::columns();
    d.csv = TaskList::csv(QStringLiteral("\\ToDo.CSV"));
    return d;
}

}  // namespace ToDo

VESPERON_PROCEDURE(ToDo, [](const Procedures::Args&) { Procedures::show(new TaskList(ToDo::definition())); })
VESPERON_BROWSE_EXPORT(ToDo, &ToDo::definition)
