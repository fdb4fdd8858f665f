/*
 * Holds what the two to-do definitions share and the window both open. The window stacks a bold
 * heading, the task memo, a key note, two print buttons gated by GLO.PRINTTASKS, the standard
 * buttons, and F6/F8 keys that write fixed marks into Tag and Done.
 */
#include "TaskList.h"
#include "core/Clock.h"
#include "RegisterViews.h"
#include "UpdToDo.h"
#include <QLabel>

std::vector<BrowseColumn> TaskList::columns() {
    return {RegisterViews::tagColumn(TOD::Tag),
            {TOD::Done, QStringLiteral("Done"), QStringLiteral("@s1"), Qt::AlignHCenter},
            {TOD::Date, QStringLiteral("Date"), QStringLiteral("@D10")},
            {TOD::DayOfWeek, QStringLiteral("Day Of Week"), QStringLiteral("@s9")}};
}

CsvLayout TaskList::csv(const QString& defaultFileName) {
    CsvLayout c;
    c.defaultFileName = defaultFileName;
    c.fields = {TOD::Date, TOD::DayOfWeek, TOD::Done, TOD::WhatToDo};
    return c;
}

// Active means Done is empty and inactive means Done equals kDoneMark, so a Done field holding any
// other text shows in neither tab.
BrowseTab TaskList::activeTab() { return {QStringLiteral("&Active Tasks"), {}, TOD::KEY_ACTIVE, Cond::eq(TOD::Done, ""), LocatorKind::None}; }
BrowseTab TaskList::inactiveTab() { return {QStringLiteral("&Inactive Tasks"), {}, TOD::KEY_INACTIVE, Cond::eq(TOD::Done, kDoneMark), LocatorKind::None}; }
// Clock::today() is evaluated when the tab is built, so the condition compares against the date on
// which the definition was made.
BrowseTab TaskList::todaysTab() { return {QStringLiteral("&Todays Tasks"), {}, TOD::KEY_TODAY, Cond::eq(TOD::Date, Clock::today()), LocatorKind::None}; }

TaskList::TaskList(const BrowseDefinition& definition, QWidget* parent) : BrowseWindow(definition, parent) {
    setUpdateForm(&UpdToDo::edit);
    // The bold font is made from a copy of the label's own font, so only the weight changes.
    QLabel* heading = addNote({QStringLiteral("TO DO OR TO REMEMBER TO DO")});
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    addMemoDetail(QString(), TOD::WhatToDo);
    addNote({QStringLiteral("F6 = Tag/Untag  F8 = Mark as Inactive/Active")});
    // Printing is allowed unless the setting is exactly "No"; an empty or any other value allows
    // it. The setting is read once here, so a change reaches only windows opened later.
    const bool mayPrint = GLO.PRINTTASKS != QLatin1String("No");
    addProcedureButton(QStringLiteral("&Print All Undone Tasks"), {}, QStringLiteral("PrintActiveTasks"), {}, [mayPrint] { return mayPrint; });
    addProcedureButton(QStringLiteral("&Print All Tagged Tasks"), {}, QStringLiteral("PrnTaggedTasks"), {}, [mayPrint] { return mayPrint; });
    addStandardButton(BrowseAction::Export);
    addStandardButton(BrowseAction::Insert);
    addStandardButton(BrowseAction::Change);
    addStandardButton(BrowseAction::Delete);
    addStandardButton(BrowseAction::Import);
    addHelpButton(QStringLiteral("&Help"), {}, QStringLiteral("HelpToDo"));
    addStandardButton(BrowseAction::Close);
    // F6 uses RegisterViews' tag mark and F8 uses kDoneMark, the same value the inactive tab
    // tests.
    addFlagKey(QKeySequence(Qt::Key_F6), TOD::Tag, RegisterViews::kTagMark);
    addFlagKey(QKeySequence(Qt::Key_F8), TOD::Done, kDoneMark);
}
