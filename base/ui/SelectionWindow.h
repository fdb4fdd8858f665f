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
    // Puts an entry next in the Tab order, after the entries chained before it and ahead of the
    // window's buttons, whenever it was made: a window's own fields come before OK and Cancel.
    void chainEntry(QWidget* entry);

private:
    void closeIfFocusLeft();
    WindowKeeper* m_keeper;
    QWidget* m_lastEntry = nullptr;
};
