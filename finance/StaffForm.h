#pragma once
#include "ui/UpdateForm.h"

// "Form Staff" (UpdateStaff): an employee's particulars, pay and standing deductions, in four
// parts: general information, income, deductions, termination.
class UpdateStaff : public UpdateForm {
    Q_OBJECT
public:
    UpdateStaff(Request request, Record& record, QWidget* parent = nullptr);
    static FormDefinition definition();
    static Response edit(Request request, Record& record, QWidget* parent) { return UpdateStaff(request, record, parent).run(); }

    // "VSR" and the record number, cut to six characters: VSR123 for number 1234.
    static QString staffNumber(qint64 number);

protected:
    void opened() override;
    bool beforeSave(Record& r) override;
    Status write(Database& db, Request how, Record& r) override;
};
