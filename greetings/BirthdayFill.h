#pragma once
#include "core/BulkCopy.h"
#include <QDeadlineTimer>
#include <functional>
#include <optional>

// The four fills behind the birthday and anniversary lists. Each is one pass over PARISHN in
// record order that copies the matching parishioners into the rows of one run of BIRTDAYS, in
// one transaction: a list is there whole, or (after an error or Cancel) not at all.
namespace BirthdayFill {

enum class Kind {
    AllBirthDays,          // active parishioners, with or without a birthday
    TodaysBirthDays,       // birthday today, active and inactive alike
    AllAnniversaries,      // active parishioners, with or without an anniversary
    TodaysAnniversaries,   // anniversary today, active and inactive alike
};

// One fill, done a slice at a time between the events of a progress window. "Today" is
// Clock::today() when the pass is made. Dropped before it has finished, it leaves no rows.
class Pass {
public:
    Pass(Database& db, Kind kind, qint64 run);
    // The first step opens the transaction; the one that finishes the pass commits it.
    Status step(const QDeadlineTimer& deadline, bool* finished, double* progress);
    qint64 added() const { return m_copy.copied(); }

private:
    Database& m_db;
    BulkCopy m_copy;
    std::optional<Transaction> m_tx;
};

// Hears the percentage of the pass done; returning false cancels the fill.
using Progress = std::function<bool(int percent)>;

struct Result {
    Status status;
    qint64 added = 0;
    bool cancelled = false;
};

// The whole fill at once, for the command line and for work without a window.
Result fill(Database& db, Kind kind, qint64 run, const Progress& progress = {});

}  // namespace BirthdayFill
