/*
 * Runs one of the four fills a step at a time under the progress window, on a database connection
 * of its own, and tells whether the run's rows are complete. Each public function only supplies
 * its procedure name and fill kind.
 */
#include "BirthdayProcesses.h"
#include "core/History.h"
#include "core/UnitOfWork.h"
#include "core/Base.h"
#include "core/ErrorManager.h"
#include "greetings/BirthdayFill.h"
#include "ui/ProcessWindow.h"

namespace {

bool runFill(const char* procedure, BirthdayFill::Kind kind, qint64 run, QWidget* parent) {
    ProcedureScope scope(BASE::context().errors(), QString::fromLatin1(procedure));
    Status st;
    // Its own connection: the transaction held while the window runs is the job's alone.
    const std::unique_ptr<UnitOfWork> unit = UnitOfWork::ownConnection(History::user(), &st);
    // Without a connection nothing has been written; the reported status explains why.
    if (!unit) {
        BASE::context().errors().report(st);
        return false;
    }
    BirthdayFill::Pass pass(unit->db(), kind, run);
    ProcessWindow window(parent);
    // The window hands each step a deadline; the pass does what fits and sets finished and
    // progress for the window.
    const ProcessWindow::Outcome out = window.run([&](const QDeadlineTimer& deadline, bool* finished, double* progress) {
        return pass.step(deadline, finished, progress);
    });
    BASE::context().errors().report(out.status);
    // Both are needed: a cancel leaves the status ok but finished false, so no list opens.
    return out.status.ok() && out.finished;
}

}  // namespace

bool GetAllBirthDays(qint64 run, QWidget* parent) { return runFill("GetAllBirthDays", BirthdayFill::Kind::AllBirthDays, run, parent); }
bool GetTodaysBirtDays(qint64 run, QWidget* parent) { return runFill("GetTodaysBirtDays", BirthdayFill::Kind::TodaysBirthDays, run, parent); }
bool GetAllAnniversaries(qint64 run, QWidget* parent) { return runFill("GetAllAnniversaries", BirthdayFill::Kind::AllAnniversaries, run, parent); }
bool GetTodaysAnniversaries(qint64 run, QWidget* parent) { return runFill("GetTodaysAnniversaries", BirthdayFill::Kind::TodaysAnniversaries, run, parent); }
