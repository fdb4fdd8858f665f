/*
 * A dialog, run with exec, that lists the two sort texts with the first one chosen; OK or a
 * double-click accepts it. orderFor maps a chosen text back to an Order, so callers compare values
 * rather than display strings.
 */
#include "report/SortSelectionWindow.h"
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace Report {

SortSelectionWindow::SortSelectionWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Sort Order"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Select the order to process the data."), this));
    m_list = new QListWidget(this);
    m_list->addItems({bySurname(), byNumber()});
    // Row 0 is preselected, so a plain OK gives the surname order.
    m_list->setCurrentRow(0);
    lay->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setToolTip(QStringLiteral("Accept data and close the window"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setToolTip(QStringLiteral("Cancel operation"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double-click accepts with the clicked item already current.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    lay->addWidget(buttons);
    m_list->setFocus();
}

QString SortSelectionWindow::chosenText() const {
    // Gives an empty string when no item is current; orderFor maps that to Key.
    return m_list->currentItem() ? m_list->currentItem()->text() : QString();
}

SortSelectionWindow::Order SortSelectionWindow::orderFor(const QString& text) {
    // Compared without regard to case, so that the choice always takes effect.
    const QString t = text.trimmed();
    if (t.compare(bySurname(), Qt::CaseInsensitive) == 0) return Order::Surname;
    if (t.compare(byNumber(), Qt::CaseInsensitive) == 0) return Order::Number;
    return Order::Key;
}

}  // namespace Report
