#pragma once
#include "ui/UpdateForm.h"

// "Form Expences": one row of the day book.
class UpdateExpenses : public UpdateForm {
    Q_OBJECT
public:
    UpdateExpenses(Request request, Record& record, QWidget* parent = nullptr);
    static FormDefinition definition();
    static Response edit(Request request, Record& record, QWidget* parent) { return UpdateExpenses(request, record, parent).run(); }
};
