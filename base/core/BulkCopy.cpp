/*
 * Copies rows from a source table into a target table with one INSERT … SELECT per slice of record
 * identities. The chained calls field(), part(), constant(), where(), run() and sliceSize() gather
 * target columns, their expressions and a condition; a mismatch is only noted, and check() reports
 * it. start() validates, claims the run for a work table and reads the span of _RecId. step()
 * copies slices until its deadline, then adds history rows. execute() drives step() one slice at a
 * time and reports whole percents.
 */
#include "core/BulkCopy.h"
#include "core/History.h"
#include "core/Schema.h"
#include "core/Statement.h"

namespace {

// Ranks integer kinds by width so fits() can compare them; any kind other than Byte, Short or Long
// ranks highest.
int intRank(IntKind k) {
    switch (k) {
    case IntKind::Byte: return 0;
    case IntKind::Short: return 1;
    case IntKind::Long: return 2;
    default: return 3;
    }
}

// Whether every value the source can hold fits the target unchanged.
bool fits(const FieldDef& target, const FieldDef& source) {
    // Text and non-text never mix. Text widths are not compared here, because field() cuts the
    // value to the target's width.
    if (Schema::isText(target) || Schema::isText(source)) return Schema::isText(target) && Schema::isText(source);
    if (target.type != source.type) return false;
    // Apart from Int, a matching type is enough. Int needs a target at least as wide, e.g. a Long
    // target takes a Short source (2 ≥ 1), but a Short target refuses a Long one.
    return target.type != FieldType::Int || intRank(target.intKind) >= intRank(source.intKind);
}

}  // namespace

BulkCopy::BulkCopy(Database& db, TableId source, TableId target)
    : m_db(db), m_source(Catalogue::table(source)), m_target(Catalogue::table(target)) {}

// On a mismatch the column is not added; the chain still returns *this, and check() then fails
// with m_error.
BulkCopy& BulkCopy::field(const FieldRef& target, const FieldRef& source) {
    Q_ASSERT(target.table == m_target.id && source.table == m_source.id);
    const FieldDef& t = target.def();
    const FieldDef& s = source.def();
    if (!fits(t, s)) {
        m_error = QStringLiteral("%1 cannot receive %2").arg(t.qualified, s.qualified);
        return *this;
    }
    QString expr = Schema::quoted(s.name);
    // Stored text never ends in blanks; a cut may expose some, so they go too.
    if (Schema::isText(t) && t.type == FieldType::Text && (s.type == FieldType::Memo || s.width > t.width))
        expr = QStringLiteral("rtrim(substr(%1,1,%2),' ')").arg(expr).arg(t.width);
    // No bound value: the expression reads the source column itself.
    m_columns.push_back({target.index, expr, std::nullopt});
    return *this;
}

BulkCopy& BulkCopy::part(const TextField& target, const TextField& source, int first, int length) {
    Q_ASSERT(target.table == m_target.id && source.table == m_source.id);
    // substr counts from 1, so a first or length below 1 would copy nothing.
    if (first < 1 || length < 1) {
        m_error = QStringLiteral("%1: no characters to copy from %2").arg(target.def().qualified, source.def().qualified);
        return *this;
    }
    // A Text target caps the length at its width: first 5, length 20, width 8 gives substr(x,5,8).
    const int width = target.def().type == FieldType::Text ? qMin(length, target.def().width) : length;
    m_columns.push_back({target.index, QStringLiteral("rtrim(substr(%1,%2,%3),' ')").arg(Schema::quoted(source.def().name)).arg(first).arg(width), std::nullopt});
    return *this;
}

BulkCopy& BulkCopy::constant(const FieldRef& target, const QVariant& value) {
    Q_ASSERT(target.table == m_target.id);
    // The value is bound to this "?". step() binds the values in m_columns order, which matches
    // where the placeholders stand in the select list.
    m_columns.push_back({target.index, QStringLiteral("?"), value});
    return *this;
}

// Successive conditions are combined with AND.
BulkCopy& BulkCopy::where(const Cond& c) { m_cond = m_cond && c; return *this; }
BulkCopy& BulkCopy::run(qint64 runId) { m_run = runId; return *this; }
// Clamps the size to at least 1 and sets both the current and the largest slice.
BulkCopy& BulkCopy::sliceSize(qint64 recordIds) { m_slice = m_maxSlice = qMax<qint64>(1, recordIds); return *this; }

