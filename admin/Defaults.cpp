/*
 * Setup browse over the DEFAULTS table. definition supplies the table, tab and a single
 * church-name column. The constructor adds the detail fields, a computed UIF threshold, a note and
 * the Change, Help and Close buttons, with Change opening UpdDefaults::edit. Closing the window,
 * unless a restart is already pending, asks through RestartQuestion whether to restart, because
 * these settings are read at log-in.
 */
#include "Defaults.h"
#include "core/Picture.h"
#include "RestartQuestion.h"
#include "UpdDefaults.h"
#include "core/platform/Platform.h"
#include <QCloseEvent>

BrowseDefinition Defaults::definition() {
    BrowseDefinition d;
    d.procedure = QStringLiteral("Defaults");
    d.title = QStringLiteral("Setup");
    d.listName = QStringLiteral("Browsing the Defaults file");
    d.table = TableId::DEFAULTS;
    // One tab, listed in the table's record order.
    d.tabs = {{QStringLiteral("Setup"), {}, BrowseTab::recordOrder(TableId::DEFAULTS)}};
    d.columns = {{DEF::PARISHNAME, QStringLiteral("Church Name"), QStringLiteral("@s80")}};
    return d;
}

Defaults::Defaults(QWidget* parent) : BrowseWindow(definition(), parent) {
    resize(760, 600);
    // The editor the Change button opens for the current record.
    setUpdateForm(&UpdDefaults::edit);
    // The detail fields are laid out in two columns.
    setDetailColumns(2);
    addDetail(QStringLiteral("Address1:"), DEF::ADDRESS1);
    addDetail(QStringLiteral("Address2:"), DEF::ADDRESS2);
    addDetail(QStringLiteral("P O Box:"), DEF::POBOX);
    addDetail(QStringLiteral("Town:"), DEF::TOWN);
    addDetail(QStringLiteral("P/Code:"), DEF::PCODE);
    addDetail(QStringLiteral("Tel No:"), DEF::TELNO);
    addDetail(QStringLiteral("Fax No:"), DEF::FAXNO);
    addDetail(QStringLiteral("SMTP Server:"), DEF::SMTP_SERVER);
    addDetail(QStringLiteral("Email Address:"), DEF::EMAILADDRESS);
    addDetail(QStringLiteral("Backup Path:"), DEF::BACKUPPATH);
    addDetail(QStringLiteral("CD Drive:"), DEF::CDDRIVE);
    addDetail(QStringLiteral("External Drive:"), DEF::XTERNALDRIVE);
    addDetail(QStringLiteral("Data Path:"), DEF::DATAPATH);
    addDetail(QStringLiteral("Image Path:"), DEF::PARISHIMAGEPATH);
    addDetail(QStringLiteral("UIF Reg No:"), DEF::UIFREGNUMBER);
    addDetail(QStringLiteral("PBO Approval No:"), DEF::APPROVALNUMBER);
    addDetail(QStringLiteral("Signature Image:"), DEF::SIGNATUREPATH);
    // Formatted rather than shown raw: the value is formatted as money with the picture, trimmed
    // of padding and prefixed with "R". It is empty when no record is current.
    addDetailValue(QStringLiteral("UIF Threshold pm:"), 14, [this] {
        const Record* r = current();
        return r ? QStringLiteral("R") + Picture(QStringLiteral("@n10.2")).formatMoney(r->get(DEF::UIFTHRESHOLD)).trimmed() : QString();
    });
    addNote({QStringLiteral("It is essential that all the relevant"), QStringLiteral("fields here BE COMPLETED."),
             QStringLiteral("The system uses this information"), QStringLiteral("throughout the functions."),
             QStringLiteral("If it is not completed, the"), QStringLiteral("system will not function properly.")});
    // Lays the buttons out in three columns.
    setButtonColumns(3);
    addStandardButton(BrowseAction::Change, {QStringLiteral("Change the Record")});
    addHelpButton(QStringLiteral("&Help"), {QStringLiteral("Help on this window")}, QStringLiteral("HelpSetup"));
    addStandardButton(BrowseAction::Close, {QStringLiteral("Close Window")});
}

void Defaults::closeEvent(QCloseEvent* e) {
    // The base runs first because it may refuse the close; the restart question is asked only when
    // the window really closes.
    BrowseWindow::closeEvent(e);
    // Skipped when a restart is already pending, so the user is not asked twice.
    if (e->isAccepted() && !Platform::restartRequested()) RestartQuestion::ask(QStringLiteral("Default Settings"));
}

VESPERON_PROCEDURE(Defaults, [](const Procedures::Args&) { Procedures::show(new Defaults); })
