#pragma once
#include "ui/BrowseWindow.h"

// The register of donation receipts as issued: every receipt stays listed, a cancelled one too
// (greyed). "Reprint" prints the highlighted receipt marked "COPY"; "Cancel Receipt" marks it
// cancelled, keeping its number. No receipt is added, changed or deleted here.
class IssuedReceipts : public BrowseWindow {
    Q_OBJECT
public:
    static BrowseDefinition definition();
    explicit IssuedReceipts(QWidget* parent = nullptr);
    void reprint();
    void cancelReceipt();
};
