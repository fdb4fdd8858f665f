#include "GetGLDateRange.h"
#include "Ledger.h"
#include "core/Base.h"
#include "core/ErrorManager.h"
#include "core/Query.h"
#include "core/Globals.h"
#include "core/Procedures.h"
#include "report/ReportDefinition.h"
#include "ui/ProcessWindow.h"
#include <QLabel>
#include <QVBoxLayout>

GetGLDateRange::GetGLDateRange(QWidget* parent)
    : LedgerRangeWindow(QStringLiteral("GetGLDateRange"), QStringLiteral("Dte Range for the General Ledger"), QStringLiteral("HELPGENERALLEDGER"), parent) {
    texts()->addWidget(new QLabel(QStringLiteral("Enter a date from and a date to. Format = YYYYMMDD"), this));
    texts()->addWidget(new QLabel(QStringLiteral("You can also click on the blue button to select a date."), this));
    findChild<QWidget*>(QStringLiteral("OK"))->setToolTip(QStringLiteral("Accept the date range and print"));
    findChild<QWidget*>(QStringLiteral("Cancel"))->setToolTip(QStringLiteral("Cancel do not print!"));
}

void GetGLDateRange::accept() {
    if (takeRange()) LedgerRangeWindow::accept();
}

void GetGLDateRange::run(QWidget* parent) {
    GetGLDateRange w(parent);
    // Closed before the work starts, so that the progress window and the printout do not find
    // it still open.
    if (w.exec() == QDialog::Accepted) printLedger(parent);
}

void GetGLDateRange::printLedger(QWidget* parent) {
    const qint64 run = Database::newRunId();
    std::optional<Ledger::RunGuard> guard;
    std::optional<Ledger::Posting> posting;
    // Cancel stops the whole run: a ledger of part of the range would mislead.
    const bool posted = runWork(parent, [&](Database& db) -> ProcessWindow::Slice {
        guard.emplace(db, run);
        posting.emplace(db, run, GLO.StartDate, GLO.EndDate, Ledger::Order::IncomeFirst);
        return [&](const QDeadlineTimer& deadline, bool* finished, double* done) { return posting->step(deadline, finished, done); };
    });
    // An unfinished posting is dropped (its lines rolled back) before the run is removed.
    posting.reset();
    if (posted) Procedures::start(QStringLiteral("PrintGLReport"), {{Report::Arg::run(), run}, {Report::Arg::wait(), true}});
}

VESPERON_PROCEDURE(GetGLDateRange, [](const Procedures::Args&) { GetGLDateRange::run(); })
