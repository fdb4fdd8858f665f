/*
 * Runs one ScanFile::scanToPdf call on a new QThread, with a fresh shared atomic flag that
 * cancel() sets and the progress callback reads. Progress and the final result are queued back to
 * the runner's own thread as its progress and finished signals. start() does nothing while a scan
 * runs, and the destructor cancels and waits before deleting the thread.
 */
#include "ScanRunner.h"
#include <QThread>

ScanRunner::ScanRunner(QObject* parent) : QObject(parent) { qRegisterMetaType<Scanner::ScanResult>(); }

ScanRunner::~ScanRunner() {
    cancel();
    wait();
    delete m_thread;
}

bool ScanRunner::running() const { return m_thread && m_thread->isRunning(); }

void ScanRunner::cancel() {
    if (m_cancel) *m_cancel = true;
}

void ScanRunner::wait() {
    if (m_thread) m_thread->wait();
}

void ScanRunner::start(const Scanner::Settings& settings, ScanFile::Compression c, const QString& tiffPath, const QString& pdfPath) {
    if (running()) return;
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
    // A new flag for each scan, so a cancel aimed at an earlier scan cannot reach this one.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    m_cancel = cancelled;
    // The runner outlives the thread (its destructor waits), and calls queued to it are dropped
    // once it is gone.
    m_thread = QThread::create([=, this] {
        const Scanner::Progress report = [&](int page, int percent) {
            QMetaObject::invokeMethod(this, [this, page, percent] { emit progress(page, percent); }, Qt::QueuedConnection);
            // Returning false once cancel() has set the flag asks scanToPdf to stop.
            return !cancelled->load();
        };
        const Scanner::ScanResult r = ScanFile::scanToPdf(settings, c, tiffPath, pdfPath, report);
        QMetaObject::invokeMethod(this, [this, r] { emit finished(r); }, Qt::QueuedConnection);
    });
    m_thread->start();
}
