#include "CliCommand.h"
#include "core/Database.h"
#include "core/DataFolder.h"

namespace {
// Options that take a value; anything else starting with "--" is a flag.
const QStringList kValued = {"--data", "--out", "--tab", "--number", "--ward", "--start", "--end", "--month",
                             "--sort", "--today", "--pdf", "--text", "--default-user", "--default-user-password",
                             "--default-manager", "--default-manager-password", "--opening", "--closing", "--csv"};
}

CliArgs::CliArgs(const QStringList& args) {
    for (qsizetype i = 1; i < args.size(); ++i) {
        QString a = args[i];
        if (a.startsWith(QLatin1String("--"))) {
            QString value;
            const qsizetype eq = a.indexOf(QLatin1Char('='));
            bool hasValue = false;
            if (eq > 0) { value = a.mid(eq + 1); a = a.left(eq); hasValue = true; }
            if (kValued.contains(a)) {
                if (!hasValue) {
                    if (i + 1 >= args.size()) { m_error = QStringLiteral("%1 needs a value").arg(a); return; }
                    value = args[++i];
                }
                if (a == QLatin1String("--data")) m_data = value;
                else m_options.append({a, value});
            } else {
                m_flags << a;
            }
        } else {
            m_positional << a;
        }
    }
    if (m_data.isEmpty()) m_data = DataFolder::choose({});
}

std::optional<QString> CliArgs::option(const QString& name) const {
    for (const auto& [k, v] : m_options)
        if (k == name) return v;
    return std::nullopt;
}

bool CliArgs::flag(const QString& name) const { return m_flags.contains(name); }

namespace Cli {

QList<CliCommand>& registry() {
    static QList<CliCommand> all;
    return all;
}

void add(CliCommand c) { registry().append(std::move(c)); }
const QList<CliCommand>& commands() { return registry(); }

Database* open(const CliArgs& a, QTextStream& err) {
    Database::setDataFolder(a.dataFolder());
    Status st;
    Database* db = Database::current(&st);
    if (!db) err << "vesperon-cli: " << st.message() << "\n";
    return db;
}

}  // namespace Cli
