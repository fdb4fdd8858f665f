/*
 * Lays out the sermon form over two columns: first the date, attendance, theme and readings, then
 * the collect, the sermon text and its number. The number field is handed to numberAtSave.
 */
#include "UpdateSermons.h"

FormDefinition UpdateSermons::definition() {
    return {QStringLiteral("UpdateSermons"), QStringLiteral("Form Sermon"), QStringLiteral("View Record"), QStringLiteral("Add a new record"),
            QStringLiteral("Change existing record"), QStringLiteral("HelpUpdateSermons"), TableId::SERMON};
}

UpdateSermons::UpdateSermons(Request request, Record& record, QWidget* parent) : UpdateForm(definition(), request, record, parent) {
    // An ampersand in a label marks its Alt-key mnemonic; "The Collect:" has none.
    addDate(QStringLiteral("&Date:"), SER::DATE);
    addNumber(QStringLiteral("&Attendance:"), SER::ATTENDANCE, QStringLiteral("@N_4"));
    addMemo(QStringLiteral("&Theme:"), SER::THEME);
    addMemo(QStringLiteral("&First Reading:"), SER::FIRSTREADING);
    addMemo(QStringLiteral("&Second Reading:"), SER::SECONDREADING);
    addMemo(QStringLiteral("&Third Reading:"), SER::GOSPELREADING);
    newColumn();
    addMemo(QStringLiteral("The Collect:"), SER::THECOLLECT);
    addMemo(QStringLiteral("&Sermon:"), SER::SERMON);
    addNumber(QStringLiteral("&Number:"), SER::Number, QStringLiteral("@n06"));
    numberAtSave(SER::Number);
}

