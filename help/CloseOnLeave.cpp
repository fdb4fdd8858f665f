#include "CloseOnLeave.h"
#include <QEvent>
#include <QTimer>
#include <QWidget>

CloseOnLeave::CloseOnLeave(QWidget* window) : QObject(window), m_window(window) { window->installEventFilter(this); }

bool CloseOnLeave::eventFilter(QObject* o, QEvent* e) {
    if (o == m_window && e->type() == QEvent::ActivationChange) {
        if (m_window->isActiveWindow()) m_wasActive = true;
        // Closed from the event loop, not inside the activation change that is under way.
        else if (m_wasActive && m_window->isVisible()) QTimer::singleShot(0, m_window, &QWidget::close);
    }
    return false;
}
