/*
 * Describes the baptism browse and builds its window. definition() gives four key orders with an
 * incremental locator each, a tag column before date, surname and names, and the CSV export
 * fields. The constructor adds the update form, memo panel, print and standard buttons, and the F6
 * flag key over BAP::Tag. currentChanged() copies the highlighted number into GLO.BAPTISMNUMBER,
 * and the two macros at the end tie the name Baptism to a procedure that shows a new window and to
 * definition().
 */
#include "Baptism.h"
#include "RegisterViews.h"
#include "UpdBaptism.h"
#include "ui/BrowseRegistry.h"

BrowseDefinition Baptism::definition() {
    BrowseDefinition d;
    d.procedure = QStringLiteral("Baptism");
    d.title = QStringLiteral("Baptisms");
    d.listName = QStringLiteral("Browsing the Baptism file");
    d.table = TableId::BAPTISM;
    // Each tab pairs a key with an incremental locator on the field that key sorts by, with no
    // tooltip and an empty Cond().
    d.tabs = {{QStringLiteral("&By Date"), {}, BAP::KEYDATE, Cond(), LocatorKind::Incremental, BAP::Date},
              {QStringLiteral("&By Surname"), {}, BAP::KEYSURNAME, Cond(), LocatorKind::Incremental, BAP::Surname},
              {QStringLiteral("&By Names"), {}, BAP::KEYNAMES, Cond(), LocatorKind::Incremental, BAP::Names},
              {QStringLiteral("&By Number"), {}, BAP::KEYNUMBER, Cond(), LocatorKind::Incremental, BAP::NUMBER}};
    d.columns = {RegisterViews::tagColumn(BAP::Tag),
                 {BAP::Date, QStringLiteral("Date"), QStringLiteral("@D10")},
                 {BAP::Surname, QStringLiteral("Surname"), QStringLiteral("@s30")},
                 {BAP::Names, QStringLiteral("Names"), QStringLiteral("@s30")}};
    d.csv.defaultFileName = QStringLiteral("\\Baptism.CSV");
    // The export carries the three data columns and leaves the tag column out.
    d.csv.fields = {BAP::Date, BAP::Surname, BAP::Names};
    return d;
}

Baptism::Baptism(QWidget* parent) : BrowseWindow(definition(), parent) {
    setUpdateForm(&UpdBaptism::edit);
    addMemoDetail(QStringLiteral("Memo:"), BAP::MEMO);
    addNote({QStringLiteral("F6 To Tag/Untag a Record")});
    addProcedureButton(QStringLiteral("&Print All Baptisms"), {}, QStringLiteral("PrintAllBaptisms"));
    addProcedureButton(QStringLiteral("&Print Tagged Records"), {}, QStringLiteral("PrintAllTaggedBaptisms"));
    addProcedureButton(QStringLiteral("&Print By Date Range"), {}, QStringLiteral("GetBapDR"));
    // Of the four print buttons, only the certificate one is given RegisterViews::waitFor.
    addProcedureButton(QStringLiteral("&Print Tagged Certificates "), {}, QStringLiteral("PrintBaptismCertificate"), &RegisterViews::waitFor);
    addStandardButton(BrowseAction::Export);
    addStandardButton(BrowseAction::Insert);
    addStandardButton(BrowseAction::Change);
    addStandardButton(BrowseAction::Delete);
    addStandardButton(BrowseAction::Import);
    addHelpButton(QStringLiteral("&Help"), {}, QStringLiteral("HelpBaptisms"));
    addStandardButton(BrowseAction::Close);
    addFlagKey(QKeySequence(Qt::Key_F6), BAP::Tag, RegisterViews::kTagMark);
}

void Baptism::currentChanged() {
    // With no highlighted record, as in an empty list, the global is set to 0 rather than keeping
    // the last number shown.
    GLO.BAPTISMNUMBER = current() ? current()->get(BAP::NUMBER) : 0;
}

VESPERON_PROCEDURE(Baptism, [](const Procedures::Args&) { Procedures::show(new Baptism); })
VESPERON_BROWSE_EXPORT(Baptism, &Baptism::definition)
