#pragma once
#include "ui/UpdateForm.h"

// "Form Confirm": one confirmation. A new one is offered the next free register number.
class ConfirmationForm : public UpdateForm {
    Q_OBJECT
public:
    ConfirmationForm(Request request, Record& record, QWidget* parent = nullptr);
    static FormDefinition definition();
    static Response edit(Request request, Record& record, QWidget* parent) { return ConfirmationForm(request, record, parent).run(); }

protected:
};
