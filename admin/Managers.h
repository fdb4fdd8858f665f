#pragma once
#include "ui/BrowseWindow.h"

// The administrators who may open user maintenance, with their passwords.
class Managers : public BrowseWindow {
    Q_OBJECT
public:
    static BrowseDefinition definition();
    explicit Managers(QWidget* parent = nullptr);
};
