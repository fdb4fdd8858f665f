#include "CliCommand.h"
#include "core/Database.h"
#include "core/IniManager.h"
#include "core/Installation.h"
#include <QDir>

namespace {

int runInit(const CliArgs& a, QTextStream& out, QTextStream& err) {
    InstallDefaults d = InstallDefaults::fromIni(IniManager(QDir::current().filePath(QStringLiteral("Vesperon.INI"))));
    if (auto v = a.option(QStringLiteral("--default-user"))) d.user = *v;
    if (auto v = a.option(QStringLiteral("--default-user-password"))) d.userPassword = *v;
    if (auto v = a.option(QStringLiteral("--default-manager"))) d.manager = *v;
    if (auto v = a.option(QStringLiteral("--default-manager-password"))) d.managerPassword = *v;
    QStringList done;
    Status st;
    auto db = Installation::initialise(a.dataFolder(), d, &done, &st);
    if (!db) {
        err << "vesperon-cli: " << st.message() << "\n";
        return 1;
    }
    out << db->path() << ": " << (done.isEmpty() ? QStringLiteral("already up to date (schema %1)").arg(db->schemaVersion()) : done.join(QStringLiteral("; "))) << "\n";
    return 0;
}

int runCheck(const CliArgs& a, QTextStream& out, QTextStream& err) {
    // Read-only and as it is: looking must not change the file (nor its journal mode).
    Status st;
    auto db = Database::open(a.dataFolder(), Database::Open::AsIsReadOnly, &st);
    if (!db) {
        err << "vesperon-cli: " << st.message() << "\n";
        return 1;
    }
    QString detail;
    st = db->integrityCheck(&detail);
    QStringList missing;
    if (st.ok()) missing = db->missingSchema(&st);
    const int v = st.ok() ? db->schemaVersion(&st) : -1;
    int abandoned = 0;
    if (st.ok()) st = db->removeAbandonedRuns(&abandoned);
    if (st.ok() && abandoned > 0) {
        // Only the rows of runs whose program has ended are written away, through a connection
        // that leaves the journal mode alone.
        db.reset();
        db = Database::open(a.dataFolder(), Database::Open::AsIs, &st);
        if (db) st = db->removeAbandonedRuns(&abandoned);
        if (st.ok()) out << db->path() << ": removed the rows of " << abandoned << " abandoned work run(s)\n";
    }
    if (!st.ok()) {
        err << "vesperon-cli: " << st.message() << "\n";
        return 1;
    }
    if (!missing.isEmpty()) {
        err << "vesperon-cli: " << db->path() << " lacks " << missing.join(QStringLiteral(", ")) << "; \"init\" makes them again\n";
        return 1;
    }
    out << db->path() << ": sound, schema version " << v;
    if (v < Database::kSchemaVersion) out << " (\"init\" upgrades it to " << Database::kSchemaVersion << ")";
    out << "\n";
    return 0;
}

}  // namespace

VESPERON_CLI_COMMAND(init, QStringLiteral("init"), QStringLiteral("init [--default-user NAME] [--default-user-password PW] [--default-manager NAME] [--default-manager-password PW]"), runInit)
VESPERON_CLI_COMMAND(check, QStringLiteral("check"), QStringLiteral("check"), runCheck)
