#include "core/Base.h"
#include "core/Database.h"

namespace BASE {

ModuleContext& context() {
    static ModuleContext c(QStringLiteral("BASE.INI"));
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
