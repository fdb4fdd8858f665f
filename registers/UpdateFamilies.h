#pragma once
#include "ui/UpdateForm.h"

// "Form Families": a family group's name and number (numbered by the storage layer when left 0).
class UpdateFamilies : public UpdateForm {
    Q_OBJECT
public:
    UpdateFamilies(Request request, Record& record, QWidget* parent = nullptr);
    static FormDefinition definition();
    static Response edit(Request request, Record& record, QWidget* parent) { return UpdateFamilies(request, record, parent).run(); }
};
