/*
 * Builds the chart-of-accounts form and the checks behind it. settleType keeps the numeric Type in
 * step with the Income/Expense choice, defaulting to Income. check rejects a blank GL code or one
 * another account already has, ignoring case. beforeSave runs check and shows a rejection to the
 * user. The same check is registered for CSV imports into CHARTACC. Deleting an account whose code
 * has income or expense rows, and no other account with that code, gets a question naming those
 * rows.
 */
#include "UpdChartOfAccounts.h"
#include "core/Base.h"
#include "core/CsvImport.h"
#include "core/ErrorManager.h"
#include "core/Messages.h"
#include "core/Query.h"
#include <QLineEdit>

namespace {
const QString kIncome = QStringLiteral("Income");

// plural(1, "income row") gives "1 income row", and plural(3, "income row") gives "3 income rows".
QString plural(qint64 n, const char* one) { return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(one), n == 1 ? QString() : QStringLiteral("s")); }

// Other accounts whose code is this one's, case aside (the books' orders ignore case).
std::vector<Record> sameCode(Database& db, const Record& account, Status* st) {
    const QString code = account.get(CHA::GLCODE);
    std::vector<Record> same;
    // The startsWith query only narrows the rows. The exact case-insensitive compare then drops
    // longer codes, so for code "4000" a "40001" is fetched and dropped. Skipping the same rowId
    // keeps an account from matching itself when it is edited.
    for (Record& other : Query(db, TableId::CHARTACC).where(Cond::startsWith(CHA::GLCODE, code)).fetch(st))
        if (other.rowId() != account.rowId() && other.get(CHA::GLCODE).compare(code, Qt::CaseInsensitive) == 0) same.push_back(std::move(other));
    return same;
}

// The delete question for an account that income or expense rows are booked to, whose code no
// other account in the chart carries; empty when there is nothing to warn of. (Cheques and
// banking rows carry no GL code.)
QString deleteQuestion(Database& db, const Record& account, Status* st) {
    const QString code = account.get(CHA::GLCODE);
    // An account without a code can have nothing booked to it, so there is no question.
    if (code.isEmpty()) return QString();
    const qint64 income = Query(db, TableId::INCOME).where(Cond::eq(INK::GLCODE, code)).count(st);
    // On a failed count the question is empty and st carries the error for the caller to report.
    if (!st->ok()) return QString();
    const qint64 expenses = Query(db, TableId::EXPENCES).where(Cond::eq(EXS::GLCODE, code)).count(st);
    if (!st->ok() || income + expenses == 0) return QString();
    if (!sameCode(db, account, st).empty() || !st->ok()) return QString();   // the rows stay with that account
    QStringList rows;
    if (income) rows << plural(income, "income row");
    if (expenses) rows << plural(expenses, "expense row");
    return QStringLiteral("This account has %1 booked to its GL code %2.|They stay in the books under that code, which the chart will no longer list.|"
                          "Are you sure you want to delete this record?")
        .arg(rows.join(QStringLiteral(" and ")), code);
}
}  // namespace

FormDefinition UpdChartOfAccounts::definition() {
    return {QStringLiteral("UpdChartOfAccounts"), QStringLiteral("Form ChartAcc"), QStringLiteral("View Record"), QStringLiteral("Add a New Record"),
            QStringLiteral("Edit Selected Record"), QStringLiteral("HELPUPDATEGLDESCRIPTION"), TableId::CHARTACC};
}

// Only the exact text "Income" gives "1". "Expense", an empty choice and anything else give "2".
QString UpdChartOfAccounts::typeFor(const QString& choice) { return choice == kIncome ? QStringLiteral("1") : QStringLiteral("2"); }

void UpdChartOfAccounts::settleType(Record& account) {
    // An empty choice becomes Income first, so a new account gets Type "1".
    if (account.get(CHA::INCOMEOREXPENSE).isEmpty()) account.set(CHA::INCOMEOREXPENSE, kIncome);
    account.set(CHA::Type, typeFor(account.get(CHA::INCOMEOREXPENSE)));
}

Status UpdChartOfAccounts::check(Database& db, Record& account) {
    // Settles the type before any test, so the record's Type is updated even when the check then
    // fails.
    settleType(account);
    // trimmed() makes a code of only spaces count as no code.
    if (account.get(CHA::GLCODE).trimmed().isEmpty()) return Status::error(QStringLiteral("The account has no GL code"), Status::Invalid);
    Status st;
    const std::vector<Record> same = sameCode(db, account, &st);
    if (!st.ok()) return st;
    // Only the first clashing account is named in the message.
    if (!same.empty())
        return Status::error(QStringLiteral("The GL code %1 is already the code of the account \"%2\"").arg(same.front().get(CHA::GLCODE), same.front().get(CHA::GLDESCRIPTION)),
                             Status::Invalid);
    return Status();
}

UpdChartOfAccounts::UpdChartOfAccounts(Request request, Record& record, QWidget* parent) : UpdateForm(definition(), request, record, parent) {
    addNumber(QStringLiteral("&Rec No:"), CHA::RECNO, QStringLiteral("@N_12"));
    addText(QStringLiteral("&GL Description:"), CHA::GLDESCRIPTION);
    m_code = addText(QStringLiteral("&GL Code:"), CHA::GLCODE);
    // Done before the option editor is added, so a new account opens with Income chosen. A
    // view-only form leaves the record as stored.
    if (!viewOnly()) settleType(this->record());
    m_choice = addOptions(QStringLiteral("Income Or Expense GL Code?"), CHA::INCOMEOREXPENSE, {kIncome, QStringLiteral("Expense")});
    m_type = addBeside(addText(QString(), CHA::Type));
    m_type->setReadOnly(true);   // follows the option
    connect(m_choice, &FieldEditor::edited, this, [this] {
        QString why;
        const auto v = m_choice->value(&why);
        // Type changes only when the choice gives a value, and otherwise keeps its previous text.
        if (v) m_type->edit()->setText(typeFor(v->toString()));
    });
    if (request == Request::Delete) {
        Status st;
        QString question;
        if (Database* db = Database::current(&st)) question = deleteQuestion(*db, record, &st);
        if (!st.ok()) BASE::context().errors().report(st);
        // When the question is empty, including after a failed check, the form's standard delete
        // question stays.
        if (!question.isEmpty()) setDeleteQuestion(question);
    }
}

bool UpdChartOfAccounts::beforeSave(Record& r) {
    Status st;
    Database* db = Database::current(&st);
    if (db) st = check(*db, r);
    // An Invalid result is the user's to fix: a warning is shown, focus moves to the GL code, and
    // the save stops. Any other failure is reported as an error and also stops the save.
    if (st.code() == Status::Invalid) {
        Messages::show(QStringLiteral("Account not saved"), st.message(), Messages::Icon::Warning);
        m_code->widget()->setFocus();
        return false;
    }
    if (!st.ok()) {
        BASE::context().errors().report(st);
        return false;
    }
    return true;
}

namespace {
// The comma operator makes this a bool initialised at static-initialisation time, which exists
// only so that registering check for CSV imports into CHARTACC runs before any import.
const bool importable = (CsvImport::allow(TableId::CHARTACC, &UpdChartOfAccounts::check), true);
}
