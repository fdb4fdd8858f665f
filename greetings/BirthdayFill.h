#pragma once
#include "Database.h"
#include <functional>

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

// Hears the percentage of the pass done; returning false cancels the fill.
using Progress = std::function<bool(int percent)>;

struct Result {
    Status status;
    qint64 added = 0;
    bool cancelled = false;
};

// "Today" is Clock::today().
Result fill(Database& db, Kind kind, qint64 run, const Progress& progress = {});

}  // namespace BirthdayFill
