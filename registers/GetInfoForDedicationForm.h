#pragma once
#include "ui/SelectionWindow.h"

class QLineEdit;

// "Info for report": the dedication year and the bank details that the joiner form prints.
// They are edited in place, so they stay as typed whether the window is accepted or not, and
// are kept from one run to the next with the other preserved settings.
class GetInfoForDedicationForm : public SelectionWindow {
    Q_OBJECT
public:
    explicit GetInfoForDedicationForm(QWidget* parent = nullptr);
    static void run(QWidget* parent);
    QLineEdit* entry(const QString& objectName) const;

public slots:
    void accept() override;
};
