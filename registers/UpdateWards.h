#pragma once
#include "ui/UpdateForm.h"

// "Form Wards": a ward's number and name. Ward numbers are kept from 1 to 255, because a
// parishioner's ward field holds one byte.
class UpdateWards : public UpdateForm {
    Q_OBJECT
public:
    UpdateWards(Request request, Record& record, QWidget* parent = nullptr);
    static FormDefinition definition();
    static Response edit(Request request, Record& record, QWidget* parent) { return UpdateWards(request, record, parent).run(); }
};
