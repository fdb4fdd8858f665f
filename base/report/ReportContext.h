#pragma once
#include "report/ReportExport.h"
#include "core/Record.h"
#include <QHash>
#include <QString>
#include <map>
#include <vector>

namespace Report {

// What a band's values are computed from: the current record of each table in the view, the
// report's computed strings, the page number, the totals and the date and time stamps.
class REPORT_EXPORT ReportContext {
public:
    ReportContext() = default;
    const Record& rec(TableId t) const;
    Record& setRecord(const Record& r);
    void clearRecord(TableId t);         // a blank record: an outer join without a match

    QString str(const QString& name) const;
    void setStr(const QString& name, const QString& value) { m_strings[name] = value; }
    void clearStrings() { m_strings.clear(); }

    // Shared by every context of one run.
    struct Run {
        QHash<QString, QString> strings;  // computed once when the run opens (titles, ranges)
        std::vector<qint64> totals;
        int page = 0;
        QString dateStamp, timeStamp;
    };
    void attach(Run* run) { m_run = run; }
    Run& run() const { return *m_run; }
    int page() const { return m_run ? m_run->page : 0; }
    qint64 total(int id) const { return m_run ? m_run->totals[size_t(id)] : 0; }

private:
    mutable std::map<TableId, Record> m_records;
    QHash<QString, QString> m_strings;
    Run* m_run = nullptr;
};

}  // namespace Report
