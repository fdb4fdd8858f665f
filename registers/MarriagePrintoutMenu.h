#pragma once
#include "ui/SelectionWindow.h"

class QPushButton;

// "Marriages Printouts": the marriage printouts in one place. A printout started from here
// takes the focus, and the window closes as every small selection window does.
class MarriagePrintoutMenu : public SelectionWindow {
    Q_OBJECT
public:
    explicit MarriagePrintoutMenu(QWidget* parent = nullptr);
    static void run(QWidget* parent);
    QPushButton* button(const QString& caption) const;
};
