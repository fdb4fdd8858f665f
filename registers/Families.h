#pragma once
#include "ui/BrowseWindow.h"

// "Families": the family groups, kept with "Form Families"; the parishioner form also runs it
// to pick a family ("&Select" works only then).
class Families : public BrowseWindow {
    Q_OBJECT
public:
    explicit Families(QWidget* parent = nullptr);
    static BrowseDefinition definition();
    static bool select(QWidget* parent, Record* family);
};
