#pragma once
#include "ui/UpdateForm.h"

// "Form TNum": one contact. The name is required; everything else may stay empty.
class UpdContacts : public UpdateForm {
    Q_OBJECT
public:
    UpdContacts(Request request, Record& record, QWidget* parent = nullptr);
    static FormDefinition definition();
    static Response edit(Request request, Record& record, QWidget* parent) { return UpdContacts(request, record, parent).run(); }

protected:
    bool beforeSave(Record& r) override;

private:
    TextEditor* m_name;
};
