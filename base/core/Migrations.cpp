#include "core/Migrations.h"

namespace Migrations {

namespace {
std::vector<MigrationStep>& all() {
    // None yet: version 1 is the schema the catalogue made when versions began.
    static std::vector<MigrationStep> steps;
    return steps;
}
}  // namespace

const std::vector<MigrationStep>& steps() { return all(); }

int newestVersion() { return 1 + int(all().size()); }

ExtraStep::ExtraStep(MigrationStep step) { all().push_back(std::move(step)); }

ExtraStep::~ExtraStep() { all().pop_back(); }

}  // namespace Migrations
