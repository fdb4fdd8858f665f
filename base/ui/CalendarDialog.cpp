/*
 * Builds a date picker with a gridded calendar above OK and Cancel. pick() runs it modally and
 * returns the selected date only when the dialog was accepted.
 */
#include "ui/CalendarDialog.h"
#include "core/Clock.h"
#include "ui/WindowKeeper.h"
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QVBoxLayout>

CalendarDialog::CalendarDialog(Date start, QWidget* parent) : QDialog(parent), m_calendar(new QCalendarWidget(this)) {
    new WindowKeeper(this, QStringLiteral("SelectADate"));
    setWindowTitle(QStringLiteral("Select a Date"));
    auto* lay = new QVBoxLayout(this);
    m_calendar->setGridVisible(true);
    // A null start opens the calendar on Clock::today() rather than on the null date.
    m_calendar->setSelectedDate((start.isNull() ? Clock::today() : start).toQDate());
    lay->addWidget(m_calendar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    lay->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Activating a day by double click or Enter accepts the dialog just as OK does.
    connect(m_calendar, &QCalendarWidget::activated, this, &QDialog::accept);
    m_calendar->setFocus();
}

Date CalendarDialog::date() const { return Date::fromQDate(m_calendar->selectedDate()); }

std::optional<Date> CalendarDialog::pick(Date start, QWidget* parent) {
    CalendarDialog d(start, parent);
    // Any result other than Accepted, Escape included, gives nullopt.
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    return d.date();
}
