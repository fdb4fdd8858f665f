/*
 * Lays out the postal-code form on the PSCODES table: a record number handed to numberAtSave, then
 * text fields for town, street code, business code and area, with the Accept button relabelled OK.
 */
#include "UpdatePostalCodesNew.h"
#include <QPushButton>

FormDefinition UpdatePostalCodesNew::definition() {
    return {QStringLiteral("UpdatePostalCodesNew"), QStringLiteral("Form PSCodes"), QStringLiteral("View Record"), QStringLiteral("Record Will Be Added"),
            QStringLiteral("Record Will Be Changed"), QStringLiteral("HepUpdatePostalCodesx"), TableId::PSCODES};
}

UpdatePostalCodesNew::UpdatePostalCodesNew(Request request, Record& record, QWidget* parent) : UpdateForm(definition(), request, record, parent) {
    addNumber(QStringLiteral("&Rec No:"), PSC::RECNO, QStringLiteral("@N_12"));
    numberAtSave(PSC::RECNO);
    addText(QStringLiteral("&Town:"), PSC::TOWN);
    addText(QStringLiteral("&Street Code:"), PSC::SCODE);
    addText(QStringLiteral("&Business Code:"), PSC::BCODE);
    addText(QStringLiteral("&Area:"), PSC::AREA);
    // The ampersand makes Alt+O the button's keyboard shortcut in Qt.
    acceptButton()->setText(QStringLiteral("&OK"));
}

