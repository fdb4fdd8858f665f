/*
 * Looks values up first in the context itself, then in the run it shares.
 */
#include "report/ReportContext.h"

namespace Report {

const Record& ReportContext::rec(TableId t) const {
    auto it = m_records.find(t);
    // A table with no record set yet gets a blank one, so rec() always yields a record.
    if (it == m_records.end()) it = m_records.emplace(t, Record(t)).first;
    return it->second;
}

Record& ReportContext::setRecord(const Record& r) {
    auto it = m_records.find(r.tableId());
    if (it == m_records.end()) return m_records.emplace(r.tableId(), r).first->second;
    it->second = r;
    return it->second;
}

void ReportContext::clearRecord(TableId t) {
    auto it = m_records.find(t);
    if (it == m_records.end()) m_records.emplace(t, Record(t));
    else it->second.clear();
}

QString ReportContext::str(const QString& name) const {
    auto it = m_strings.constFind(name);
    // A string set on this context shadows the run's string of the same name.
    if (it != m_strings.constEnd()) return *it;
    return m_run ? m_run->strings.value(name) : QString();
}

}  // namespace Report
