#include "UpdChartOfAccounts.h"
#include "core/CsvImport.h"
#include <QLineEdit>

namespace {
const QString kIncome = QStringLiteral("Income");
}

FormDefinition UpdChartOfAccounts::definition() {
    return {QStringLiteral("UpdChartOfAccounts"), QStringLiteral("Form ChartAcc"), QStringLiteral("View Record"), QStringLiteral("Add a New Record"),
            QStringLiteral("Edit Selected Record"), QStringLiteral("HELPUPDATEGLDESCRIPTION"), TableId::CHARTACC};
}

QString UpdChartOfAccounts::typeFor(const QString& choice) { return choice == kIncome ? QStringLiteral("1") : QStringLiteral("2"); }

void UpdChartOfAccounts::settleType(Record& account) {
    if (account.get(CHA::INCOMEOREXPENSE).isEmpty()) account.set(CHA::INCOMEOREXPENSE, kIncome);
    account.set(CHA::Type, typeFor(account.get(CHA::INCOMEOREXPENSE)));
}

UpdChartOfAccounts::UpdChartOfAccounts(Request request, Record& record, QWidget* parent) : UpdateForm(definition(), request, record, parent) {
    addNumber(QStringLiteral("&Rec No:"), CHA::RECNO, QStringLiteral("@N_12"));
    addText(QStringLiteral("&GL Description:"), CHA::GLDESCRIPTION);
    addText(QStringLiteral("&GL Code:"), CHA::GLCODE);
    if (!viewOnly()) settleType(this->record());
    m_choice = addOptions(QStringLiteral("Income Or Expense GL Code?"), CHA::INCOMEOREXPENSE, {kIncome, QStringLiteral("Expense")});
    m_type = addBeside(addText(QString(), CHA::Type));
    m_type->setReadOnly(true);   // follows the option
    connect(m_choice, &FieldEditor::edited, this, [this] {
        QString why;
        const auto v = m_choice->value(&why);
        if (v) m_type->edit()->setText(typeFor(v->toString()));
    });
}

bool UpdChartOfAccounts::beforeSave(Record& r) {
    settleType(r);
    return true;
}

namespace {
const bool importable = (CsvImport::allow(TableId::CHARTACC, [](Database&, Record& r) {
                             UpdChartOfAccounts::settleType(r);
                             return Status();
                         }),
                         true);
}
