/*
 * Works out a salary row. fillStanding copies the employee's standing amounts into fields left at
 * zero, and work derives gross, UIF, deductions and net. complete runs both, for a row that comes
 * from outside the form, after checking that the employee exists and reading the UIF threshold
 * from the DEFAULTS table.
 */
#include "SalaryArithmetic.h"
#include "core/Query.h"

namespace SalaryArithmetic {

Money onePercent(Money amount) {
    const qint64 c = amount.cents();
    // Rounds the magnitude so that negatives mirror positives: 12345 cents gives (12345+50)/100 =
    // 123, i.e. 1.23, and -150 cents gives a magnitude of 2, i.e. -0.02.
    const qint64 magnitude = ((c < 0 ? -c : c) + 50) / 100;
    return Money::fromCents(c < 0 ? -magnitude : magnitude);
}

void fillStanding(Record& salary, const Record& staff) {
    const std::pair<MoneyField, MoneyField> standing[] = {
        {SAL::SALARY, STA::SALARY},         {SAL::ALLOWANCES, STA::ALLOWANCES}, {SAL::INSURANCE, STA::INSURANCE},
        {SAL::MEDICALAID, STA::MEDICALAID}, {SAL::LOANS, STA::LOANS},           {SAL::OTHERDEDUCTION, STA::OTHERDEDUCTION},
    };
    for (const auto& [own, theirs] : standing)
        if (salary.get(own).isZero()) salary.set(own, staff.get(theirs));
    // The employee's tax is kept in whole rand.
    if (salary.get(SAL::TAX).isZero()) salary.set(SAL::TAX, Money::fromUnits(staff.get(STA::TAX)));
    if (salary.get(SAL::OTHERREASON).isEmpty()) salary.set(SAL::OTHERREASON, staff.get(STA::OTHERDEDUCTREASON));
}

void work(Record& salary, Money uifThreshold) {
    const Money gross = salary.get(SAL::SALARY) + salary.get(SAL::ALLOWANCES) + salary.get(SAL::OTHERINCOME);
    Money uif = salary.get(SAL::UIF);
    if (uif.isZero()) uif = onePercent(gross);
    // A typed UIF is capped too. With gross at 5500.00 and UIF left at 0, UIF comes to 55.00; a
    // threshold of 50.00 lowers it to 50.00, and a zero threshold lowers it to 0.
    if (uif > uifThreshold) uif = uifThreshold;
    const Money deductions = uif + salary.get(SAL::INSURANCE) + salary.get(SAL::MEDICALAID) + salary.get(SAL::LOANS) +
                             salary.get(SAL::TAX) + salary.get(SAL::OTHERDEDUCTION);
    salary.set(SAL::GROSS, gross);
    salary.set(SAL::UIF, uif);
    salary.set(SAL::DEDUCTIONS, deductions);
    salary.set(SAL::NETSALARY, gross - deductions);
}

Money storedThreshold(Database& db, Status* status) {
    Money threshold;
    const Status st = Query(db, TableId::DEFAULTS).forEach([&](const Record& r) {
        threshold = r.get(DEF::UIFTHRESHOLD);
        // Returning true keeps the walk going, so each record overwrites the one before; an empty
        // table leaves threshold default-constructed.
        return true;
    });
    if (status) *status = st;
    return threshold;
}

Status complete(Database& db, Record& salary) {
    Record staff(TableId::STAFF);
    Status st = db.fetch(STA::KEY_NUMBER, {salary.get(SAL::NUMBER)}, staff);
    if (st.code() == Status::NotFound)
        return Status::error(QStringLiteral("there is no employee with the number %1").arg(salary.get(SAL::NUMBER)), Status::Invalid);
    if (!st.ok()) return st;
    const Money threshold = storedThreshold(db, &st);
    if (!st.ok()) return st;
    // Standing values are filled in before work, so the deductions and net include them.
    fillStanding(salary, staff);
    work(salary, threshold);
    return Status();
}

}  // namespace SalaryArithmetic
