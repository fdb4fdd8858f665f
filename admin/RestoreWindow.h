#pragma once
#include "DriveWindow.h"

// "Restore Data  Window": the backup on the drive chosen replaces the data, once it has passed its
// check and the user has confirmed it by its date; the data it replaces are kept aside.
class RestoreWindow : public DriveWindow {
    Q_OBJECT
public:
    explicit RestoreWindow(QWidget* parent = nullptr);

protected:
    void proceed() override;
};
