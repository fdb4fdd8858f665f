/*
 * Lays out the contact form. Before saving, it checks the record with RecordRules::contact and
 * turns any failure into a warning with a focus move, a plain warning, or an error report. It
 * returns false on every failure, so nothing is saved.
 */
#include "UpdContacts.h"
#include "core/Messages.h"
#include "RecordRules.h"
#include "core/Base.h"
#include "core/ErrorManager.h"
#include <QLineEdit>

FormDefinition UpdContacts::definition() {
    return {QStringLiteral("UpdContacts"), QStringLiteral("Form TNum"), QStringLiteral("View Record"), QStringLiteral("Add a new contact record"),
            QStringLiteral("Change highlighted contact record"), QStringLiteral("HelpUpdateContacts"), TableId::TNUM};
}

UpdContacts::UpdContacts(Request request, Record& record, QWidget* parent) : UpdateForm(definition(), request, record, parent) {
    addNumber(QStringLiteral("Number:"), TNU::NUMBER, QStringLiteral("@n06"));
    numberAtSave(TNU::NUMBER);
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

bool UpdContacts::beforeSave(Record& r) {
    Status st;
    Database* db = Database::current(&st);
    // With no database, st keeps the status Database::current set, and it ends up in one of the
    // branches below.
    if (db) st = RecordRules::contact(*db, r);
    if (st.ok()) return true;
    // The missing-name case is recognised by comparing message text with
    // RecordRules::contactNameMissing(). The two must stay identical, or the case falls through to
    // the general error report.
    if (st.message() == RecordRules::contactNameMissing()) {
        Messages::show(QStringLiteral("Contact name not entered"), st.message(), Messages::Icon::Warning);
        m_name->edit()->setFocus();
    } else if (st.code() == Status::Duplicate) {
        Messages::show(QStringLiteral("Contact not saved"), st.message(), Messages::Icon::Warning);
    } else {
        BASE::context().errors().report(st);
    }
    return false;
}
