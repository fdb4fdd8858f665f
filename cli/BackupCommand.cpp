/*
 * Implements the backup and restore commands. Each first points the database at the server or data
 * folder the arguments name, then turns the drive option into a backup folder. backup hands the
 * data folder and that folder to Backup::take and prints the file written. restore inspects the
 * backup and asks for confirmation unless --yes is given. It then calls Backup::restore and names
 * where the replaced data were kept, when it was told. The exit code is 0 when done, 1 for a
 * failure or a refusal, and 2 for a missing drive or no terminal to confirm on.
 */
#include "CliCommand.h"
#include "PasswordInput.h"
#include "core/Backup.h"
#include "core/Database.h"
#include "core/platform/Platform.h"

namespace {

// The backup folder on the drive an option names; empty (and the reason told) when not given.
QString folderOf(const CliArgs& a, const QString& option, const QString& command, QTextStream& err) {
    const auto drive = a.option(option);
    // A drive given as only spaces counts as not given, so the command stops with exit code 2
    // before anything is read or written.
    if (!drive || drive->trimmed().isEmpty()) {
        err << "vesperon-cli: " << command << " needs " << option << " DRIVE (a drive letter, or the folder a drive is mounted on)\n";
        return QString();
    }
    return Platform::backupFolderOn(*drive);
}

// A workstation of a server backs up and restores the server's data.
bool chooseServer(const CliArgs& a, QTextStream& err) {
    QString problem;
    // The server and data folder are set even when the server is refused, which is why both
    // callers return 1 at once on false.
    Database::setServer(a.server(&problem));
    Database::setDataFolder(a.dataFolder());
    if (problem.isEmpty()) return true;
    err << "vesperon-cli: " << problem << "\n";
    return false;
}

int runBackup(const CliArgs& a, QTextStream& out, QTextStream& err) {
    if (!chooseServer(a, err)) return 1;
    const QString folder = folderOf(a, QStringLiteral("--to"), QStringLiteral("backup"), err);
    if (folder.isEmpty()) return 2;
    Backup::Info info;
    const Status st = Backup::take(a.dataFolder(), folder, &info);
    if (!st.ok()) {
        err << "vesperon-cli: the backup failed: " << st.message() << "\n";
        return 1;
    }
    out << "backed up to " << info.file << " (" << Backup::describe(info) << ")\n";
    return 0;
}

int runRestore(const CliArgs& a, QTextStream& out, QTextStream& err) {
    if (!chooseServer(a, err)) return 1;
    const QString folder = folderOf(a, QStringLiteral("--from"), QStringLiteral("restore"), err);
    if (folder.isEmpty()) return 2;
    Backup::Info info;
    // Inspecting before asking means a backup that cannot be restored is refused before the user
    // is asked and before anything changes.
    Status st = Backup::inspect(folder, &info);
    if (!st.ok()) {
        err << "vesperon-cli: the restore was refused: " << st.message() << "; nothing was changed\n";
        return 1;
    }
    if (!a.flag(QStringLiteral("--yes"))) {
        // An empty optional means no terminal could answer, which is exit code 2; a false answer
        // is a plain no, which is exit code 1.
        const auto yes = Cli::confirmOnTerminal(QStringLiteral("Replace the data in %1 with the backup of %2?").arg(Database::location(), Backup::describe(info)), err);
        if (!yes) {
            err << "vesperon-cli: restore asks for confirmation on a terminal; give --yes to restore without one\n";
            return 2;
        }
        if (!*yes) {
            err << "vesperon-cli: nothing was restored\n";
            return 1;
        }
    }
    QString aside;
    st = Backup::restore(a.dataFolder(), info, &aside);
    if (!st.ok()) {
        err << "vesperon-cli: the restore failed: " << st.message() << "\n";
        return 1;
    }
    out << "restored the backup of " << Backup::describe(info) << " from " << info.file << "\n";
    // The second line appears only when Backup::restore filled in aside.
    if (!aside.isEmpty()) out << "the data that were there are kept in " << aside << "\n";
    return 0;
}

}  // namespace

VESPERON_CLI_COMMAND(backup, QStringLiteral("backup"), QStringLiteral("backup --to DRIVE"), runBackup, {Cli::text("--to", "DRIVE")})
VESPERON_CLI_COMMAND(restore, QStringLiteral("restore"), QStringLiteral("restore --from DRIVE [--yes]"), runRestore,
                     {Cli::text("--from", "DRIVE"), Cli::flag("--yes")})
