/*
 * Builds the administrator's browse over USERS. It has two tabs, one by username and one in record
 * order, and a masked password column. Below them, one detail appears for each right in
 * UserRights::screenOrder(). Changes go through UpdPassword::edit, and the Edit Managers button
 * opens the Managers procedure. On close, closeEvent offers a restart unless one is already
 * pending.
 */
#include "MyPassword.h"
#include "Credentials.h"
#include "RestartQuestion.h"
#include "UpdPassword.h"
#include "UserRights.h"
#include "core/platform/Platform.h"
#include <QCloseEvent>

BrowseDefinition MyPassword::definition() {
    BrowseDefinition d;
    d.procedure = QStringLiteral("MyPassword");
    d.title = QStringLiteral("Users & User Rights");
    d.listName = QStringLiteral("Browsing the Users file");
    d.table = TableId::USERS;
    d.tabs = {{QStringLiteral("Users"), {}, USE::KEYUSERNAME, Cond(), LocatorKind::Incremental, USE::USERNAME},
              {QStringLiteral("Passwords"), {}, BrowseTab::recordOrder(TableId::USERS)}};
    BrowseColumn password(USE::USERPASSWD, QStringLiteral("Passwd"), QStringLiteral("@s6"));
    password.mask = Credentials::mask();
    d.columns = {{USE::USERNAME, QStringLiteral("Username"), QStringLiteral("@s20")}, password};
    return d;
}

MyPassword::MyPassword(QWidget* parent) : BrowseWindow(definition(), parent) {
    resize(820, 640);
    setUpdateForm(&UpdPassword::edit);
    setDetailColumns(6);
    // The details follow screenOrder(), not the storage order of all(), at six to a row. Each uses
    // a three-character picture, which is enough for "Yes" or "No".
    for (const UserRight& r : UserRights::screenOrder()) addDetail(QString::fromLatin1(r.label), r.field, QStringLiteral("@s3"));
    setButtonColumns(6);
    addStandardButton(BrowseAction::Insert);
    addStandardButton(BrowseAction::Change);
    addStandardButton(BrowseAction::Delete);
    addProcedureButton(QStringLiteral("&Edit Managers"), {QStringLiteral("Managers and their rights")}, QStringLiteral("Managers"));
    addHelpButton(QStringLiteral("&Help"), {QStringLiteral("Help on this window")}, QStringLiteral("HelpUsers"));
    addStandardButton(BrowseAction::Close);
}

void MyPassword::closeEvent(QCloseEvent* e) {
    // The base class decides whether the close goes ahead. Only an accepted close asks the
    // question, and a restart already requested is not asked for twice.
    BrowseWindow::closeEvent(e);
    if (e->isAccepted() && !Platform::restartRequested()) RestartQuestion::ask(QStringLiteral("User Settings"));
}

VESPERON_PROCEDURE(MyPassword, [](const Procedures::Args&) { Procedures::show(new MyPassword); })
