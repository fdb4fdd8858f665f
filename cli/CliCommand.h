#pragma once
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <optional>

class Database;

// The command line of vesperon-cli: global options, then a command and its own arguments.
class CliArgs {
public:
    explicit CliArgs(const QStringList& args);
    QString dataFolder() const { return m_data; }
    const QStringList& positional() const { return m_positional; }
    std::optional<QString> option(const QString& name) const;   // "--out" -> value
    bool flag(const QString& name) const;                        // "--all-rights"
    QString error() const { return m_error; }

private:
    QString m_data;
    QStringList m_positional;
    QList<QPair<QString, QString>> m_options;
    QStringList m_flags;
    QString m_error;
};

struct CliCommand {
    QString name;
    QString usage;
    // Returns the exit code; writes results to out and one-line errors to err.
    std::function<int(const CliArgs&, QTextStream& out, QTextStream& err)> run;
};

namespace Cli {
void add(CliCommand c);
const QList<CliCommand>& commands();
enum class Access { ReadWrite, ReadOnly };
// Opens the data folder's database, or writes the reason to err. A command that writes also
// clears away the work rows of runs whose program has ended; one that only reads leaves the
// file as it is.
::Database* open(const CliArgs& a, QTextStream& err, Access access = Access::ReadWrite);
}

#define VESPERON_CLI_COMMAND(id, ...) \
    namespace { const bool id##_registered = (Cli::add(CliCommand{__VA_ARGS__}), true); }
