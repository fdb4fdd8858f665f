#pragma once
#include "ui/BrowseWindow.h"

// "Sermons": the services with their readings, collect and sermon, kept with "Form Sermon".
// The highlighted sermon's number goes to GLO.TRAPBRW1SERMONS and to its printout.
class Sermons : public BrowseWindow {
    Q_OBJECT
public:
    explicit Sermons(QWidget* parent = nullptr);
    static BrowseDefinition definition();

protected:
    void currentChanged() override;
};
