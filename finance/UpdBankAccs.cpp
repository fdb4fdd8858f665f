/*
 * Builds the bank account form over BANK. Its statement lines in BANKTRAN are tied to it by
 * LinkNumber equal to the account's RECNO. For a delete, the constructor counts those lines and
 * words the delete question to match. write then sends every delete through removeWithLines, which
 * removes the lines and the account in one transaction.
 */
#include "UpdBankAccs.h"
#include "core/Base.h"
#include "core/ErrorManager.h"
#include "core/Query.h"
#include <QLineEdit>

namespace {
// Matches the statement lines whose LinkNumber equals the account's RECNO, and is shared by the
// count and the delete so both see the same rows.
Cond linesOf(const Record& account) { return Cond::eq(BANT::LinkNumber, account.get(BAK::RECNO)); }
}

FormDefinition UpdBankAccs::definition() {
    return {QStringLiteral("UpdBankAccs"), QStringLiteral("Form Bank"), QStringLiteral("View Record"), QStringLiteral("Adding a Bank Record"),
            QStringLiteral("Changing a Bank Record"), QStringLiteral("HelpUpdateBanks"), TableId::BANK};
}

UpdBankAccs::UpdBankAccs(Request request, Record& record, QWidget* parent) : UpdateForm(definition(), request, record, parent) {
    // The record number links the statement lines to the account; it is shown, never typed.
    addNumber(QStringLiteral("&Rec No:"), BAK::RECNO, QStringLiteral("@N_12"))->edit()->setEnabled(false);
    addText(QStringLiteral("&Bank:"), BAK::BANK);
    addText(QStringLiteral("&Account Number:"), BAK::ACCOUNTNUMBER);
    if (request == Request::Delete) {
        Status st;
        qint64 lines = 0;
        // If the count fails, lines stays 0 after the error is reported, and the form keeps its
        // standard delete question.
        if (Database* db = Database::current(&st)) lines = Query(*db, TableId::BANKTRAN).where(linesOf(record)).count(&st);
        if (!st.ok()) BASE::context().errors().report(st);
        if (lines > 0)
            setDeleteQuestion(QStringLiteral("This bank account has %1 statement line%2.|Deleting the account deletes %3 with it.|Are you sure you want to delete this record?")
                                  .arg(lines)
                                  .arg(lines == 1 ? QString() : QStringLiteral("s"), lines == 1 ? QStringLiteral("it") : QStringLiteral("them")));
    }
}

Status UpdBankAccs::removeWithLines(Database& db, const Record& account) {
    Transaction t(db);
    if (!t.status().ok()) return t.status();
    Status st;
    // All lines are fetched before any is removed. Any failing step returns before t.commit(), so
    // nothing is committed part way.
    const std::vector<Record> lines = Query(db, TableId::BANKTRAN).where(linesOf(account)).fetch(&st);
    if (!st.ok()) return st;
    for (const Record& line : lines) {
        st = db.remove(line);
        if (!st.ok()) return st;
    }
    // The account is removed only after every line has been removed successfully.
    st = db.remove(account);
    if (!st.ok()) return st;
    return t.commit();
}

Status UpdBankAccs::write(Database& db, Request how, Record& r) {
    // Every delete, from this form or elsewhere through write, takes the lines with it. Other
    // requests use the base write.
    if (how == Request::Delete) return removeWithLines(db, r);
    return UpdateForm::write(db, how, r);
}
