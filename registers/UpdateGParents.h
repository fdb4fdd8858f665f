#pragma once
#include "ui/UpdateForm.h"

// "Form GParents": one godparent of the baptism being edited. It writes nothing itself: the
// baptism's form keeps the godparent and stores it with the baptism.
class UpdateGParents : public UpdateForm {
    Q_OBJECT
public:
    UpdateGParents(Request request, Record& record, QWidget* parent = nullptr);
    static FormDefinition definition();

protected:
    Status write(Database& db, Request how, Record& r) override;
};
