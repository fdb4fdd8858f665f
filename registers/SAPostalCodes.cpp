/*
 * Defines the PCODES browse through CodeListWindow::describe, giving the place and code fields
 * with their keys and widths (40 and 4). The procedure shows it in a CodeListWindow that edits
 * through UpdPostalCodes::edit.
 */
#include "SAPostalCodes.h"
#include "CodeListWindow.h"
#include "UpdPostalCodes.h"

namespace SAPostalCodes {

BrowseDefinition definition() {
    BrowseDefinition d;
    d.procedure = QStringLiteral("SAPostalCodes");
    d.title = QStringLiteral("SA Postal Codes");
    d.listName = QStringLiteral("Browsing the PCodes file");
    d.table = TableId::PCODES;
    CodeListWindow::describe(d, PCO::WHERE, PCO::KEYWHERE, 40, PCO::CODE, PCO::KEYCODES, 4);
    return d;
}

}  // namespace SAPostalCodes

VESPERON_PROCEDURE(SAPostalCodes, [](const Procedures::Args&) {
    Procedures::show(new CodeListWindow(SAPostalCodes::definition(), PCO::WHERE, PCO::CODE, &UpdPostalCodes::edit));
})
