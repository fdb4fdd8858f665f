#include "BrowseRegistry.h"
#include <QMap>

namespace BrowseRegistry {

namespace {
QMap<QString, Definer>& registry() {
    static QMap<QString, Definer> r;
    return r;
}
}  // namespace

void add(const QString& procedure, Definer definer) { registry().insert(procedure, std::move(definer)); }

std::optional<BrowseDefinition> find(const QString& procedure) {
    auto it = registry().constFind(procedure);
    if (it == registry().constEnd()) return std::nullopt;
    return (*it)();
}

QStringList names() { return registry().keys(); }

}  // namespace BrowseRegistry
