/*
 * The ward form: a number and a description on the WARDS table.
 */
#include "UpdateWards.h"
#include "RecordRules.h"

FormDefinition UpdateWards::definition() {
    return {QStringLiteral("UpdateWards"), QStringLiteral("Form Wards"), QStringLiteral("View Record"), QStringLiteral("Add new record"),
            QStringLiteral("Change record"), QString(), TableId::WARDS};
}

UpdateWards::UpdateWards(Request request, Record& record, QWidget* parent) : UpdateForm(definition(), request, record, parent) {
    // setRange on the returned editor keeps the number between kLowestWard and kHighestWard, the
    // same upper limit the parishioner form puts on its ward field.
    addNumber(QStringLiteral("&Number:"), WAR::NUMBER, QStringLiteral("@n03"))->setRange(RecordRules::kLowestWard, RecordRules::kHighestWard);
    addText(QStringLiteral("&Description:"), WAR::DESCRIPTION);
    addHint(QStringLiteral("Enter/Change the name & click Accept"));
}
