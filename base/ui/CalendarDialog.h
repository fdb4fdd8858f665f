#pragma once
#include "ui/UiExport.h"
#include "core/Date.h"
#include <QDialog>
#include <optional>

class QCalendarWidget;

// The calendar picker "Select a Date": opens on the date given (today when there is none);
// a double click, Enter or OK picks, Escape or Cancel leaves the date as it was.
class UI_EXPORT CalendarDialog : public QDialog {
    Q_OBJECT
public:
    explicit CalendarDialog(Date start, QWidget* parent = nullptr);
    static std::optional<Date> pick(Date start, QWidget* parent);
    QCalendarWidget* calendar() const { return m_calendar; }
    Date date() const;

private:
    QCalendarWidget* m_calendar;
};
