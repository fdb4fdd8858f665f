/*
 * Describes the program's whole menu bar as a tree of MenuItem values, built by small helpers for
 * procedure commands, frame commands, separators and submenus. MenuPlan::bar hands the tree to
 * MainFrame, which walks it in order to create the menus and actions. Each entry's target is
 * either a procedure name passed to Procedures::start or a command name matched in
 * MainFrame::runFrameCommand. An optional right points at a QString member of Globals, and
 * MainFrame hides a guarded entry or submenu whenever that member reads "No". Hints become the
 * actions' status tips, which appear in the status bar while a menu is open.
 */
#include "MenuPlan.h"

namespace {
using Kind = MenuItem::Kind;
using Right = QString Globals::*;

// The procedure name becomes the action's target: MainFrame disables the entry unless
// Procedures::exists knows that name, and starts it by the same name. A null right, the default,
// leaves the entry out of MainFrame's guarded list, so user rights never hide it. All strings are
// read as UTF-8, which keeps non-ASCII text such as the ellipsis in "Deleted records…" intact.
MenuItem cmd(const char* text, const char* procedure, Right right = nullptr, const char* hint = "") {
    return {Kind::Command, QString::fromUtf8(text), QString::fromUtf8(hint), QString::fromUtf8(procedure), right, {}};
}
// Frame entries carry no right, so they are never hidden; their command string must match one of
// the names tested in MainFrame::runFrameCommand, and a name matched there by none of its branches
// does nothing when chosen.
MenuItem frame(const char* text, const char* command, const char* hint = "") {
    return {Kind::Frame, QString::fromUtf8(text), QString::fromUtf8(hint), QString::fromUtf8(command), nullptr, {}};
}
// Only the kind matters here: MainFrame::build adds a separator for it and reads none of the empty
// fields.
MenuItem sep() { return {Kind::Separator, {}, {}, {}, nullptr, {}}; }
// The children are moved into the item rather than copied. A right given here guards the submenu's
// own menu action, so hiding it hides every entry beneath it at once.
MenuItem sub(const char* text, std::vector<MenuItem> children, Right right = nullptr) {
    return {Kind::Submenu, QString::fromUtf8(text), {}, {}, right, std::move(children)};
}
// A separator between every two entries.
std::vector<MenuItem> spaced(std::vector<MenuItem> items) {
    // Because the list is taken by value, its items can be moved into the result without touching
    // the caller's copy.
    std::vector<MenuItem> out;
    for (MenuItem& i : items) {
        // The check skips the first item, so separators only ever fall between entries: A, B, C
        // becomes A, sep, B, sep, C, with none at either end. A single item comes back alone, and
        // an empty list stays empty.
        if (!out.empty()) out.push_back(sep());
        out.push_back(std::move(i));
    }
    return out;
}
}  // namespace

