/*
 * Defines the two browse windows behind the Staff and Inactive Staff procedures. StaffWindow lists
 * STAFF rows, split by whether Tag is empty, and embeds a SalaryList under them. Each change of
 * highlighted employee passes that employee's number to showEmployee, which narrows SALARIES to
 * rows whose NUMBER matches. The salary list records its highlighted row's unique field in
 * GLO.UniqueSalaryRecord, and changes of that row re-check the staff window's buttons. Only the
 * active window gets update forms, the print buttons and the CSV export.
 */
#include "StaffWindows.h"
#include "SalaryForm.h"
#include "StaffForm.h"
#include <QLabel>
#include <QVBoxLayout>

namespace {
// The Tag value F6 writes. The window filters only test whether Tag is empty, so any non-empty Tag
// counts as inactive, not just this mark.
const QString kInactiveMark = QStringLiteral("*");
}

// ---- salaries of one employee ----

BrowseDefinition SalaryList::definition() {
    BrowseDefinition d;
    d.procedure = QStringLiteral("StaffSalaries");
    d.title = QStringLiteral("SALARIES");
    d.listName = QStringLiteral("Browsing Records");
    d.table = TableId::SALARIES;
    d.tabs = {{QStringLiteral("SALARIES"), {}, SAL::KEYNUMBER}};
    d.columns = {{SAL::Date, QStringLiteral("Date"), QStringLiteral("@D10")},
                 {SAL::SALARY, QStringLiteral("Salary"), QStringLiteral("@N_12.2")},
                 {SAL::ALLOWANCES, QStringLiteral("Allowances"), QStringLiteral("@n_10.2b")},
                 {SAL::OTHERINCOME, QStringLiteral("Other Income"), QStringLiteral("@n_12.2b")},
                 {SAL::GROSS, QStringLiteral("Gross"), QStringLiteral("@n_10.2")},
                 {SAL::DEDUCTIONS, QStringLiteral("Deductions"), QStringLiteral("@n_8.2")},
                 {SAL::NETSALARY, QStringLiteral("Net Salary"), QStringLiteral("@n_8.2")},
                 {SAL::UIF, QStringLiteral("UIF"), QStringLiteral("@N_7.2")},
                 {SAL::TAX, QStringLiteral("Tax"), QStringLiteral("@N_8.2b")},
                 {SAL::INSURANCE, QStringLiteral("Insurance"), QStringLiteral("@N_8.2b")},
                 {SAL::MEDICALAID, QStringLiteral("Medical Aid"), QStringLiteral("@N_7.2b")},
                 {SAL::LOANS, QStringLiteral("Loans"), QStringLiteral("@N_8.2b")},
                 {SAL::OTHERDEDUCTION, QStringLiteral("Other Deduction"), QStringLiteral("@N_12.2")}};
    return d;
}

SalaryList::SalaryList(bool editable, QWidget* parent) : BrowseWindow(definition(), parent) {
    // Clearing Qt::Window makes the list an ordinary child widget, which StaffWindow needs so it
    // can place the list in its own layout.
    setWindowFlag(Qt::Window, false);
    // Called before any button exists, so the list starts on the range that matches nothing and
    // stays empty until an employee is highlighted.
    showEmployee(0);
    // A read-only list, used in the inactive window, gets no update form and no buttons.
    if (!editable) return;
    setUpdateForm(&UpdateSalaries::edit);
    // Enabled only while an employee is shown. primeRecord then gives the new salary that
    // employee's number.
    addButton(QStringLiteral("&Insert"), {QStringLiteral("Add a salary payment")}, [this] { insertRecord(); }, [this] { return m_staff != 0; });
    addStandardButton(BrowseAction::Change);
    addStandardButton(BrowseAction::Delete);
}

void SalaryList::showEmployee(qint64 staffNumber) {
    m_staff = staffNumber;
    // No employee: a range no salary is in.
    setRange(Cond::eq(SAL::NUMBER, staffNumber != 0 ? staffNumber : qint64(-1)));
    // Re-checks the enable conditions, since the Insert condition depends on the m_staff just set.
    refreshEnabled();
}

void SalaryList::primeRecord(Record& r) { r.set(SAL::NUMBER, m_staff); }

void SalaryList::currentChanged() {
    // Nothing is written when no row is highlighted, so the global keeps the previous value rather
    // than being cleared.
    if (const Record* r = current()) GLO.UniqueSalaryRecord = r->get(SAL::UniqueField);
}

// ---- active and inactive staff ----

