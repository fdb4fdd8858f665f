/*
 * Two name-keyed maps, one of definers and one of preparations, are filled by the registration
 * macros; find runs the stored definer to build a new definition on each call, and preparation
 * returns a pointer into its map or null.
 */
#include "ui/BrowseRegistry.h"
#include <QMap>

namespace BrowseRegistry {

namespace {
// A function-local static is built on first use, so an add run from another file's static
// initializer never finds the map unconstructed.
QMap<QString, Definer>& registry() {
    static QMap<QString, Definer> r;
    return r;
}
QMap<QString, Preparation>& preparations() {
    static QMap<QString, Preparation> p;
    return p;
}
}  // namespace

// insert replaces an entry of the same name; this form leaves any stored preparation in place.
void add(const QString& procedure, Definer definer) { registry().insert(procedure, std::move(definer)); }

void add(const QString& procedure, Definer definer, Preparation preparation) {
    registry().insert(procedure, std::move(definer));
    preparations().insert(procedure, std::move(preparation));
}

const Preparation* preparation(const QString& procedure) {
    auto it = preparations().constFind(procedure);
    return it == preparations().constEnd() ? nullptr : &*it;
}

std::optional<BrowseDefinition> find(const QString& procedure) {
    auto it = registry().constFind(procedure);
    if (it == registry().constEnd()) return std::nullopt;
    return (*it)();
}

QStringList names() { return registry().keys(); }

}  // namespace BrowseRegistry
