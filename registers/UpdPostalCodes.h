#pragma once
#include "ui/UpdateForm.h"

// The older list's form (titled "Form TelCodes" like the telephone codes' form): a postal code
// and its place.
class UpdPostalCodes : public UpdateForm {
    Q_OBJECT
public:
    UpdPostalCodes(Request request, Record& record, QWidget* parent = nullptr);
    static FormDefinition definition();
    static Response edit(Request request, Record& record, QWidget* parent) { return UpdPostalCodes(request, record, parent).run(); }
};
