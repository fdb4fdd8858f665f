/*
 * Builds "Form Confirm" over the CONFIRM table with number, date, surname, name and memo fields;
 * numberAtSave is tied to CON::Number right after that field is added.
 */
#include "ConfirmationForm.h"

FormDefinition ConfirmationForm::definition() {
    return {QStringLiteral("UpdConfirmat"), QStringLiteral("Form Confirm"), QStringLiteral("View Record"), QStringLiteral("Record Will Be Added"),
            QStringLiteral("Record Will Be Changed"), QStringLiteral("HelpUpdateConfirmations"), TableId::CONFIRM};
}

ConfirmationForm::ConfirmationForm(Request request, Record& record, QWidget* parent) : UpdateForm(definition(), request, record, parent) {
    addNumber(QStringLiteral("&Number:"), CON::Number, QStringLiteral("@n012"));
    numberAtSave(CON::Number);
    addDate(QStringLiteral("&Date:"), CON::Date);
    addText(QStringLiteral("&Surname:"), CON::Surname);
    addText(QStringLiteral("&Name:"), CON::Name);
    addMemo(QStringLiteral("Memo:"), CON::MEMO);
}

