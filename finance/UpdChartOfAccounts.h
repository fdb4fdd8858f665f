#pragma once
#include "ui/UpdateForm.h"

class OptionEditor;
class TextEditor;

// "Form ChartAcc": one account. Its type ("1" income, "2" expense) always follows the option
// chosen, the default "Income" included, so an account never lacks the type its lists filter on.
class UpdChartOfAccounts : public UpdateForm {
    Q_OBJECT
public:
    UpdChartOfAccounts(Request request, Record& record, QWidget* parent = nullptr);
    static FormDefinition definition();
    static Response edit(Request request, Record& record, QWidget* parent) { return UpdChartOfAccounts(request, record, parent).run(); }

    // "Income" for a blank choice; the type that goes with the choice. Also what import does.
    static void settleType(Record& account);
    static QString typeFor(const QString& choice);

protected:
    bool beforeSave(Record& r) override;

private:
    OptionEditor* m_choice;
    TextEditor* m_type;
};
