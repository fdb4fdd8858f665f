/*
 * Builds a labelled drop list of the chart's accounts of one type for an update form. The accounts
 * are fetched once, in the constructor, and the entry whose code matches the record's code is
 * selected. Picking an entry writes its description and code into the form's record and into the
 * code entry, when one has been attached.
 */
#include "AccountDropList.h"
#include "core/Base.h"
#include "core/ErrorManager.h"
#include "core/Query.h"
#include "ui/FieldEditors.h"
#include "ui/UpdateForm.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

std::vector<Record> AccountDropList::accounts(Database& db, const QString& type, Status* st) {
    // Selects the rows whose Type equals type, ordered by the record-number key.
    return Query(db, TableId::CHARTACC).where(Cond::compare(CHA::Type, "=", type)).orderBy(CHA::KEYRECNO).fetch(st);
}

AccountDropList::AccountDropList(UpdateForm* form, const QString& type, const TextField& description, const TextField& code)
    : QWidget(form), m_form(form), m_description(description), m_code(code) {
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* prompt = new QLabel(QStringLiteral("General Ledger Description:"), this);
    m_combo = new QComboBox(this);
    m_combo->setMinimumContentsLength(40);
    prompt->setBuddy(m_combo);
    lay->addWidget(prompt);
    lay->addWidget(m_combo, 1);

    Status st;
    // With no current database the list stays empty. Any error is reported, and the widget is
    // still built.
    if (Database* db = Database::current(&st)) m_accounts = accounts(*db, type, &st);
    BASE::context().errors().report(st);
    const QString current = form->record().get(code);
    int chosen = -1;
    for (size_t i = 0; i < m_accounts.size(); ++i) {
        const Record& a = m_accounts[i];
        // Each entry shows the description padded to 30 characters, two spaces, then the code.
        m_combo->addItem(a.get(CHA::GLDESCRIPTION).leftJustified(30) + QStringLiteral("  ") + a.get(CHA::GLCODE));
        // The first account with the record's code is selected. An empty code selects nothing.
        if (chosen < 0 && !current.isEmpty() && a.get(CHA::GLCODE) == current) chosen = int(i);
    }
    m_combo->setCurrentIndex(chosen);
    // With no match the list shows no selection, and the placeholder displays the description
    // stored in the record.
    if (chosen < 0) m_combo->setPlaceholderText(form->record().get(description));
    m_combo->setEnabled(!form->viewOnly());
    connect(m_combo, &QComboBox::activated, this, &AccountDropList::choose);
}

void AccountDropList::choose(int index) {
    // Indexes outside the loaded accounts, including -1, change nothing.
    if (index < 0 || size_t(index) >= m_accounts.size()) return;
    const Record& a = m_accounts[size_t(index)];
    m_combo->setCurrentIndex(index);
    m_form->record().set(m_description, a.get(CHA::GLDESCRIPTION));
    m_form->record().set(m_code, a.get(CHA::GLCODE));
    if (m_codeEditor) m_codeEditor->edit()->setText(a.get(CHA::GLCODE));
}
