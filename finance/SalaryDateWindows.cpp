/*
 * Registers four procedures that open DateRangeWindow dialogs for salary reports: range() asks for
 * a start and an end date, and oneDate() for a single salary date. Each passes its own procedure
 * name and the report to run.
 */
#include "core/Procedures.h"
#include "ui/DateRangeWindow.h"

// The salary printouts' date windows: two ranges and two single salary dates.
namespace {

void range(const char* procedure, const char* report, const char* caption) {
    DateRangeWindow w(QString::fromLatin1(procedure), QString::fromLatin1(report));
    w.setWindowTitle(QString::fromLatin1(caption));
    w.exec();
}

void oneDate(const char* procedure, const char* report) {
    DateRangeWindow w(QString::fromLatin1(procedure), QString::fromLatin1(report));
    w.setText(QStringLiteral("Enter a valid salary date"));
    // Asks for one date under this prompt instead of a range.
    w.setSingleDate(QStringLiteral("Salary Date:"));
    w.exec();
}

}  // namespace

VESPERON_PROCEDURE(GetSalaryDateRange, [](const Procedures::Args&) { range("GetSalaryDateRange", "PrintAllPaySlipsByDateRange", "Date Range"); })
VESPERON_PROCEDURE(GetSalSummDR, [](const Procedures::Args&) { range("GetSalSummDR", "PrintSalarySummaryByDateRange", "Date Range Window"); })
VESPERON_PROCEDURE(GetSalSummDate, [](const Procedures::Args&) { oneDate("GetSalSummDate", "PrintSalarySummaryByDate"); })
VESPERON_PROCEDURE(GetSalSpecificDAte, [](const Procedures::Args&) { oneDate("GetSalSpecificDAte", "PrintSalarySlipsSpecificDate"); })
