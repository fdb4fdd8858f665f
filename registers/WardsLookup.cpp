/*
 * A one-tab browse of the WARDS table by number with a Select button. Wards can also be inserted,
 * changed or deleted from it through UpdateWards::edit. select runs it to the end and reports
 * whether a ward was chosen.
 */
#include "WardsLookup.h"
#include "UpdateWards.h"

BrowseDefinition WardsLookup::definition() {
    BrowseDefinition d;
    d.procedure = QStringLiteral("WardsLookup");
    d.title = QStringLiteral("Wards Lookup");
    d.listName = QStringLiteral("Browsing the Wards file");
    d.table = TableId::WARDS;
    d.tabs = {{QStringLiteral("&By Number"), {}, WAR::KEYNUMBER, Cond(), LocatorKind::Step, WAR::NUMBER}};
    d.columns = {{WAR::NUMBER, QStringLiteral("Number"), QStringLiteral("@n3")}, {WAR::DESCRIPTION, QStringLiteral("Description"), QStringLiteral("@s25")}};
    return d;
}

WardsLookup::WardsLookup(QWidget* parent) : BrowseWindow(definition(), parent) {
    resize(460, 480);
    setButtonColumns(5);
    setUpdateForm(&UpdateWards::edit);
    addStandardButton(BrowseAction::Select, {QStringLiteral("Select the Record")});
    addStandardButton(BrowseAction::Insert, {QStringLiteral("Insert new records")});
    addStandardButton(BrowseAction::Change, {QStringLiteral("Change highlighted record")});
    addStandardButton(BrowseAction::Delete, {QStringLiteral("Delete highlighted record")});
    addStandardButton(BrowseAction::Close);
}

bool WardsLookup::select(QWidget* parent, Record* ward) {
    // The window lives on the stack for this one run; any response but Completed counts as no
    // choice, and checkWard then leaves the ward unresolved.
    WardsLookup w(parent);
    return w.runSelect(ward) == Response::Completed;
}
