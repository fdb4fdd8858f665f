/*
 * Builds the staff form over the STAFF table: general fields in the first column, and income,
 * deductions and termination in the second. The staff number comes from the record number by
 * staffNumber and is set in three places. Editing the surname fills it when the record already has
 * a number, beforeSave fills it only when it is empty, and write fills it for a new employee after
 * the insert has produced the number. opened() then locks the record number against typing.
 */
#include "StaffForm.h"
#include "ui/FieldEditors.h"
#include <QLineEdit>

FormDefinition UpdateStaff::definition() {
    return {QStringLiteral("UpdateStaff"), QStringLiteral("Form Staff"), QStringLiteral("View Record"), QStringLiteral("Add new record"),
            QStringLiteral("Change record"), QStringLiteral("HELPUPDATESTAFF"), TableId::STAFF};
}

// The number is turned into decimal text before the cut, so numbers of up to three digits are kept
// whole: 42 gives VSR42.
QString UpdateStaff::staffNumber(qint64 number) { return (QStringLiteral("VSR") + QString::number(number)).left(6); }

UpdateStaff::UpdateStaff(Request request, Record& record, QWidget* parent) : UpdateForm(definition(), request, record, parent) {
    addHeading(QStringLiteral("General Information"));
    // Typed as a plain number here but made read-only in opened(), so it is shown and never
    // edited.
    addNumber(QStringLiteral("Record Number:"), STA::Number, QStringLiteral("@n_12"));
    TextEditor* staffNo = addText(QStringLiteral("Staff Number:"), STA::STAFFNUMBER);
    TextEditor* surname = addText(QStringLiteral("&Surname:"), STA::Surname);
    addText(QStringLiteral("&Names:"), STA::Names);
    addText(QStringLiteral("&ID Number:"), STA::IDNumber);
    addDate(QStringLiteral("&Appointed:"), STA::Appointed);
    addText(QStringLiteral("&Position:"), STA::Position);
    addOptions(QStringLiteral("&Gender"), STA::Gender, {QStringLiteral("Male"), QStringLiteral("Female")});
    addOptions(QStringLiteral("&Race"), STA::Race, {QStringLiteral("White"), QStringLiteral("Coulored"), QStringLiteral("Black"), QStringLiteral("Other")});
    addText(QStringLiteral("&Address 1:"), STA::Address1);
    addText(QStringLiteral("&Address 2:"), STA::Address2);
    addText(QStringLiteral("&Town:"), STA::TOWN);
    addText(QStringLiteral("&P/Code:"), STA::PCODE);
    addText(QStringLiteral("&Tel No:"), STA::TELNO);
    addText(QStringLiteral("&Cell No:"), STA::CELLNO);

    // Everything added after this goes into the second column: income, deductions and termination.
    newColumn();
    addHeading(QStringLiteral("Income Information"));
    addMoney(QStringLiteral("&Salary:"), STA::SALARY, QStringLiteral("@N_12.2"));
    addMoney(QStringLiteral("&Allowances:"), STA::ALLOWANCES, QStringLiteral("@N_12.2"));
    addText(QStringLiteral("&Income Tax No:"), STA::INCOMETAXNO);
    addText(QStringLiteral("&Bank:"), STA::BANK);
    addText(QStringLiteral("&Branch:"), STA::BRANCH);
    addText(QStringLiteral("&B/Code:"), STA::BCODE);
    addText(QStringLiteral("&Acc Number:"), STA::ACCNUMBER);
    addText(QStringLiteral("&Type of Acc:"), STA::TYPEOFACC);
    addHeading(QStringLiteral("Deductions"));
    addMoney(QStringLiteral("&Insurance:"), STA::INSURANCE, QStringLiteral("@N_12.2"));
    addMoney(QStringLiteral("&Medical Aid:"), STA::MEDICALAID, QStringLiteral("@N_12.2"));
    addMoney(QStringLiteral("&Loans:"), STA::LOANS, QStringLiteral("@N_12.2"));
    // Kept in whole rand, shown and typed as an amount: 1234 shows as 1234.00.
    addNumber(QStringLiteral("Tax:"), STA::TAX, QStringLiteral("@n_9.2"), {QStringLiteral("Tax payable")});
    addMoney(QStringLiteral("&Other Deduction:"), STA::OTHERDEDUCTION, QStringLiteral("@N_12.2"));
    addText(QStringLiteral("&Other Deduct Reason:"), STA::OTHERDEDUCTREASON);
    addHeading(QStringLiteral("Termination"));
    addDate(QStringLiteral("&Serv Terminated:"), STA::SERVTERMINAYED);
    addText(QStringLiteral("&Reason For Termination:"), STA::REASONFORTERMINATION);

    // Touching the surname sets the staff number from the record number; a new employee gets
    // it once storage has given the number.
    connect(surname, &FieldEditor::edited, this, [this, staffNo] {
        // A record that storage has not yet numbered reads 0 here, and the staff number is then
        // left alone until write fills it.
        const qint64 n = this->record().get(STA::Number);
        // Replaces whatever staff number was typed, unlike beforeSave, which only fills an empty
        // one. Number 57 gives VSR57.
        if (n != 0) staffNo->edit()->setText(staffNumber(n));
    });
}

void UpdateStaff::opened() {
    // Runs once the form is open, after the constructor has built the number editor, so the record
    // number can be seen but not changed.
    editor(STA::Number)->setReadOnly(true);
}

bool UpdateStaff::beforeSave(Record& r) {
    // Never overwrites a typed staff number, and does nothing for a record still numbered 0.
    // Returning true always lets the save go on.
    if (r.get(STA::Number) != 0 && r.get(STA::STAFFNUMBER).isEmpty()) r.set(STA::STAFFNUMBER, staffNumber(r.get(STA::Number)));
    return true;
}

Status UpdateStaff::write(Database& db, Request how, Record& r) {
    // Changes, deletes and inserts that already carry a number go through the base write
    // unchanged. Only an insert without a number takes the two-step path below.
    if (how != Request::Insert || r.get(STA::Number) != 0) return UpdateForm::write(db, how, r);
    // The insert and the update that follows are committed together only by t.commit(), and every
    // early return skips that commit.
    Transaction t(db);
    if (!t.status().ok()) return t.status();
    // The next steps rely on insert writing the number that storage assigned back into r.
    Status st = db.insert(r);
    if (!st.ok()) return st;
    // Set unconditionally, so a staff number typed on a new record is replaced by the one derived
    // from the new number.
    r.set(STA::STAFFNUMBER, staffNumber(r.get(STA::Number)));
    if (!(st = db.update(r)).ok()) return st;
    return t.commit();
}
