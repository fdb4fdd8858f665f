/*
 * Base dialog for the mail windows: it sends one message at a time on a worker thread and keeps
 * the window open while it does. send sets m_busy, disables m_send when the subclass has set it,
 * shows a wait cursor and starts Mail::send. When the future finishes, reportOutcome keeps the
 * result, undoes all of that, shows the outcome and emits sendEnded. line, text and addField make
 * length-capped entries and lay them out. makeLetterFile runs the letter print and checks its
 * file.
 */
#include "MailWindow.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Procedures.h"
#include "report/ReportDefinition.h"
#include "ui/WindowKeeper.h"
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtConcurrent/QtConcurrentRun>

MailWindow::MailWindow(const QString& procedure, const QString& caption, QWidget* parent) : QDialog(parent), m_caption(caption) {
    new WindowKeeper(this, procedure);
    setModal(true);
    setWindowTitle(caption);
    connect(&m_watcher, &QFutureWatcher<Mail::Result>::finished, this, &MailWindow::reportOutcome);
}

MailWindow::~MailWindow() {
    // The worker holds copies of what it sends; only the cursor is ours to put back.
    if (m_busy) QApplication::restoreOverrideCursor();
}

void MailWindow::send(const Mail::Server& server, const Mail::Message& message) {
    // A second call while busy is dropped, so only one message is in flight.
    if (m_busy) return;
    m_busy = true;
    if (m_send) m_send->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Server and message are captured by value, so the worker never reads the window's entries.
    m_watcher.setFuture(QtConcurrent::run([server, message] { return Mail::send(server, message); }));
}

void MailWindow::reportOutcome() {
    m_result = m_watcher.result();
    QApplication::restoreOverrideCursor();
    m_busy = false;
    // The message shown joins "Message was not sent" and the worker's error text with a "|".
    if (m_result.sent) Messages::info(QStringLiteral("Email Send"), QStringLiteral("Email Sent Successfully"));
    else Messages::error(QStringLiteral("Email Send"), QStringLiteral("Message was not sent|") + m_result.error);
    if (m_send) m_send->setEnabled(true);
    emit sendEnded();
}

bool MailWindow::mayClose() {
    if (!m_busy) return true;
    Messages::info(m_caption, QStringLiteral("The email is still being sent.|Wait for the outcome, then close the window."));
    return false;
}

void MailWindow::closeEvent(QCloseEvent* e) {
    if (!mayClose()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void MailWindow::reject() {
    if (mayClose()) QDialog::reject();
}

QLineEdit* MailWindow::line(int width, const QString& value) {
    auto* e = new QLineEdit(this);
    e->setMaxLength(width);
    e->setText(value.left(width));
    // At most 50 average characters wide, e.g. width 255 gives 50 and width 10 gives 10.
    e->setMinimumWidth(e->fontMetrics().averageCharWidth() * std::min(width, 50));
    return e;
}

QPlainTextEdit* MailWindow::text(int limit, const QString& value) {
    auto* e = new QPlainTextEdit(this);
    e->setPlainText(value.left(limit));
    // A paste past the limit is cut back and the cursor set to the end; the setPlainText inside
    // re-emits textChanged, which then returns at the size check.
    connect(e, &QPlainTextEdit::textChanged, e, [e, limit] {
        const QString t = e->toPlainText();
        if (t.size() <= limit) return;
        e->setPlainText(t.left(limit));
        e->moveCursor(QTextCursor::End);
    });
    return e;
}

void MailWindow::addField(QGridLayout* grid, int& row, const QString& prompt, QWidget* entry) {
    auto* label = new QLabel(prompt, this);
    label->setBuddy(entry);
    grid->addWidget(label, row, 0, Qt::AlignTop);
    grid->addWidget(entry, row++, 1);
}

bool MailWindow::makeLetterFile(const QString& caption) {
    // Cleared first, so that the file of an earlier letter is never taken for this one.
    GLO.LETTERFILENAME.clear();
    const bool started = Procedures::start(QStringLiteral("PrintLetterPDF"), {{Report::Arg::wait(), true}});
    // The file is checked as soon as start returns; a failed start, or a start that left no file
    // at GLO:LETTERFILENAME, ends in the error below.
    if (started && QFileInfo(GLO.LETTERFILENAME).isFile()) return true;
    Messages::error(caption, QStringLiteral("The letter could not be written to a file, so there is nothing to send."));
    return false;
}
