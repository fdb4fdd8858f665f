/*
 * Defines the parishioner contact-number browse and its window. It registers the browse both as a
 * procedure and, through its definition function, for export. Neither tab carries a condition, so
 * the list shows the whole PARISHN table. One tab is ordered by record number with a step locator,
 * the other by surname with an incremental one. The window offers only printing, export and close.
 */
#include "TelNrsActive.h"
#include "ui/BrowseRegistry.h"

BrowseDefinition TelNrsActive::definition() {
    BrowseDefinition d;
    d.procedure = QStringLiteral("TelNrsActive");
    d.title = QStringLiteral("Contact Numbers");
    d.listName = QStringLiteral("Browsing the Parishn file");
    d.table = TableId::PARISHN;
    d.tabs = {
        {QStringLiteral("&By Record #"), {}, PAR::KEY_NUMBER, Cond(), LocatorKind::Step, PAR::Number},
        {QStringLiteral("&By Parishioner Surname"), {}, PAR::KEY_SURNAME, Cond(), LocatorKind::Incremental, PAR::Surname},
    };
    d.columns = {
        {PAR::Number, QStringLiteral("Number"), QStringLiteral("@n_7")},
        {PAR::Surname, QStringLiteral("Surname"), QStringLiteral("@s20")},
        {PAR::FirstName, QStringLiteral("First Name"), QStringLiteral("@s20")},
        {PAR::NickName, QStringLiteral("Nick Name"), QStringLiteral("@s20")},
        {PAR::TelNumber, QStringLiteral("Tel Number"), QStringLiteral("@s20")},
        {PAR::CellNumber, QStringLiteral("Cell Number"), QStringLiteral("@s12")},
    };
    // The CSV puts the record number last, while the screen columns show it first.
    d.csv.defaultFileName = QStringLiteral("\\ParishnExport.CSV");
    d.csv.fields = {PAR::Surname, PAR::FirstName, PAR::NickName, PAR::TelNumber, PAR::CellNumber, PAR::Number};
    return d;
}

TelNrsActive::TelNrsActive(QWidget* parent) : BrowseWindow(definition(), parent) {
    // The starting size is given in pixels, so the window opens wider than the default to fit the
    // six columns.
    resize(760, 520);
    // The two strings are the button's description, one per line.
    addProcedureButton(QStringLiteral("Print Telephone Numbers"), {QStringLiteral("Print a listing of telephone"), QStringLiteral("numbers as listes above")},
                       QStringLiteral("PrnTelNumbers"));
    addStandardButton(BrowseAction::Export, {QStringLiteral("Export the data to an"), QStringLiteral("Wxcel CSV file")});
    addStandardButton(BrowseAction::Close);
}

VESPERON_PROCEDURE(TelNrsActive, [](const Procedures::Args&) { Procedures::show(new TelNrsActive); })
VESPERON_BROWSE_EXPORT(TelNrsActive, &TelNrsActive::definition)
