#pragma once
#include "ui/UpdateForm.h"

// "Form Cheques": one row of the day book.
class UpdateCheques : public UpdateForm {
    Q_OBJECT
public:
    UpdateCheques(Request request, Record& record, QWidget* parent = nullptr);
    static FormDefinition definition();
    static Response edit(Request request, Record& record, QWidget* parent) { return UpdateCheques(request, record, parent).run(); }
};
