/*
 * Attached as a child object of a window, it tags the window with a procedure name, restores its
 * geometry from the ini on first show and saves it when the program hides it. It sets the error
 * manager's current procedure at construction, on show, on activation, and, through one
 * application-wide focus connection, whenever the focus enters a tagged window. Size and position
 * are bounded by the MDI area's viewport when the window is a subwindow, else by the available
 * screen area.
 */
#include "ui/WindowKeeper.h"
#include "core/Base.h"
#include "core/ErrorManager.h"
#include "ui/FocusHighlight.h"
#include "core/IniManager.h"
#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>

namespace {
// Dynamic property under which each kept window stores its procedure name.
const char* const kProcedure = "vesperonProcedure";

void followFocus() {
    static bool connected = false;
    // Without a QApplication the flag stays unset, so a later keeper retries the connection.
    if (connected || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    connected = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
        // The focus in any child of a kept window names that window's procedure; an empty name
        // leaves the current one.
        const QString name = WindowKeeper::procedureOf(now);
        if (!name.isEmpty()) BASE::context().errors().setProcedure(name);
    });
}
}  // namespace

WindowKeeper::WindowKeeper(QWidget* window, const QString& procedure) : QObject(window), m_window(window), m_procedure(procedure) {
    window->setProperty(kProcedure, procedure);
    window->installEventFilter(this);
    FocusHighlight::install();
    followFocus();
    BASE::context().errors().setProcedure(procedure);
}

// The nearest ancestor carrying the property wins, so a nested kept window names itself.
QString WindowKeeper::procedureOf(const QWidget* w) {
    for (; w; w = w->parentWidget()) {
        const QVariant v = w->property(kProcedure);
        if (v.isValid()) return v.toString();
    }
    return QString();
}

QWidget* WindowKeeper::frame() const {
    // Inside an MDI area, the subwindow frame is what is sized, moved and saved.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(m_window->parentWidget())) return sub;
    return m_window;
}

// Where the window may stand: its frame's area inside the program's frame, else the screen.
QRect WindowKeeper::room() const {
    // The viewport rect is in its own coordinates, with its origin at 0,0.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(m_window->parentWidget()); sub && sub->mdiArea()) return sub->mdiArea()->viewport()->rect();
    QWidget* over = m_window->parentWidget() ? m_window->parentWidget()->window() : nullptr;
    QScreen* screen = over ? over->screen() : m_window->screen();
    // No screen gives an empty rect, which turns off bounding in fitContents() and place().
    return screen ? screen->availableGeometry() : QRect();
}

// A window never sized before opens at the size its contents ask for, as far as there is room.
void WindowKeeper::fitContents() {
    QWidget* f = frame();
    const QRect r = room();
    // A hint of 900x700 in a room of 800x600 opens at 800x600.
    QSize size = f->sizeHint().expandedTo(f->minimumSizeHint());
    if (!r.isEmpty()) size = size.boundedTo(r.size());
    // A widget with no size hint stays at its current size.
    if (size.isValid()) f->resize(size);
}

// A window of its own (a look-up run from a screen) opens over the window it was called from,
// not in the screen's corner, and a kept place never leaves it off the screen.
void WindowKeeper::place(bool kept) {
    QWidget* over = m_window->parentWidget() ? m_window->parentWidget()->window() : nullptr;
    const QRect space = room();
    QRect r(m_window->pos(), m_window->size());
    if (!kept) {
        // Centered over the calling window when it is visible, else over the room.
        const QRect around = over && over->isVisible() ? over->frameGeometry() : space;
        if (around.isEmpty()) return;
        r.moveCenter(around.center());
    }
    if (!space.isEmpty()) {
        // Clamped into the room: a 400-wide window at left 1700 on a 1920-wide screen moves to
        // 1520; one wider than the room is pinned to its left edge.
        r.moveLeft(std::max(space.left(), std::min(r.left(), space.right() - r.width() + 1)));
        r.moveTop(std::max(space.top(), std::min(r.top(), space.bottom() - r.height() + 1)));
    }
    m_window->move(r.topLeft());
}

bool WindowKeeper::eventFilter(QObject* o, QEvent* e) {
    if (o != m_window) return false;
    // Only the first show fits, restores and places; later shows keep the window where the user
    // left it.
    if (e->type() == QEvent::Show && !m_restored) {
        m_restored = true;
        IniManager& ini = BASE::context().ini();
        if (m_fitContents && !ini.has(m_procedure, QStringLiteral("Width"))) fitContents();
        ini.restoreWindow(m_procedure, frame());
        if (m_window->isWindow()) place(ini.has(m_procedure, QStringLiteral("XPos")));
        BASE::context().errors().setProcedure(m_procedure);
    } else if (e->type() == QEvent::Hide && m_restored && !e->spontaneous()) {
        QWidget* f = frame();
        if (!f->isMinimized()) BASE::context().ini().saveWindow(m_procedure, f);
    } else if (e->type() == QEvent::WindowActivate) {
        BASE::context().errors().setProcedure(m_procedure);
    }
    // Never consumes the event, so the window still handles each one itself.
    return false;
}
