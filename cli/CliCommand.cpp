/*
 * Parses the command line of vesperon-cli and keeps the list of its commands. CliArgs walks the
 * arguments once. The first word that is not an option is looked up as the command. Before it only
 * global options are accepted; after it, the global ones and the command's own. Every value goes
 * through checked(), so commands read typed, already validated values through option(), whole()
 * and date(). The first error stops the walk and is kept as one line. Commands add themselves to a
 * static list through Cli::add, and Cli::open points the database at the chosen server or folder
 * before opening it.
 */
#include "CliCommand.h"
#include "core/IniManager.h"
#include <QDir>
#include "core/Database.h"
#include "core/DataFolder.h"
#include "core/Picture.h"

namespace {

// This is a linear search by exact name, and the pointer it returns points into the list passed
// in.
const CliOption* findOption(const QList<CliOption>& options, const QString& name) {
    for (const CliOption& o : options)
        if (o.name == name) return &o;
    return nullptr;
}

QStringList names(const QList<CliOption>& options) {
    QStringList n;
    for (const CliOption& o : options) n << o.name;
    return n;
}

// The value checked as the option declares it, or the line that says why not.
std::optional<QVariant> checked(const CliOption& o, const QString& value, QString* error) {
    // Each case returns the value to store, or nullopt with *error set. A Whole is stored as a
    // qint64, and a Date as its serial number, which CliArgs::date turns back into a Date.
    switch (o.kind) {
    case CliOption::Kind::Flag: break;
    case CliOption::Kind::Text:
        if (value.isEmpty()) {
            *error = QStringLiteral("%1 needs a value").arg(o.name);
            return std::nullopt;
        }
        return value;
    case CliOption::Kind::Whole: {
        bool ok = false;
        const qint64 n = value.trimmed().toLongLong(&ok);
        if (ok && n >= o.min && n <= o.max) return n;
        // The message names only the bounds that were declared: with --ward declared from 0 to
        // 255, "--ward 300" gives "--ward needs a whole number from 0 to 255, not "300"".
        if (o.min == std::numeric_limits<qint64>::min() && o.max == std::numeric_limits<qint64>::max())
            *error = QStringLiteral("%1 needs a whole number, not \"%2\"").arg(o.name, value);
        else if (o.max == std::numeric_limits<qint64>::max())
            *error = QStringLiteral("%1 needs a whole number from %2, not \"%3\"").arg(o.name).arg(o.min).arg(value);
        else
            *error = QStringLiteral("%1 needs a whole number from %2 to %3, not \"%4\"").arg(o.name).arg(o.min).arg(o.max).arg(value);
        return std::nullopt;
    }
    case CliOption::Kind::Date: {
        // A date that parses to a null date is treated like one that does not parse.
        const auto d = Picture(QStringLiteral("@d10")).parseDate(value);
        if (d && !d->isNull()) return QVariant::fromValue(d->serial());
        *error = QStringLiteral("%1 needs a date as YYYY/MM/DD, not \"%2\"").arg(o.name, value);
        return std::nullopt;
    }
    case CliOption::Kind::Choice:
        // The comparison ignores case and surrounding spaces, and the declared spelling is
        // returned, so "--sort Surname" hands on "surname".
        for (const QString& c : o.choices)
            if (c.compare(value.trimmed(), Qt::CaseInsensitive) == 0) return c;
        *error = QStringLiteral("%1 is one of %2, not \"%3\"").arg(o.name, o.choices.join(QStringLiteral(", ")), value);
        return std::nullopt;
    }
    // Only a Flag falls through the switch to here.
    return true;
}

}  // namespace

