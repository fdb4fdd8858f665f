/*
 * Builds the banking day-book form: a date with a tooltip on its calendar, an amount in the shared
 * amount picture, a description, and the row number, which is added through BookRows like the
 * other day-book forms.
 */
#include "UpdateBanking.h"
#include "BookRows.h"

FormDefinition UpdateBanking::definition() {
    return {QStringLiteral("UpdateBanking"), QStringLiteral("Form Banking"), QStringLiteral("View Record"), QStringLiteral("Add a new record"),
            QStringLiteral("Change record"), QStringLiteral("HELPUPDATEBANKING"), TableId::BANKING};
}

UpdateBanking::UpdateBanking(Request request, Record& record, QWidget* parent) : UpdateForm(definition(), request, record, parent) {
    addDate(QStringLiteral("&Date:"), BAN::Date, {QStringLiteral("Select the calander")});
    addMoney(QStringLiteral("&Amount:"), BAN::Amount, BookRows::kAmountPicture);
    addText(QStringLiteral("&Description:"), BAN::Description);
    BookRows::addNumber(*this, BAN::NUMBER);
}
