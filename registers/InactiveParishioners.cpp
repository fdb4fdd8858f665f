/*
 * Sets up a read-only browse over PARISHN with four tabs, by record number, surname, birth date
 * and town, each filtered by ParishionerViews::inactive(), which the count line also uses. Besides
 * Help and Close, the only button shows the memo of the highlighted parishioner. F6 and F8 flip
 * the Tag and Inactive fields, each with its mark from ParishionerViews.
 */
#include "InactiveParishioners.h"
#include "MemoWindow.h"
#include "ParishionerViews.h"
#include "core/IdentityNumber.h"

BrowseDefinition InactiveParishioners::definition() {
    using namespace ParishionerViews;
    BrowseDefinition d;
    d.procedure = QStringLiteral("InactiveParishioners");
    d.title = QStringLiteral("Inactive Parishioners");
    d.listName = QStringLiteral("Browsing the Parishn file");
    d.table = TableId::PARISHN;
    d.tabs = {
        {QStringLiteral("&By Rec #"), {QStringLiteral("Sort by unique "), QStringLiteral("record number")}, PAR::KEY_NUMBER, inactive(), LocatorKind::Step, PAR::Number},
        {QStringLiteral("&By Surname"), {QStringLiteral("Sort by surnames")}, PAR::KEY_SURNAME, inactive(), LocatorKind::Incremental, PAR::Surname},
        {QStringLiteral("&By Birth Date"), {QStringLiteral("Sort by birth dates")}, PAR::KEY_DATEOFBIRTH, inactive(), LocatorKind::Incremental, PAR::DATEOFBIRTH},
        {QStringLiteral("&By Town"), {QStringLiteral("Sort by town"), QStringLiteral("of residence")}, PAR::KEY_TOWN, inactive(), LocatorKind::Incremental, PAR::Town},
    };
    // The tag and inactive columns, built by ParishionerViews, come before the record's own
    // fields.
    d.columns = {
        tagColumn(),
        inactiveColumn(QStringLiteral("Inactive")),
        {PAR::Number, QStringLiteral("Number"), QStringLiteral("@n_7")},
        {PAR::Surname, QStringLiteral("Surname"), QStringLiteral("@s20")},
        {PAR::FirstName, QStringLiteral("First Name"), QStringLiteral("@s20")},
        // The stored text is already yyyy/mm/dd.
        {PAR::DATEOFBIRTH, QStringLiteral("Date Of Birth"), QStringLiteral("@s10")},
        {PAR::IDNumber, QStringLiteral("ID Number"), IdentityNumber::picture()},
        {PAR::SecondName, QStringLiteral("Second Name"), QStringLiteral("@s20")},
        {PAR::ThirdName, QStringLiteral("Third Name"), QStringLiteral("@s20")},
    };
    return d;
}

InactiveParishioners::InactiveParishioners(QWidget* parent) : BrowseWindow(definition(), parent) {
    using namespace ParishionerViews;
    setCountLine(inactive(), QStringLiteral(" Inactive Parishioners"));
    // No insert, change or delete buttons are added; the note points the user to F8 instead.
    addNote({QStringLiteral("In this window no updates"), QStringLiteral("are possible. If you have"), QStringLiteral("accidently marked an"),
             QStringLiteral("parishioner as inactive,"), QStringLiteral("highlight (select) that"), QStringLiteral("record and press the F8"),
             QStringLiteral("key. That parishioner record"), QStringLiteral("will then be restored to the"), QStringLiteral("active side!")});
    // Enabled only while a row is highlighted, so current() has a record to pass to the memo
    // window.
    addButton(QStringLiteral("&Display Parishioner Memo"), {}, [this] { MemoWindow::run(QStringLiteral("DisplayInactiveMemo"), *current(), this); },
              [this] { return hasRecord(); });
    addHelpButton(QStringLiteral("&Help"), {QStringLiteral("Help on the functionality"), QStringLiteral("within this window")},
                  QStringLiteral("HelpInactiveParishioners"));
    addStandardButton(BrowseAction::Close);
    addFlagKey(QKeySequence(Qt::Key_F6), PAR::Tag, kTagMark);
    addFlagKey(QKeySequence(Qt::Key_F8), PAR::Inactive, kInactiveMark);
}

VESPERON_PROCEDURE(InactiveParishioners, [](const Procedures::Args&) { Procedures::show(new InactiveParishioners); })