CliArgs::CliArgs(const QStringList& args, const QList<CliOption>& globals, const std::function<const CliCommand*(const QString&)>& find) {
    bool optionsEnd = false;
    // The loop stops at the first error that read() sets, and read() may move i past a value it
    // consumed.
    for (qsizetype i = 1; i < args.size() && m_error.isEmpty(); ++i) {
        const QString& a = args[i];
        // "--" ends the options only after the command's name; before the name it falls to the
        // next branch and is reported as an unknown option.
        if (!optionsEnd && a == QLatin1String("--") && m_command) {
            optionsEnd = true;   // what follows is positional, even when it starts with "--"
        } else if (!optionsEnd && a.startsWith(QLatin1String("--"))) {
            if (!m_command) {
                if (!read(a, args, i, globals, QStringLiteral("before the command"))) return;
            } else {
                // After the command's name both global and command options are accepted, so
                // "--data DIR" may come on either side of the name.
                if (!read(a, args, i, globals + m_command->options, m_command->name)) return;
            }
        } else {
            // The first word that is not an option is the command's name; later ones are its
            // arguments.
            if (m_positional.isEmpty()) {
                m_command = find(a);
                // An unknown command is the caller's to report, with the list of commands.
                if (!m_command) {
                    // The unknown name is kept as positional()[0], m_command stays null, and the
                    // rest of the line is not read.
                    m_positional << a;
                    return;
                }
            }
            m_positional << a;
        }
    }
}

bool CliArgs::read(const QString& arg, const QStringList& args, qsizetype& i, const QList<CliOption>& options, const QString& where) {
    QString name = arg, value;
    bool hasValue = false;
    // "--out=a=b" splits at the first "=", giving the name "--out" and the value "a=b".
    if (const qsizetype eq = arg.indexOf(QLatin1Char('=')); eq > 0) {
        name = arg.left(eq);
        value = arg.mid(eq + 1);
        hasValue = true;
    }
    const CliOption* o = findOption(options, name);
    if (!o) {
        const QStringList known = names(options);
        // This literal is the marker the constructor passes for options before the command; any
        // other where is a command's name.
        m_error = where == QLatin1String("before the command")
                      ? QStringLiteral("unknown option %1 before the command (there: %2)").arg(name, known.join(QStringLiteral(", ")))
                      : QStringLiteral("%1 has no option %2 (its options: %3)").arg(where, name, known.join(QStringLiteral(", ")));
        return false;
    }
    // The check uses the declared name, so an option is refused the second time whether it was
    // given as "--out FILE" or "--out=FILE".
    if (m_values.contains(o->name)) {
        m_error = QStringLiteral("%1 is given twice").arg(o->name);
        return false;
    }
    if (o->kind == CliOption::Kind::Flag) {
        if (hasValue) {
            m_error = QStringLiteral("%1 takes no value").arg(o->name);
            return false;
        }
        // A flag is stored as true, and CliArgs::flag only asks whether its name is present.
        m_values.insert(o->name, true);
        m_given << o->name;
        return true;
    }
    if (!hasValue) {
        // A following option is not taken for the value: "--out --pdf" lacks the file.
        if (i + 1 >= args.size() || args[i + 1].startsWith(QLatin1String("--"))) {
            m_error = QStringLiteral("%1 needs %2").arg(o->name, o->valueName);
            return false;
        }
        // The next argument becomes the value, and i moves past it so the loop does not read it
        // again as an option or a positional word.
        value = args[++i];
    }
    const auto v = checked(*o, value, &m_error);
    if (!v) return false;
    m_values.insert(o->name, *v);
    m_given << o->name;
    return true;
}

QString CliArgs::dataFolder() const {
    const QString given = m_values.value(QStringLiteral("--data")).toString();
    // Without --data, the folder is the one DataFolder::choose picks from an empty list.
    return given.isEmpty() ? DataFolder::choose({}) : given;
}

QString CliArgs::server(QString* problem) const {
    const QString given = m_values.value(QStringLiteral("--db")).toString();
    const IniManager ini(QDir::current().filePath(QStringLiteral("Vesperon.INI")));
    // --db is handed on shaped like a command line, with an empty program name first. Without --db
    // the list is empty, and the sources the header names decide.
    return DataFolder::server(given.isEmpty() ? QStringList() : QStringList{QString(), QStringLiteral("--db"), given}, &ini, problem);
}

QString CliArgs::location(QString* problem) const {
    const QString address = server(problem);
    // When no server is named the address is empty, and the data folder is the location.
    return address.isEmpty() ? dataFolder() : address;
}

