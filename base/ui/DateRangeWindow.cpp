#include "DateRangeWindow.h"
#include "Base.h"
#include "Clock.h"
#include "ErrorManager.h"
#include "Globals.h"
#include "IniManager.h"
#include "Messages.h"
#include "Picture.h"
#include "Procedures.h"
#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kTitle = QStringLiteral("Date Range Window");
const QString kText = QStringLiteral("Enter a valid date range");

const Picture& datePicture() {
    static const Picture p(QStringLiteral("@d10"));
    return p;
}

struct CheckText { const char* caption; const char* text; };
CheckText textOf(DateRangeWindow::Problem p) {
    switch (p) {
    case DateRangeWindow::Problem::NoStart: return {"Start Date Invalid", "You have to enter a Start Date!"};
    case DateRangeWindow::Problem::NoEnd: return {"End Date Invalid", "You have to enter an End Date!"};
    case DateRangeWindow::Problem::EndBeforeStart: return {"Date Range Invalid", "The Start Date cannot be > than the End Date!"};
    default: return {"", ""};
    }
}
}  // namespace

DateRangeWindow::DateRangeWindow(const QString& procedure, const QString& report, QWidget* parent)
    : QDialog(parent), m_procedure(procedure), m_report(report) {
    BASE::context().errors().setProcedure(procedure);
    setObjectName(procedure);
    setWindowTitle(kTitle);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(kText, this));
    auto* grid = new QGridLayout;
    auto addDate = [&](int row, const QString& prompt, const QString& name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setMaxLength(datePicture().width());
        auto* label = new QLabel(prompt, this);
        label->setBuddy(edit);
        auto* pick = new QToolButton(this);
        pick->setObjectName(name + QStringLiteral("Calendar"));
        pick->setText(QStringLiteral("..."));
        pick->setToolTip(QStringLiteral("Select a Date"));
        pick->setFocusPolicy(Qt::NoFocus);
        connect(pick, &QToolButton::clicked, this, [this, edit] { pickDate(edit); });
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(pick, row, 2);
        return edit;
    };
    m_start = addDate(0, QStringLiteral("Start Date:"), QStringLiteral("StartDate"));
    m_end = addDate(1, QStringLiteral("End Date:"), QStringLiteral("EndDate"));
    layout->addLayout(grid);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("&Accept"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("Accept"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &DateRangeWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DateRangeWindow::reject);
    layout->addWidget(buttons);

    // A range entered earlier is never offered again.
    GLO.StartDate = Date();
    GLO.EndDate = Date();

    BASE::context().ini().restoreWindow(m_procedure, this);
    connect(qApp, &QApplication::focusChanged, this, &DateRangeWindow::focusMoved);
    m_start->setFocus();
}

DateRangeWindow::~DateRangeWindow() = default;

DateRangeWindow* DateRangeWindow::start(const QString& procedure, const QString& report) {
    auto* w = new DateRangeWindow(procedure, report);
    w->setAttribute(Qt::WA_DeleteOnClose);
    Procedures::show(w);
    return w;
}

DateRangeWindow::Problem DateRangeWindow::check(Date start, Date end) {
    if (start.isNull()) return Problem::NoStart;
    if (end.isNull()) return Problem::NoEnd;
    if (end < start) return Problem::EndBeforeStart;
    return Problem::None;
}

Date DateRangeWindow::dateOf(QLineEdit* edit) const {
    // Text that is not a date counts as no date: the check then names the field.
    return datePicture().parseDate(edit->text()).value_or(Date());
}

void DateRangeWindow::accept() {
    const Date start = dateOf(m_start);
    const Date end = dateOf(m_end);
    const Problem p = check(start, end);
    if (p != Problem::None) {
        const CheckText t = textOf(p);
        ++m_ownDialogs;
        Messages::show(QString::fromLatin1(t.caption), QString::fromLatin1(t.text), Messages::Icon::Warning);
        --m_ownDialogs;
        QLineEdit* offending = p == Problem::NoEnd ? m_end : m_start;
        offending->setFocus();
        offending->selectAll();
        return;
    }
    GLO.StartDate = start;
    GLO.EndDate = end;
    const QString report = m_report;
    QDialog::accept();
    if (!Procedures::start(report))
        BASE::context().errors().reportText(QStringLiteral("The report %1 is not part of this installation.").arg(report));
}

void DateRangeWindow::done(int r) {
    if (!m_saved) {
        m_saved = true;
        BASE::context().ini().saveWindow(m_procedure, this);
    }
    QDialog::done(r);
}

void DateRangeWindow::focusMoved(QWidget*, QWidget* to) {
    // Switching windows passes the focus through "nobody" (to == nullptr), so what counts is
    // where it was last seen; leaving the program altogether closes nothing.
    if (m_ownDialogs > 0 || !isVisible() || !to) return;
    const bool hasIt = to == this || isAncestorOf(to);
    if (m_hadFocus && !hasIt) close();
    m_hadFocus = hasIt;
}

void DateRangeWindow::pickDate(QLineEdit* edit) {
    QDialog picker(this);
    picker.setWindowTitle(QStringLiteral("Select a Date"));
    auto* cal = new QCalendarWidget(&picker);
    const Date current = dateOf(edit);
    cal->setSelectedDate((current.isNull() ? Clock::today() : current).toQDate());
    auto* l = new QVBoxLayout(&picker);
    l->addWidget(cal);
    connect(cal, &QCalendarWidget::activated, &picker, [&](QDate d) {
        edit->setText(datePicture().formatDate(Date::fromQDate(d)));
        picker.accept();
    });
    connect(cal, &QCalendarWidget::clicked, &picker, [&](QDate d) {
        edit->setText(datePicture().formatDate(Date::fromQDate(d)));
        picker.accept();
    });
    ++m_ownDialogs;
    picker.exec();
    --m_ownDialogs;
    edit->setFocus();
}
