#pragma once
#include "ui/UpdateForm.h"

// "Form Letter": one letter. A new letter is numbered when it is stored: its number is one
// past the highest in use, and its second number is the same.
class UpdateLetters : public UpdateForm {
    Q_OBJECT
public:
    UpdateLetters(Request request, Record& record, QWidget* parent = nullptr);
    static FormDefinition definition();
    static Response edit(Request request, Record& record, QWidget* parent) { return UpdateLetters(request, record, parent).run(); }

protected:
    Status write(Database& db, Request how, Record& r) override;
};
