/*
 * Gives the help library its module context and passes start and stop to the shared module
 * registry.
 */
#include "Aidrune.h"

namespace Aidrune {

ModuleContext& context() {
    static ModuleContext c(QStringLiteral("Aidrune.INI"));
    return c;
}

void INIT(ErrorManager* errors, IniManager* ini) { ModuleRegistry::instance().init(errors, ini); }
void KILL() { ModuleRegistry::instance().kill(); }

namespace {
// Runs at load; the callback points the context at the registry's managers.
const bool registered = [] {
    ModuleRegistry::instance().add({QStringLiteral("Aidrune"), 0, 0,
                                    [](ErrorManager* e, IniManager* i) { context().adopt(e, i); }, {}});
    return true;
}();
}  // namespace

}  // namespace Aidrune
