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
    Status st;
    auto db = Database::open(a.dataFolder(), Database::Open::AsIs, &st);
    if (!db) {
        err << "vesperon-cli: " << st.message() << "\n";
        return 1;
    }
    QString detail;
    st = db->integrityCheck(&detail);
    if (!st.ok()) {
        err << "vesperon-cli: " << st.message() << "\n";
        return 1;
    }
    const int v = db->schemaVersion();
    out << db->path() << ": sound, schema version " << v;
    if (v < Database::kSchemaVersion) out << " (\"init\" upgrades it to " << Database::kSchemaVersion << ")";
    out << "\n";
    return 0;
}

}  // namespace

VESPERON_CLI_COMMAND(init, QStringLiteral("init"), QStringLiteral("init [--default-user NAME] [--default-user-password PW] [--default-manager NAME] [--default-manager-password PW]"), runInit,
                     {Cli::text("--default-user", "NAME"), Cli::text("--default-user-password", "PW"), Cli::text("--default-manager", "NAME"),
                      Cli::text("--default-manager-password", "PW")})
VESPERON_CLI_COMMAND(check, QStringLiteral("check"), QStringLiteral("check"), runCheck, {})
