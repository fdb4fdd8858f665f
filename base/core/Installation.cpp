/*
 * Fills a new data folder's database with its first records. initialise opens or upgrades the
 * database and, when the settings table is empty, calls seed. seed adds each missing base record
 * inside one transaction and then runs the steps registered through addSeedStep, in the order they
 * were added. Each addition is reported as a line appended to the done list. fromIni reads the
 * default names and passwords that seed uses, keeping the built-in ones for entries the file
 * lacks.
 */
#include "core/Installation.h"
#include "core/IniManager.h"
#include "core/PasswordHash.h"
#include "core/Query.h"

// Each entry falls back to the member's own initial value, so an INI file without the section
// yields the built-in defaults unchanged.
InstallDefaults InstallDefaults::fromIni(const IniManager& ini) {
    InstallDefaults d;
    const QString s = QStringLiteral("Installation");
    d.user = ini.fetch(s, QStringLiteral("DefaultUser"), d.user);
    d.userPassword = ini.fetch(s, QStringLiteral("DefaultUserPassword"), d.userPassword);
    d.manager = ini.fetch(s, QStringLiteral("DefaultManager"), d.manager);
    d.managerPassword = ini.fetch(s, QStringLiteral("DefaultManagerPassword"), d.managerPassword);
    return d;
}

namespace Installation {

namespace {
// A function-local static is built on first use, so a step may be added whenever registration
// happens, with the list already in place.
std::vector<SeedStep>& steps() {
    static std::vector<SeedStep> s;
    return s;
}

// True only when the count is zero; callers also check st, so a failed count is not taken as an
// empty table.
bool isEmpty(Database& db, TableId t, Status* st) {
    return Query(db, t).count(st) == 0;
}
}  // namespace

void addSeedStep(SeedStep step) { steps().push_back(std::move(step)); }

QString donorMailText() {
    return QStringLiteral(
        "Dear parishioner\n\n"
        "Thank you for your faithful giving. Attached is a statement of what you gave in the period, "
        "and your receipt for tax purposes where one was issued.\n\n"
        "With our thanks and blessings,\nThe parish office");
}

// Each base record is added only when its table is empty, so running seed on a partly seeded
// database adds just what is missing; any failed insert returns at once, before the commit.
Status seed(Database& db, const InstallDefaults& d, QStringList* done) {
    Transaction tx(db);
    if (!tx.status().ok()) return tx.status();
    Status st;
    if (isEmpty(db, TableId::DEFAULTS, &st) && st.ok()) {
        Record r(TableId::DEFAULTS);
        r.set(DEF::NUMBER, qint64(1));
        if (!(st = db.insert(r)).ok()) return st;
        *done << QStringLiteral("added the settings record");
    }
    if (isEmpty(db, TableId::DM, &st) && st.ok()) {
        Record r(TableId::DM);
        r.set(DM::MyCount, qint64(2));
        r.set(DM::SetupReminderOff, qint64(0));
        if (!(st = db.insert(r)).ok()) return st;
        *done << QStringLiteral("added the setup reminder (on)");
    }
    if (isEmpty(db, TableId::DUMMY, &st) && st.ok()) {
        Record r(TableId::DUMMY);
        r.set(DUM::PRINTNUMBER, qint64(1));
        if (!(st = db.insert(r)).ok()) return st;
        *done << QStringLiteral("added the print record of the blank forms");
    }
    if (isEmpty(db, TableId::USERS, &st) && st.ok()) {
        Record r(TableId::USERS);
        r.set(USE::USERNAME, d.user);
        r.set(USE::USERPASSWD, PasswordHash::make(d.userPassword));
        // The default user may do everything, so that a new office can set itself up.
        for (int i = USE::i_USERPASSWD + 1; i < USE::FieldCount_; ++i) r.setValue(i, QStringLiteral("Yes"));
        if (!(st = db.insert(r)).ok()) return st;
        *done << QStringLiteral("added the default user \"%1\"").arg(d.user);
    }
    if (isEmpty(db, TableId::MAINCON, &st) && st.ok()) {
        Record r(TableId::MAINCON);
        r.set(MAI::MANAGER, d.manager);
        r.set(MAI::PASSWD, PasswordHash::make(d.managerPassword));
        if (!(st = db.insert(r)).ok()) return st;
        *done << QStringLiteral("added the default administrator \"%1\"").arg(d.manager);
    }
    // A count that failed leaves its failure in st, which stops the seed here, before the
    // registered steps run and before the commit.
    if (!st.ok()) return st;
    // Registered steps run on the same transaction, so their writes commit together with the base
    // records, and a failing step returns before the commit.
    for (const SeedStep& step : steps())
        if (!(st = step(db, done)).ok()) return st;
    return tx.commit();
}

std::unique_ptr<Database> initialise(const QString& folder, const InstallDefaults& defaults, QStringList* done, Status* st) {
    auto db = Database::open(folder, Database::Open::CreateOrUpgrade, st);
    if (!db) return nullptr;
    // An upgrade note, when the open made one, is added to the report before any seeding lines.
    if (!db->upgradeNote().isEmpty()) *done << db->upgradeNote();
    // A folder is seeded once: the settings record has no delete, so its absence marks a
    // folder that was never (or never completely) seeded.
    if (isEmpty(*db, TableId::DEFAULTS, st) && st->ok()) {
        *st = seed(*db, defaults, done);
        if (!st->ok()) return nullptr;
    }
    return db;
}

}  // namespace Installation
