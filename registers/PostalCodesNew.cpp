/*
 * Defines the PSCODES browse and the window that shows it. It has five tabs: the first is in
 * record-number order with no locator, and each of the others sorts on its own key with an entry
 * locator on that key's field. The constructor sets UpdatePostalCodesNew::edit as the update form,
 * then adds Insert, Change, Delete, Help and Close. The PostalCodesNew procedure shows a new
 * window.
 */
#include "PostalCodesNew.h"
#include "UpdatePostalCodesNew.h"

BrowseDefinition PostalCodesNew::definition() {
    BrowseDefinition d;
    d.procedure = QStringLiteral("PostalCodesNew");
    d.title = QStringLiteral("South African Postal Codes");
    d.listName = QStringLiteral("Browsing the PSCodes file");
    d.table = TableId::PSCODES;
    // Each tab lists its caption, header lines, key, filter and locator kind; Entry tabs then add
    // the field searched and the prompt.
    d.tabs = {{QStringLiteral("&1) KeyRecNo"), {}, PSC::KEYRECNO, Cond(), LocatorKind::None},
              {QStringLiteral("&Sort By Town"), {QStringLiteral("Click to sort"), QStringLiteral("By Town A - Z")}, PSC::KEYTOWN, Cond(),
               LocatorKind::Entry, PSC::TOWN, QStringLiteral("&Enter a town to search for and press TAB")},
              {QStringLiteral("&Sort By Street Code"), {QStringLiteral("By Street Code (SCode)")}, PSC::KEYSCODE, Cond(), LocatorKind::Entry,
               PSC::SCODE, QStringLiteral("&Enter a street code to search for and press TAB")},
              {QStringLiteral("&Sort By Business Code"), {QStringLiteral("By Business Code (BCode)")}, PSC::KEYBCODE, Cond(), LocatorKind::Entry,
               PSC::BCODE, QStringLiteral("&Enter the business code to searach fpr and press TAB")},
              {QStringLiteral("&Sort By Area"), {QStringLiteral("By Area A - Z")}, PSC::KEYAREA, Cond(), LocatorKind::Entry, PSC::AREA,
               QStringLiteral("&Enter the area to search for and press TAB")}};
    // The pictures set the column widths: Town 40 characters, each code 4 and Area 25.
    d.columns = {{PSC::TOWN, QStringLiteral("Town"), QStringLiteral("@S40")},
                 {PSC::SCODE, QStringLiteral("SCode"), QStringLiteral("@S4")},
                 {PSC::BCODE, QStringLiteral("BCode"), QStringLiteral("@S4")},
                 {PSC::AREA, QStringLiteral("Area"), QStringLiteral("@S25")}};
    return d;
}

PostalCodesNew::PostalCodesNew(QWidget* parent) : BrowseWindow(definition(), parent) {
    setUpdateForm(&UpdatePostalCodesNew::edit);
    addStandardButton(BrowseAction::Insert);
    addStandardButton(BrowseAction::Change);
    addStandardButton(BrowseAction::Delete);
    addHelpButton(QStringLiteral("&Help"), {}, QStringLiteral("HelpPostalodesx"));
    addStandardButton(BrowseAction::Close);
}

VESPERON_PROCEDURE(PostalCodesNew, [](const Procedures::Args&) { Procedures::show(new PostalCodesNew); })
