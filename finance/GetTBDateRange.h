#pragma once
#include "LedgerRangeWindow.h"
#include <optional>

class QLineEdit;

// "Date Range For Trial Balance": the range and the opening and closing bank balances. On OK
// the trial balance of the range is built into a run of its own and shown in "Trial Balance",
// which removes the run when it closes.
class GetTBDateRange : public LedgerRangeWindow {
    Q_OBJECT
public:
    explicit GetTBDateRange(QWidget* parent = nullptr);
    static void run(QWidget* parent = nullptr);

    QLineEdit* openingEdit() const { return m_opening; }
    QLineEdit* closingEdit() const { return m_closing; }
    Money opening() const { return m_openingValue; }
    Money closing() const { return m_closingValue; }

    // Builds the trial balance (with its progress window) and opens the window over it.
    static void buildAndShow(Money opening, Money closing, QWidget* parent);

public slots:
    void accept() override;

private:
    QLineEdit* m_opening;
    QLineEdit* m_closing;
    Money m_openingValue;
    Money m_closingValue;
};
