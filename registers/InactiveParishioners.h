#pragma once
#include "ui/BrowseWindow.h"

// "Inactive Parishioners": the parishioners marked inactive, read-only, in four orders. F6 tags
// or untags; F8 brings the highlighted parishioner back to the active list.
class InactiveParishioners : public BrowseWindow {
    Q_OBJECT
public:
    explicit InactiveParishioners(QWidget* parent = nullptr);
    static BrowseDefinition definition();
};
