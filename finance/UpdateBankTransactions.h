#pragma once
#include "ui/UpdateForm.h"

class OptionEditor;

// "Form BankTran": one line of a bank statement, a credit or a debit. The entry type decides
// the entries: a credit line has its credit amount and description, a debit line its debit
// ones; a new line starts as a credit.
class UpdateBankTransactions : public UpdateForm {
    Q_OBJECT
public:
    UpdateBankTransactions(Request request, Record& record, QWidget* parent = nullptr);
    static FormDefinition definition();
    static Response edit(Request request, Record& record, QWidget* parent) { return UpdateBankTransactions(request, record, parent).run(); }
    static inline const QString kCredit = QStringLiteral("Credit");
    static inline const QString kDebit = QStringLiteral("Debit");

    OptionEditor* typeOption() const { return m_type; }

protected:
    void opened() override;
    bool beforeSave(Record& r) override;

private:
    void switchEntries();

    OptionEditor* m_type;
};
