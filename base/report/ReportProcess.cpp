#include "ReportProcess.h"
#include "Clock.h"
#include "Picture.h"

namespace Report {

ReportProcess::ReportProcess(const ReportSpec& spec, PageSink& sink) : m_spec(spec), m_sink(sink) {}
ReportProcess::~ReportProcess() = default;

Query ReportProcess::query() const {
    Query q(*m_db, m_spec.table);
    q.where(m_spec.filter);
    if (m_spec.sortBy) q.orderBy(*m_spec.sortBy);
    else if (m_spec.key) q.orderBy(*m_spec.key);
    if (Catalogue::table(m_spec.table).workTable) q.run(m_spec.runId);
    return q;
}

Status ReportProcess::open(Database& db) {
    m_db = &db;
    const QLocale system = QLocale::system();
    m_run.dateStamp = Picture(QStringLiteral("@D17"), system).formatDate(Clock::today());
    m_run.timeStamp = Picture(QStringLiteral("@T7"), system).formatTime(Clock::timeOfDay());
    if (m_spec.open && !(m_status = m_spec.open(db, m_run)).ok()) return m_status;
    m_total = query().count(&m_status);
    if (!m_status.ok()) return m_status;
    m_builder = std::make_unique<PageBuilder>(m_spec.layout, m_sink, m_run);
    m_builder->info().name = m_spec.name;
    m_builder->info().title = declaredName(m_spec.table) + QStringLiteral(" Report");
    return m_status = m_builder->start();
}

bool ReportProcess::step(int rows) {
    if (m_done || !m_status.ok()) return false;
    Query q = query();
    if (m_last) q.after(*m_last);
    q.limit(rows);
    int n = 0;
    Status st = q.forEach([&](const Record& r) {
        ++n;
        m_last = r;
        if (m_spec.join) {
            const Join& j = *m_spec.join;
            Query jq(*m_db, j.table);
            jq.where(j.match(r)).orderBy(j.order);
            std::vector<Record> children = jq.fetch(&m_status);
            if (!m_status.ok()) return false;
            if (children.empty()) children.emplace_back(j.table);
            for (const Record& c : children) {
                ReportContext& ctx = m_builder->current();
                ctx.setRecord(r);
                ctx.setRecord(c);
                if (m_spec.perRecord) m_spec.perRecord(ctx);
                if (!(m_status = m_builder->row()).ok()) return false;
            }
            return true;
        }
        ReportContext& ctx = m_builder->current();
        ctx.setRecord(r);
        if (m_spec.perRecord) m_spec.perRecord(ctx);
        m_status = m_builder->row();
        return m_status.ok();
    });
    if (m_status.ok() && !st.ok()) m_status = st;
    m_read += n;
    if (n < rows) m_done = true;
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
    return m_total > 0 ? int(qMin<qint64>(100, m_read * 100 / m_total)) : 0;
}

Status ReportProcess::run(const ReportSpec& spec, Database& db, PageSink& sink, const std::function<bool(int)>& progress, bool* cancelled) {
    if (cancelled) *cancelled = false;
    ReportProcess p(spec, sink);
    Status st = p.open(db);
    if (!st.ok()) return st;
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
