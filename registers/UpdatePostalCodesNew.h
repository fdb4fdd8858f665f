#pragma once
#include "ui/UpdateForm.h"

// "Form PSCodes": a town with its street and business codes and its area.
class UpdatePostalCodesNew : public UpdateForm {
    Q_OBJECT
public:
    UpdatePostalCodesNew(Request request, Record& record, QWidget* parent = nullptr);
    static FormDefinition definition();
    static Response edit(Request request, Record& record, QWidget* parent) { return UpdatePostalCodesNew(request, record, parent).run(); }

protected:
};
