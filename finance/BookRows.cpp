/*
 * Helpers shared by the day books' forms and by the CSV import of their rows. A static initializer
 * registers four book tables for import. It attaches a chart lookup to income and expenses, and
 * holds each table's amount field to the books' amount picture.
 */
#include "BookRows.h"
#include "core/Query.h"
#include "core/CsvImport.h"
#include <QLineEdit>

namespace BookRows {

void addNumber(UpdateForm& form, const IntField& number) {
    // The field stays read-only because the storage assigns the number.
    NumberEditor* e = form.addNumber(QStringLiteral("&Number:"), number, QStringLiteral("@N012"));
    e->setReadOnly(true);
}

Status copyDescription(Database& db, Record& row, const QString& type, const TextField& code, const TextField& description) {
    // A row with an empty code is left untouched and gets an ok status.
    if (row.get(code).isEmpty()) return Status();
    Status st;
    const std::vector<Record> found =
        Query(db, TableId::CHARTACC).where(Cond::compare(CHA::Type, "=", type) && Cond::compare(CHA::GLCODE, "=", row.get(code))).orderBy(CHA::KEYRECNO).limit(1).fetch(&st);
    if (st.ok() && !found.empty()) row.set(description, found.front().get(CHA::GLDESCRIPTION));
    return st;
}

namespace {
// The registrations run once, during static initialization; the bool exists only to run them.
const bool importable = [] {
    CsvImport::allow(TableId::INCOME, [](Database& db, Record& r) { return copyDescription(db, r, kIncomeType, INK::GLCODE, INK::GLDESCRIPTION); });
    CsvImport::allow(TableId::EXPENCES, [](Database& db, Record& r) { return copyDescription(db, r, kExpenseType, EXS::GLCODE, EXS::GLDESCRIPTION); });
    CsvImport::allow(TableId::CHEQUES);
    CsvImport::allow(TableId::BANKING);
    for (const FieldRef amount : {FieldRef(INK::Amount), FieldRef(EXS::Amount), FieldRef(CHE::Amount), FieldRef(BAN::Amount)}) CsvImport::holdTo(amount, kAmountPicture);
    return true;
}();
}  // namespace

}  // namespace BookRows
