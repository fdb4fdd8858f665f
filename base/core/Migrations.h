#pragma once
#include "core/BaseExport.h"
#include "core/Status.h"
#include <QString>
#include <functional>
#include <vector>

class Database;

// Schema changes after version 1, in order: step n takes a database from version n to n + 1.
// An upgrade runs every step the database lacks in one transaction, after the catalogue has
// made the tables, columns and indexes it lacks (those need no step of their own): a step
// reshapes data that is already there. A new database is made whole at the newest version and
// takes no step.
struct MigrationStep {
    QString what;                                   // what it does, for the upgrade's note
    std::function<Status(Database&)> apply;
};

namespace Migrations {
BASE_EXPORT const std::vector<MigrationStep>& steps();
BASE_EXPORT int newestVersion();                    // 1 + the steps

// A step after the program's own for as long as it lives: an upgrade to a version the program
// does not have yet, for tests of the upgrade itself.
class BASE_EXPORT ExtraStep {
public:
    explicit ExtraStep(MigrationStep step);
    ~ExtraStep();
    ExtraStep(const ExtraStep&) = delete;
    ExtraStep& operator=(const ExtraStep&) = delete;
};
}  // namespace Migrations
