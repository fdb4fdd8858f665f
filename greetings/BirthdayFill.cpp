/*
 * Fills one run of BIRTDAYS from PARISHN with a BulkCopy. The Pass constructor sets the name and
 * contact columns that every list needs, then adds the columns and condition of its kind. step()
 * opens a transaction on its first call, lets the copy advance until the deadline, and commits
 * once the copy reports it has finished. fill() drives those steps in a loop for callers without a
 * window, reporting progress between them.
 */
#include "BirthdayFill.h"
#include "core/Clock.h"

namespace BirthdayFill {

Pass::Pass(Database& db, Kind kind, qint64 run) : m_db(db), m_copy(db, TableId::PARISHN, TableId::BIRTDAYS) {
    m_copy.run(run)
        .field(BDS::Surname, PAR::Surname)
        .field(BDS::FirstName, PAR::FirstName)
        .field(BDS::TelNumber, PAR::TelNumber)
        .field(BDS::CellNumber, PAR::CellNumber)
        .field(BDS::EmailAddress, PAR::EmailAddress);

    // Today is read once, when the pass is built, so a fill that runs past midnight still uses the
    // date it started with.
    const Date today = Clock::today();
    // An empty Inactive field marks an active parishioner; only the two All kinds use this
    // condition.
    const Cond active = Cond::eq(PAR::Inactive, "");
    switch (kind) {
    case Kind::AllBirthDays:
        // The month is the one written in the day-and-month text, so that the month lists
        // show exactly the birthdays whose text names that month.
        m_copy.field(BDS::BORNDAY, PAR::BORNDAY)
            .field(BDS::BornString, PAR::Born)
            .part(BDS::BornMonth, PAR::Born, 4, 3)
            .field(BDS::BORNNUMERICMONTH, PAR::BORNNUMERICMONTH)
            .where(active);
        break;
    // Today's lists match the stored day number and numeric month, not the day-and-month text.
    case Kind::TodaysBirthDays:
        m_copy.field(BDS::BORNDAY, PAR::BORNDAY)
            .field(BDS::BornString, PAR::Born)
            .where(Cond::eq(PAR::BORNDAY, qint64(today.day())) && Cond::eq(PAR::BORNNUMERICMONTH, qint64(today.month())));
        break;
    case Kind::AllAnniversaries:
        m_copy.field(BDS::ANNIVERDAY, PAR::WEDANNDAY)
            .field(BDS::AnniverString, PAR::WedAnn)
            .part(BDS::AnniverMonth, PAR::WedAnn, 4, 3)
            .field(BDS::ANNIVERNUMERICMONTH, PAR::WedAnnNumericMonth)
            .where(active);
        break;
    case Kind::TodaysAnniversaries:
        m_copy.field(BDS::ANNIVERDAY, PAR::WEDANNDAY)
            .field(BDS::AnniverString, PAR::WedAnn)
            .where(Cond::eq(PAR::WEDANNDAY, qint64(today.day())) && Cond::eq(PAR::WedAnnNumericMonth, qint64(today.month())));
        break;
    }
}

Status Pass::step(const QDeadlineTimer& deadline, bool* finished, double* progress) {
    *finished = false;
    // Opening the transaction on the first step means a Pass that is built but never stepped holds
    // none.
    if (!m_tx) {
        m_tx.emplace(m_db);
        if (!m_tx->status().ok()) return m_tx->status();
    }
    Status st = m_copy.step(deadline, finished, progress);
    // Commits only after a successful step that finished the copy; after an error the transaction
    // stays open until the Pass is dropped.
    if (st.ok() && *finished) st = m_tx->commit();
    return st;
}

Result fill(Database& db, Kind kind, qint64 run, const Progress& progress) {
    Result result;
    Pass pass(db, kind, run);
    bool finished = false;
    while (!finished) {
        double done = 0;
        // An expired deadline gives one slice per step, so that progress is heard after each.
        result.status = pass.step(QDeadlineTimer(0), &finished, &done);
        if (!result.status.ok()) return result;
        // done is a fraction, so 0.42 is reported as 42. Cancel is offered only between steps that
        // have not finished.
        if (!finished && progress && !progress(int(done * 100))) {
            result.cancelled = true;   // the pass is dropped unfinished: its transaction rolls back
            return result;
        }
    }
    // The last report is always 100, even if the final step ended below it.
    if (progress) progress(100);
    result.added = pass.added();
    return result;
}

}  // namespace BirthdayFill
