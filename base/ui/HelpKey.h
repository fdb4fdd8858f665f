#pragma once
#include "ui/UiExport.h"

class QAbstractButton;
class QWidget;

// F1 on a window does what its help button does (and nothing while that button is disabled).
// Every framework window binds its help button here, so the key works the same on each screen.
namespace HelpKey {
UI_EXPORT void bind(QAbstractButton* helpButton, QWidget* window);
}
