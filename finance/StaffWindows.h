#pragma once
#include "ui/BrowseWindow.h"

// The salaries of the employee highlighted in a staff window, kept with "Form Salaries" in the
// active window and only shown in the inactive one. The highlighted row is the one the single
// pay slip prints.
class SalaryList : public BrowseWindow {
    Q_OBJECT
public:
    SalaryList(bool editable, QWidget* parent);
    static BrowseDefinition definition();
    void showEmployee(qint64 staffNumber);   // 0: none
    qint64 employee() const { return m_staff; }

protected:
    void primeRecord(Record& r) override;
    void currentChanged() override;

private:
    qint64 m_staff = 0;
};

// "Staff" and "Inactive Staff": employees with their salaries below. F6 moves the highlighted
// employee to the other window.
class StaffWindow : public BrowseWindow {
    Q_OBJECT
public:
    explicit StaffWindow(bool inactive, QWidget* parent = nullptr);
    static BrowseDefinition definition(bool inactive);
    SalaryList* salaries() const { return m_salaries; }

protected:
    void currentChanged() override;

private:
    SalaryList* m_salaries;
};
