#include "core/Migrations.h"
#include "core/Installation.h"
#include "core/Query.h"

namespace Migrations {

namespace {

// Version 2 holds the register of donation receipts: a program that does not know it would copy a
// parish without its receipts, and their numbers would be given again, so it must refuse the
// database. The settings gain the receipts' particulars; the covering text of the mail to donors
// starts as the program's own.
Status donationReceipts(Database& db) {
    Status st;
    for (Record r : Query(db, TableId::DEFAULTS).fetch(&st)) {
        if (!r.get(DEF::DONORMAILTEXT).trimmed().isEmpty()) continue;
        r.set(DEF::DONORMAILTEXT, Installation::donorMailText());
        if (!(st = db.update(r)).ok()) return st;
    }
    return st;
}

std::vector<MigrationStep>& all() {
    // Version 1 is the schema the catalogue made when versions began.
    static std::vector<MigrationStep> steps{
        {QStringLiteral("donation receipts and their settings"), donationReceipts},
    };
    return steps;
}
}  // namespace

const std::vector<MigrationStep>& steps() { return all(); }

int newestVersion() { return 1 + int(all().size()); }

ExtraStep::ExtraStep(MigrationStep step) { all().push_back(std::move(step)); }

ExtraStep::~ExtraStep() { all().pop_back(); }

}  // namespace Migrations
