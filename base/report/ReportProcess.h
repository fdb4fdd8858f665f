#pragma once
#include "report/ReportExport.h"
#include "report/PageBuilder.h"
#include "report/ReportDefinition.h"
#include <memory>
#include <unordered_map>

namespace Report {

// One run of a report over its view, in steps: the progress window calls step() from its timer
// so that the window stays responsive and Cancel works; a run without windows loops.
class REPORT_EXPORT ReportProcess {
public:
    ReportProcess(const ReportDefinition& definition, PageSink& sink);
    ~ReportProcess();

    Status open(Database& db);        // titles, stamps, record count; starts the document
    bool step(int rows = 200);        // true while records remain
    Status finish();                  // closing group footers and the last page
    int percent() const;
    const Status& status() const { return m_status; }
    qint64 rowsRead() const { return m_read; }
    qint64 records() const { return m_total; }   // in the view, counted by open()
    // Known once open() has counted: the run would end without a page.
    bool printsNothing() const { return m_total == 0 && !m_definition.layout.printWhenEmpty; }
    const ReportContext::Run& context() const { return m_run; }

    // Opens, processes and finishes in one go; stops when progress returns false (cancelled).
    static Status run(const ReportDefinition& definition, Database& db, PageSink& sink, const std::function<bool(int)>& progress = {}, bool* cancelled = nullptr);

private:
    Query query() const;
    std::vector<Record> m_totals;     // a totals-only report's records, read by open()
    bool print(const Record& r);      // r and its joined records through the layout

    const ReportDefinition& m_definition;
    PageSink& m_sink;
    Database* m_db = nullptr;
    ReportContext::Run m_run;
    std::unique_ptr<PageBuilder> m_builder;
    std::optional<Record> m_last;
    // The joined rows of the last record: records in key order share them for as long as they
    // ask for the same match (salaries of one employee, pledges of one parishioner).
    QString m_joinSql;
    QVariantList m_joinBinds;
    std::vector<Record> m_joined;
    bool m_haveJoined = false;
    // A totals-only run's joined rows, read by open() in one pass when the join is an equality,
    // by the value they match; one blank record for a value without any.
    Status readJoined();
    const std::vector<Record>* joinedRows(const Record& r);
    std::unordered_map<qint64, std::vector<Record>> m_joinedByValue;
    std::vector<Record> m_noMatch;
    bool m_joinedRead = false;
    qint64 m_total = 0;
    qint64 m_read = 0;
    bool m_done = false;
    Status m_status;
};

}  // namespace Report
