/*
 * Sets up the family browse: one tab in family-name key order with an incremental locator on the
 * family name, two columns, and buttons whose edits go through UpdateFamilies::edit. select() runs
 * the same window for choosing a family and reports whether that ended as completed.
 */
#include "Families.h"
#include "UpdateFamilies.h"

BrowseDefinition Families::definition() {
    BrowseDefinition d;
    d.procedure = QStringLiteral("Families");
    d.title = QStringLiteral("Families");
    d.listName = QStringLiteral("Browsing the Families file");
    d.table = TableId::FAMILIES;
    d.tabs = {{QStringLiteral("&Family Name"), {}, FAM::KEYFAMILYNAME, Cond(), LocatorKind::Incremental, FAM::FAMILYNAME}};
    // The pictures @s20 and @n_12 set how the name and number columns are displayed.
    d.columns = {{FAM::FAMILYNAME, QStringLiteral("Family Name"), QStringLiteral("@s20")}, {FAM::NUMBER, QStringLiteral("Number"), QStringLiteral("@n_12")}};
    return d;
}

// Six button columns hold the seven buttons added below, Help included.
Families::Families(QWidget* parent) : BrowseWindow(definition(), parent) {
    resize(460, 480);
    setButtonColumns(6);
    setUpdateForm(&UpdateFamilies::edit);
    addStandardButton(BrowseAction::Insert);
    addStandardButton(BrowseAction::Change);
    addStandardButton(BrowseAction::Delete);
    addStandardButton(BrowseAction::Import);
    addStandardButton(BrowseAction::Select, {QStringLiteral("Select Highlighted record")});
    addHelpButton(QStringLiteral("Help"), {QStringLiteral("Help on this window")}, QStringLiteral("HelpFamilies"));
    addStandardButton(BrowseAction::Close);
}

// The window lives only for this call and is destroyed on return; true means runSelect ended with
// Response::Completed.
bool Families::select(QWidget* parent, Record* family) {
    Families w(parent);
    return w.runSelect(family) == Response::Completed;
}

VESPERON_PROCEDURE(Families, [](const Procedures::Args&) { Procedures::show(new Families); })
