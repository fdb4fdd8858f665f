#include "UpdContacts.h"
#include "core/Messages.h"
#include "RegisterViews.h"
#include <QLineEdit>

FormDefinition UpdContacts::definition() {
    return {QStringLiteral("UpdContacts"), QStringLiteral("Form TNum"), QStringLiteral("View Record"), QStringLiteral("Add a new contact record"),
            QStringLiteral("Change highlighted contact record"), QStringLiteral("HelpUpdateContacts"), TableId::TNUM};
}

UpdContacts::UpdContacts(Request request, Record& record, QWidget* parent) : UpdateForm(definition(), request, record, parent) {
    addNumber(QStringLiteral("Number:"), TNU::NUMBER, QStringLiteral("@n06"));
    m_name = addText(QStringLiteral("&Name:"), TNU::Name);
    addText(QStringLiteral("&Tel Number:"), TNU::WorkTelNumber);
    addText(QStringLiteral("Home Tel Number:"), TNU::HomeTelNumber);
    addText(QStringLiteral("Fax Number:"), TNU::FaxNumber);
    addText(QStringLiteral("Cell Number:"), TNU::CellNumber);
    addText(QStringLiteral("Contact Person:"), TNU::ContactPerson);
    addText(QStringLiteral("Email Address:"), TNU::EmailAddress);
    addText(QStringLiteral("PO Box:"), TNU::POBox);
    addText(QStringLiteral("Post Office:"), TNU::PostOffice);
    addText(QStringLiteral("Postal Code:"), TNU::PostalCode);
    addMemo(QStringLiteral("&Memo:"), TNU::THEMEMO);
}

void UpdContacts::primeRecord(Record& r) { r.set(TNU::NUMBER, RegisterViews::nextNumber(TNU::NUMBER)); }

bool UpdContacts::beforeSave(Record& r) {
    if (!r.get(TNU::Name).trimmed().isEmpty()) return true;
    Messages::show(QStringLiteral("Contact name not entered"), QStringLiteral("You have to enter a contact name as this is a required field!"),
                   Messages::Icon::Warning);
    m_name->edit()->setFocus();
    return false;
}
