/*
 * Builds the bank-statement-line form and keeps its entries in step with the credit/debit choice.
 * The constructor connects the option to switchEntries(). opened() gives a blank type Credit on an
 * editable form and then sets the entries once. beforeSave() clears the amount and the description
 * of the side that was not chosen.
 */
#include "UpdateBankTransactions.h"
#include "BookRows.h"
#include "FormSwitch.h"
#include <QLineEdit>

FormDefinition UpdateBankTransactions::definition() {
    return {QStringLiteral("UpdateBankTransactions"), QStringLiteral("Form BankTran"), QStringLiteral("View Record"), QStringLiteral("Adding a BankTran Record"),
            QStringLiteral("Changing a BankTran Record"), QStringLiteral("HelpUpdateBankTransactions"), TableId::BANKTRAN};
}

UpdateBankTransactions::UpdateBankTransactions(Request request, Record& record, QWidget* parent) : UpdateForm(definition(), request, record, parent) {
    addNumber(QStringLiteral("&Rec No:"), BANT::RECNO, QStringLiteral("@N_12"))->edit()->setEnabled(false);
    addHint(QStringLiteral("Click Credit/Debit:"));
    m_type = addOptions(QStringLiteral("&Entry Type"), BANT::ENTRYTYPE, {kCredit, kDebit});
    addDate(QStringLiteral("Date:"), BANT::Date);
    addMoney(QStringLiteral("&Credit Amount:"), BANT::CREDITAMOUNT, BookRows::kAmountPicture);
    addText(QStringLiteral("&Credit Description:"), BANT::CREDITDESCRIPTION);
    addMoney(QStringLiteral("&Debit Amount:"), BANT::DEBITAMOUNT, BookRows::kAmountPicture);
    addText(QStringLiteral("&Debit Description:"), BANT::DEBITDESCRIPTION);
    // Only the user's edits switch the entries here; opened() sets the starting state itself.
    connect(m_type, &FieldEditor::edited, this, &UpdateBankTransactions::switchEntries);
}

void UpdateBankTransactions::opened() {
    // A view-only form shows a blank type as it is stored, without choosing one.
    if (m_type->valueOrNull().toString().isEmpty() && !viewOnly()) m_type->choose(kCredit);
    switchEntries();
}

void UpdateBankTransactions::switchEntries() {
    // Only an exact "Credit" enables the credit side; a blank or any other value enables the debit
    // side.
    const bool credit = m_type->valueOrNull().toString() == kCredit;
    FormSwitch::enable(*this, {BANT::CREDITAMOUNT, BANT::CREDITDESCRIPTION}, credit);
    FormSwitch::enable(*this, {BANT::DEBITAMOUNT, BANT::DEBITDESCRIPTION}, !credit);
}

bool UpdateBankTransactions::beforeSave(Record& r) {
    // The side that does not apply was disabled; what was typed there before the type changed
    // would otherwise count in the statement's totals.
    if (r.get(BANT::ENTRYTYPE) == kCredit) {
        r.set(BANT::DEBITAMOUNT, Money());
        r.set(BANT::DEBITDESCRIPTION, QString());
    } else if (r.get(BANT::ENTRYTYPE) == kDebit) {
        r.set(BANT::CREDITAMOUNT, Money());
        r.set(BANT::CREDITDESCRIPTION, QString());
    }
    // Never refuses the save; a type other than Credit or Debit leaves both sides as typed.
    return true;
}
