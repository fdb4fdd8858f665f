#pragma once
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

// Driving windows that run their own (modal) event loop: the action is queued and runs once a
// visible window of the type asked for is up; the test fails when none comes up in time.
namespace Gui {

template <class T>
T* visible() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) return t;
    return nullptr;
}

template <class T>
void whenShown(std::function<void(T*)> action, int timeoutMs = 5000) {
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [=] {
        T* t = visible<T>();
        if (!t && clock->elapsed() < timeoutMs) return;
        timer->stop();
        timer->deleteLater();
        delete clock;
        if (t) {
            // Let it lay itself out and take the focus first, as a user would see it.
            t->activateWindow();
            QApplication::setActiveWindow(t);
            QApplication::processEvents();
            action(t);
        }
        // The checks in action never ran: that is a failure of the test, not a note.
        else QTest::qFail("Gui::whenShown: the window never appeared", __FILE__, __LINE__);
    });
    timer->start(10);
}

// Runs the script once the dialog's own event loop is going, then closes the dialog if the
// script left it open (a failed check, say), and returns what run() returned.
template <class Dialog, class Run>
auto runWith(Dialog& dialog, Run run, std::function<void()> script) {
    QTimer::singleShot(0, &dialog, [&dialog, script] {
        dialog.activateWindow();
        QApplication::setActiveWindow(&dialog);
        script();
        if (dialog.isVisible()) dialog.reject();
    });
    return run();
}

// Shows a window and waits until it has the focus, so that keys and shortcuts reach it.
inline bool showActive(QWidget* w) {
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    QElapsedTimer t;
    t.start();
    while (QApplication::activeWindow() != w && t.elapsed() < 2000) QApplication::processEvents();
    return QApplication::activeWindow() == w;
}

}  // namespace Gui
