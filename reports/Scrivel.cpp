/*
 * Registers the Scrivel module with the registry during static initialisation. Its init callback
 * hands the error and INI managers to the context, which is built on first use.
 */
#include "Scrivel.h"

namespace Scrivel {

ModuleContext& context() {
    static ModuleContext c(QStringLiteral("Scrivel.INI"));
    return c;
}

void INIT(ErrorManager* errors, IniManager* ini) { ModuleRegistry::instance().init(errors, ini); }
void KILL() { ModuleRegistry::instance().kill(); }

namespace {
const bool registered = [] {
    ModuleRegistry::instance().add({QStringLiteral("Scrivel"), 3, 2,
                                    [](ErrorManager* e, IniManager* i) { context().adopt(e, i); }, {}});
    return true;
}();
}  // namespace

}  // namespace Scrivel
