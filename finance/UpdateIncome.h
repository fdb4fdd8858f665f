#pragma once
#include "ui/UpdateForm.h"

// "Form Income": one row of the day book.
class UpdateIncome : public UpdateForm {
    Q_OBJECT
public:
    UpdateIncome(Request request, Record& record, QWidget* parent = nullptr);
    static FormDefinition definition();
    static Response edit(Request request, Record& record, QWidget* parent) { return UpdateIncome(request, record, parent).run(); }
};
