#pragma once
#include "report/ReportProcess.h"
#include <QtGlobal>
#include <vector>

// A registered report run straight into the page model, as tests read it; a failure ends the test
// program with the report's own message.
inline std::vector<Report::Page> reportPages(Database& db, const QString& name, const Procedures::Args& args = {}) {
    const Report::ReportEntry* e = Report::Registry::find(name);
    if (!e) qFatal("no report %s", qPrintable(name));
    const Report::ReportDefinition definition = e->make(args);
    Report::PageCollector pages;
    const Status st = Report::ReportProcess::run(definition, db, pages);
    if (!st.ok()) qFatal("%s: %s", qPrintable(name), qPrintable(st.message()));
    return pages.pages();
}
