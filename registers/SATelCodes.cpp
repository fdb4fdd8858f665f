/*
 * Builds the telephone-code browse and registers a procedure that opens it in a code-list window.
 * The window is given the place and code fields, and its rows are edited with the telephone-code
 * form.
 */
#include "SATelCodes.h"
#include "CodeListWindow.h"
#include "UpdTelCodes.h"

namespace SATelCodes {

BrowseDefinition definition() {
    BrowseDefinition d;
    d.procedure = QStringLiteral("SATelCodes");
    d.title = QStringLiteral("SA Telephone Codes");
    d.listName = QStringLiteral("Browsing the TCodes file");
    d.table = TableId::TCODES;
    CodeListWindow::describe(d, TCO::WHERE, TCO::KEYWHERE, 20, TCO::CODE, TCO::KEYCODE, 20);
    return d;
}

}  // namespace SATelCodes

VESPERON_PROCEDURE(SATelCodes, [](const Procedures::Args&) {
    Procedures::show(new CodeListWindow(SATelCodes::definition(), TCO::WHERE, TCO::CODE, &UpdTelCodes::edit));
})
