#pragma once
#include "ui/BrowseWindow.h"

// "Contacts": the people, firms and offices whose numbers the parish keeps, kept with
// "Form TNum".
class Contacts : public BrowseWindow {
    Q_OBJECT
public:
    explicit Contacts(QWidget* parent = nullptr);
    static BrowseDefinition definition();
};
