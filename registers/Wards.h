#pragma once
#include "ui/BrowseWindow.h"

// "Wards": the parish's wards, kept with "Form Wards".
class Wards : public BrowseWindow {
    Q_OBJECT
public:
    explicit Wards(QWidget* parent = nullptr);
    static BrowseDefinition definition();
};
