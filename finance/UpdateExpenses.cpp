/*
 * Builds the expense day-book form. The account is picked from a drop list limited to the expense
 * type, and the list is bound to the row's GL description and GL code. The amount uses the shared
 * picture, and the row number is added through BookRows.
 */
#include "UpdateExpenses.h"
#include "AccountDropList.h"
#include "BookRows.h"

FormDefinition UpdateExpenses::definition() {
    return {QStringLiteral("UpdateExpenses"), QStringLiteral("Form Expences"), QStringLiteral("View Record"), QStringLiteral("Add a new record"),
            QStringLiteral("Change record"), QStringLiteral("HELPUPDATEEXPENSES"), TableId::EXPENCES};
}

UpdateExpenses::UpdateExpenses(Request request, Record& record, QWidget* parent) : UpdateForm(definition(), request, record, parent) {
    addDate(QStringLiteral("&Date:"), EXS::Date);
    // The payment mode is one of three fixed options.
    addOptions(QStringLiteral("&Mode"), EXS::Mode, {QStringLiteral("Cheque"), QStringLiteral("Cash"), QStringLiteral("Electronic")});
    addText(QStringLiteral("&Purchased From:"), EXS::Reason);
    addMoney(QStringLiteral("&Amount:"), EXS::Amount, BookRows::kAmountPicture);
    // The drop list receives the GL code editor only after that editor exists; the editor is
    // placed below the list.
    auto* list = new AccountDropList(this, BookRows::kExpenseType, EXS::GLDESCRIPTION, EXS::GLCODE);
    addWidget(list);
    list->setCodeEditor(addText(QStringLiteral("General Ledger Code:"), EXS::GLCODE));
    BookRows::addNumber(*this, EXS::NUMBER);
}
