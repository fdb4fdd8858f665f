/*
 * Sends giving statements, receipts or both to donors by e-mail, one letter at a time, and logs
 * each result. send() builds and prepares a DonorMailing, fills the log and calls start(). start()
 * queues letter indices. next() builds each message on this thread and hands the server exchange
 * to QtConcurrent. The watcher's finished signal calls sent(), which records the result. advance()
 * refreshes the row and schedules next() through a zero timer. Cancel only sets a flag that next()
 * checks between letters. Closing while sending cancels and defers the close until the run stops.
 */
#include "DonorMailWindow.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Procedures.h"
#include "reports/GivingReports.h"
#include "ui/HelpKey.h"
#include "ui/WindowKeeper.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace {
const QString kCaption = QStringLiteral("E-mail to Donors");
// These values are the log table's column indices, in the same order as its header labels.
enum Column { Number, Name, Address, Result };
}  // namespace

DonorMailWindow::DonorMailWindow(const Giving::Period& period, QWidget* parent) : QWidget(parent), m_period(period) {
    // The window deletes itself on close. The destructor then waits for any send still running.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kCaption);
    new WindowKeeper(this, QStringLiteral("DonorMail"));
    auto* lay = new QVBoxLayout(this);
    auto* what = new QHBoxLayout;
    m_statements = new QCheckBox(QStringLiteral("&Statements"), this);
    m_statements->setChecked(true);
    m_receipts = new QCheckBox(QStringLiteral("&Receipts issued for the period"), this);
    what->addWidget(m_statements);
    what->addWidget(m_receipts);
    what->addStretch();
    lay->addLayout(what);
    auto* form = new QFormLayout;
    m_subject = new QLineEdit(DonorMailing::defaultSubject(GLO.PARISHNAME), this);
    form->addRow(QStringLiteral("Subject:"), m_subject);
    m_text = new QPlainTextEdit(this);
    Status st;
    // The stored covering text is preloaded. With no database the text box stays empty.
    if (Database* db = Database::current(&st)) m_text->setPlainText(Giving::coveringText(*db, &st));
    form->addRow(QStringLiteral("Covering text:"), m_text);
    lay->addLayout(form);
    m_progress = new QProgressBar(this);
    m_summary = new QLabel(this);
    lay->addWidget(m_progress);
    lay->addWidget(m_summary);
    m_log = new QTableWidget(0, 4, this);
    m_log->setHorizontalHeaderLabels({QStringLiteral("Number"), QStringLiteral("Donor"), QStringLiteral("Address"), QStringLiteral("Result")});
    m_log->horizontalHeader()->setStretchLastSection(true);
    m_log->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lay->addWidget(m_log, 1);
    auto* buttons = new QHBoxLayout;
    auto add = [&](const QString& caption, std::function<void()> action) {
        auto* b = new QPushButton(caption, this);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, std::move(action));
        buttons->addWidget(b);
        return b;
    };
    m_send = add(QStringLiteral("Se&nd"), [this] { send(); });
    m_cancel = add(QStringLiteral("Cancel"), [this] { cancel(); });
    m_resend = add(QStringLiteral("Resend &Failed"), [this] { resendFailed(); });
    m_print = add(QStringLiteral("&Print Those Without an Address"), [this] { printUnaddressed(); });
    add(QStringLiteral("Sa&ve Text"), [this] { saveText(); })->setToolTip(QStringLiteral("Keep this covering text for the next time"));
    HelpKey::bind(add(QStringLiteral("&Help"), [] { Procedures::start(QStringLiteral("HelpDonorMail")); }), this);
    add(QStringLiteral("&Close"), [this] { close(); });
    lay->addLayout(buttons);
    // The watcher is connected once. Every future that next() sets on it reports back through
    // sent().
    connect(&m_watcher, &QFutureWatcher<Mail::Result>::finished, this, &DonorMailWindow::sent);
    // Called before any run exists, so Resend Failed and Print Those Without an Address start
    // disabled.
    setSending(false);
    resize(720, 560);
}

DonorMailWindow::~DonorMailWindow() { m_watcher.waitForFinished(); }

// Resend is enabled only when idle and the last run had at least one failure. Print is enabled
// only when idle and some donors had no address. For example, after a run with 2 failed, Resend is
// on.
void DonorMailWindow::setSending(bool on) {
    m_sending = on;
    m_send->setEnabled(!on);
    m_cancel->setEnabled(on);
    m_resend->setEnabled(!on && m_run && m_run->failed() > 0);
    m_print->setEnabled(!on && m_run && !m_run->unaddressed().empty());
    m_statements->setEnabled(!on);
    m_receipts->setEnabled(!on);
}

void DonorMailWindow::send() {
    // At least one kind of letter must be chosen before anything is prepared.
    if (!m_statements->isChecked() && !m_receipts->isChecked()) {
        Messages::info(kCaption, QStringLiteral("Choose the statements, the receipts or both."));
        return;
    }
    Status st;
    Database* db = Database::current(&st);
    if (!db) {
        Messages::error(kCaption, st.message());
        return;
    }
    DonorMailing::Options o;
    o.period = m_period;
    o.statements = m_statements->isChecked();
    o.receipts = m_receipts->isChecked();
    o.subject = m_subject->text().trimmed();
    o.text = m_text->toPlainText();
    // Each Send replaces the previous run, so its results and failures are no longer offered for
    // resend.
    m_run = std::make_unique<DonorMailing>(*db, o);
    // If preparation fails, the run is dropped so Resend and Print stay disabled.
    if (!(st = m_run->prepare()).ok()) {
        Messages::error(kCaption, st.message());
        m_run.reset();
        return;
    }
    // Log row i always shows letter i. showLetter relies on that.
    m_log->setRowCount(int(m_run->letters().size()));
    for (size_t i = 0; i < m_run->letters().size(); ++i) showLetter(i);
    start(false);
}

