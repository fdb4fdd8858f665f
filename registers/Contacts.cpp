/*
 * Describes the contacts browse and builds its window: one name order with an incremental locator
 * and a single name column. The CSV export carries the name and all nine detail fields. The
 * constructor adds UpdContacts::edit as the form, the nine details in two columns with the memo,
 * the print and email procedure buttons, the standard buttons and help. Unlike the tagged
 * registers, it publishes no global and binds no flag key.
 */
#include "Contacts.h"
#include "UpdContacts.h"
#include "ui/BrowseRegistry.h"

BrowseDefinition Contacts::definition() {
    BrowseDefinition d;
    d.procedure = QStringLiteral("Contacts");
    d.title = QStringLiteral("Contacts");
    d.listName = QStringLiteral("Browsing the TNum file");
    d.table = TableId::TNUM;
    d.tabs = {{QStringLiteral("&By Name"), {}, TNU::KEYNAME, Cond(), LocatorKind::Incremental, TNU::Name}};
    d.columns = {{TNU::Name, QStringLiteral("Name"), QStringLiteral("@s30")}};
    d.csv.defaultFileName = QStringLiteral("\\Contacts.CSV");
    // The memo is the one field shown in the detail panel that the export leaves out.
    d.csv.fields = {TNU::Name, TNU::WorkTelNumber, TNU::FaxNumber, TNU::CellNumber, TNU::HomeTelNumber,
                    TNU::ContactPerson, TNU::EmailAddress, TNU::POBox, TNU::PostOffice, TNU::PostalCode};
    return d;
}

Contacts::Contacts(QWidget* parent) : BrowseWindow(definition(), parent) {
    setUpdateForm(&UpdContacts::edit);
    setDetailColumns(2);
    addDetail(QStringLiteral("Work Tel No:"), TNU::WorkTelNumber);
    addDetail(QStringLiteral("Home Tel No:"), TNU::HomeTelNumber);
    addDetail(QStringLiteral("Fax Number:"), TNU::FaxNumber);
    addDetail(QStringLiteral("Cell Number:"), TNU::CellNumber);
    addDetail(QStringLiteral("Contact Person:"), TNU::ContactPerson);
    addDetail(QStringLiteral("Email address:"), TNU::EmailAddress);
    addDetail(QStringLiteral("P O Box:"), TNU::POBox);
    addDetail(QStringLiteral("Post Office:"), TNU::PostOffice);
    addDetail(QStringLiteral("Postal Code:"), TNU::PostalCode);
    addMemoDetail(QStringLiteral("&The Memo:"), TNU::THEMEMO);
    // The lambda gates printing on hasRecord(); no arguments are passed to PrintAllContacts.
    addProcedureButton(QStringLiteral("&Print All Contacts"), {}, QStringLiteral("PrintAllContacts"), {}, [this] { return hasRecord(); });
    addStandardButton(BrowseAction::Export);
    addStandardButton(BrowseAction::Insert);
    addStandardButton(BrowseAction::Change);
    addStandardButton(BrowseAction::Delete);
    // The address goes to EmailContact as the argument "address". The button needs a highlighted
    // contact whose address is not blank once trimmed, and the argument lambda still checks
    // current() on its own, giving an empty string when there is none.
    addProcedureButton(QStringLiteral("&Email"), {QStringLiteral("Email the highlighted contact")}, QStringLiteral("EmailContact"),
                       [this] { return Procedures::Args{{QStringLiteral("address"), current() ? current()->get(TNU::EmailAddress) : QString()}}; },
                       [this] { return current() && !current()->get(TNU::EmailAddress).trimmed().isEmpty(); });
    addStandardButton(BrowseAction::Import);
    addHelpButton(QStringLiteral("&Help"), {}, QStringLiteral("HelpContacts"));
    addStandardButton(BrowseAction::Close);
}

VESPERON_PROCEDURE(Contacts, [](const Procedures::Args&) { Procedures::show(new Contacts); })
VESPERON_BROWSE_EXPORT(Contacts, &Contacts::definition)
