/*
 * Builds the date range window: a line of text, a start row and an end row (each a label, a line
 * edit and a "..." calendar button), and Accept and Cancel. Every entry, the calendar pick and the
 * reading back go through one shared picture, so what is typed, shown and checked agrees. Accept
 * reads both entries and reports the first problem through tell, which focuses the offending
 * entry. Otherwise it stores the range in GLO.StartDate and GLO.EndDate, closes the window, then
 * runs the callback. setSingleDate and setDayBookChecks change what Accept does, so they are set
 * before exec, as runForDayBook does.
 */
#include "ui/DateRangeWindow.h"
#include "core/Base.h"
#include "ui/CalendarDialog.h"
#include "core/ErrorManager.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Picture.h"
#include "core/Procedures.h"
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Built on first use and shared by the entries' length, the reformatting on editingFinished,
// dateOf and pickDate, so all of them read and write the same form.
const Picture& datePicture() {
    static const Picture p(QStringLiteral("@d10"));
    return p;
}

struct CheckText { const char* caption; const char* text; };
// Problem::None and any other value fall to empty strings; problemCaption and problemText turn
// these Latin-1 literals into QString.
CheckText textOf(DateRangeWindow::Problem p) {
    switch (p) {
    case DateRangeWindow::Problem::NoStart: return {"Start Date Invalid", "You have to enter a Start Date!"};
    case DateRangeWindow::Problem::NoEnd: return {"End Date Invalid", "You have to enter an End Date!"};
    case DateRangeWindow::Problem::EndBeforeStart: return {"Date Range Invalid", "The Start Date cannot be > than the End Date!"};
    default: return {"", ""};
    }
}
}  // namespace

// The report name is captured by value, so the callback still has it after this constructor
// returns. When Procedures::start fails, the error goes to the context's error manager; by then
// accept has already closed the window.
DateRangeWindow::DateRangeWindow(const QString& procedure, const QString& report, QWidget* parent)
    : DateRangeWindow(procedure, [report] {
          if (!Procedures::start(report))
              BASE::context().errors().reportText(QStringLiteral("The report %1 is not part of this installation.").arg(report));
      }, parent) {}

DateRangeWindow::DateRangeWindow(const QString& procedure, std::function<void()> whenAccepted, QWidget* parent)
    : SelectionWindow(procedure, parent), m_whenAccepted(std::move(whenAccepted)) {
    setWindowTitle(QStringLiteral("Date Range Window"));
    auto* layout = new QVBoxLayout(this);
    m_text = new QLabel(QStringLiteral("Enter a valid date range"), this);
    layout->addWidget(m_text);
    auto* grid = new QGridLayout;
    // Builds one row and hands label, edit and button back through parts. The caller keeps the
    // start label for setSingleDate's prompt and the whole end row for hiding it.
    auto addDate = [&](int row, const QString& prompt, const QString& name, QWidget** parts) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        // The entry takes no more characters than the picture shows.
        edit->setMaxLength(datePicture().width());
        auto* label = new QLabel(prompt, this);
        label->setBuddy(edit);
        auto* pick = new QToolButton(this);
        pick->setObjectName(name + QStringLiteral("Calendar"));
        pick->setText(QStringLiteral("..."));
        pick->setToolTip(QStringLiteral("Select a Date"));
        pick->setFocusPolicy(Qt::NoFocus);
        connect(pick, &QToolButton::clicked, this, [this, edit] { pickDate(edit); });
        // A typed date is shown as forms show one (20261201 becomes 2026/12/01); text that is
        // no date is left for the check on Accept to name.
        connect(edit, &QLineEdit::editingFinished, this, [edit] {
            // Only a readable, non-null date is rewritten. Empty or unreadable text stays as
            // typed, and dateOf later reads it as no date.
            if (const std::optional<Date> d = datePicture().parseDate(edit->text()); d && !d->isNull()) edit->setText(datePicture().formatDate(*d));
        });
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(pick, row, 2);
        chainEntry(edit);
        parts[0] = label;
        parts[1] = edit;
        parts[2] = pick;
        return edit;
    };
    // Only the label of the start row is kept, so a local array receives it. The end row's three
    // widgets go straight into m_endRow.
    QWidget* startRow[3] = {};
    m_start = addDate(0, QStringLiteral("Start Date:"), QStringLiteral("StartDate"), startRow);
    // The cast holds because addDate puts the QLabel in parts[0].
    m_startPrompt = static_cast<QLabel*>(startRow[0]);
    m_end = addDate(1, QStringLiteral("End Date:"), QStringLiteral("EndDate"), m_endRow);
    layout->addLayout(grid);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("&Accept"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("Accept"));
    // Accept is the default button, so Enter in either date runs the checks. Cancel is not
    // auto-default, so focusing it does not take Enter over.
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Cancel"));
    cancel->setAutoDefault(false);
    // This goes to this class's accept override, so the checks run before the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &DateRangeWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DateRangeWindow::reject);
    layout->addWidget(buttons);

    // A range entered earlier is never offered again.
    GLO.StartDate = Date();
    // Cancel does not touch them either, so a cancelled window leaves both dates null for whoever
    // reads them next.
    GLO.EndDate = Date();
    m_start->setFocus();
}