void DonorMailWindow::resendFailed() {
    // Ignored before the first Send and while a run is in progress.
    if (m_run && !m_sending) start(true);
}

void DonorMailWindow::start(bool failedOnly) {
    // The queue holds letter indices. With failedOnly, only letters in the Failed state are
    // queued. For example, letters 0 to 4 with 1 and 3 failed give the queue {1, 3}.
    m_queue.clear();
    for (size_t i = 0; i < m_run->letters().size(); ++i)
        if (!failedOnly || m_run->letters()[i].state == DonorMailing::Letter::State::Failed) m_queue.push_back(i);
    m_at = 0;
    m_cancelled = false;
    // Each run takes its server settings afresh.
    m_server = Mail::parishServer(QStringLiteral("Hello"));
    m_progress->setRange(0, int(m_queue.size()));
    m_progress->setValue(0);
    setSending(true);
    next();
}

void DonorMailWindow::next() {
    m_summary->setText(QStringLiteral("%1 sent, %2 failed, %3 without an e-mail address")
                           .arg(m_run->sent())
                           .arg(m_run->failed())
                           .arg(m_run->unaddressed().size()));
    // The run ends when cancelled or when the queue is exhausted. A cancel during a send still
    // lets that send finish and be recorded.
    if (m_cancelled || m_at >= m_queue.size()) {
        setSending(false);
        emit finished();
        // This completes a close that closeEvent deferred while sending.
        if (m_closeWhenDone) close();
        return;
    }
    DonorMailing::Letter& l = m_run->letters()[m_queue[m_at]];
    Mail::Message m;
    // The attachments are made here, on the window's connection; the server's answer is awaited
    // off this thread, so that the window and its Cancel stay alive.
    const Status st = m_run->message(l, &m);
    // A letter whose message cannot be built is recorded as failed with the build error and
    // skipped without contacting the server.
    if (!st.ok()) {
        m_run->noteResult(l, Mail::Result{false, st.message()});
        advance();
        return;
    }
    // The flag makes sent() act only on the future that next() started.
    m_waiting = true;
    // The server and the message are captured by value, so the worker thread touches no member of
    // the window.
    m_watcher.setFuture(QtConcurrent::run([server = m_server, m] { return Mail::send(server, m); }));
}

void DonorMailWindow::sent() {
    if (!m_waiting) return;
    m_waiting = false;
    // m_at still points at the letter just sent, because advance() has not run yet.
    m_run->noteResult(m_run->letters()[m_queue[m_at]], m_watcher.result());
    advance();
}

void DonorMailWindow::advance() {
    showLetter(m_queue[m_at]);
    ++m_at;
    m_progress->setValue(int(m_at));
    // The next letter starts from the event loop. That lets the table and progress repaint and
    // Cancel clicks arrive between letters. It also keeps the skip path in next() from recursing.
    QTimer::singleShot(0, this, &DonorMailWindow::next);
}

void DonorMailWindow::cancel() { m_cancelled = true; }

void DonorMailWindow::closeEvent(QCloseEvent* e) {
    // While sending, the close is refused for now. The run is cancelled and the close happens when
    // next() sees it end.
    if (m_sending) {
        cancel();
        m_closeWhenDone = true;
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

void DonorMailWindow::showLetter(size_t i) {
    const DonorMailing::Letter& l = m_run->letters()[i];
    const int row = int(i);
    // Each call puts new items in the row, and the table deletes the ones they replace.
    auto set = [&](int column, const QString& text) { m_log->setItem(row, column, new QTableWidgetItem(text)); };
    set(Number, QString::number(l.donor.number));
    set(Name, l.donor.name);
    set(Address, l.donor.email);
    switch (l.state) {
    case DonorMailing::Letter::State::Waiting: set(Result, QString()); break;
    case DonorMailing::Letter::State::Sent: set(Result, QStringLiteral("Sent")); break;
    case DonorMailing::Letter::State::Failed: set(Result, QStringLiteral("Failed: ") + l.error); break;
    }
}

void DonorMailWindow::saveText() {
    Status st;
    Database* db = Database::current(&st);
    // The trimmed text is stored. Both a missing database and a failed save are shown as an error.
    if (db) st = Giving::setCoveringText(*db, m_text->toPlainText().trimmed());
    if (!st.ok()) Messages::error(kCaption, st.message());
}

void DonorMailWindow::printUnaddressed() {
    if (!m_run || m_run->unaddressed().empty()) return;
    QVariantList numbers;
    for (const Giving::Donor& d : m_run->unaddressed()) numbers << d.number;
    // The printouts are started with the run's period in the global start and end dates, and the
    // donor numbers as their argument.
    GLO.StartDate = m_period.start;
    GLO.EndDate = m_period.end;
    if (m_statements->isChecked()) Procedures::start(QStringLiteral("PrintGivingStatements"), {{Giving::Arg::numbers(), numbers}});
    if (m_receipts->isChecked()) {
        QVariantList receipts;
        Status st;
        if (Database* db = Database::current(&st))
            for (const Giving::Donor& d : m_run->unaddressed())
                for (qint64 r : Giving::receiptsOf(*db, d.number, m_period, &st)) receipts << r;
        if (!st.ok()) Messages::error(kCaption, st.message());
        else if (!receipts.isEmpty()) Procedures::start(QStringLiteral("PrintDonationReceipts"), {{Giving::Arg::numbers(), receipts}});
    }
}
