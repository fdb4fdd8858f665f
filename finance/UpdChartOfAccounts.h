#pragma once
#include "ui/UpdateForm.h"

class OptionEditor;
class TextEditor;

// "Form ChartAcc": one account. Its type ("1" income, "2" expense) always follows the option
// chosen, the default "Income" included, so an account never lacks the type its lists filter on.
// Each account has a GL code of its own: the ledger and the trial balance total the books by
// code, so a second account with a code already in the chart, or none, would merge or lose
// entries. Deleting an account that rows are booked to says how many and asks.
class UpdChartOfAccounts : public UpdateForm {
    Q_OBJECT
public:
    UpdChartOfAccounts(Request request, Record& record, QWidget* parent = nullptr);
    static FormDefinition definition();
    static Response edit(Request request, Record& record, QWidget* parent) { return UpdChartOfAccounts(request, record, parent).run(); }

    // "Income" for a blank choice; the type that goes with the choice. Also what import does.
    static void settleType(Record& account);
    static QString typeFor(const QString& choice);
    // What the form and the import hold an account to: settleType(), and a GL code that is
    // neither blank nor another account's (in any case); refused with Status::Invalid.
    static Status check(Database& db, Record& account);

protected:
    bool beforeSave(Record& r) override;

private:
    OptionEditor* m_choice;
    TextEditor* m_code;
    TextEditor* m_type;
};
