/*
 * Wraps a form's text editor for a password field. The constructor masks and sizes the editor and
 * keeps the value the record held when the form was built. store() runs before saving: it writes a
 * hash of what was typed, or puts the kept value back.
 */
#include "PasswordEntry.h"
#include "Credentials.h"
#include "core/Messages.h"
#include "core/PasswordHash.h"
#include "ui/UpdateForm.h"
#include <QLineEdit>

PasswordEntry::PasswordEntry(UpdateForm& form, const QString& prompt, const TextField& field, const QStringList& tip)
    : m_form(form), m_editor(form.addText(prompt, field, tip)), m_field(field), m_stored(form.record().get(field)) {
    QLineEdit* e = m_editor->edit();
    e->setEchoMode(QLineEdit::Password);
    // The width ranges from 20 to 32 average characters, plus 12 pixels.
    e->setMinimumWidth(e->fontMetrics().averageCharWidth() * 20 + 12);
    e->setMaximumWidth(e->fontMetrics().averageCharWidth() * 32 + 12);
}

void PasswordEntry::clear() { m_editor->edit()->clear(); }

bool PasswordEntry::store(Record& record) const {
    const QString typed = record.get(m_field);
    // Ctrl+H brings back the last saved record's password as it is stored: keep it so.
    if (PasswordHash::looksHashed(typed)) return true;
    // Only on change or view does an empty entry restore m_stored. On insert, an empty password is
    // hashed like any other.
    if (typed.isEmpty() && m_form.request() != Request::Insert) {
        record.set(m_field, m_stored);
        return true;
    }
    const QString hash = Credentials::hashFor(typed);
    // An empty hash means hashing failed, and returning false stops the save.
    if (hash.isEmpty()) {
        Messages::show(m_form.windowTitle(), QStringLiteral("The password could not be stored. Please try again."), Messages::Icon::Error);
        return false;
    }
    record.set(m_field, hash);
    return true;
}