namespace MenuPlan {

// The plan is a function-local static, so it is built once on the first call and the returned
// reference stays valid for the whole run. Order matters: MainFrame keeps the first action per
// target, so "GetDateRangeForPledges", listed under Reports › Parishioners and again under Reports
// › Pledges, is found by action() as the Parishioners entry.
const std::vector<MenuItem>& bar() {
    static const std::vector<MenuItem> plan = {
        sub("&File", {frame("&Print Setup ...", "PrintSetup", "Setup printer"), sep(),
                      frame("E&xit", "Exit", "Exit this application")}),
        sub("&Edit", {frame("Cu&t", "Cut", "Cut Selection To Clipboard"),
                      frame("&Copy", "Copy", "Copy Selection To Clipboard"),
                      frame("&Paste", "Paste", "Paste From Clipboard")}),
        sub("&Parishioners",
            {cmd("&Active", "ActiveParishioners", nullptr, "Browse Parishn"), sep(), cmd("&Inactive", "InactiveParishioners")},
            &Globals::PARISHIONERSUSERS),
        cmd("&ToDo", "ToDoNew", &Globals::TASKS),
        sub("&Events", {cmd("&Baptism", "Baptism", &Globals::BAPTISM), sep(),
                        cmd("Confirmation", "Confirmation", &Globals::CONFIRMATION), sep(),
                        cmd("&Marriage", "Marriage", &Globals::MARRIAGES), sep(),
                        cmd("&Sermons", "Sermons", &Globals::SERMONS)}),
        cmd("&Contacts", "Contacts", &Globals::CONTACTS),
        sub("&Correspondence", {cmd("&Create Letters", "Letters", &Globals::LETTERS), sep(),
                                cmd("&SA PostalCodes", "PostalCodesNew"), sep(),
                                cmd("&SA Telephone Codes", "SATelCodes"), sep()}),
        cmd("&Financial", "FinancialMenu"),
        sub("&Maintenance", {cmd("&Chart of Accounts", "ChartOfAccounts"), sep(),
                             cmd("&Setup Basic Settings", "Defaults", &Globals::SETUP), sep(),
                             cmd("&Setup Families", "Families"), sep(),
                             cmd("&Setup Wards", "Wards", &Globals::WARDS), sep(),
                             cmd("&Setup Users", "ChangePassword", &Globals::USERRIGHTS), sep(),
                             cmd("&Backup To Flash Drive", "BackupWindow", &Globals::BACKUP), sep(),
                             cmd("&Restore From Flash Drive", "RestoreWindow"), sep(),
                             cmd("&Deleted records\u2026", "DeletedRecords", &Globals::USERRIGHTS)}),
        sub("&Window", {frame("T&ile", "Tile", "Arrange multiple opened windows"),
                        frame("&Cascade", "Cascade", "Arrange multiple opened windows"),
                        frame("&Arrange Icons", "ArrangeIcons", "Arrange the icons for minimized windows")}),
        sub("&Reports",
            {sub("&Parishioners",
                 spaced({cmd("&Parishioner Listing", "PrintParishionerListing"),
                         cmd("&Print Tagged Parishioners", "PrintTaggedParishioners"),
                         cmd("&Print Male Parishioners", "PrintMaleParishioners"),
                         cmd("&Print Female Parishioners", "PrintFemaleParishioners"),
                         cmd("&Parishioners By Birth Dates", "PrnParishionerByBirthDate"),
                         cmd("&Parishioner Tel Numbers", "PrnTelNumbers"),
                         cmd("&Print Parishioners by Families", "PrintFamilyTree"),
                         cmd("&Pledges By Date Range", "GetDateRangeForPledges"),
                         cmd("&Print Parishioners By Ward Name", "GetWardName"),
                         cmd("&Print a Dedication Form", "GetInfoForDedicationForm")}),
                 &Globals::PRINTPARISHIONERS),
             sub("&To Do Tasks", {cmd("Print All Undone Tasks", "PrintActiveTasks"), sep(),
                                  cmd("&Print All Tagged Tasks", "PrnTaggedTasks")},
                 &Globals::PRINTTASKS),
             sub("&Baptisms",
                 spaced({cmd("&Print All Baptisms", "PrintAllBaptisms"), cmd("&Print Tagged Baptisms", "PrintAllTaggedBaptisms"),
                         cmd("&Print Tagged Certificates", "PrintBaptismCertificate"), cmd("&Print By Date Range", "GetBapDR")}),
                 &Globals::PRINTBAPTISMS),
             sub("&Confirmations",
                 spaced({cmd("&Print All Confirmations", "PrintAllConfirmations"),
                         cmd("&Print Tagged Confirmations", "PrintTaggedConfirmations"),
                         cmd("&Print Tagged Certificates", "PrintConfirmationCertificate"),
                         cmd("&Print By Date Range", "GetConfDR")}),
                 &Globals::PRINTCONFIRMATIONS),
             sub("&Marriages",
                 spaced({cmd("&Print All Marriages", "PrintMarriages"), cmd("&Print Tagged Marriages", "PrintTaggedMarriages"),
                         cmd("&Print Marriages By Date Range", "GetdateRangeForMarriages"),
                         cmd("&Print Tagged Certificates", "PrintMarriageCertificate")}),
                 &Globals::PRINTMARRIAGES),
             sub("&Contacts", {cmd("&Print All Contacts", "PrintAllContacts")}, &Globals::PRINTCONTACTS),
             sub("&Financial",
                 {sub("&Cheques", {cmd("&Print Cheques By Date Range", "GetChqDR")}),
                  sub("&Expenses", {cmd("&Print Expenses By Date Range", "GetExpDR")}),
                  sub("&Income", {cmd("&Print Income By Date Range", "GetIncomeDR")}),
                  sub("&Banking of Money", {cmd("&Print Banking By Date Range", "GetBankDR")})},
                 &Globals::PRINTFINANCIALS),
             sub("&Employees", {cmd("&Print Active Employees", "PrintActiveStaff")}, &Globals::PRINTEMPLOYEES),
             sub("&Salaries + Wages",
                 {cmd("&Print Salariy Slips Specific Date", "GetSalSpecificDAte"),
                  cmd("&Print Salary Summary Specific Date", "GetSalSummDate"),
                  cmd("&Print Salary Summary By Date Range", "GetSalSummDR")},
                 &Globals::PRINTSALARIES),
             sub("&Pledges", {cmd("&Print Pledges", "GetDateRangeForPledges")}, &Globals::PRINTPLEDGES)}),
        sub("&Accountant",
            spaced({cmd("&Active Asset Register", "AssetRegister", &Globals::ACTIVEASSETREGISTER),
                    cmd("&Inactive Asset Register", "AssetRegisterDisposedOf", &Globals::INACTIVEASSETREGSITER),
                    cmd("&Petty Cash", "PettyCash", &Globals::PETTYCASH),
                    cmd("&Print General Ledger", "GetGLDateRange", &Globals::PRINTGENERALLEDGER),
                    cmd("&Print Trial Balance", "GetTBDateRange", &Globals::PRINTTRIALBALANCE)})),
        // The supplier's support address is a setting; without one the entry is hidden (MainFrame).
        sub("&Help", {frame("&About", "About"), sep(), frame("&Read Help File", "ReadHelpFile"),
                      cmd("&Email Support", "EmailDeveloper2", nullptr, "Email the supplier of this system")}),
    };
    return plan;
}

}  // namespace MenuPlan
