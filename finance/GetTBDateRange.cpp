/*
 * Asks for the trial balance's range and the two bank balances, then builds the balance into a
 * fresh run and hands that run to TrialBalanceWindow. accept() keeps the dialog open until the
 * range and both amounts are valid.
 */
#include "GetTBDateRange.h"
#include "Ledger.h"
#include "TrialBalanceWindow.h"
#include "core/Base.h"
#include "core/ErrorManager.h"
#include "core/Query.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Procedures.h"
#include "ui/ProcessWindow.h"
#include <QLineEdit>

GetTBDateRange::GetTBDateRange(QWidget* parent)
    : LedgerRangeWindow(QStringLiteral("GetTBDateRange"), QStringLiteral("Date Range For Trial Balance"), QStringLiteral("HELPTRIALBALANCEDATERANGEANDOPENINGS"),
                        parent) {
    m_opening = addAmount(QStringLiteral("Openening Bank Balance:"), QStringLiteral("Opening"));
    m_closing = addAmount(QStringLiteral("Closing Bank Balance:"), QStringLiteral("Closing"));
}

void GetTBDateRange::accept() {
    if (!takeRange()) return;
    // The amounts are checked in order, so focus lands on the first bad one, opening before
    // closing; values are stored only after both parse.
    for (QLineEdit* e : {m_opening, m_closing}) {
        if (!amountOf(e)) {
            Messages::show(windowTitle(), QStringLiteral("Please enter the balance as an amount, for instance 1234.56 or -12.50."), Messages::Icon::Information);
            e->setFocus();
            e->selectAll();
            return;
        }
    }
    m_openingValue = *amountOf(m_opening);
    m_closingValue = *amountOf(m_closing);
    LedgerRangeWindow::accept();
}

void GetTBDateRange::run(QWidget* parent) {
    GetTBDateRange w(parent);
    if (w.exec() == QDialog::Accepted) buildAndShow(w.opening(), w.closing(), parent);
}

void GetTBDateRange::buildAndShow(Money opening, Money closing, QWidget* parent) {
    const qint64 run = Database::newRunId();
    // Until the window takes the run over, any way out removes it.
    std::optional<Ledger::RunGuard> guard;
    // One statement sums the range; the progress window shows while it runs.
    const bool built = runWork(parent, [&](Database& db) -> ProcessWindow::Slice {
        guard.emplace(db, run);
        // The slice does the whole build in one call and reports itself finished and fully done,
        // whatever the deadline.
        return [&db, run](const QDeadlineTimer&, bool* finished, double* done) {
            *finished = true;
            *done = 1;
            return Ledger::buildTrialBalance(db, run, GLO.StartDate, GLO.EndDate).status;
        };
    });
    if (!built) return;
    // The guard is released only after a successful build, so the window owns the run from here;
    // on failure the guard goes out of scope and removes it.
    guard->release();
    Procedures::show(new TrialBalanceWindow(run, opening, closing));
}

VESPERON_PROCEDURE(GetTBDateRange, [](const Procedures::Args&) { GetTBDateRange::run(); })