DateRangeWindow::~DateRangeWindow() = default;

void DateRangeWindow::setSingleDate(const QString& prompt) {
    m_single = true;
    m_startPrompt->setText(prompt);
    // The end widgets are only hidden; m_single is what makes accept skip the end date and store
    // it null.
    for (QWidget* w : m_endRow) w->hide();
}

void DateRangeWindow::setText(const QString& text) { m_text->setText(text); }

// The window lives on the stack. exec returns after accept has already run the callback, so the
// report was started before run returns.
void DateRangeWindow::run(const QString& procedure, const QString& report, QWidget* parent) {
    DateRangeWindow w(procedure, report, parent);
    w.exec();
}

void DateRangeWindow::runForDayBook(const QString& procedure, const QString& report, QWidget* parent) {
    DateRangeWindow w(procedure, report, parent);
    w.setDayBookChecks();
    w.exec();
}

// The order decides which problem is named. With both dates empty the result is NoStart. With
// start 2026/12/01 and end 2026/11/30 it is EndBeforeStart. Equal dates pass, since only end <
// start fails.
DateRangeWindow::Problem DateRangeWindow::check(Date start, Date end) {
    if (start.isNull()) return Problem::NoStart;
    if (end.isNull()) return Problem::NoEnd;
    if (end < start) return Problem::EndBeforeStart;
    return Problem::None;
}

Date DateRangeWindow::dateOf(QLineEdit* edit) {
    // Text that is not a date counts as no date: the check then names the field.
    return datePicture().parseDate(edit->text()).value_or(Date());
}

QString DateRangeWindow::problemCaption(Problem p) { return QString::fromLatin1(textOf(p).caption); }
QString DateRangeWindow::problemText(Problem p) { return QString::fromLatin1(textOf(p).text); }

namespace {
// NoEnd focuses the end entry, and so does EndBeforeStart when reversedFocusesEnd is set. Every
// other problem focuses the start entry. selectAll lets the next keystrokes replace the bad text.
void tell(DateRangeWindow::Problem p, QLineEdit* start, QLineEdit* end, bool reversedFocusesEnd, Messages::Icon icon) {
    Messages::show(DateRangeWindow::problemCaption(p), DateRangeWindow::problemText(p), icon);
    using P = DateRangeWindow::Problem;
    QLineEdit* offending = p == P::NoEnd || (p == P::EndBeforeStart && reversedFocusesEnd) ? end : start;
    offending->setFocus();
    offending->selectAll();
}
}  // namespace

// Static, so other windows can check their own pair of entries with the day-book behaviour,
// without opening this window.
bool DateRangeWindow::checkEntries(QLineEdit* start, QLineEdit* end) {
    const Problem p = check(dateOf(start), dateOf(end));
    if (p == Problem::None) return true;
    tell(p, start, end, true, Messages::Icon::Information);
    return false;
}

void DateRangeWindow::accept() {
    const Date start = dateOf(m_start);
    // In single-date mode the hidden end entry is not read, so stale text there can neither fail
    // the check nor reach GLO.EndDate.
    const Date end = m_single ? Date() : dateOf(m_end);
    const Problem p = m_single ? (start.isNull() ? Problem::NoStart : Problem::None) : check(start, end);
    if (p != Problem::None) {
        tell(p, m_start, m_end, m_reversedFocusesEnd, m_icon);
        return;
    }
    GLO.StartDate = start;
    GLO.EndDate = end;
    // Closed first, so the report's windows do not find it still open.
    const std::function<void()> then = m_whenAccepted;
    SelectionWindow::accept();
    if (then) then();
}

void DateRangeWindow::pickDate(QLineEdit* edit) {
    // An empty or unreadable entry opens the calendar at a null date. Cancelling the calendar
    // leaves the text unchanged, and the focus returns to the entry either way.
    if (const std::optional<Date> d = CalendarDialog::pick(dateOf(edit), this)) edit->setText(datePicture().formatDate(*d));
    edit->setFocus();
}
