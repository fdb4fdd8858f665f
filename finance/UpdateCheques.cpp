/*
 * Builds the cheque day-book form: the row number through BookRows first, then the date, cheque
 * number, payee, amount in the shared amount picture, and reason. It has no logic beyond placing
 * these entries.
 */
#include "UpdateCheques.h"
#include "BookRows.h"

FormDefinition UpdateCheques::definition() {
    return {QStringLiteral("UpdateCheques"), QStringLiteral("Form Cheques"), QStringLiteral("View Record"), QStringLiteral("Add a new record"),
            QStringLiteral("Change record"), QStringLiteral("HELPUPDATECHEQUES"), TableId::CHEQUES};
}

UpdateCheques::UpdateCheques(Request request, Record& record, QWidget* parent) : UpdateForm(definition(), request, record, parent) {
    BookRows::addNumber(*this, CHE::NUMBER);
    addDate(QStringLiteral("&Date:"), CHE::Date);
    // The cheque number is a text entry, not a number field.
    addText(QStringLiteral("Cheque Number:"), CHE::ChequeNumber);
    addText(QStringLiteral("&Issued To:"), CHE::IssuedTo);
    addMoney(QStringLiteral("&Amount:"), CHE::Amount, BookRows::kAmountPicture);
    addText(QStringLiteral("&Reason:"), CHE::Reason);
}
