// The books whose rows may be loaded from CSV files (a bank's statement lines arrive so), each
// row completed as its form would complete it.
#include "UpdPettyCash.h"
#include "UpdateBankTransactions.h"
#include "AssetRegister.h"
#include "BookRows.h"
#include "core/Query.h"
#include "core/CsvImport.h"

namespace {

// An empty type is taken from the amounts: a zero expense or any non-zero top-up gives Top Up,
// otherwise Invoice. For example, expense 12.50 with top-up 0 gives Invoice. A type given in the
// file must match one of the two exactly.
Status completePettyCash(Database&, Record& r) {
    QString type = r.get(PET::TYPEOFTRANSACTION);
    if (type.isEmpty()) type = r.get(PET::EXPENSEAMOUNT).isZero() || !r.get(PET::TOPUPAMOUNT).isZero() ? UpdPettyCash::kTopUp : UpdPettyCash::kInvoice;
    if (type != UpdPettyCash::kTopUp && type != UpdPettyCash::kInvoice)
        return Status::error(QStringLiteral("the type of transaction is \"%1\"; it must be \"Top Up\" or \"Invoice\"").arg(type), Status::Invalid);
    r.set(PET::TYPEOFTRANSACTION, type);
    // A top-up with no description takes the type's own text as its description.
    if (type == UpdPettyCash::kTopUp && r.get(PET::EXPENSEDESCRIPTION).isEmpty()) r.set(PET::EXPENSEDESCRIPTION, UpdPettyCash::kTopUp);
    return Status();
}

Status completeBankLine(Database& db, Record& r) {
    // A line always belongs to an account that exists.
    const qint64 account = r.get(BANT::LinkNumber);
    Status st;
    // An account number of zero or below is not looked up; it counts as not found, so the row is
    // refused.
    const qint64 found = account > 0 ? Query(db, TableId::BANK).where(Cond::eq(BAK::RECNO, account)).count(&st) : 0;
    if (!st.ok()) return st;
    if (found == 0) return Status::error(QStringLiteral("there is no bank account with the record number %1 (LinkNumber)").arg(account), Status::Invalid);
    QString type = r.get(BANT::ENTRYTYPE);
    // An empty entry type becomes Debit only when credit is zero and debit is not; both zero or
    // both set give Credit.
    if (type.isEmpty())
        type = r.get(BANT::CREDITAMOUNT).isZero() && !r.get(BANT::DEBITAMOUNT).isZero() ? UpdateBankTransactions::kDebit : UpdateBankTransactions::kCredit;
    if (type != UpdateBankTransactions::kCredit && type != UpdateBankTransactions::kDebit)
        return Status::error(QStringLiteral("the entry type is \"%1\"; it must be \"Credit\" or \"Debit\"").arg(type), Status::Invalid);
    r.set(BANT::ENTRYTYPE, type);
    return Status();
}

// Only an empty tag or the disposed mark passes; the row is otherwise left as it is.
Status completeAsset(Database&, Record& r) {
    const QString tag = r.get(ASS::Tag);
    if (!tag.isEmpty() && tag != AssetRegister::kDisposedMark)
        return Status::error(QStringLiteral("the tag is \"%1\"; it must be empty (in use) or \">\" (disposed of)").arg(tag), Status::Invalid);
    return Status();
}

// The lambda runs once, while this file's statics are initialised, and registers the tables CSV
// import may load together with their completers; BANK is allowed with none.
const bool registered = [] {
    CsvImport::allow(TableId::PETTYCAS, completePettyCash);
    CsvImport::allow(TableId::BANK);
    CsvImport::allow(TableId::BANKTRAN, completeBankLine);
    CsvImport::allow(TableId::ASSETREG, completeAsset);
    // Each money field read from a file is held to the books' amount picture.
    for (const FieldRef amount : {FieldRef(PET::TOPUPAMOUNT), FieldRef(PET::EXPENSEAMOUNT), FieldRef(BANT::CREDITAMOUNT), FieldRef(BANT::DEBITAMOUNT), FieldRef(ASS::PURPRICE)})
        CsvImport::holdTo(amount, BookRows::kAmountPicture);
    return true;
}();

}  // namespace
