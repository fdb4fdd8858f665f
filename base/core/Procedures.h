#pragma once
#include "core/BaseExport.h"
#include <QString>
#include <QVariantMap>
#include <functional>

class QWidget;

// Every screen and report is a named procedure. Libraries register theirs when they load; the
// frame, buttons and menus start them by name, so a menu entry whose procedure is not there
// yet is simply disabled.
//
// "Starting" a procedure opens an independent window (an MDI child of the frame when there is
// one) and returns at once; two starts give two windows. Modal calls are plain function calls.
namespace Procedures {
using Args = QVariantMap;
using Start = std::function<void(const Args&)>;

// Registers a procedure. A name already registered (in any case) is refused: the first stays,
// the refusal is warned of and listed by refused(), so that two screens never share a name
// unnoticed. false when refused.
BASE_EXPORT bool add(const QString& name, Start start);
BASE_EXPORT QStringList refused();
// Puts start in the place of the procedure registered under name (or adds it), handing back the
// one it replaced (null when none); a null start withdraws the procedure. For stand-ins, which
// are meant to replace: tests recording what a window starts.
BASE_EXPORT Start replace(const QString& name, Start start);
BASE_EXPORT bool exists(const QString& name);
BASE_EXPORT bool start(const QString& name, const Args& args = {});   // false when unknown
BASE_EXPORT QStringList names();

// Shows a newly made window: the frame installs a host that adds it to its MDI area; without a
// frame (tests, tools) the window is shown on its own.
using Host = std::function<void(QWidget*)>;
BASE_EXPORT void setHost(Host host);
BASE_EXPORT void show(QWidget* window);
}

#define VESPERON_PROCEDURE(name, ...) \
    namespace { const bool procedure_##name##_registered = (Procedures::add(QStringLiteral(#name), __VA_ARGS__), true); }
