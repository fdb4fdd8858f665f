#pragma once
#include "ui/UpdateForm.h"

// "Form Bank": a bank account. Deleting an account that has statement lines says how many and
// deletes them with it, in one transaction, so that no line is left without its account.
class UpdBankAccs : public UpdateForm {
    Q_OBJECT
public:
    UpdBankAccs(Request request, Record& record, QWidget* parent = nullptr);
    static FormDefinition definition();
    static Response edit(Request request, Record& record, QWidget* parent) { return UpdBankAccs(request, record, parent).run(); }
    // The account and its lines, in one transaction.
    static Status removeWithLines(Database& db, const Record& account);

protected:
    Status write(Database& db, Request how, Record& r) override;
};
