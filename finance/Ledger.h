#pragma once
#include "core/BulkCopy.h"
#include <optional>
#include <functional>

// The books' postings: income and expense rows of a date range copied into the general-ledger
// work table GLEDGER, and the trial balance TBTPS summed per account from them. Both belong to
// one run, which whoever started it removes whole when done (remove()), so that two treasurers
// working at once never see each other's lines.
namespace Ledger {

// The general ledger lists income first; the trial balance takes expenses first, which decides
// whose description an account's trial-balance line carries (its first line in this order).
enum class Order { IncomeFirst, ExpensesFirst };

// Hears the percentage done; returning false stops the posting.
using Progress = std::function<bool(int percent)>;

struct Result {
    Status status;
    qint64 lines = 0;
    bool cancelled = false;
};

// One ledger line per income and expense row dated from start to end, both included, in one
// transaction: the run's lines are there whole, or (after an error or a stop) not at all.
// Done a slice at a time between the events of a progress window; dropped before it has
// finished, it leaves no lines.
class Posting {
public:
    Posting(Database& db, qint64 run, Date start, Date end, Order order);
    Status step(const QDeadlineTimer& deadline, bool* finished, double* progress);
    qint64 lines() const { return m_first.copied() + m_second.copied(); }

private:
    Database& m_db;
    BulkCopy m_first, m_second;
    bool m_onSecond = false;
    std::optional<Transaction> m_tx;
};

// The whole posting at once, for the command line and for work without a window.
Result post(Database& db, qint64 run, Date start, Date end, Order order, const Progress& progress = {});

// One TBTPS row per account code of the run's ledger lines: credit the sum of the income,
// debit the sum of the expenses, the description that of the account's first line.
Status writeTrialBalance(Database& db, qint64 run, qint64* rows = nullptr);

// The same TBTPS rows summed straight from the expense and income rows of the range, without
// ledger lines in between (expenses first, as the posting orders them).
Status writeTrialBalanceFromBooks(Database& db, qint64 run, Date start, Date end, qint64* rows = nullptr);

// The whole trial balance of a range, in one transaction. Nothing reads ledger lines of a trial
// balance, so the sums come straight from the books (writeTrialBalanceFromBooks); the rows are
// those posting and writeTrialBalance give. lines: the accounts written.
Result buildTrialBalance(Database& db, qint64 run, Date start, Date end, const Progress& progress = {});

struct Totals {
    Money debit;    // expenses
    Money credit;   // income
};
// The sums of the run's rows; totals too large to hold are an error (*st), never wrapped.
Totals totals(Database& db, qint64 run, Status* st);

// Removes the run's rows from both work tables.
Status remove(Database& db, qint64 run);

// A run removed when it goes out of scope, however the work ends.
class RunGuard {
public:
    RunGuard(Database& db, qint64 run) : m_db(db), m_run(run) {}
    ~RunGuard();
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;
    qint64 run() const { return m_run; }
    void release() { m_run = 0; }   // another owner removes the run

private:
    Database& m_db;
    qint64 m_run;
};

}  // namespace Ledger
