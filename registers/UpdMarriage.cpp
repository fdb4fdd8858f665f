/*
 * Lays out the marriage form field by field in display order, with the record number last and
 * numberAtSave applied to it. There is no save override, so UpdateForm's own write stores the
 * record.
 */
#include "UpdMarriage.h"

FormDefinition UpdMarriage::definition() {
    return {QStringLiteral("UpdMarriage"), QStringLiteral("Form Marriage"), QStringLiteral("View Record"), QStringLiteral("Record Will Be Added"),
            QStringLiteral("Record Will Be Changed"), QStringLiteral("HelpUpdateMarriages"), TableId::MARRIAGE};
}

UpdMarriage::UpdMarriage(Request request, Record& record, QWidget* parent) : UpdateForm(definition(), request, record, parent) {
    addDate(QStringLiteral("&Date:"), MAR::Date);
    addText(QStringLiteral("&Bride Surname:"), MAR::BrideSurname);
    addText(QStringLiteral("&Bride Names:"), MAR::BrideNames);
    addText(QStringLiteral("&Bride ID:"), MAR::BrideID);
    addText(QStringLiteral("&Groom Surname:"), MAR::GroomSurname);
    addText(QStringLiteral("&Groom Names:"), MAR::GroomNames);
    addText(QStringLiteral("&Groom ID:"), MAR::GroomID);
    addText(QStringLiteral("&Priest:"), MAR::PRIEST);
    // The type can only be one of the two listed values, "ANC" or "ICP".
    addOptions(QStringLiteral("&Type Of Marr"), MAR::TypeOfMarr, {QStringLiteral("ANC"), QStringLiteral("ICP")});
    addMemo(QStringLiteral("Memo:"), MAR::MEMO);
    addNumber(QStringLiteral("&Number:"), MAR::NUMBER, QStringLiteral("@n012"));
    numberAtSave(MAR::NUMBER);
}

