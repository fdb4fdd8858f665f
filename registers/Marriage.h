#pragma once
#include "ui/BrowseWindow.h"

// "Marriages": the marriage register, kept with "Form Marriage"; its printouts are offered
// by "Marriages Printouts".
class Marriage : public BrowseWindow {
    Q_OBJECT
public:
    explicit Marriage(QWidget* parent = nullptr);
    static BrowseDefinition definition();
};