std::optional<QString> CliArgs::option(const QString& name) const {
    const auto it = m_values.find(name);
    if (it == m_values.end()) return std::nullopt;
    return it->toString();
}

std::optional<qint64> CliArgs::whole(const QString& name) const {
    const auto it = m_values.find(name);
    if (it == m_values.end()) return std::nullopt;
    return it->toLongLong();
}

std::optional<Date> CliArgs::date(const QString& name) const {
    const auto it = m_values.find(name);
    if (it == m_values.end()) return std::nullopt;
    // checked() stored the date as its serial number, so the Date is rebuilt from that number
    // here.
    return Date(it->toLongLong());
}

namespace Cli {

namespace {
QList<CliCommand>& registry() {
    // As a function-local static, the list is built on first use. Commands registering from other
    // files' static initialisers therefore find it ready, whatever order those files start in.
    static QList<CliCommand> all;
    return all;
}
}  // namespace

void add(CliCommand c) { registry().append(std::move(c)); }
const QList<CliCommand>& commands() { return registry(); }

// The match is exact and case-sensitive, and the first registered command of a name wins.
const CliCommand* find(const QString& name) {
    for (const CliCommand& c : registry())
        if (c.name == name) return &c;
    return nullptr;
}

QString usagePrefix() { return QStringLiteral("usage: vesperon-cli [--data DIR | --db ADDRESS] "); }

const QList<CliOption>& globalOptions() {
    static const QList<CliOption> all = {text("--data", "DIR"), text("--db", "ADDRESS"), date("--today"), text("--user", "NAME")};
    return all;
}

std::optional<QString> location(const CliArgs& a, QTextStream& err) {
    QString problem;
    const QString where = a.location(&problem);
    if (!problem.isEmpty()) {
        err << "vesperon-cli: " << problem << "\n";
        return std::nullopt;
    }
    return where;
}

Database* open(const CliArgs& a, QTextStream& err, Access access) {
    QString problem;
    const QString server = a.server(&problem);
    // A refused server stops here, before the data folder and the server are set.
    if (!problem.isEmpty()) {
        err << "vesperon-cli: " << problem << "\n";
        return nullptr;
    }
    Database::setDataFolder(a.dataFolder());
    Database::setServer(server);
    Status st;
    Database* db = access == Access::ReadOnly ? Database::currentReadOnly(&st) : Database::current(&st);
    if (!db) {
        err << "vesperon-cli: " << st.message() << "\n";
        return nullptr;
    }
    // Tidying is not the command's work: while another program holds the database for longer
    // than the wait, the command goes on and the next program (or "check") tidies up.
    if (access == Access::ReadWrite) (void)db->removeAbandonedRuns();
    return db;
}

CliOption flag(const char* name) { return CliOption{QString::fromLatin1(name), CliOption::Kind::Flag, {}, {}}; }

CliOption text(const char* name, const char* valueName) {
    return CliOption{QString::fromLatin1(name), CliOption::Kind::Text, QString::fromLatin1(valueName), {}};
}

// Messages always show the value of a whole-number option as N.
CliOption whole(const char* name, qint64 min, qint64 max) {
    CliOption o{QString::fromLatin1(name), CliOption::Kind::Whole, QStringLiteral("N"), {}};
    o.min = min;
    o.max = max;
    return o;
}

CliOption date(const char* name) { return CliOption{QString::fromLatin1(name), CliOption::Kind::Date, QStringLiteral("YYYY/MM/DD"), {}}; }

CliOption choice(const char* name, const QStringList& choices) {
    // The value name lists the choices joined by "|", as in "--sort surname|number".
    return CliOption{QString::fromLatin1(name), CliOption::Kind::Choice, choices.join(QLatin1Char('|')), choices};
}

const QStringList& months() {
    static const QStringList names = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return names;
}

// A Text option gives "--out FILE"; a flag gives only its name.
QString describe(const CliOption& o) { return o.kind == CliOption::Kind::Flag ? o.name : o.name + QLatin1Char(' ') + o.valueName; }

}  // namespace Cli
