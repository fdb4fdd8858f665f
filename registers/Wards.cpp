/*
 * Browses the WARDS table by number with a step locator, or by description with an incremental
 * one, and shows both fields in two columns. Insert, Change, Delete and Import act on the list,
 * and rows are edited through UpdateWards::edit. The procedure registered at the end shows a new
 * window.
 */
#include "Wards.h"
#include "UpdateWards.h"

BrowseDefinition Wards::definition() {
    BrowseDefinition d;
    d.procedure = QStringLiteral("Wards");
    d.title = QStringLiteral("Wards");
    d.listName = QStringLiteral("Browsing the Wards file");
    d.table = TableId::WARDS;
    d.tabs = {{QStringLiteral("&By Number"), {}, WAR::KEYNUMBER, Cond(), LocatorKind::Step, WAR::NUMBER},
              {QStringLiteral("&By Description"), {}, WAR::KEYDESCRIPTION, Cond(), LocatorKind::Incremental, WAR::DESCRIPTION}};
    d.columns = {{WAR::NUMBER, QStringLiteral("Ward #"), QStringLiteral("@n3")}, {WAR::DESCRIPTION, QStringLiteral("Description"), QStringLiteral("@s25")}};
    return d;
}

Wards::Wards(QWidget* parent) : BrowseWindow(definition(), parent) {
    resize(460, 480);
    setButtonColumns(5);
    setUpdateForm(&UpdateWards::edit);
    addStandardButton(BrowseAction::Insert);
    addStandardButton(BrowseAction::Change);
    addStandardButton(BrowseAction::Delete);
    addStandardButton(BrowseAction::Import);
    addHelpButton(QStringLiteral("Help"), {QStringLiteral("Help on this window")}, QStringLiteral("HelpWards"));
    addStandardButton(BrowseAction::Close);
}

// Each run of the Wards procedure creates a fresh window and hands it to Procedures::show.
VESPERON_PROCEDURE(Wards, [](const Procedures::Args&) { Procedures::show(new Wards); })
