/*
 * Drives one report from start to end: the optional sort choice, the database, the progress
 * window, and then either a fixed PDF written in one call or a ReportProcess stepped from a
 * zero-interval timer, so the event loop runs between slices. The pages it collects go to a
 * preview. Every way out goes through end(), which runs once, closes the progress window, emits
 * ended and schedules the run's deletion. startReport creates a run and, when asked to wait, spins
 * a local event loop until ended.
 */
#include "report/ReportRun.h"
#include "core/Base.h"
#include "core/ErrorManager.h"
#include "core/IniManager.h"
#include "core/Messages.h"
#include "report/PdfOutput.h"
#include "report/ReportPreview.h"
#include "report/ReportProcess.h"
#include "report/ReportProgress.h"
#include "report/SortSelectionWindow.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include "core/FileChooser.h"
#include <QStandardPaths>

namespace Report {

ReportRun::ReportRun(ReportDefinition definition) : m_definition(std::move(definition)) {
    // With interval 0, tick runs each time the event loop has no other work.
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &ReportRun::tick);
}

ReportRun::~ReportRun() = default;

void ReportRun::start() {
    ErrorManager& errors = BASE::context().errors();
    ProcedureScope scope(errors, m_definition.name);
    if (m_definition.sortChoice) {
        SortSelectionWindow sort;
        // Rejecting the sort choice ends the run before anything is opened.
        if (sort.exec() != QDialog::Accepted) return end();
        switch (SortSelectionWindow::orderFor(sort.chosenText())) {
        case SortSelectionWindow::Order::Surname: m_definition.sortBy = m_definition.surnameSort; break;
        case SortSelectionWindow::Order::Number: m_definition.sortBy = m_definition.numberSort; break;
        // Key leaves the definition's own sortBy in place.
        case SortSelectionWindow::Order::Key: break;
        }
    }
    Status st;
    Database* db = Database::current(&st);
    if (!db) {
        errors.report(st);
        return end();
    }
    // The window has no parent; closeProgress closes it and deletes it.
    m_window = new ReportProgress(declaredName(m_definition.table), m_definition.userText);
    BASE::context().ini().restoreWindow(m_definition.name, m_window);
    connect(m_window, &ReportProgress::cancelled, this, &ReportRun::cancel);
    Procedures::show(m_window);

    // The whole fixed-PDF report runs inside start, with no timer and no choice of output.
    if (!m_definition.fixedPdf.isEmpty()) {
        writeStraight(*db);
        return end();
    }
    m_pages = std::make_unique<PageCollector>();
    m_process = std::make_unique<ReportProcess>(m_definition, *m_pages);
    if (!(st = m_process->open(*db)).ok()) {
        errors.report(st);
        return end();
    }
    // Nothing to print is said before the user picks a target and names a file for it.
    if (m_process->printsNothing()) return nothingToPrint();
    if (m_definition.askTarget) {
        OutputTargetDialog choice(declaredName(m_definition.table) + QStringLiteral(" Report"), m_window);
        if (choice.exec() != QDialog::Accepted) return end();
        m_target = choice.target();
        if (m_target != Target::Printer) {
            const bool pdf = m_target == Target::Pdf;
            const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            m_file = FileChooser::saveFile(m_window, pdf ? QStringLiteral("Save the Report as PDF") : QStringLiteral("Save the Report as Text"),
                                           QDir(folder).filePath(m_definition.name + (pdf ? QStringLiteral(".pdf") : QStringLiteral(".txt"))),
                                           pdf ? QStringLiteral("PDF Files (*.pdf)") : QStringLiteral("Text Files (*.txt)"));
            // An empty name means the chooser was cancelled.
            if (m_file.isEmpty()) return end();
        }
        if (m_target == Target::Text) {
            // A text file is laid out on its character grid, not in the fonts: lay out afresh.
            m_pages = std::make_unique<PageCollector>();
            m_pages->setCharacterCells(true);
            m_process = std::make_unique<ReportProcess>(m_definition, *m_pages);
            if (!(st = m_process->open(*db)).ok()) {
                errors.report(st);
                return end();
            }
        }
    }
    // From here tick does the work, and start returns at once.
    m_timer.start();
}

bool ReportRun::writeStraight(Database& db) {
    PdfOutput out(m_definition.fixedPdf);
    // The callback always returns true. processEvents leaves out user input, so the window
    // repaints but clicks wait.
    const Status st = ReportProcess::run(m_definition, db, out, [this](int percent) {
        if (m_window) m_window->setPercent(percent);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    });
    if (!st.ok()) BASE::context().errors().report(st);
    return st.ok();
}

void ReportRun::tick() {
    ProcedureScope scope(BASE::context().errors(), m_definition.name);
    QElapsedTimer slice;
    slice.start();
    bool more = true;
    while (more && slice.elapsed() < 40) more = m_process->step();
    if (m_window) m_window->setPercent(m_process->percent());
    if (more) return;
    m_timer.stop();
    Status st = m_process->status();
    // finish runs only when stepping ended without an error.
    if (st.ok()) st = m_process->finish();
    closeProgress();
    if (!st.ok()) {
        BASE::context().errors().report(st);
        return end();
    }
    if (m_pages->pages().empty()) return nothingToPrint();
    if (m_definition.beforePreview) m_definition.beforePreview(m_process->context());
    // The pages are copied out before the collector is freed below.
    std::vector<Page> pages = m_pages->pages();
    m_preview = new ReportPreview(m_pages->info(), std::move(pages), m_target, m_file);
    m_pages.reset();
    m_process.reset();
    // The preview's done signal ends the run.
    connect(m_preview, &ReportPreview::done, this, &ReportRun::end);
    Procedures::show(m_preview);
}

void ReportRun::nothingToPrint() {
    closeProgress();
    Messages::info(m_definition.name, QStringLiteral("There is nothing to print."));
    end();
}

void ReportRun::cancel() {
    m_timer.stop();
    m_process.reset();
    m_pages.reset();
    end();
}

void ReportRun::closeProgress() {
    if (!m_window) return;
    // Disconnecting first stops close() from firing closeEvent, whose cancelled signal would
    // otherwise call cancel and end again.
    disconnect(m_window, nullptr, this, nullptr);
    BASE::context().ini().saveWindow(m_definition.name, m_window);
    m_window->close();
    // m_window is a QPointer, so it is null here if closing already destroyed the window.
    if (m_window) m_window->deleteLater();
}

void ReportRun::end() {
    // end can be reached from cancel, from nothingToPrint, from the preview's done signal and from
    // start's early returns; the flag makes it run once.
    if (m_ended) return;
    m_ended = true;
    m_timer.stop();
    closeProgress();
    emit ended();
    // deleteLater lets the run outlive the slot that is calling end.
    deleteLater();
}

void startReport(const ReportEntry& e, const Procedures::Args& args) {
    auto* run = new ReportRun(e.make(args));
    const bool wait = args.value(Arg::wait()).toBool();
    QEventLoop loop;
    bool ended = false;
    // The connection is made before start, because start can end the run synchronously (a fixed
    // PDF, or a refused dialog); the flag records that, so the loop is never entered after ended
    // has already fired.
    QObject::connect(run, &ReportRun::ended, &loop, [&] {
        ended = true;
        loop.quit();
    });
    run->start();
    // Without wait, the call returns at once and the run lives on by itself until it deletes
    // itself.
    if (wait && !ended) loop.exec();
}

}  // namespace Report
