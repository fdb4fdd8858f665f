#pragma once
#include "core/Date.h"
#include <QStringList>
#include <QTextStream>
#include <QVariant>
#include <functional>
#include <limits>
#include <optional>

class Database;
struct CliCommand;

// One option a command takes. Built with the helpers in namespace Cli (Cli::flag("--all-rights"),
// Cli::text("--out", "FILE"), Cli::whole("--ward", 0, 255), Cli::date("--start"),
// Cli::choice("--sort", {"surname", "number"})); the parser checks the value before the command runs.
struct CliOption {
    enum class Kind { Flag, Text, Whole, Date, Choice };
    QString name;            // "--out"
    Kind kind = Kind::Flag;
    QString valueName;       // "FILE", as the messages show it
    QStringList choices;     // Choice: accepted in any case, handed on as spelled here
    qint64 min = std::numeric_limits<qint64>::min();
    qint64 max = std::numeric_limits<qint64>::max();
};

// The command line of vesperon-cli: global options, the command's name, then the command's own
// arguments and options. Only declared options are accepted; every value is checked as declared.
class CliArgs {
public:
    // args: the program name first. globals: the options every command takes; they may come before
    // the command's name, nothing else may. find: the command of a name, or nullptr.
    CliArgs(const QStringList& args, const QList<CliOption>& globals, const std::function<const CliCommand*(const QString&)>& find);

    QString dataFolder() const;
    // The database server named by --db, $VESPERON_DB or [Database] Connection= of Vesperon.INI
    // in the current folder; empty for the data folder's own database. *problem: a refused one.
    QString server(QString* problem) const;
    // Where the database is: the server's address, else the data folder.
    QString location(QString* problem) const;
    const QStringList& positional() const { return m_positional; }   // the command's name first
    const CliCommand* command() const { return m_command; }
    // The value as given (a choice in its declared spelling); nullopt when not given.
    std::optional<QString> option(const QString& name) const;
    std::optional<qint64> whole(const QString& name) const;
    std::optional<Date> date(const QString& name) const;
    bool flag(const QString& name) const { return m_values.contains(name); }
    QStringList given() const { return m_given; }                    // option names, in order
    // Empty, or the one line that says what is wrong with the command line (exit code 2).
    QString error() const { return m_error; }

private:
    bool read(const QString& arg, const QStringList& args, qsizetype& i, const QList<CliOption>& options, const QString& where);

    QStringList m_positional;
    QVariantMap m_values;
    QStringList m_given;
    const CliCommand* m_command = nullptr;
    QString m_error;
};

struct CliCommand {
    QString name;
    QString usage;
    // Returns the exit code; writes results to out and one-line errors to err.
    std::function<int(const CliArgs&, QTextStream& out, QTextStream& err)> run;
    QList<CliOption> options;   // besides the global ones
};

namespace Cli {
void add(CliCommand c);
const QList<CliCommand>& commands();
const CliCommand* find(const QString& name);
// The options every command takes: --data DIR, --db ADDRESS, --today YYYY/MM/DD, --user NAME.
const QList<CliOption>& globalOptions();
// "usage: vesperon-cli [--data DIR | --db ADDRESS] ": the start of a command's usage line.
QString usagePrefix();
enum class Access { ReadWrite, ReadOnly };
// Opens the data folder's database, or writes the reason to err. A command that writes also
// clears away the work rows of runs whose program has ended; one that only reads leaves the
// file as it is.
::Database* open(const CliArgs& a, QTextStream& err, Access access = Access::ReadWrite);
// Where the database is (the server's address or the data folder), or nullopt with the reason
// written to err.
std::optional<QString> location(const CliArgs& a, QTextStream& err);

CliOption flag(const char* name);
CliOption text(const char* name, const char* valueName);
CliOption whole(const char* name, qint64 min = std::numeric_limits<qint64>::min(), qint64 max = std::numeric_limits<qint64>::max());
CliOption date(const char* name);
CliOption choice(const char* name, const QStringList& choices);
// The month names a --month takes, "Jan" to "Dec".
const QStringList& months();
// Usage text of an option: "--out FILE", "[--all-rights]" etc. are built from it.
QString describe(const CliOption& o);
}

// Registers a command: VESPERON_CLI_COMMAND(id, name, usage, run, {options...})
#define VESPERON_CLI_COMMAND(id, ...) \
    namespace { const bool id##_registered = (Cli::add(CliCommand{__VA_ARGS__}), true); }
