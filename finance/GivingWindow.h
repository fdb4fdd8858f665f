#pragma once
#include "Giving.h"
#include <QWidget>

class QLabel;

// "Giving Statements + Receipts" of the Financial menu: the period (the tax year unless changed
// through the date range window) and what can be done for its donors: print the statements,
// issue the receipts, open the register of issued receipts, mail both to every donor.
class GivingWindow : public QWidget {
    Q_OBJECT
public:
    explicit GivingWindow(QWidget* parent = nullptr);
    const Giving::Period& period() const { return m_period; }
    void setPeriod(const Giving::Period& p);

    void choosePeriod();
    void printStatements();
    void issueReceipts();

    // The date range window with the period filled in; on Accept then() runs with the period in
    // GLO.StartDate and GLO.EndDate.
    static void askPeriod(const QString& procedure, const Giving::Period& period, std::function<void()> then, QWidget* parent);

private:
    Giving::Period m_period;
    QLabel* m_shown = nullptr;
};
