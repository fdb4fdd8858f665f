#pragma once
#include "ui/BrowseWindow.h"

// "Wards Lookup": the wards by number, to pick one for a parishioner; wards can be added and
// changed from here too.
class WardsLookup : public BrowseWindow {
    Q_OBJECT
public:
    explicit WardsLookup(QWidget* parent = nullptr);
    static BrowseDefinition definition();
    // Runs the look-up; true with the chosen ward in *ward, false when closed without a choice.
    static bool select(QWidget* parent, Record* ward);
};
