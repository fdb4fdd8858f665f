#pragma once
#include "ui/SelectionWindow.h"

class BirthdayList;
class QComboBox;
class QPushButton;

// "Birthdays for a specific Month" and "Anniversaries for a specific Month": a month from a drop
// list into GLO:Month. Accept without a month says so and stays open; Cancel, Esc or the focus
// moving elsewhere closes it without a list.
class BirthdayMonth : public SelectionWindow {
    Q_OBJECT
public:
    BirthdayMonth(const QString& procedure, const QString& title, QWidget* parent = nullptr);
    QComboBox* monthList() const { return m_months; }
    QPushButton* acceptButton() const { return m_accept; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void acceptMonth();
    QComboBox* m_months;
    QPushButton* m_accept;
    QPushButton* m_cancel;
};

// The month windows: once a month is accepted the window closes, the fill of all birthdays (or
// anniversaries) runs and the month's list opens. The list, or nullptr when none was made.
BirthdayList* GetBirthdayMonth(QWidget* parent = nullptr);
BirthdayList* GetAnniversaryMonth(QWidget* parent = nullptr);
