#include "PledgeRules.h"
#include "SalaryArithmetic.h"
#include "StaffForm.h"
#include "core/CsvImport.h"

// Payroll and pledges kept in a spreadsheet come in through import-csv completed as their forms
// complete them on save.
namespace {
const bool payrollImportAllowed = [] {
    CsvImport::allow(TableId::STAFF, [](Database&, Record& r) {
        if (r.get(STA::Number) != 0 && r.get(STA::STAFFNUMBER).isEmpty()) r.set(STA::STAFFNUMBER, UpdateStaff::staffNumber(r.get(STA::Number)));
        return Status();
    });
    CsvImport::allow(TableId::SALARIES, &SalaryArithmetic::complete);
    CsvImport::allow(TableId::PLEDGE, &PledgeRules::complete);
    CsvImport::holdTo(PLE::Amount, PledgeRules::kAmountPicture);
    return true;
}();
}  // namespace
