#pragma once
#include "PasswordEntry.h"
#include "ui/UpdateForm.h"
#include <memory>

// The form of one user: name, password and the 36 rights, with "All User Rights" to set them
// all at once.
class UpdPassword : public UpdateForm {
    Q_OBJECT
public:
    static FormDefinition definition();
    UpdPassword(Request request, Record& record, QWidget* parent = nullptr);
    static Response edit(Request request, Record& record, QWidget* parent) { return UpdPassword(request, record, parent).run(); }

    OptionEditor* right(const TextField& field) const;

protected:
    void opened() override;
    bool beforeSave(Record& record) override;

private:
    void allRightsChosen();
    std::unique_ptr<PasswordEntry> m_password;
    OptionEditor* m_all = nullptr;
    std::vector<OptionEditor*> m_rights;   // the 35 others
};
