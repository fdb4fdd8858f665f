/*
 * Builds the About window: the program name in large bold type, a one-line description, the rights
 * and credit lines, and a centred close button, all stacked in one column. The procedure About
 * opens a fresh box over the active window each time it runs.
 */
#include "AboutBox.h"
#include "CloseOnLeave.h"
#include "core/Procedures.h"
#include "ui/WindowKeeper.h"
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kRights = QStringLiteral("Copyright © The Vesperon developers. All rights reserved.");
const QString kCredit = QStringLiteral("Written for the parish office by the Vesperon developers.");
}  // namespace

AboutBox::AboutBox(QWidget* over) : QWidget(over, Qt::Tool), m_close(new QPushButton(QStringLiteral("&Close"), this)) {
    // Deleted on close, so each About call starts from a new box and none linger hidden.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("About"));
    new CloseOnLeave(this);
    setWindowTitle(QStringLiteral("About"));
    (new WindowKeeper(this, QStringLiteral("About")))->setFitContents(true);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(24, 18, 24, 18);
    auto* name = new QLabel(QStringLiteral("VESPERON"), this);
    name->setObjectName(QStringLiteral("product"));
    QFont big = name->font();
    big.setPointSize(28);
    big.setBold(true);
    name->setFont(big);
    name->setAlignment(Qt::AlignCenter);
    lay->addWidget(name);
    auto* what = new QLabel(QStringLiteral("Parish administration"), this);
    what->setAlignment(Qt::AlignCenter);
    lay->addWidget(what);
    lay->addSpacing(12);
    // Each notice gets its own centred label, rights above credit.
    for (const QString& text : {kRights, kCredit}) {
        auto* l = new QLabel(text, this);
        l->setAlignment(Qt::AlignCenter);
        lay->addWidget(l);
    }
    lay->addSpacing(12);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_close);
    row->addStretch();
    lay->addLayout(row);
    // The default button, so Enter closes the box as a click would.
    m_close->setDefault(true);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
}

VESPERON_PROCEDURE(About, [](const Procedures::Args&) {
    auto* box = new AboutBox(QApplication::activeWindow());
    box->show();
    box->activateWindow();
})