Status BulkCopy::check() const {
    if (!m_error.isEmpty()) return Status::error(m_error, Status::Invalid);
    if (m_columns.empty()) return Status::error(QStringLiteral("%1: nothing to copy").arg(m_target.name), Status::Invalid);
    if (m_target.workTable && m_run == 0) return Status::error(QStringLiteral("%1: a work-table row needs its run").arg(m_target.name), Status::Invalid);
    if (m_target.autoNumber >= 0) {
        // Record numbers are given one by one on insert; a set copy would leave them 0.
        bool numbered = false;
        // autoNumber is a field index, and it must be one of the copied target columns.
        for (const Column& c : m_columns) numbered = numbered || c.target == m_target.autoNumber;
        if (!numbered) return Status::error(QStringLiteral("%1: its record numbers cannot be given in a bulk copy").arg(m_target.name), Status::Invalid);
    }
    return Status();
}

// Placeholder order in the text: the constants, then _RunId, then the two span bounds, then the
// condition's own. step() binds in the same order.
QString BulkCopy::statement() const {
    QStringList cols, exprs;
    for (const Column& c : m_columns) {
        cols << Schema::quoted(m_target.fields[size_t(c.target)].name);
        exprs << c.expression;
    }
    cols << QStringLiteral("_Version");
    exprs << QStringLiteral("1");
    if (m_target.workTable) {
        cols << QStringLiteral("_RunId");
        exprs << QStringLiteral("?");
    }
    // Each slice takes the half-open span (done, next], so no row is copied twice.
    QString where = QStringLiteral("_RecId > ? AND _RecId <= ?");
    if (!m_cond.isEmpty()) where += QStringLiteral(" AND (%1)").arg(m_cond.sql(m_db.engine()));
    return QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 WHERE %5 ORDER BY _RecId")
        .arg(Schema::quoted(m_target.name), cols.join(QLatin1Char(',')), exprs.join(QLatin1Char(',')), Schema::quoted(m_source.name), where);
}

Status BulkCopy::start() {
    Status st = check();
    if (!st.ok()) return st;
    if (m_target.workTable && !(st = m_db.claimRun(m_run)).ok()) return st;
    // The span of record identities gives the pass its length without reading the table twice.
    st = m_db.step(QStringLiteral("SELECT COALESCE(min(_RecId),1), COALESCE(max(_RecId),0) FROM %1").arg(Schema::quoted(m_source.name)), {},
                   QStringLiteral("Reading %1").arg(m_source.name), [&](const Row& row) {
                       m_low = row.integer(0);
                       m_high = row.integer(1);
                       return false;
                   });
    m_done = m_low - 1;
    // m_started is set only on success, so a failed start is tried again by the next step().
    m_started = st.ok();
    return st;
}

Status BulkCopy::step(const QDeadlineTimer& deadline, bool* finished, double* progress) {
    *finished = false;
    Status st;
    if (!m_started && !(st = start()).ok()) return st;
    // Rows copied into a table the history keeps get their history rows after the slices.
    const qint64 before = History::recorded(m_target) ? m_db.lastRecId(m_target, &st) : 0;
    if (!st.ok()) return st;
    // do-while: at least one slice runs, even when the deadline has already expired.
    do {
        if (m_done >= m_high) break;
        const qint64 next = qMin(m_high, m_done + m_slice);
        QVariantList binds;
        for (const Column& c : m_columns)
            if (c.bound) binds << *c.bound;
        if (m_target.workTable) binds << m_run;
        binds << m_done << next << m_cond.binds();
        qint64 added = 0;
        if (!(st = m_db.step(statement(), binds, QStringLiteral("Adding to %1").arg(m_target.name), {}, &added)).ok()) return st;
        m_copied += added;
        m_done = next;
        // The slice grows by doubling but never past m_maxSlice.
        m_slice = qMin(m_maxSlice, m_slice * 2);
    } while (!deadline.hasExpired());
    if (History::recorded(m_target) && !(st = m_db.recordInserts(m_target, before)).ok()) return st;
    *finished = m_done >= m_high;
    *progress = *finished ? 1.0 : double(m_done - m_low + 1) / double(m_high - m_low + 1);
    return st;
}

BulkCopy::Outcome BulkCopy::execute(const std::function<bool(int)>& progress) {
    Outcome out;
    bool finished = false;
    while (!finished) {
        double done = 0;
        // An expired deadline: one slice per step, so that progress is heard after each.
        out.status = step(QDeadlineTimer(0), &finished, &done);
        out.copied = m_copied;
        if (!out.status.ok()) return out;
        // A false answer from progress stops the copy unless it has just finished, and out.copied
        // keeps the count so far.
        if (progress && !progress(int(done * 100)) && !finished) {
            out.stopped = true;
            return out;
        }
    }
    return out;
}
