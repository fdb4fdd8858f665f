/*
 * A modal dialog that rejects itself once activation passes to a window outside its own parent
 * chain, and lets subclasses chain entries into the Tab order.
 */
#include "ui/SelectionWindow.h"
#include "ui/WindowKeeper.h"
#include <QApplication>
#include <QEvent>
#include <QTimer>

SelectionWindow::SelectionWindow(const QString& procedure, QWidget* parent) : QDialog(parent), m_keeper(new WindowKeeper(this, procedure)) {
    setModal(true);
}

void SelectionWindow::chainEntry(QWidget* entry) {
    if (m_lastEntry) QWidget::setTabOrder(m_lastEntry, entry);
    m_lastEntry = entry;
}

bool SelectionWindow::event(QEvent* e) {
    if (e->type() == QEvent::WindowDeactivate && isVisible()) {
        // Where the focus went is known only once the activation has settled.
        QTimer::singleShot(0, this, &SelectionWindow::closeIfFocusLeft);
    }
    return QDialog::event(e);
}

void SelectionWindow::closeIfFocusLeft() {
    if (!isVisible()) return;
    // Walking up from the active popup and window keeps it open for any window whose parent chain
    // reaches it.
    for (QWidget* w : {QApplication::activePopupWidget(), QApplication::activeWindow()}) {
        for (QWidget* p = w; p; p = p->parentWidget())
            if (p == this) return;
    }
    reject();
}
