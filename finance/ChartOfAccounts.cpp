#include "ChartOfAccounts.h"
#include "UpdChartOfAccounts.h"
#include "ui/BrowseRegistry.h"

// Defines the one browse over the chart of accounts, with a step locator on the record-number key.
// The window adds insert, change and delete through the chart form, plus help and close. It is
// registered as the ChartOfAccounts procedure.
BrowseDefinition ChartOfAccounts::definition() {
    BrowseDefinition d;
    d.procedure = QStringLiteral("ChartOfAccounts");
    d.title = QStringLiteral("Chart of Accounts");
    d.listName = QStringLiteral("Browsing the ChartAcc file");
    d.table = TableId::CHARTACC;
    // The step locator works on the record number, matching the tab's record-number key.
    d.tabs = {{QStringLiteral("&1) KeyRecNo"), {}, CHA::KEYRECNO, Cond(), LocatorKind::Step, CHA::RECNO}};
    d.columns = {{CHA::GLDESCRIPTION, QStringLiteral("GL Description"), QStringLiteral("@S30")},
                 {CHA::GLCODE, QStringLiteral("GL Code"), QStringLiteral("@S7")}};
    return d;
}

ChartOfAccounts::ChartOfAccounts(QWidget* parent) : BrowseWindow(definition(), parent) {
    resize(480, 480);
    setButtonColumns(5);
    setUpdateForm(&UpdChartOfAccounts::edit);
    addStandardButton(BrowseAction::Insert);
    addStandardButton(BrowseAction::Change);
    addStandardButton(BrowseAction::Delete);
    // Help starts the HELPCHARTOFACCOUNTS procedure.
    addHelpButton(QStringLiteral("Help"), {QStringLiteral("Help on this window")}, QStringLiteral("HELPCHARTOFACCOUNTS"));
    addStandardButton(BrowseAction::Close);
}

VESPERON_PROCEDURE(ChartOfAccounts, [](const Procedures::Args&) { Procedures::show(new ChartOfAccounts); })
