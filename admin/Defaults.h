#pragma once
#include "ui/BrowseWindow.h"

// The parish's particulars and settings. They are read at log-in, so closing offers a restart.
class Defaults : public BrowseWindow {
    Q_OBJECT
public:
    static BrowseDefinition definition();
    explicit Defaults(QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* e) override;
};
