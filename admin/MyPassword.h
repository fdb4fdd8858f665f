#pragma once
#include "ui/BrowseWindow.h"

// The users and their rights, for the administrator. Rights take effect at the next log-in, so
// closing offers a restart.
class MyPassword : public BrowseWindow {
    Q_OBJECT
public:
    static BrowseDefinition definition();
    explicit MyPassword(QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* e) override;
};
