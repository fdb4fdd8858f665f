/*
 * Runs a report definition over its records into a page sink. open() stamps the date and time,
 * calls the definition's open hook, counts or reads the records and starts a PageBuilder. step()
 * reads records in batches and feeds each one, with any joined rows, through the builder, and
 * finish() closes the document. A totals-only run reads all its grouped sums in open() and prints
 * them in one step. Other runs resume the query after the last record read. The first failure is
 * kept in m_status and stops further steps.
 */
#include "report/ReportProcess.h"
#include "core/Clock.h"
#include "core/GroupTotals.h"
#include "core/Picture.h"

namespace Report {

ReportProcess::ReportProcess(const ReportDefinition& definition, PageSink& sink) : m_definition(definition), m_sink(sink) {}
ReportProcess::~ReportProcess() = default;

// The order falls back from sortBy to the key, and work tables are narrowed to this run's id.
Query ReportProcess::query() const {
    Query q(*m_db, m_definition.table);
    q.where(m_definition.filter);
    if (m_definition.sortBy) q.orderBy(*m_definition.sortBy);
    else if (m_definition.key) q.orderBy(*m_definition.key);
    if (Catalogue::table(m_definition.table).workTable) q.run(m_definition.runId);
    return q;
}

Status ReportProcess::open(Database& db) {
    m_db = &db;
    const QLocale system = QLocale::system();
    m_run.dateStamp = Picture(QStringLiteral("@D17"), system).formatDate(Clock::today());
    m_run.timeStamp = Picture(QStringLiteral("@T7"), system).formatTime(Clock::timeOfDay());
    if (m_definition.open && !(m_status = m_definition.open(db, m_run)).ok()) return m_status;
    if (m_definition.totalsOnly) {
        // A few hundred records of sums: read now, so counting them costs nothing extra.
        GroupTotals q(db, m_definition.table);
        q.where(m_definition.filter).groupBy(m_definition.totalsOnly->groupBy);
        for (const FieldRef& f : m_definition.totalsOnly->sums) q.sum(f);
        m_status = q.forEach([this](const Record& r) {
            m_totals.push_back(r);
            return true;
        });
        // For a totals-only run, the record count is the number of groups.
        m_total = qint64(m_totals.size());
        // Joined rows are read in advance only for an equality join with at least one group;
        // otherwise joinedRows queries as records arrive.
        if (m_status.ok() && m_definition.join && m_definition.join->equal && !m_totals.empty()) m_status = readJoined();
    } else {
        m_total = query().count(&m_status);
    }
    if (!m_status.ok()) return m_status;
    m_builder = std::make_unique<PageBuilder>(m_definition.layout, m_sink, m_run);
    m_builder->info().name = m_definition.name;
    m_builder->info().title = declaredName(m_definition.table) + QStringLiteral(" Report");
    return m_status = m_builder->start();
}

// The rows a totals-only run prints are known before it prints any: the joined rows of them all
// come from one query over the range of values they match, not one look-up each.
Status ReportProcess::readJoined() {
    const Join& j = *m_definition.join;
    const auto& [joined, parent] = *j.equal;
    std::unordered_map<qint64, std::vector<Record>> byValue;
    // lo and hi start from the first value seen. For values 5, 2 and 9 they end as 2 and 9, and
    // the query reads that whole range but keeps only rows matching a group's value.
    qint64 lo = 0, hi = 0;
    for (const Record& r : m_totals) {
        const qint64 v = r.value(parent.index).toLongLong();
        if (byValue.empty() || v < lo) lo = v;
        if (byValue.empty() || v > hi) hi = v;
        byValue.try_emplace(v);
    }
    Query q(*m_db, j.table);
    q.where(Cond::compare(joined, ">=", lo) && Cond::compare(joined, "<=", hi)).orderBy(j.order);
    const Status st = q.forEach([&](const Record& c) {
        if (auto it = byValue.find(c.value(joined.index).toLongLong()); it != byValue.end()) it->second.push_back(c);
        return true;
    });
    if (!st.ok()) return st;
    m_joinedByValue = std::move(byValue);
    // One blank record of the joined table stands in for a group without matches, so that group
    // still prints one row.
    m_noMatch.assign(1, Record(j.table));
    m_joinedRead = true;
    return st;
}

// The joined rows of r, at least one (blank when nothing matches); null when reading failed.
const std::vector<Record>* ReportProcess::joinedRows(const Record& r) {
    const Join& j = *m_definition.join;
    if (m_joinedRead) {
        const auto it = m_joinedByValue.find(r.value(j.equal->second.index).toLongLong());
        return it != m_joinedByValue.end() && !it->second.empty() ? &it->second : &m_noMatch;
    }
    const Cond match = j.match(r);
    // The query runs again only when the match's SQL or binds change, so consecutive records with
    // the same match reuse m_joined.
    if (!m_haveJoined || match.sql(m_db->engine()) != m_joinSql || match.binds() != m_joinBinds) {
        Query jq(*m_db, j.table);
        jq.where(match).orderBy(j.order);
        m_joined = jq.fetch(&m_status);
        if (!m_status.ok()) return nullptr;
        if (m_joined.empty()) m_joined.emplace_back(j.table);
        m_joinSql = match.sql(m_db->engine());
        m_joinBinds = match.binds();
        m_haveJoined = true;
    }
    return &m_joined;
}

bool ReportProcess::print(const Record& r) {
    if (m_definition.join) {
        const std::vector<Record>* joined = joinedRows(r);
        if (!joined) return false;
        for (const Record& c : *joined) {
            ReportContext& ctx = m_builder->current();
            // For each joined row, the parent record is set before the joined one, so the hook and
            // the row see both.
            ctx.setRecord(r);
            ctx.setRecord(c);
            if (m_definition.perRecord) m_definition.perRecord(ctx);
            if (!(m_status = m_builder->row()).ok()) return false;
        }
        return true;
    }
    ReportContext& ctx = m_builder->current();
    ctx.setRecord(r);
    if (m_definition.perRecord) m_definition.perRecord(ctx);
    m_status = m_builder->row();
    return m_status.ok();
}

bool ReportProcess::step(int rows) {
    if (m_done || !m_status.ok()) return false;
    int n = 0;
    Status st;
    if (m_definition.totalsOnly) {
        for (const Record& r : m_totals) {
            ++n;
            if (!print(r)) break;
        }
        m_done = true;
    } else {
        Query q = query();
        // Resumes after the last record of the previous batch. A batch of fewer records than rows
        // (say 150 of 200) ends the run.
        if (m_last) q.after(*m_last);
        q.limit(rows);
        st = q.forEach([&](const Record& r) {
            ++n;
            m_last = r;
            return print(r);
        });
        if (n < rows) m_done = true;
    }
    // A failure already in m_status from the builder or hook takes priority over the query's
    // status.
    if (m_status.ok() && !st.ok()) m_status = st;
    m_read += n;
    return !m_done && m_status.ok();
}

Status ReportProcess::finish() {
    if (!m_builder) return m_status;
    const Status st = m_builder->finish();
    if (m_status.ok()) m_status = st;
    return m_status;
}

int ReportProcess::percent() const {
    if (m_done) return 100;
    // The whole-number percentage of counted records read, capped at 100, or zero when none were
    // counted.
    return m_total > 0 ? int(qMin<qint64>(100, m_read * 100 / m_total)) : 0;
}

Status ReportProcess::run(const ReportDefinition& definition, Database& db, PageSink& sink, const std::function<bool(int)>& progress, bool* cancelled) {
    if (cancelled) *cancelled = false;
    ReportProcess p(definition, sink);
    Status st = p.open(db);
    if (!st.ok()) return st;
    // On cancel, it returns an empty status without calling finish, so no closing footers or last
    // page are written.
    while (p.step()) {
        if (progress && !progress(p.percent())) {
            if (cancelled) *cancelled = true;
            return {};
        }
    }
    if (!p.status().ok()) return p.status();
    return p.finish();
}

}  // namespace Report
