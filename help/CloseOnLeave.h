#pragma once
#include <QObject>

class QWidget;

// Closes a window once the user turns to another one. The window must have been active first,
// so that one which never got the focus is not closed the moment it shows.
class CloseOnLeave : public QObject {
public:
    explicit CloseOnLeave(QWidget* window);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QWidget* m_window;
    bool m_wasActive = false;
};
