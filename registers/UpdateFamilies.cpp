/*
 * Lays out the family form: a name field with a hint and a number field. Unlike the other numbered
 * forms here, it does not call numberAtSave.
 */
#include "UpdateFamilies.h"

FormDefinition UpdateFamilies::definition() {
    return {QStringLiteral("UpdateFamilies"), QStringLiteral("Form Families"), QStringLiteral("View Record"), QStringLiteral("Add a new record"),
            QStringLiteral("Change record"), QString(), TableId::FAMILIES};
}

UpdateFamilies::UpdateFamilies(Request request, Record& record, QWidget* parent) : UpdateForm(definition(), request, record, parent) {
    addText(QStringLiteral("&Family Name:"), FAM::FAMILYNAME);
    addHint(QStringLiteral("Enter/Change the name & click Accept"));
    addNumber(QStringLiteral("&Number:"), FAM::NUMBER, QStringLiteral("@n012"));
}
