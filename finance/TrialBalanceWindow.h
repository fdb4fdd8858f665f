#pragma once
#include "core/Money.h"
#include "ui/BrowseWindow.h"

class QLineEdit;

// "Trial Balance": the accounts of one run of TBTPS with their debits and credits, the totals
// of both, the printout with its check against the bank balances, and "Export to CSV". The
// window owns the run: closing it removes the run's rows from TBTPS and GLEDGER.
class TrialBalanceWindow : public BrowseWindow {
    Q_OBJECT
public:
    TrialBalanceWindow(qint64 run, Money opening, Money closing, QWidget* parent = nullptr);
    ~TrialBalanceWindow() override;
    static BrowseDefinition definition();

    qint64 run() const { return m_run; }
    QLineEdit* debitsField() const { return m_debits; }
    QLineEdit* creditsField() const { return m_credits; }
    void print();   // what "&Print Trial Balance" does; the window waits for the printout

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void sum();
    void removeRun();

    qint64 m_run;
    Money m_opening, m_closing;
    Money m_totalDebits, m_totalCredits;
    bool m_summed = false;   // false: the totals did not fit and are shown blank
    QLineEdit* m_debits = nullptr;
    QLineEdit* m_credits = nullptr;
    bool m_printing = false;
    bool m_removed = false;
};
