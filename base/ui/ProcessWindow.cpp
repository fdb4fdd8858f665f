/*
 * Runs long work in slices inside a modal dialog that stays responsive between them. run() resets
 * the outcome, starts a single-shot timer and blocks in exec(). Each timeout calls tick(), which
 * gives the slice a kSliceMs deadline, shows its progress, then accepts when finished, rejects on
 * an error, or restarts the timer. RecordProcess builds such a slice over one table in one
 * transaction, pages through 200 records at a time, writes those its step changed, and commits
 * whatever was done however the window closed.
 */
#include "ui/ProcessWindow.h"
#include "core/History.h"
#include "core/UnitOfWork.h"
#include "core/Base.h"
#include "core/ErrorManager.h"
#include "core/Query.h"
#include "ui/WindowKeeper.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

ProcessWindow::ProcessWindow(QWidget* parent)
    : QDialog(parent), m_percent(new QLabel(QStringLiteral("0% Completed"), this)), m_bar(new QProgressBar(this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this)), m_timer(new QTimer(this)) {
    new WindowKeeper(this, QStringLiteral("Progress"));
    setWindowTitle(QStringLiteral("Progress..."));
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    lay->addWidget(m_bar);
    m_percent->setAlignment(Qt::AlignCenter);
    lay->addWidget(m_percent);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    lay->addLayout(buttons);
    resize(320, 110);
    // Single-shot and restarted only at the end of tick(), so slices never overlap and the event
    // loop handles clicks and repaints between them.
    m_timer->setSingleShot(true);
    m_timer->setInterval(0);
    connect(m_timer, &QTimer::timeout, this, &ProcessWindow::tick);
    // A click is handled only between slices; stopping the timer keeps the next slice from
    // starting after reject().
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_timer->stop();
        m_outcome.cancelled = true;
        reject();
    });
}

// The outcome is reset so a reused window never reports the previous run.
ProcessWindow::Outcome ProcessWindow::run(Slice slice) {
    m_slice = std::move(slice);
    m_outcome = Outcome();
    setWindowTitle(QStringLiteral("Processing Records"));
    m_timer->start();
    exec();
    // The dialog can also close without tick() or Cancel, Escape for one; stopping here keeps a
    // pending tick from running after run() returns.
    m_timer->stop();
    return m_outcome;
}

void ProcessWindow::tick() {
    bool finished = false;
    double progress = 0;
    const Status st = m_slice(QDeadlineTimer(kSliceMs), &finished, &progress);
    // Out-of-range progress is clamped, then truncated: 0.437 shows 43%, 1.2 shows 100%.
    const int pct = int(std::clamp(progress, 0.0, 1.0) * 100);
    m_bar->setValue(pct);
    m_percent->setText(QStringLiteral("%1% Completed").arg(pct));
    if (!st.ok()) {
        m_outcome.status = st;
        reject();
        return;
    }
    if (finished) {
        m_outcome.finished = true;
        accept();
        return;
    }
    m_timer->start();
}

RecordProcess::RecordProcess(TableId table, Step step) : m_table(table), m_step(std::move(step)) {}

RecordProcess::Result RecordProcess::run(QWidget* parent) {
    Result result;
    Status st;
    // Its own connection: the transaction held while the window runs is the job's alone.
    const std::unique_ptr<UnitOfWork> work = UnitOfWork::ownConnection(History::user(), &st);
    if (!work) {
        result.status = BASE::context().errors().report(st);
        return result;
    }
    Database* db = &work->db();
    const qint64 total = Query(*db, m_table).count(&st);
    Transaction tx(*db);
    if (!tx.status().ok()) {
        result.status = BASE::context().errors().report(tx.status());
        return result;
    }
    // The last record of the previous page; a slice that stops at its deadline leaves it here so
    // the next slice resumes after it.
    std::optional<Record> last;
    ProcessWindow window(parent);
    const ProcessWindow::Outcome outcome = window.run([&](const QDeadlineTimer& deadline, bool* finished, double* progress) {
        Status s;
        // File order: the records' identities, a slice at a time.
        while (!deadline.hasExpired()) {
            Query q(*db, m_table);
            if (last) q.after(*last);
            q.limit(200);
            const std::vector<Record> rows = q.fetch(&s);
            if (!s.ok()) return s;
            for (const Record& r : rows) {
                Record rec = r;
                ++result.read;
                if (m_step(rec)) {
                    s = db->update(rec);
                    if (!s.ok()) return s;
                    ++result.written;
                }
            }
            // A short page ends the pass: 450 records come as 200, 200 and 50; with exactly 400, a
            // fourth, empty fetch ends it.
            if (rows.size() < 200) {
                *finished = true;
                break;
            }
            last = rows.back();
        }
        *progress = total > 0 ? double(result.read) / double(total) : 1.0;
        return Status();
    });
    result.cancelled = outcome.cancelled;
    // What was done stays, whether the pass ended, was cancelled or failed.
    const Status committed = tx.commit();
    // A failed slice's error outranks the commit's; the commit's status shows only when the pass
    // itself did not fail.
    result.status = outcome.status.ok() ? committed : outcome.status;
    BASE::context().errors().report(result.status);
    return result;
}
