#include "ui/WindowKeeper.h"
#include "core/Base.h"
#include "core/ErrorManager.h"
#include "ui/FocusHighlight.h"
#include "core/IniManager.h"
#include <QApplication>
#include <QEvent>
#include <QMdiSubWindow>
#include <QWidget>

namespace {
const char* const kProcedure = "vesperonProcedure";

void followFocus() {
    static bool connected = false;
    if (connected || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    connected = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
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

QString WindowKeeper::procedureOf(const QWidget* w) {
    for (; w; w = w->parentWidget()) {
        const QVariant v = w->property(kProcedure);
        if (v.isValid()) return v.toString();
    }
    return QString();
}

QWidget* WindowKeeper::frame() const {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(m_window->parentWidget())) return sub;
    return m_window;
}

bool WindowKeeper::eventFilter(QObject* o, QEvent* e) {
    if (o != m_window) return false;
    if (e->type() == QEvent::Show && !m_restored) {
        m_restored = true;
        BASE::context().ini().restoreWindow(m_procedure, frame());
        BASE::context().errors().setProcedure(m_procedure);
    } else if (e->type() == QEvent::Hide && m_restored && !e->spontaneous()) {
        QWidget* f = frame();
        if (!f->isMinimized()) BASE::context().ini().saveWindow(m_procedure, f);
    } else if (e->type() == QEvent::WindowActivate) {
        BASE::context().errors().setProcedure(m_procedure);
    }
    return false;
}
