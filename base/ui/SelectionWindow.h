#pragma once
#include "ui/UiExport.h"
#include <QDialog>

class WindowKeeper;

// A small selection window (a date range, a month, a ward, a memo) that closes itself, as if
// cancelled, when it loses the focus to a window that is not its own (a message box or a
// calendar it opened does not count).
class UI_EXPORT SelectionWindow : public QDialog {
    Q_OBJECT
public:
    SelectionWindow(const QString& procedure, QWidget* parent = nullptr);

protected:
    bool event(QEvent* e) override;

private:
    void closeIfFocusLeft();
    WindowKeeper* m_keeper;
};
