#pragma once
#include "ui/UpdateForm.h"

// "Form ToDo": one task. Accept names the weekday of the task's date in TOD:DayOfWeek.
class UpdToDo : public UpdateForm {
    Q_OBJECT
public:
    UpdToDo(Request request, Record& record, QWidget* parent = nullptr);
    static FormDefinition definition();
    static Response edit(Request request, Record& record, QWidget* parent) { return UpdToDo(request, record, parent).run(); }

protected:
    bool beforeSave(Record& r) override;
};
