#pragma once
#include "ui/BrowseWindow.h"

// "Petty Cash": top-ups into the cash box and invoices paid from it, kept with "Form PettyCas";
// "&View Selected Invoice" opens the highlighted row's invoice file.
class PettyCash : public BrowseWindow {
    Q_OBJECT
public:
    explicit PettyCash(QWidget* parent = nullptr);
    static BrowseDefinition definition();
};
