/*
 * Edits one TCODES record through a code field and a place field, each with a short description.
 * It has an empty help topic, and its accept button is relabelled OK.
 */
#include "UpdTelCodes.h"
#include <QPushButton>

FormDefinition UpdTelCodes::definition() {
    return {QStringLiteral("UpdTelCodes"), QStringLiteral("Form TelCodes"), QStringLiteral("View Record"), QStringLiteral("Record Will Be Added"),
            QStringLiteral("Record Will Be Changed"), QString(), TableId::TCODES};
}

UpdTelCodes::UpdTelCodes(Request request, Record& record, QWidget* parent) : UpdateForm(definition(), request, record, parent) {
    // The third argument is a list of description lines for the field.
    addText(QStringLiteral("&Code:"), TCO::CODE, {QStringLiteral("Area code")});
    addText(QStringLiteral("&Where:"), TCO::WHERE, {QStringLiteral("Town")});
    acceptButton()->setText(QStringLiteral("&OK"));
}
