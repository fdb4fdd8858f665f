#include "ui/HelpKey.h"
#include <QAbstractButton>
#include <QPointer>
#include <QShortcut>

namespace HelpKey {

void bind(QAbstractButton* helpButton, QWidget* window) {
    // Within the window and its children only: with several screens open, F1 answers for the
    // one the user is in.
    auto* key = new QShortcut(QKeySequence(Qt::Key_F1), window, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    QPointer<QAbstractButton> button(helpButton);
    QObject::connect(key, &QShortcut::activated, window, [button] {
        if (button && button->isEnabled()) button->click();
    });
}

}  // namespace HelpKey
