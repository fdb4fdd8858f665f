#include "core/Base.h"
#include "core/Database.h"

namespace BASE {

ModuleContext& context() {
    // Until INIT hands over the program's INI manager (a tool or test that never calls it),
    // settings go to the program's own file: BASE has none of its own.
    static ModuleContext c(QStringLiteral("Vesperon.INI"));
    return c;
}

void INIT(ErrorManager* errors, IniManager* ini) { ModuleRegistry::instance().init(errors, ini); }
void KILL() { ModuleRegistry::instance().kill(); }

namespace {
const bool registered = [] {
    ModuleRegistry::instance().add({QStringLiteral("BASE"), 1, 1,
                                    [](ErrorManager* e, IniManager* i) { context().adopt(e, i); },
                                    [] { Database::closeCurrent(); }});
    return true;
}();
}  // namespace

}  // namespace BASE
