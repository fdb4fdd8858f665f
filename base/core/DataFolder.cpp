#include "core/DataFolder.h"
#include <QStandardPaths>

namespace DataFolder {

QString choose(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--data") && i + 1 < arguments.size()) return arguments[i + 1];
        if (arguments[i].startsWith(QLatin1String("--data="))) return arguments[i].mid(7);
    }
    const QString env = qEnvironmentVariable("VESPERON_DATA");
    if (!env.isEmpty()) return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Vesperon");
}

}  // namespace DataFolder
