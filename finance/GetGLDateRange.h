#pragma once
#include "LedgerRangeWindow.h"
#include <optional>

// "Dte Range for the General Ledger": on OK the income and expenses of the range are posted
// into a run of GLEDGER of their own, printed with PrintGLReport, and the run removed when the
// printout has ended, whichever way it ends.
class GetGLDateRange : public LedgerRangeWindow {
    Q_OBJECT
public:
    explicit GetGLDateRange(QWidget* parent = nullptr);
    static void run(QWidget* parent = nullptr);

    // The posting (with its progress window), the printout and the removal.
    static void printLedger(QWidget* parent);

public slots:
    void accept() override;
};
