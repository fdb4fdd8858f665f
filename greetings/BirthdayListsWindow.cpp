/*
 * Builds the window of six buttons, three for birthdays and three for anniversaries, and opens the
 * list each one asks for. The "all" and "today" buttons go through fillAndShow, which takes a
 * fresh run id, runs the fill under it and opens the list only when the fill finished. The month
 * buttons hand over to the month windows, which do the same once a month is picked. Whatever a
 * button returns is kept in m_last, a QPointer, so it reads null once that list has been
 * destroyed.
 */
#include "BirthdayListsWindow.h"
#include "BirthdayLists.h"
#include "BirthdayMonth.h"
#include "BirthdayProcesses.h"
#include "core/Messages.h"
#include "core/Procedures.h"
#include "ui/WindowKeeper.h"
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

BirthdayListsWindow::BirthdayListsWindow(QWidget* parent) : QWidget(parent) {
    new WindowKeeper(this, QStringLiteral("BirthDay_Anniver_Window"));
    setWindowTitle(QStringLiteral("Birth Days - Anniversaries Window"));
    auto* lay = new QVBoxLayout(this);
    auto* groups = new QHBoxLayout;
    auto* births = new QGroupBox(QStringLiteral("BIRTH DAY SELECTIONS"), this);
    auto* annivs = new QGroupBox(QStringLiteral("ANNIVERSARY SELECTIONS"), this);
    // Each group gets its own vertical layout here, which addChoice relies on through
    // group->layout(); without it that call would return null.
    new QVBoxLayout(births);
    new QVBoxLayout(annivs);
    groups->addWidget(births);
    groups->addWidget(annivs);
    lay->addLayout(groups);

    addChoice(births, QStringLiteral("Display All Birth Days"), [this] { return fillAndShow(&GetAllBirthDays, &DisplayAllBirthDays); });
    addChoice(births, QStringLiteral("Display Todays Birth Days"), [this] { return fillAndShow(&GetTodaysBirtDays, &DisplayTodaysBirthDays); });
    // The month choices pass this window as parent, so the month window and the fill's progress
    // window come up over it.
    addChoice(births, QStringLiteral("Display Birth Days By Month"), [this] { return GetBirthdayMonth(this); });
    // The anniversary captions start with two spaces, and button() compares whole texts, so a
    // lookup must include them.
    addChoice(annivs, QStringLiteral("  Display All Anniversaries"), [this] { return fillAndShow(&GetAllAnniversaries, &DisplayAllAnniversaries); });
    addChoice(annivs, QStringLiteral("  Display Todays Anniversaries"),
              [this] { return fillAndShow(&GetTodaysAnniversaries, &DisplayTodaysAnniversaries); });
    addChoice(annivs, QStringLiteral("  Display Anniversaries By Month"), [this] { return GetAnniversaryMonth(this); });

    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setToolTip(QStringLiteral("Close Window"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close);
    lay->addLayout(bottom);
}

QPushButton* BirthdayListsWindow::addChoice(QWidget* group, const QString& caption, std::function<BirthdayList*()> open) {
    auto* b = new QPushButton(caption, group);
    b->setAutoDefault(false);
    group->layout()->addWidget(b);
    // Every click replaces m_last, with nullptr too when the fill or the month window was
    // cancelled.
    connect(b, &QPushButton::clicked, this, [this, open = std::move(open)] { m_last = open(); });
    return b;
}

// A linear search over all child push buttons, Close included, by exact text with any "&"
// mnemonic, e.g. "&Close"; nullptr when none matches.
QPushButton* BirthdayListsWindow::button(const QString& caption) const {
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    return nullptr;
}

BirthdayList* BirthdayListsWindow::fillAndShow(bool (*fill)(qint64, QWidget*), BirthdayList* (*openList)(qint64)) {
    // A new run id on each click, so two lists opened one after another never share rows.
    const qint64 run = Database::newRunId();
    // A fill that did not finish (Cancel, an error) has left no rows: there is no list to show.
    if (!fill(run, this)) return nullptr;
    return openList(run);
}

namespace {

// The lists show every parishioner's telephone numbers and e-mail address, so they are kept to
// users given the Birthdays right.
bool mayList() {
    if (GLO.hasRight(GLO.BIRTHDAYS)) return true;
    Messages::show(QStringLiteral("Birth Days - Anniversaries"),
                   QStringLiteral("You do not have the right to use the birthday and anniversary lists.|Ask the administrator for the Birthdays right."),
                   Messages::Icon::Warning);
    return false;
}

}  // namespace

// The right is checked before the window is built, so a user without it only sees the message.
VESPERON_PROCEDURE(BirthDay_Anniver_Window, [](const Procedures::Args&) {
    if (mayList()) Procedures::show(new BirthdayListsWindow);
})
VESPERON_PROCEDURE(GetBirthdayMonth, [](const Procedures::Args&) {
    // The window's own month buttons call GetBirthdayMonth(this) directly, without this check.
    if (mayList()) GetBirthdayMonth();
})
VESPERON_PROCEDURE(GetAnniversaryMonth, [](const Procedures::Args&) {
    if (mayList()) GetAnniversaryMonth();
})