BrowseDefinition StaffWindow::definition(bool inactive) {
    BrowseDefinition d;
    d.procedure = inactive ? QStringLiteral("InactiveStaff") : QStringLiteral("Staff");
    d.title = inactive ? QStringLiteral("Inactive Staff") : QStringLiteral("Staff");
    d.listName = QStringLiteral("Browsing the Staff file");
    d.table = TableId::STAFF;
    // Active staff are the rows with an empty Tag, and inactive staff are all the others.
    const Cond filter = inactive ? Cond::ne(STA::Tag, "") : Cond::eq(STA::Tag, "");
    d.tabs = {{QStringLiteral("&By Surname"), {}, STA::KEY_NUMBER, filter, LocatorKind::Step, STA::Number},
              {QStringLiteral("&By Number"), {}, STA::KEY_NUMBER, filter, LocatorKind::Step, STA::Number}};
    // The one-character Tag column, drawn in red, shows the inactive mark.
    d.columns = {{STA::Tag, QStringLiteral("Ina"), QStringLiteral("@s1"), {}, QColor(Qt::red)},
                 {STA::Surname, QStringLiteral("Surname"), QStringLiteral("@S30")},
                 {STA::Names, QStringLiteral("Names"), QStringLiteral("@S30")},
                 {STA::IDNumber, QStringLiteral("ID Number"), QStringLiteral("@s13")},
                 {STA::Appointed, QStringLiteral("Appointed"), QStringLiteral("@D10")},
                 {STA::Position, QStringLiteral("Position"), QStringLiteral("@S30")},
                 {STA::Gender, QStringLiteral("Gender"), QStringLiteral("@s6")},
                 {STA::Race, QStringLiteral("Race"), QStringLiteral("@s8")},
                 {STA::Address1, QStringLiteral("Address 1"), QStringLiteral("@s30")},
                 {STA::Address2, QStringLiteral("Address 2"), QStringLiteral("@S30")}};
    // Only the active window defines an export file, which matches the Export button being added
    // only there.
    if (!inactive) {
        d.csv = {QStringLiteral("\\Staff.CSV"),
                 {STA::Surname, STA::Names, STA::Appointed, STA::Race, STA::Gender, STA::IDNumber, STA::Position, STA::Address1, STA::Address2, STA::Number},
                 {}};
    }
    return d;
}

// The salary list is editable exactly when the window is the active one.
StaffWindow::StaffWindow(bool inactive, QWidget* parent) : BrowseWindow(definition(inactive), parent), m_salaries(new SalaryList(!inactive, this)) {
    resize(1000, 720);
    // The salaries go between the employees and the buttons.
    auto* lay = static_cast<QVBoxLayout*>(layout());
    auto* heading = new QLabel(QStringLiteral("SALARIES"), this);
    lay->insertWidget(lay->count() - 1, heading);
    lay->insertWidget(lay->count() - 1, m_salaries, 1);

    // The inactive window gets only the explanatory note, with no update form and no insert,
    // change or delete.
    if (inactive) {
        addNote({QStringLiteral("In this window no updates"), QStringLiteral("are possible. If you have"), QStringLiteral("accidently marked an"),
                 QStringLiteral("employee as inactive,"), QStringLiteral("highlight (select) that"), QStringLiteral("record an press the F6"),
                 QStringLiteral("key. The employee will"), QStringLiteral("then be restored to the "), QStringLiteral("active Staff window!")});
    } else {
        addNote({QStringLiteral("F6 Key Make selected"), QStringLiteral("record Inactive")});
        setUpdateForm(&UpdateStaff::edit);
        addStandardButton(BrowseAction::Insert);
        addStandardButton(BrowseAction::Change);
        addStandardButton(BrowseAction::Delete);
        addProcedureButton(QStringLiteral("&Print One SalarySlip"), {}, QStringLiteral("PrintPaySlip"), {},
                           [this] { return m_salaries->hasRecord(); });
        addProcedureButton(QStringLiteral("&Print All Salaries"), {}, QStringLiteral("GetSalaryDateRange"));
        addProcedureButton(QStringLiteral("&Print Salaries Specific Date"), {}, QStringLiteral("GetSalSpecificDAte"));
        addStandardButton(BrowseAction::Export, {}, QStringLiteral("Export Staff to CSV"));
        addHelpButton(QStringLiteral("&Help"), {}, QStringLiteral("HELPACTIVESTAFF"));
    }
    addStandardButton(BrowseAction::Close);
    // Added after both branches, so the inactive window also has F6 even though it has no update
    // form.
    addFlagKey(QKeySequence(Qt::Key_F6), STA::Tag, kInactiveMark);
    // Changing the highlighted salary re-checks this window's buttons, which keeps the single-slip
    // button in step with the salary list.
    connect(m_salaries->list(), &BrowseList::currentChanged, this, [this] { refreshEnabled(); });
}

void StaffWindow::currentChanged() {
    const Record* r = current();
    // With no highlighted employee the list is given 0, which empties it and disables its Insert.
    m_salaries->showEmployee(r ? r->get(STA::Number) : 0);
    refreshEnabled();
}

// Each call opens a new window with no parent, so opening Staff twice gives two independent
// windows.
VESPERON_PROCEDURE(Staff, [](const Procedures::Args&) { Procedures::show(new StaffWindow(false)); })
VESPERON_PROCEDURE(InactiveStaff, [](const Procedures::Args&) { Procedures::show(new StaffWindow(true)); })
