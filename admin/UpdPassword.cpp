/*
 * Builds the user form over USERS. It has the name, a password entry, an All User Rights option,
 * and one Yes/No option for every other right, laid out in columns. opened() fills blank rights
 * with No and empties the password entry. Choosing All User Rights copies its value into every
 * right. beforeSave hands the record to PasswordEntry::store, whose false stops the save.
 */
#include "UpdPassword.h"
#include "UserRights.h"

namespace {
// A right is a printout right when its field's name starts with "PRINT", such as a field named
// PRINTTASKS.
bool isPrintout(const UserRight& r) { return r.field.def().name.startsWith(QLatin1String("PRINT")); }
const QStringList kYesNo = {QStringLiteral("Yes"), QStringLiteral("No")};
}  // namespace

FormDefinition UpdPassword::definition() {
    return {QStringLiteral("UpdPassword"), QStringLiteral("Update the Users File"), QStringLiteral("View Record"), QStringLiteral("Add a record"),
            QStringLiteral("Change record"), QStringLiteral("HelpUpdateUsers"), TableId::USERS};
}

UpdPassword::UpdPassword(Request request, Record& record, QWidget* parent) : UpdateForm(definition(), request, record, parent) {
    addText(QStringLiteral("User Name:"), USE::USERNAME, {QStringLiteral("The username")});
    m_password = std::make_unique<PasswordEntry>(*this, QStringLiteral("Password:"), USE::USERPASSWD, QStringList{QStringLiteral("The user password")});
    m_all = addOptions(QStringLiteral("All User Rights"), USE::ALLRIGHTS, kYesNo,
                       {QStringLiteral("This wil give this user "), QStringLiteral("All Rights in the system")});
    addHint(QStringLiteral("If this user must have ALL USER RIGHTS in the system,\nclick on Yes and all rights will be allocated."));
    connect(m_all, &FieldEditor::edited, this, &UpdPassword::allRightsChosen);

    // The rights in five short columns, so that the form fits a laptop's screen: three of what
    // the user may do, two of what he may print.
    std::vector<UserRight> doing, printing;
    for (const UserRight& r : UserRights::all()) {
        // ALLRIGHTS already has its own option above, so it stays out of the columns.
        if (r.field.index == USE::i_ALLRIGHTS) continue;
        (isPrintout(r) ? printing : doing).push_back(r);
    }
    auto columns = [this](const std::vector<UserRight>& rights, int count, const QString& heading) {
        // This is ceiling division. For example, 23 rights in 3 columns give (23 + 2) / 3 = 8 per
        // column, so the columns hold 8, 8 and 7.
        const size_t perColumn = (rights.size() + size_t(count) - 1) / size_t(count);
        for (size_t i = 0; i < rights.size(); ++i) {
            // A new column starts at i = 0, perColumn, 2·perColumn and so on. Only the group's
            // first column carries the heading.
            if (i % perColumn == 0) {
                newColumn();
                addHeading(i == 0 ? heading : QString());
            }
            m_rights.push_back(addOptions(QString::fromLatin1(rights[i].label), rights[i].field, kYesNo));
        }
    };
    columns(doing, 3, QStringLiteral("THE RIGHTS A USER WILL HAVE"));
    columns(printing, 2, QStringLiteral("PRINTOUT RIGHTS"));
}

OptionEditor* UpdPassword::right(const TextField& field) const {
    // All User Rights lives in m_all, outside m_rights. Rights are matched by field index, and a
    // field that matches none gives nullptr.
    if (field.index == USE::i_ALLRIGHTS) return m_all;
    for (OptionEditor* e : m_rights)
        if (e->field().index == field.index) return e;
    return nullptr;
}

void UpdPassword::opened() {
    // A right never set reads as "No", and shows so.
    for (OptionEditor* e : m_rights)
        if (e->valueOrNull().toString().isEmpty()) e->choose(UserRights::no());
    if (m_all->valueOrNull().toString().isEmpty()) m_all->choose(UserRights::no());
    // The entry starts empty. Left so on a change, it keeps the stored password.
    m_password->clear();
}

void UpdPassword::allRightsChosen() {
    const QString v = m_all->valueOrNull().toString();
    // An empty value leaves the rights alone. "Yes" or "No" is copied into every right in
    // m_rights.
    if (v.isEmpty()) return;
    for (OptionEditor* e : m_rights) e->choose(v);
}

bool UpdPassword::beforeSave(Record& record) { return m_password->store(record); }
