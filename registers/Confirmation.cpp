/*
 * Describes the confirmation browse and builds its window. definition() gives surname, date and
 * number orders with incremental locators, a tag column before surname, name and date, and the
 * export fields. The constructor adds ConfirmationForm::edit as the update form, a memo panel,
 * five print buttons, the standard buttons and F6 over CON::Tag. currentChanged() keeps
 * GLO.ConfirmationNumber on the highlighted record.
 */
#include "Confirmation.h"
#include "RegisterViews.h"
#include "ConfirmationForm.h"
#include "ui/BrowseRegistry.h"

BrowseDefinition Confirmation::definition() {
    BrowseDefinition d;
    d.procedure = QStringLiteral("Confirmation");
    d.title = QStringLiteral("Confirmations");
    d.listName = QStringLiteral("Browsing the Confirm file");
    d.table = TableId::CONFIRM;
    // Unlike the baptism register, the first tab here sorts by surname rather than by date.
    d.tabs = {{QStringLiteral("&By Surname"), {}, CON::KEYSURNAME, Cond(), LocatorKind::Incremental, CON::Surname},
              {QStringLiteral("&By Date"), {}, CON::KEYDATE, Cond(), LocatorKind::Incremental, CON::Date},
              {QStringLiteral("&By Number"), {}, CON::KEYNUMBER, Cond(), LocatorKind::Incremental, CON::Number}};
    d.columns = {RegisterViews::tagColumn(CON::Tag),
                 {CON::Surname, QStringLiteral("Surname"), QStringLiteral("@s20")},
                 {CON::Name, QStringLiteral("Name"), QStringLiteral("@s20")},
                 {CON::Date, QStringLiteral("Date"), QStringLiteral("@D10")}};
    d.csv.defaultFileName = QStringLiteral("\\Confirmations.CSV");
    // The export puts the date first, unlike the order of the columns on screen.
    d.csv.fields = {CON::Date, CON::Surname, CON::Name};
    return d;
}

Confirmation::Confirmation(QWidget* parent) : BrowseWindow(definition(), parent) {
    using RegisterViews::waitFor;
    setUpdateForm(&ConfirmationForm::edit);
    addMemoDetail(QStringLiteral("Memo:"), CON::MEMO);
    addNote({QStringLiteral("F6 to Tag/Untag a Record")});
    addProcedureButton(QStringLiteral("&Print all Confirmations"), {}, QStringLiteral("PrintAllConfirmations"), &waitFor);
    addProcedureButton(QStringLiteral("&Print Tagged Confirmations"), {}, QStringLiteral("PrintTaggedConfirmations"), &waitFor);
    // The extra lambda ties this button to hasRecord(), as it prints the record whose number
    // currentChanged() publishes.
    addProcedureButton(QStringLiteral("&Print selected Record"), {}, QStringLiteral("PrintSelectedConfRecord"), &waitFor,
                       [this] { return hasRecord(); });
    addProcedureButton(QStringLiteral("&Print Confirmation Certificates"), {}, QStringLiteral("PrintConfirmationCertificate"), &waitFor);
    addProcedureButton(QStringLiteral("&Print Confirmations By Date Range"), {}, QStringLiteral("GetConfDR"));
    addStandardButton(BrowseAction::Export);
    addStandardButton(BrowseAction::Insert);
    addStandardButton(BrowseAction::Change);
    addStandardButton(BrowseAction::Delete);
    addStandardButton(BrowseAction::Import);
    addHelpButton(QStringLiteral("&Help"), {}, QStringLiteral("HelpConfirmations"));
    addStandardButton(BrowseAction::Close);
    addFlagKey(QKeySequence(Qt::Key_F6), CON::Tag, RegisterViews::kTagMark);
}

void Confirmation::currentChanged() {
    // No highlighted record gives 0, so the global does not keep a number from an earlier
    // highlight.
    GLO.ConfirmationNumber = current() ? current()->get(CON::Number) : 0;
}

VESPERON_PROCEDURE(Confirmation, [](const Procedures::Args&) { Procedures::show(new Confirmation); })
VESPERON_BROWSE_EXPORT(Confirmation, &Confirmation::definition)
