/*
 * Shared by the code look-up lists. A caller fills the rest of a BrowseDefinition, calls
 * describe() for the two tabs and columns, then builds the window from it with the same place and
 * code fields. The constructor shows those fields in a two-column detail panel, below the search
 * notes, with four standard buttons.
 */
#include "CodeListWindow.h"
#include "ui/Colours.h"

void CodeListWindow::describe(BrowseDefinition& d, const TextField& where, const KeyRef& byWhere, int whereWidth, const TextField& code,
                              const KeyRef& byCode, int codeWidth) {
    // Both tabs use an Entry locator, the kind the notes added by the constructor tell the user to
    // fill and leave with Tab.
    d.tabs = {{QStringLiteral("&By Town"), {QStringLiteral("Sort by Town")}, byWhere, Cond(), LocatorKind::Entry, where},
              {QStringLiteral("By Code"), {QStringLiteral("Sort by Code")}, byCode, Cond(), LocatorKind::Entry, code}};
    // Widths become string pictures, so a width of 30 gives "@s30"; each column's background
    // colour is given in BGR order.
    d.columns = {{where, QStringLiteral("Where"), QStringLiteral("@s%1").arg(whereWidth), {}, QColor(), Colours::fromBgr(0xE1FFFF)},
                 {code, QStringLiteral("Code"), QStringLiteral("@s%1").arg(codeWidth), {}, QColor(), Colours::fromBgr(0xFFFFE1)}};
}

CodeListWindow::CodeListWindow(const BrowseDefinition& definition, const TextField& where, const TextField& code, FormRunner form, QWidget* parent)
    : BrowseWindow(definition, parent) {
    setUpdateForm(std::move(form));
    setDetailColumns(2);
    addDetail(QStringLiteral("Where:"), where);
    addDetail(QStringLiteral("Code:"), code);
    addNote({QStringLiteral("To search for a place, click on the By Town"), QStringLiteral("Tab at the top of the window, and enter the"),
             QStringLiteral("name you want to search for and press the."), QStringLiteral("Tab key.")});
    addNote({QStringLiteral("To search for a Tel Code, click on the By Code"), QStringLiteral("Tab at the top of the window, then enter the"),
             QStringLiteral("code you want to search for and press"), QStringLiteral("the Tab key.")});
    addStandardButton(BrowseAction::Insert);
    addStandardButton(BrowseAction::Change);
    addStandardButton(BrowseAction::Delete);
    addStandardButton(BrowseAction::Close);
}
