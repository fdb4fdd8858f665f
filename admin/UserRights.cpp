/*
 * Holds the user-rights table, in which each entry pairs a USERS field with a Globals member and a
 * label. all() gives the storage order, and screenOrder() reorders it by label for the browse
 * details. copyToGlobals, setAll and fillBlanks walk all(): they copy a user's rights into the
 * globals, set every right to Yes or No, or fill blanks with No.
 */
#include "UserRights.h"

namespace UserRights {

// These are the only two values that setAll and fillBlanks write.
QString yes() { return QStringLiteral("Yes"); }
QString no() { return QStringLiteral("No"); }

const std::vector<UserRight>& all() {
    // Three globals carry older names than their fields: CONFIRMATION, PARISHIONERSUSERS and
    // INACTIVEASSETREGSITER (sic); the screens read them under those names.
    static const std::vector<UserRight> rights = {
        {USE::BACKUP, &Globals::BACKUP, "Backup"},
        {USE::BANKING, &Globals::BANKING, "Banking"},
        {USE::BAPTISM, &Globals::BAPTISM, "Baptism"},
        {USE::BIRTHDAYS, &Globals::BIRTHDAYS, "Birthdays"},
        {USE::CHEQUES, &Globals::CHEQUES, "Cheques"},
        {USE::CONFIRMATIONS, &Globals::CONFIRMATION, "Confirmation"},
        {USE::CONTACTS, &Globals::CONTACTS, "Contacts"},
        {USE::EXPENSES, &Globals::EXPENSES, "Expenses"},
        {USE::INCOME, &Globals::INCOME, "Income"},
        {USE::LETTERS, &Globals::LETTERS, "Letters"},
        {USE::MARRIAGES, &Globals::MARRIAGES, "Marriages"},
        {USE::PARISHIONERS, &Globals::PARISHIONERSUSERS, "Parishioners"},
        {USE::PLEDGES, &Globals::PLEDGES, "Pledges"},
        {USE::SERMONS, &Globals::SERMONS, "Sermons"},
        {USE::SETUP, &Globals::SETUP, "Setup"},
        {USE::STAFF, &Globals::STAFF, "Staff"},
        {USE::TASKS, &Globals::TASKS, "Tasks"},
        {USE::USERRIGHTS, &Globals::USERRIGHTS, "User Rigts"},
        {USE::ALLRIGHTS, &Globals::ALLRIGHTS, "All"},
        {USE::PRINTPARISHIONERS, &Globals::PRINTPARISHIONERS, "Print Parishioners"},
        {USE::PRINTTASKS, &Globals::PRINTTASKS, "Print Tasks"},
        {USE::PRINTBAPTISMS, &Globals::PRINTBAPTISMS, "Print Baptisms"},
        {USE::PRINTCONFIRMATIONS, &Globals::PRINTCONFIRMATIONS, "Print Confirmations"},
        {USE::PRINTMARRIAGES, &Globals::PRINTMARRIAGES, "Print Marriages"},
        {USE::PRINTCONTACTS, &Globals::PRINTCONTACTS, "Print Contacts"},
        {USE::PRINTFINANCIALS, &Globals::PRINTFINANCIALS, "Print Financials"},
        {USE::PRINTEMPLOYEES, &Globals::PRINTEMPLOYEES, "Print Employees"},
        {USE::PRINTSALARIES, &Globals::PRINTSALARIES, "Print Salaries"},
        {USE::PRINTPLEDGES, &Globals::PRINTPLEDGES, "Print Pledges"},
        {USE::WARDS, &Globals::WARDS, "Wards"},
        {USE::BANKTRANSACTIONS, &Globals::BANKTRANSACTIONS, "Bank/Transactions"},
        {USE::ACTIVEASSETREGISTER, &Globals::ACTIVEASSETREGISTER, "Active Assets"},
        {USE::INACTIVEASSETREGISTER, &Globals::INACTIVEASSETREGSITER, "Inactive Assets"},
        {USE::PETTYCASH, &Globals::PETTYCASH, "Petty Cash"},
        {USE::PRINTGENERALLEDGER, &Globals::PRINTGENERALLEDGER, "Print GenLedger"},
        {USE::PRINTTRIALBALANCE, &Globals::PRINTTRIALBALANCE, "Print Trial Balance"},
    };
    return rights;
}

const std::vector<UserRight>& screenOrder() {
    // The lambda runs once, on the first call.
    static const std::vector<UserRight> ordered = [] {
        // Labels are matched against all() by exact text. A label missing from all() is dropped, a
        // label listed twice appears twice, and a right left out of this list does not appear.
        // With six details to a row in MyPassword, the first row reads Banking to Cheques.
        const char* order[] = {"Banking", "Print Tasks", "Baptism", "Birthdays", "Print Baptisms", "Cheques",
                               "Print Confirmations", "Confirmation", "Contacts", "Print Marriages", "Expenses",
                               "Income", "Print Contacts", "Active Assets", "User Rigts", "Sermons", "Petty Cash",
                               "Setup", "Print GenLedger", "Letters", "Print Financials", "Marriages", "Wards",
                               "Print Employees", "Staff", "Print Trial Balance", "Bank/Transactions", "Tasks",
                               "Parishioners", "All", "Backup", "Print Parishioners", "Print Pledges", "Pledges",
                               "Inactive Assets", "Print Salaries"};
        std::vector<UserRight> out;
        // For each label in order, the whole table is scanned, which is 36 × 36 comparisons, done
        // once.
        for (const char* label : order)
            for (const UserRight& r : all())
                if (qstrcmp(r.label, label) == 0) out.push_back(r);
        return out;
    }();
    return ordered;
}

void copyToGlobals(const Record& user) {
    Globals& g = GLO;
    // g.*r.global assigns through the pointer to member, which selects the entry's own global.
    // Globals::fit fits each value to width 3, the width that "Yes" exactly fills.
    for (const UserRight& r : all()) g.*r.global = Globals::fit(user.get(r.field), 3);
}

void setAll(Record& user, bool granted) {
    // ALLRIGHTS is included, so the All flag follows the same value.
    for (const UserRight& r : all()) user.set(r.field, granted ? yes() : no());
}

void fillBlanks(Record& user) {
    // Only empty fields are set, and rights that already hold a value are left as they are.
    for (const UserRight& r : all())
        if (user.get(r.field).isEmpty()) user.set(r.field, no());
}

}  // namespace UserRights
