/*
 * Builds the form over MAINCON for one manager, made up of the manager's name and a password
 * entry. The header routes opened and beforeSave through that entry.
 */
#include "UpdateManagers.h"

FormDefinition UpdateManagers::definition() {
    return {QStringLiteral("UpdateManagers"), QStringLiteral("Update the Manager File"), QStringLiteral("View Record"), QStringLiteral("Add new record"),
            QStringLiteral("Change record"), QStringLiteral("HelpUpdateManagers"), TableId::MAINCON};
}

UpdateManagers::UpdateManagers(Request request, Record& record, QWidget* parent) : UpdateForm(definition(), request, record, parent) {
    addText(QStringLiteral("Manager:"), MAI::MANAGER);
    // The password gets no tip, hence the empty list.
    m_password = std::make_unique<PasswordEntry>(*this, QStringLiteral("Passwd:"), MAI::PASSWD, QStringList{});
}
