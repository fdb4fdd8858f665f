#pragma once
#include "core/Database.h"
#include <QWidget>

class QComboBox;
class TextEditor;
class UpdateForm;

// "General Ledger Description:": the accounts of one type from the chart, to book a row to.
// Choosing one copies its description and code into the form's record; the code entry beside
// it shows the copy. A code typed by hand is kept as typed and leaves the description alone.
class AccountDropList : public QWidget {
    Q_OBJECT
public:
    // type: "1" income accounts, "2" expense accounts.
    AccountDropList(UpdateForm* form, const QString& type, const TextField& description, const TextField& code);
    void setCodeEditor(TextEditor* editor) { m_codeEditor = editor; }   // the entry beside the list
    QComboBox* combo() const { return m_combo; }
    void choose(int index);   // what picking an entry does

    // The chart's accounts of one type, in record order.
    static std::vector<Record> accounts(Database& db, const QString& type, Status* st);

private:
    UpdateForm* m_form;
    TextField m_description;
    TextField m_code;
    TextEditor* m_codeEditor = nullptr;
    QComboBox* m_combo;
    std::vector<Record> m_accounts;
};
