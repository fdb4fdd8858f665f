#pragma once
#include "ui/UpdateForm.h"

class QLabel;

// "Form Salaries" (UpdateSalaries): one salary payment of an employee. Amounts left 0 take the
// employee's standing values when the form opens; gross, UIF, deductions and net are worked
// out whenever an amount changes (shown in the results panel) and again on save, so the stored
// row is right however the form was completed. A negative net is saved only when the user says so.
class UpdateSalaries : public UpdateForm {
    Q_OBJECT
public:
    UpdateSalaries(Request request, Record& record, QWidget* parent = nullptr);
    static FormDefinition definition();
    static Response edit(Request request, Record& record, QWidget* parent) { return UpdateSalaries(request, record, parent).run(); }

    QLabel* grossResult() const { return m_gross; }
    QLabel* deductionsResult() const { return m_deductions; }
    QLabel* netResult() const { return m_net; }
    QLabel* uifResult() const { return m_uif; }
    QLabel* uifNote() const { return m_uifNote; }   // shown while the setup has no UIF threshold

protected:
    void opened() override;
    bool beforeSave(Record& r) override;

private:
    void showResults();
    QLabel* m_gross;
    QLabel* m_deductions;
    QLabel* m_net;
    QLabel* m_uif;
    QLabel* m_uifNote;
};
