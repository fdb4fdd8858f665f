/*
 * Edits one PCODES record through two text fields, code and place. It has an empty help topic, and
 * its accept button is relabelled OK.
 */
#include "UpdPostalCodes.h"
#include <QPushButton>

FormDefinition UpdPostalCodes::definition() {
    return {QStringLiteral("UpdPostalCodes"), QStringLiteral("Form TelCodes"), QStringLiteral("View Record"), QStringLiteral("Record Will Be Added"),
            QStringLiteral("Record Will Be Changed"), QString(), TableId::PCODES};
}

UpdPostalCodes::UpdPostalCodes(Request request, Record& record, QWidget* parent) : UpdateForm(definition(), request, record, parent) {
    addText(QStringLiteral("&Codes:"), PCO::CODE);
    addText(QStringLiteral("&Where:"), PCO::WHERE);
    acceptButton()->setText(QStringLiteral("&OK"));
}
