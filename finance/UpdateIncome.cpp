/*
 * Builds the income day-book form. The account is picked from a drop list limited to the income
 * type, and the list is bound to the row's GL description and GL code. The form has an amount, the
 * payer, and the row number through BookRows.
 */
#include "UpdateIncome.h"
#include "AccountDropList.h"
#include "BookRows.h"
#include <QPushButton>

FormDefinition UpdateIncome::definition() {
    return {QStringLiteral("UpdateIncome"), QStringLiteral("Form Income"), QStringLiteral("View Record"), QStringLiteral("Add a new record"),
            QStringLiteral("Change record"), QStringLiteral("HELPUPDATEINCOME"), TableId::INCOME};
}

UpdateIncome::UpdateIncome(Request request, Record& record, QWidget* parent) : UpdateForm(definition(), request, record, parent) {
    addDate(QStringLiteral("&Date:"), INK::Date, {QStringLiteral("Click for the calander")});
    addMoney(QStringLiteral("&Amount:"), INK::Amount, BookRows::kAmountPicture);
    addText(QStringLiteral("&Received From:"), INK::ReceivedFrom);
    // The list is created first; the code editor is made later and handed to it with
    // setCodeEditor().
    auto* list = new AccountDropList(this, BookRows::kIncomeType, INK::GLDESCRIPTION, INK::GLCODE);
    addWidget(list);
    list->setCodeEditor(addText(QStringLiteral("General Ledger Code:"), INK::GLCODE));
    BookRows::addNumber(*this, INK::NUMBER);
    // The accept button on this form reads "OK".
    acceptButton()->setText(QStringLiteral("&OK"));
}
