/*
 * Works out where the data lives and which database server, if any, is used. Each is taken from
 * the command line first, then the environment, then a default or the settings.
 */
#include "core/DataFolder.h"
#include "core/Database.h"
#include "core/IniManager.h"
#include <QStandardPaths>

namespace DataFolder {

namespace {
// Accepts both "NAME VALUE" and "NAME=VALUE" and skips the program's own name; the first match
// wins, and NAME as the last argument gives nothing.
QString argument(const QStringList& arguments, const QString& name) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == name && i + 1 < arguments.size()) return arguments[i + 1];
        if (arguments[i].startsWith(name + QLatin1Char('='))) return arguments[i].mid(name.size() + 1);
    }
    return QString();
}
}  // namespace

QString choose(const QStringList& arguments) {
    const QString given = argument(arguments, QStringLiteral("--data"));
    if (!given.isEmpty()) return given;
    const QString env = qEnvironmentVariable("VESPERON_DATA");
    if (!env.isEmpty()) return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Vesperon");
}

QString passwordProblem(const QString& address) {
    if (Database::carriesPassword(address))
        return QStringLiteral("The database connection names a password. Keep it out of the settings and the command line: "
                              "put it in the password file (~/.pgpass), a service file or PGPASSWORD instead.");
    return QString();
}

QString server(const QStringList& arguments, const IniManager* ini, QString* error) {
    QString address = argument(arguments, QStringLiteral("--db"));
    if (address.isEmpty()) address = qEnvironmentVariable("VESPERON_DB");
    if (address.isEmpty() && ini) address = ini->fetch(QStringLiteral("Database"), QStringLiteral("Connection"));
    // The password check sees the trimmed address, which is also what is returned.
    address = address.trimmed();
    const QString problem = passwordProblem(address);
    // *error is written every time and left empty when the address passes.
    if (error) *error = problem;
    return problem.isEmpty() ? address : QString();
}

}  // namespace DataFolder
