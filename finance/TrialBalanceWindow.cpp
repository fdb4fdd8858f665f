/*
 * Shows the TBTPS rows of one trial-balance run and owns that run for the window's lifetime. The
 * constructor builds the total fields and buttons and then sums debits and credits once through
 * Ledger::totals. Printing starts the PrintTrialBalancexx procedure with the run and the opening
 * and closing amounts in cents, and waits for it. While it waits, m_printing disables the print
 * button and makes closeEvent refuse to close. Closing or destroying the window removes the run
 * through Ledger::remove, at most once.
 */
#include "TrialBalanceWindow.h"
#include "Ledger.h"
#include "core/Base.h"
#include "core/ErrorManager.h"
#include "core/Query.h"
#include "core/Messages.h"
#include "core/Picture.h"
#include "report/ReportDefinition.h"
#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>

BrowseDefinition TrialBalanceWindow::definition() {
    BrowseDefinition d;
    d.procedure = QStringLiteral("TBalancex");
    d.title = QStringLiteral("Trial Balance");
    d.listName = QStringLiteral("Browsing the TBTps file");
    d.table = TableId::TBTPS;
    d.tabs = {{QStringLiteral("&1) KeyGLCode"), {}, TBT::KEYGLCODE, Cond(), LocatorKind::Step, TBT::GLCode}};
    d.columns = {{TBT::GLCode, QStringLiteral("GLC ode"), QStringLiteral("@S7")},
                 {TBT::GLCodeAndDescription, QStringLiteral("Description"), QStringLiteral("@S30")},
                 {TBT::Debit, QStringLiteral("Debit"), QStringLiteral("@N_12.2b")},
                 {TBT::Credit, QStringLiteral("Credit"), QStringLiteral("@N_12.2b")}};
    d.csv = {QStringLiteral("\\TBTpsExport.CSV"), {TBT::GLCode, TBT::GLCodeAndDescription, TBT::Credit, TBT::Debit}, {}};
    return d;
}

TrialBalanceWindow::TrialBalanceWindow(qint64 run, Money opening, Money closing, QWidget* parent)
    : BrowseWindow(definition(), parent), m_run(run), m_opening(opening), m_closing(closing) {
    // Closing deletes the window, so both closeEvent and the destructor reach removeRun, and
    // m_removed keeps the removal to one call.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(620, 520);
    setRun(run);
    const Picture n13(QStringLiteral("@n-13.2"));
    // Each detail value shows the trimmed total, or nothing until sum has succeeded. The picture
    // is captured by copy, so the lambdas do not depend on this local.
    m_debits = addDetailValue(QStringLiteral("Total Debits:"), 14, [this, n13] { return m_summed ? n13.formatMoney(m_totalDebits).trimmed() : QString(); });
    m_credits = addDetailValue(QStringLiteral("Total Credits:"), 14, [this, n13] { return m_summed ? n13.formatMoney(m_totalCredits).trimmed() : QString(); });
    addButton(QStringLiteral("&Print Trial Balance"), {QStringLiteral("Print the trial balance")}, [this] { print(); },
              [this] { return Procedures::exists(QStringLiteral("PrintTrialBalancexx")) && !m_printing; });
    addStandardButton(BrowseAction::Export, {QStringLiteral("Export the browse data to"), QStringLiteral("an Excel (CSV) file")});
    addHelpButton(QStringLiteral("Help"), {QStringLiteral("Help on this window")}, QStringLiteral("HELPTRIALBALANCEWINDOW"));
    addStandardButton(BrowseAction::Close);
    // Has to come after the detail values are added, because sum writes straight into m_debits and
    // m_credits.
    sum();
}

// Covers a window destroyed without a close event. After a close it does nothing.
TrialBalanceWindow::~TrialBalanceWindow() { removeRun(); }

// The rows never change while the window is open, so the totals are summed once.
void TrialBalanceWindow::sum() {
    // No return falls between setting and restoring the cursor, so the wait cursor is always
    // undone.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Status st;
    if (Database* db = Database::current(&st)) {
        const Ledger::Totals t = Ledger::totals(*db, m_run, &st);
        // On any failure, including no current database, m_summed stays false and both fields stay
        // blank.
        if (st.ok()) {
            m_totalDebits = t.debit;
            m_totalCredits = t.credit;
            m_summed = true;
        }
    }
    QApplication::restoreOverrideCursor();
    BASE::context().errors().report(st);
    // Totals that could not be added up are left blank: a 0.00 there would look like a sum.
    const Picture n13(QStringLiteral("@n-13.2"));
    m_debits->setText(m_summed ? n13.formatMoney(m_totalDebits).trimmed() : QString());
    m_credits->setText(m_summed ? n13.formatMoney(m_totalCredits).trimmed() : QString());
}

void TrialBalanceWindow::print() {
    // Set and shown before the start call, because with the wait argument the call returns only
    // after the printout, and during that time closing is refused and the button is off.
    m_printing = true;
    refreshEnabled();
    Procedures::start(QStringLiteral("PrintTrialBalancexx"), {{Report::Arg::run(), m_run},
                                                             {Report::Arg::opening(), m_opening.cents()},
                                                             {Report::Arg::closing(), m_closing.cents()},
                                                             {Report::Arg::wait(), true}});
    m_printing = false;
    refreshEnabled();
}

void TrialBalanceWindow::closeEvent(QCloseEvent* e) {
    // Ignoring the event keeps the window open, and the run is not removed.
    if (m_printing) {
        e->ignore();
        Messages::info(definition().title, QStringLiteral("The trial balance is still being printed.|Close the printout first, then the trial balance."));
        return;
    }
    BrowseWindow::closeEvent(e);
    // Removes the run as soon as the window closes, without waiting for the delete that
    // WA_DeleteOnClose schedules.
    removeRun();
}

void TrialBalanceWindow::removeRun() {
    // The flag is set before the removal, so a failed removal or a missing database is never
    // retried by the destructor.
    if (m_removed) return;
    m_removed = true;
    if (Database* db = Database::current()) BASE::context().errors().report(Ledger::remove(*db, m_run));
}
