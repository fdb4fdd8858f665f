/*
 * Builds the browse window over MAINCON. definition() gives one tab that locates incrementally on
 * the manager key, plus two columns. The constructor sends Insert, Change and Delete to
 * UpdateManagers::edit. The registration at the end opens the window through Procedures::show.
 */
#include "Managers.h"
#include "Credentials.h"
#include "UpdateManagers.h"

BrowseDefinition Managers::definition() {
    BrowseDefinition d;
    d.procedure = QStringLiteral("Managers");
    d.title = QStringLiteral("Managers");
    d.listName = QStringLiteral("Browsing the Maincon file");
    d.table = TableId::MAINCON;
    d.tabs = {{QStringLiteral("Manager Name"), {}, MAI::KEYMANAGER, Cond(), LocatorKind::Incremental, MAI::MANAGER}};
    BrowseColumn password(MAI::PASSWD, QStringLiteral("Passwd"), QStringLiteral("@s10"));
    // The users browse in MyPassword sets its password column's mask from the same
    // Credentials::mask().
    password.mask = Credentials::mask();
    d.columns = {{MAI::MANAGER, QStringLiteral("Manager"), QStringLiteral("@s10")}, password};
    return d;
}

Managers::Managers(QWidget* parent) : BrowseWindow(definition(), parent) {
    resize(460, 420);
    setUpdateForm(&UpdateManagers::edit);
    setButtonColumns(5);
    addStandardButton(BrowseAction::Insert);
    addStandardButton(BrowseAction::Change);
    addStandardButton(BrowseAction::Delete);
    addHelpButton(QStringLiteral("&Help"), {QStringLiteral("Help on this window")}, QStringLiteral("HelpManagers"));
    addStandardButton(BrowseAction::Close);
}

VESPERON_PROCEDURE(Managers, [](const Procedures::Args&) { Procedures::show(new Managers); })
