#pragma once
#include "ui/UpdateForm.h"

// "Form Marriage": one marriage; the type is "ANC" or "ICP", chosen with two radio buttons.
class UpdMarriage : public UpdateForm {
    Q_OBJECT
public:
    UpdMarriage(Request request, Record& record, QWidget* parent = nullptr);
    static FormDefinition definition();
    static Response edit(Request request, Record& record, QWidget* parent) { return UpdMarriage(request, record, parent).run(); }

protected:
};
