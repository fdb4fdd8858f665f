#pragma once
#include "ui/UpdateForm.h"

// "Form Sermon": one service: date, attendance, readings, collect, sermon and its number.
class UpdateSermons : public UpdateForm {
    Q_OBJECT
public:
    UpdateSermons(Request request, Record& record, QWidget* parent = nullptr);
    static FormDefinition definition();
    static Response edit(Request request, Record& record, QWidget* parent) { return UpdateSermons(request, record, parent).run(); }

protected:
};
