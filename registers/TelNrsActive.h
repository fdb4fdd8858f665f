#pragma once
#include "ui/BrowseWindow.h"

// "Contact Numbers": every parishioner, active or not, with his telephone and cell numbers.
class TelNrsActive : public BrowseWindow {
    Q_OBJECT
public:
    explicit TelNrsActive(QWidget* parent = nullptr);
    static BrowseDefinition definition();
};
