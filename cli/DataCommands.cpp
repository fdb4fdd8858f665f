#include "CliCommand.h"
#include "PasswordInput.h"
#include "core/Backup.h"
#include "core/Database.h"
#include "core/History.h"
#include "core/IniManager.h"
#include "core/Installation.h"
#include <QDir>

namespace {

int emptyPassword(QTextStream& err) {
    err << "vesperon-cli: an empty password is not accepted\n";
    return 1;
}

int runInit(const CliArgs& a, QTextStream& out, QTextStream& err) {
    // Passwords on the command line are seen by every user of the machine (the process list).
    for (const char* given : {"--default-user-password", "--default-manager-password"}) {
        if (a.option(QString::fromLatin1(given))) {
            err << "vesperon-cli: " << given << " is no longer taken: give the name with --default-user or --default-manager and "
                << "the password on standard input\n";
            return 2;
        }
    }
    InstallDefaults d = InstallDefaults::fromIni(IniManager(QDir::current().filePath(QStringLiteral("Vesperon.INI"))));
    // A default account named here gets a password from standard input: the user's first.
    if (auto v = a.option(QStringLiteral("--default-user"))) {
        d.user = *v;
        const auto pw = Cli::readNewPassword(QStringLiteral("user \"%1\"").arg(*v), err);
        if (!pw) return 1;
        if (pw->trimmed().isEmpty()) return emptyPassword(err);
        d.userPassword = *pw;
    }
    if (auto v = a.option(QStringLiteral("--default-manager"))) {
        d.manager = *v;
        const auto pw = Cli::readNewPassword(QStringLiteral("administrator \"%1\"").arg(*v), err);
        if (!pw) return 1;
        if (pw->trimmed().isEmpty()) return emptyPassword(err);
        d.managerPassword = *pw;
    }
    const auto where = Cli::location(a, err);
    if (!where) return 1;
    QStringList done;
    Status st;
    auto db = Installation::initialise(*where, d, &done, &st);
    if (!db) {
        err << "vesperon-cli: " << st.message() << "\n";
        return 1;
    }
    out << db->path() << ": " << (done.isEmpty() ? QStringLiteral("already up to date (schema %1)").arg(db->schemaVersion()) : done.join(QStringLiteral("; "))) << "\n";
    return 0;
}

int runCheck(const CliArgs& a, QTextStream& out, QTextStream& err) {
    History::Checks checks;
    checks.deep = a.flag(QStringLiteral("--deep"));
    if (const auto given = a.option(QStringLiteral("--anchor"))) {
        checks.anchor = History::Anchor::parse(*given);
        if (!checks.anchor) {
            err << "vesperon-cli: \"" << *given << "\" is not an anchor of the history (\"vesperon-cli history --anchor\" prints one, such as 1234:3fa9c2e18b7d40aa51c6)\n";
            return 2;
        }
    }
    const auto where = Cli::location(a, err);
    if (!where) return 1;
    // What killed backups and restores left goes first, and a restore is finished or undone:
    // the only change made before the data are looked at.
    QStringList tidied;
    Status st = Backup::tidy(a.dataFolder(), Database::isServerAddress(*where) ? *where : QString(), &tidied);
    for (const QString& line : std::as_const(tidied)) out << a.dataFolder() << ": " << line << "\n";
    if (!st.ok()) {
        err << "vesperon-cli: " << st.message() << "\n";
        return 1;
    }
    // Read-only and as it is: looking must not change the file (nor its journal mode).
    auto db = Database::open(*where, Database::Open::AsIsReadOnly, &st);
    if (!db) {
        err << "vesperon-cli: " << st.message() << "\n";
        return 1;
    }
    QString detail;
    st = db->integrityCheck(&detail);
    QStringList missing;
    if (st.ok()) missing = db->missingSchema(&st);
    QStringList notes;
    if (st.ok()) st = History::verify(*db, checks, &notes);
    const int v = st.ok() ? db->schemaVersion(&st) : -1;
    int abandoned = 0;
    if (st.ok()) st = db->removeAbandonedRuns(&abandoned);
    if (st.ok() && abandoned > 0) {
        // Only the rows of runs whose program has ended are written away, through a connection
        // that leaves the journal mode alone.
        db.reset();
        db = Database::open(*where, Database::Open::AsIs, &st);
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
    // Objects of someone else's that change nothing are told, not held against the data.
    for (const QString& note : std::as_const(notes)) out << db->path() << ": holds " << note << " that Vesperon did not make\n";
    out << db->path() << ": sound, schema version " << v;
    if (v < Database::newestSchemaVersion()) out << " (\"init\" upgrades it to " << Database::newestSchemaVersion() << ")";
    out << "\n";
    return 0;
}

}  // namespace

VESPERON_CLI_COMMAND(init, QStringLiteral("init"), QStringLiteral("init [--default-user NAME] [--default-manager NAME]   (the password of each account named is read from standard input, the user's first)"), runInit,
                     {Cli::text("--default-user", "NAME"), Cli::text("--default-user-password", "PW"), Cli::text("--default-manager", "NAME"),
                      Cli::text("--default-manager-password", "PW")})
VESPERON_CLI_COMMAND(check, QStringLiteral("check"),
                     QStringLiteral("check [--deep] [--anchor N:HASH]   (--deep compares every record with its history; --anchor, with one "
                                    "written down from \"history --anchor\")"),
                     runCheck, {Cli::flag("--deep"), Cli::text("--anchor", "N:HASH")})
