#pragma once
#include "ui/BrowseWindow.h"

// "Chart of Accounts": the general-ledger accounts that income and expense rows are booked to.
class ChartOfAccounts : public BrowseWindow {
    Q_OBJECT
public:
    explicit ChartOfAccounts(QWidget* parent = nullptr);
    static BrowseDefinition definition();
};
