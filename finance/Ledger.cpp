/*
 * Copies a date range's income and expense rows into GLEDGER under a run number, and sums them per
 * account into TBTPS. Posting copies in slices. It opens its transaction on the first step, runs
 * the first BulkCopy to its end, then the second, and commits only after the second reports done.
 * post drives those steps in a loop for callers without a window. buildTrialBalance skips the
 * ledger and sums the books directly. remove, and RunGuard's destructor through it, drop a run's
 * rows from both tables together.
 */
#include "Ledger.h"
#include "core/Base.h"
#include "core/CheckedSum.h"
#include "core/ErrorManager.h"
#include "core/Query.h"
#include "core/BulkCopy.h"
#include "core/GroupedCopy.h"
#include "core/Query.h"

namespace Ledger {

namespace {

// The ledger line rule: income on the credit side with its payer, expenses on the debit side
// with their supplier; the side a row does not fill stays 0 or blank.
BulkCopy incomeLines(Database& db, qint64 run, Date start, Date end) {
    BulkCopy c(db, TableId::INCOME, TableId::GLEDGER);
    c.run(run)
        .field(GLE::DATE, INK::Date)
        .field(GLE::INCOMEAMOUNT, INK::Amount)
        .field(GLE::RECFROM, INK::ReceivedFrom)
        .field(GLE::GLDESCRIPTION, INK::GLDESCRIPTION)
        .field(GLE::GLCODE, INK::GLCODE)
        .where(Cond::between(INK::Date, start, end));
    return c;
}

BulkCopy expenseLines(Database& db, qint64 run, Date start, Date end) {
    BulkCopy c(db, TableId::EXPENCES, TableId::GLEDGER);
    c.run(run)
        .field(GLE::DATE, EXS::Date)
        .field(GLE::EXPENSEAMOUNT, EXS::Amount)
        .field(GLE::PAIDTO, EXS::Reason)
        .field(GLE::GLDESCRIPTION, EXS::GLDESCRIPTION)
        .field(GLE::GLCODE, EXS::GLCODE)
        .where(Cond::between(EXS::Date, start, end));
    return c;
}

}  // namespace

Posting::Posting(Database& db, qint64 run, Date start, Date end, Order order)
    : m_db(db),
      m_first(order == Order::IncomeFirst ? incomeLines(db, run, start, end) : expenseLines(db, run, start, end)),
      m_second(order == Order::IncomeFirst ? expenseLines(db, run, start, end) : incomeLines(db, run, start, end)) {}

Status Posting::step(const QDeadlineTimer& deadline, bool* finished, double* progress) {
    *finished = false;
    if (!m_tx) {
        // The transaction opens on the first step, so constructing a Posting touches nothing.
        m_tx.emplace(m_db);
        if (!m_tx->status().ok()) return m_tx->status();
    }
    bool done = false;
    double part = 0;
    Status st = (m_onSecond ? m_second : m_first).step(deadline, &done, &part);
    if (!st.ok()) return st;
    // Each table is half of the way.
    *progress = (m_onSecond ? 0.5 : 0.0) + part / 2;
    // Finishing the first table returns at once with finished still false; the second table starts
    // on the next step.
    if (done && !m_onSecond) {
        m_onSecond = true;
        return st;
    }
    if (done) {
        st = m_tx->commit();
        *finished = st.ok();
    }
    return st;
}

Result post(Database& db, qint64 run, Date start, Date end, Order order, const Progress& progress) {
    Result result;
    Posting posting(db, run, start, end, order);
    bool finished = false;
    while (!finished) {
        double done = 0;
        // An expired deadline gives one slice per step, so that progress is heard after each.
        result.status = posting.step(QDeadlineTimer(0), &finished, &done);
        if (!result.status.ok()) return result;
        // Progress is asked only between steps, never after the commit. A stop returns an ok
        // status with cancelled set.
        if (!finished && progress && !progress(int(done * 100))) {
            result.cancelled = true;   // the posting is dropped unfinished: its transaction rolls back
            return result;
        }
    }
    result.lines = posting.lines();
    return result;
}

Status writeTrialBalance(Database& db, qint64 run, qint64* rows) {
    GroupedCopy g(db, TableId::TBTPS);
    g.run(run)
        .source(TableId::GLEDGER, Cond(), run)
        .group(TBT::GLCode, GLE::GLCODE)
        .first(TBT::GLCodeAndDescription, GLE::GLDESCRIPTION)
        .sum(TBT::Credit, GLE::INCOMEAMOUNT)
        .sum(TBT::Debit, GLE::EXPENSEAMOUNT);
    return g.execute(rows);
}

Status writeTrialBalanceFromBooks(Database& db, qint64 run, Date start, Date end, qint64* rows) {
    GroupedCopy g(db, TableId::TBTPS);
    // Expenses are the first source, so an account found in both tables takes its description from
    // an expense row, as an ExpensesFirst posting would.
    g.run(run)
        .source(TableId::EXPENCES, Cond::between(EXS::Date, start, end))
        .group(TBT::GLCode, EXS::GLCODE)
        .first(TBT::GLCodeAndDescription, EXS::GLDESCRIPTION)
        .sum(TBT::Debit, EXS::Amount)
        .source(TableId::INCOME, Cond::between(INK::Date, start, end))
        .group(TBT::GLCode, INK::GLCODE)
        .first(TBT::GLCodeAndDescription, INK::GLDESCRIPTION)
        .sum(TBT::Credit, INK::Amount);
    return g.execute(rows);
}

Result buildTrialBalance(Database& db, qint64 run, Date start, Date end, const Progress& progress) {
    Result r;
    // Nothing is committed unless the write succeeds; uncommitted rows go with the transaction, as
    // with an unfinished posting.
    Transaction tx(db);
    if (!(r.status = tx.status()).ok()) return r;
    r.status = writeTrialBalanceFromBooks(db, run, start, end, &r.lines);
    if (r.status.ok()) r.status = tx.commit();
    // Progress hears 100 once, whether or not the build succeeded. Its answer is ignored, since
    // nothing is left to stop.
    if (progress) progress(100);
    return r;
}

Totals totals(Database& db, qint64 run, Status* st) {
    Totals t;
    bool fits = true;
    *st = Query(db, TableId::TBTPS).run(run).forEach([&](const Record& r) {
        // Credit is added only when the debit fitted. A false result ends the walk at the first
        // sum that does not fit.
        fits = CheckedSum::add(t.debit, r.get(TBT::Debit)) && CheckedSum::add(t.credit, r.get(TBT::Credit));
        return fits;
    });
    if (st->ok() && !fits) *st = CheckedSum::tooLarge();
    // On any error the totals come back as zero rather than as partial sums.
    return st->ok() ? t : Totals();
}

Status remove(Database& db, qint64 run) {
    Transaction tx(db);
    if (!tx.status().ok()) return tx.status();
    // Both removals share one transaction, so a run never keeps ledger lines without its trial
    // balance, or the other way round.
    Status st = db.removeRun(TableId::GLEDGER, run);
    if (st.ok()) st = db.removeRun(TableId::TBTPS, run);
    return st.ok() ? tx.commit() : st;
}

RunGuard::~RunGuard() {
    // A failed removal is reported, since a destructor cannot return it. After release() the run
    // is 0 and nothing is removed.
    if (m_run) BASE::context().errors().report(remove(m_db, m_run));
}

}  // namespace Ledger
