/*
 * Keeps the pledge table's rules in one place. complete() looks up the pledge's parishioner and
 * copies his payment method into the row. heading() and rowsOn() serve the window and the
 * repeat-run check, and MonthlyRun hands the auto-enter copy to BulkCopy. run() drives a
 * MonthlyRun step by step inside its own Transaction.
 */
#include "PledgeRules.h"
#include "core/BulkCopy.h"
#include "core/Query.h"

namespace PledgeRules {

Status complete(Database& db, Record& pledge) {
    Record parishioner(TableId::PARISHN);
    const Status st = db.fetch(PAR::KEY_NUMBER, {pledge.get(PLE::NUMBER)}, parishioner);
    // Mapped to Invalid so callers can tell a missing parishioner from a database fault, as
    // UpdatePledges::beforeSave does.
    if (st.code() == Status::NotFound)
        return Status::error(QStringLiteral("there is no parishioner with the number %1").arg(pledge.get(PLE::NUMBER)), Status::Invalid);
    if (!st.ok()) return st;
    pledge.set(PLE::Mode, parishioner.get(PAR::METHOD));
    return Status();
}

QString heading(const Record& parishioner) {
    return Record::cutText(parishioner.get(PAR::Surname).trimmed() + QStringLiteral("-") + parishioner.get(PAR::FirstName).trimmed(), 40);
}

qint64 rowsOn(Database& db, Date date, Status* status) {
    return Query(db, TableId::PLEDGE).where(Cond::eq(PLE::Date, date)).count(status);
}

// One set statement per slice of parishioners: the engine moves the rows, nothing is read
// into the program.
struct MonthlyRun::Impl {
    BulkCopy copy;
    Impl(Database& db, Date date) : copy(db, TableId::PARISHN, TableId::PLEDGE) {
        copy.field(PLE::NUMBER, PAR::Number).field(PLE::Amount, PAR::PLEDGE).constant(PLE::Date, QVariant(date.serial()));
    }
};

MonthlyRun::MonthlyRun(Database& db, Date date) : m(new Impl(db, date)) {}
MonthlyRun::~MonthlyRun() { delete m; }

Status MonthlyRun::step(const QDeadlineTimer& deadline, bool* finished, double* progress) { return m->copy.step(deadline, finished, progress); }
qint64 MonthlyRun::written() const { return m->copy.copied(); }

Outcome run(Database& db, Date date, const std::function<bool(int)>& progress) {
    Outcome out;
    Transaction t(db);
    if (!(out.status = t.status()).ok()) return out;
    MonthlyRun r(db, date);
    bool finished = false;
    while (!finished) {
        double done = 0;
        // A zero deadline is already expired, so each step returns as soon as it can and progress
        // is asked between slices; a done of 0.42 is reported as 42.
        out.status = r.step(QDeadlineTimer(0), &finished, &done);
        out.written = r.written();
        if (!out.status.ok()) return out;
        if (!finished && progress && !progress(int(done * 100))) {
            out.cancelled = true;
            break;
        }
    }
    // Commits after a cancel too, so the rows written so far are kept. A failed commit stores
    // none, which is why written goes back to 0.
    out.status = t.commit();
    if (!out.status.ok()) out.written = 0;
    return out;
}

}  // namespace PledgeRules
