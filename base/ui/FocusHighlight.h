#pragma once
#include "ui/UiExport.h"
#include <QColor>
#include <QPointer>

class QWidget;

// The look of the data-entry control that has the focus: a light background, bold text, a
// yellow frame 2 pixels outside it and a grey "»" 8 pixels to its left. The control gets its own
// look back when the focus moves on. Lists, buttons, labels, groups and tabs are never marked.
//
// Installed once for the whole application by the first framework window. A window of the
// program itself (rather than of the records library) asks for the program's colour with
// useProgramColour(window).
class UI_EXPORT FocusHighlight {
public:
    static void install();
    static void useProgramColour(QWidget* window);
    static bool isEntry(const QWidget* w);
    static QColor backgroundFor(const QWidget* w);
    static QWidget* highlighted();   // the control marked now, or null
};
