#pragma once
#include "ui/BrowseWindow.h"

// "South African Postal Codes": towns with their street and business codes and their area,
// kept with "Form PSCodes". Each sorted tab has an entry that positions the list on Tab.
class PostalCodesNew : public BrowseWindow {
    Q_OBJECT
public:
    explicit PostalCodesNew(QWidget* parent = nullptr);
    static BrowseDefinition definition();
};
