/*
 * Implements copy-data, which copies a parish's whole data from one database to another; each side
 * is a data folder or a server's address. The source is opened read-only, and the target is
 * created or upgraded, before DataCopy::copy runs. The --replace flag is handed to DataCopy::copy,
 * and each table's name is written to err as its copy starts. The exit code is 2 for a missing
 * option and 1 for any failure to open or copy.
 */
#include "CliCommand.h"
#include "core/DataCopy.h"
#include "core/DataFolder.h"
#include "core/Database.h"

namespace {

// A side of the copy: a data folder or a server's address (never with a password in it).
std::unique_ptr<Database> openSide(const QString& where, Database::Open mode, QTextStream& err) {
    // An address is checked with DataFolder::passwordProblem before any open is tried; a folder
    // skips the check.
    const QString problem = Database::isServerAddress(where) ? DataFolder::passwordProblem(where) : QString();
    if (!problem.isEmpty()) {
        err << "vesperon-cli: " << problem << "\n";
        return nullptr;
    }
    Status st;
    auto db = Database::open(where, mode, &st);
    if (!db) err << "vesperon-cli: " << st.message() << "\n";
    return db;
}

int runCopyData(const CliArgs& a, QTextStream& out, QTextStream& err) {
    const auto from = a.option(QStringLiteral("--from"));
    const auto to = a.option(QStringLiteral("--to"));
    if (!from || !to) {
        err << "vesperon-cli: copy-data needs --from and --to (a data folder or a database server's address)\n";
        return 2;
    }
    auto source = openSide(*from, Database::Open::ReadOnly, err);
    if (!source) return 1;
    // The target is opened only after the source opened, so a bad source leaves the target
    // untouched.
    auto target = openSide(*to, Database::Open::CreateOrUpgrade, err);
    if (!target) return 1;
    const DataCopy::Outcome done = DataCopy::copy(*source, *target, a.flag(QStringLiteral("--replace")), [&](const QString& table) {
        err << "copying " << table << "\n";
        // The flush makes each table's name appear while the copy is still running.
        err.flush();
        return true;
    });
    if (!done.status.ok()) {
        err << "vesperon-cli: " << done.status.message() << "\n";
        return 1;
    }
    out << "copied " << done.rows << " rows of " << done.tables << " tables from " << source->path() << " to " << target->path()
        << "; every table's row count checked\n";
    return 0;
}

}  // namespace

VESPERON_CLI_COMMAND(copydata, QStringLiteral("copy-data"),
                     QStringLiteral("copy-data --from DIR|ADDRESS --to DIR|ADDRESS [--replace]   (a parish's whole data, between data folders and database servers)"),
                     runCopyData, {Cli::text("--from", "DIR|ADDRESS"), Cli::text("--to", "DIR|ADDRESS"), Cli::flag("--replace")})
