/*
 * Declares the manager form. opened() empties the password entry, and beforeSave() lets the entry
 * hash what was typed, refusing the save when hashing fails.
 */
#pragma once
#include "PasswordEntry.h"
#include "ui/UpdateForm.h"
#include <memory>

// One administrator: his name and password.
class UpdateManagers : public UpdateForm {
    Q_OBJECT
public:
    static FormDefinition definition();
    UpdateManagers(Request request, Record& record, QWidget* parent = nullptr);
    // Builds a temporary form and runs it. Managers hands this function to setUpdateForm.
    static Response edit(Request request, Record& record, QWidget* parent) { return UpdateManagers(request, record, parent).run(); }

protected:
    void opened() override { m_password->clear(); }
    bool beforeSave(Record& record) override { return m_password->store(record); }

private:
    // Created in the constructor, before opened or beforeSave can run.
    std::unique_ptr<PasswordEntry> m_password;
};
