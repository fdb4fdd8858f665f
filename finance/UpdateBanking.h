#pragma once
#include "ui/UpdateForm.h"

// "Form Banking": one row of the day book.
class UpdateBanking : public UpdateForm {
    Q_OBJECT
public:
    UpdateBanking(Request request, Record& record, QWidget* parent = nullptr);
    static FormDefinition definition();
    static Response edit(Request request, Record& record, QWidget* parent) { return UpdateBanking(request, record, parent).run(); }
};
