#pragma once
#include "ui/UpdateForm.h"

// "Form TelCodes": one telephone area code and the place it serves.
class UpdTelCodes : public UpdateForm {
    Q_OBJECT
public:
    UpdTelCodes(Request request, Record& record, QWidget* parent = nullptr);
    static FormDefinition definition();
    static Response edit(Request request, Record& record, QWidget* parent) { return UpdTelCodes(request, record, parent).run(); }
};
