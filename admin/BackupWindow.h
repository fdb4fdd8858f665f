#pragma once
#include "DriveWindow.h"

// "Backup Window": a checked snapshot of the data into the folder "Backup" on the drive chosen.
class BackupWindow : public DriveWindow {
    Q_OBJECT
public:
    explicit BackupWindow(QWidget* parent = nullptr);

protected:
    void proceed() override;
};
