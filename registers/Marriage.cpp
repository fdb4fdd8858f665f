/*
 * Sets up the marriages browse over MARRIAGE: five tabs, by date, number, bride surname, groom
 * surname and officer, and nine columns that start with the tag. Edits go through
 * UpdMarriage::edit, the Printouts button opens MarriagePrintoutMenu with this window as parent,
 * and F6 flips MAR::Tag with RegisterViews::kTagMark.
 */
#include "Marriage.h"
#include "MarriagePrintoutMenu.h"
#include "RegisterViews.h"
#include "UpdMarriage.h"
#include "ui/BrowseRegistry.h"

BrowseDefinition Marriage::definition() {
    BrowseDefinition d;
    d.procedure = QStringLiteral("Marriage");
    d.title = QStringLiteral("Marriages");
    d.listName = QStringLiteral("Browsing the Marriage file");
    d.table = TableId::MARRIAGE;
    // All five tabs share the same Cond() and an incremental locator, differing only in their key
    // and the field searched.
    d.tabs = {{QStringLiteral("&By Date"), {}, MAR::KEYDATE, Cond(), LocatorKind::Incremental, MAR::Date},
              {QStringLiteral("&By Number"), {}, MAR::KEYNUMBER, Cond(), LocatorKind::Incremental, MAR::NUMBER},
              {QStringLiteral("&By Bride Surname"), {}, MAR::KEYBRIDESURNAME, Cond(), LocatorKind::Incremental, MAR::BrideSurname},
              {QStringLiteral("&By Groom Surname"), {}, MAR::KEYGROOMSURNAME, Cond(), LocatorKind::Incremental, MAR::GroomSurname},
              {QStringLiteral("&By Mar Officer"), {}, MAR::KEYPRIEST, Cond(), LocatorKind::Incremental, MAR::PRIEST}};
    d.columns = {RegisterViews::tagColumn(MAR::Tag),
                 {MAR::Date, QStringLiteral("Date"), QStringLiteral("@D10")},
                 {MAR::BrideSurname, QStringLiteral("Bride Surname"), QStringLiteral("@s30")},
                 {MAR::BrideNames, QStringLiteral("Bride Names"), QStringLiteral("@s30")},
                 {MAR::BrideID, QStringLiteral("Bride ID"), QStringLiteral("@s13")},
                 {MAR::GroomSurname, QStringLiteral("Groom Surname"), QStringLiteral("@s30")},
                 {MAR::GroomNames, QStringLiteral("Groom Names"), QStringLiteral("@s30")},
                 {MAR::GroomID, QStringLiteral("Groom ID"), QStringLiteral("@s13")},
                 {MAR::TypeOfMarr, QStringLiteral("Type Of Marr"), QStringLiteral("@s3")}};
    d.csv.defaultFileName = QStringLiteral("\\Marriages.CSV");
    // The CSV layout differs from the column order: each ID comes before its names, and the tag is
    // not part of it.
    d.csv.fields = {MAR::Date, MAR::BrideID, MAR::BrideNames, MAR::BrideSurname, MAR::GroomID, MAR::GroomNames, MAR::GroomSurname, MAR::TypeOfMarr};
    return d;
}

Marriage::Marriage(QWidget* parent) : BrowseWindow(definition(), parent) {
    setUpdateForm(&UpdMarriage::edit);
    addMemoDetail(QStringLiteral("Memo:"), MAR::MEMO);
    // The note only tells the user about F6; the key itself is bound at the end of the
    // constructor.
    addNote({QStringLiteral("F6 Tag/Untag a Record")});
    addButton(QStringLiteral("&Printouts"), {}, [this] { MarriagePrintoutMenu::run(this); });
    addStandardButton(BrowseAction::Export);
    addStandardButton(BrowseAction::Insert);
    addStandardButton(BrowseAction::Change);
    addStandardButton(BrowseAction::Delete);
    addStandardButton(BrowseAction::Import);
    addHelpButton(QStringLiteral("&Help"), {}, QStringLiteral("HelpMarriages"));
    addStandardButton(BrowseAction::Close);
    addFlagKey(QKeySequence(Qt::Key_F6), MAR::Tag, RegisterViews::kTagMark);
}

// Each run of the procedure shows a new window.
VESPERON_PROCEDURE(Marriage, [](const Procedures::Args&) { Procedures::show(new Marriage); })
VESPERON_BROWSE_EXPORT(Marriage, &Marriage::definition)
