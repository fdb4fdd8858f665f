#include "ConfirmationForm.h"
#include "RegisterViews.h"

FormDefinition ConfirmationForm::definition() {
    return {QStringLiteral("UpdConfirmat"), QStringLiteral("Form Confirm"), QStringLiteral("View Record"), QStringLiteral("Record Will Be Added"),
            QStringLiteral("Record Will Be Changed"), QStringLiteral("HelpUpdateConfirmations"), TableId::CONFIRM};
}

ConfirmationForm::ConfirmationForm(Request request, Record& record, QWidget* parent) : UpdateForm(definition(), request, record, parent) {
    addNumber(QStringLiteral("&Number:"), CON::Number, QStringLiteral("@n012"));
    addDate(QStringLiteral("&Date:"), CON::Date);
    addText(QStringLiteral("&Surname:"), CON::Surname);
    addText(QStringLiteral("&Name:"), CON::Name);
    addMemo(QStringLiteral("Memo:"), CON::MEMO);
}

void ConfirmationForm::primeRecord(Record& r) { r.set(CON::Number, RegisterViews::nextNumber(CON::Number)); }
