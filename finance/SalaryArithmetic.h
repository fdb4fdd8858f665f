#pragma once
#include "core/Database.h"

// How a salary payment is worked out. The salary form and the CSV import both go through here,
// so a payroll typed in by hand and one loaded from a spreadsheet come out the same to the cent.
namespace SalaryArithmetic {

// One per cent of an amount, rounded half away from zero to the cent.
Money onePercent(Money amount);

// Every amount of the payment that is 0 takes the employee's standing value, and a blank
// reason for the other deduction takes the employee's. Other income and UIF have none.
void fillStanding(Record& salary, const Record& staff);

// Gross; UIF at 1 per cent of gross when left 0, then no more than the threshold; deductions;
// net = gross - deductions.
void work(Record& salary, Money uifThreshold);

// What the form does on opening and on save, for a row that did not come through the form:
// the employee (SAL:NUMBER) must exist; the threshold is the parish's setting.
Status complete(Database& db, Record& salary);

// The parish's UIF threshold as stored in its settings (the last settings record wins).
Money storedThreshold(Database& db, Status* status);

}  // namespace SalaryArithmetic
