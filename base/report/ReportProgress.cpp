/*
 * Builds the window a report run shows while it works, and turns both its Cancel button and
 * closing the window into the one cancelled signal. setPercent keeps the bar and the percentage
 * label in step.
 */
#include "report/ReportProgress.h"
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace Report {

ReportProgress::ReportProgress(const QString& tableName, const QString& userText, QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Report ") + tableName);
    auto* lay = new QVBoxLayout(this);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(false);
    m_bar->setValue(0);
    m_text = new QLabel(userText, this);
    m_text->setAlignment(Qt::AlignCenter);
    m_percent = new QLabel(QStringLiteral("0%"), this);
    m_percent->setAlignment(Qt::AlignCenter);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setToolTip(QStringLiteral("Cancel Report"));
    lay->addWidget(m_bar);
    lay->addWidget(m_text);
    lay->addWidget(m_percent);
    lay->addWidget(m_cancel, 0, Qt::AlignCenter);
    // A signal-to-signal connection: a click is passed on as cancelled with nothing in between.
    connect(m_cancel, &QPushButton::clicked, this, &ReportProgress::cancelled);
    setMinimumWidth(260);
}

void ReportProgress::setPercent(int percent) {
    m_bar->setValue(percent);
    // The label carries the number because the bar's own text is hidden.
    m_percent->setText(QStringLiteral("%1%").arg(percent));
}

void ReportProgress::closeEvent(QCloseEvent* e) {
    // Closing the window while the report runs is a cancel, not a silent stop.
    emit cancelled();
    // Accepting lets the window close once cancelled has gone out.
    e->accept();
}

}  // namespace Report
