#pragma once
#include "core/Globals.h"
#include "core/Record.h"
#include <QStringList>

class TextEditor;
class UpdateForm;

// The password entry of a form over USERS or MAINCON. It is masked and never shows what is
// stored; what is typed is stored as a hash. Left empty when a record is changed, it keeps the
// password the record had.
class PasswordEntry {
public:
    PasswordEntry(UpdateForm& form, const QString& prompt, const TextField& field, const QStringList& tip);
    TextEditor* editor() const { return m_editor; }
    // When the form has opened: the entry starts empty.
    void clear();
    // Before the record is saved; false (with a message) when the password could not be hashed.
    bool store(Record& record) const;

private:
    UpdateForm& m_form;
    TextEditor* m_editor;
    TextField m_field;
    QString m_stored;
};
