/*
 * Keeps five globals from one run to the next in section "Preserved" of Corvane.INI. A table pairs
 * each entry name with a Globals member and its width, so one loop reads them all and another
 * writes them. At static initialisation the module is added to ModuleRegistry with a start that
 * gives the context its managers and reads, and a stop that writes; INIT and KILL hand over to the
 * registry.
 */
#include "Corvane.h"
#include "core/Globals.h"
#include "core/IniManager.h"

namespace Corvane {

namespace {
const QString kSection = QStringLiteral("Preserved");

// A pointer to member lets one table and one loop serve every preserved global.
struct Preserved { const char* entry; QString Globals::*member; int width; };
const Preserved kPreserved[] = {
    {"GLO:DYear", &Globals::DYear, Globals::DYear_width},
    {"GLO:Bank", &Globals::Bank, Globals::Bank_width},
    {"GLO:TypeAcc", &Globals::TypeAcc, Globals::TypeAcc_width},
    {"GLO:AccNo", &Globals::AccNo, Globals::AccNo_width},
    {"GLO:BCode", &Globals::BCode, Globals::BCode_width},
};
}  // namespace

ModuleContext& context() {
    static ModuleContext c(QStringLiteral("Corvane.INI"));
    return c;
}

void readPreserved(const IniManager& ini) {
    for (const Preserved& p : kPreserved) {
        const QString entry = QString::fromLatin1(p.entry);
        // A missing entry leaves the global as it was.
        if (ini.has(kSection, entry)) GLO.*p.member = Globals::fit(ini.fetch(kSection, entry), p.width);
    }
}

void writePreserved(IniManager& ini) {
    for (const Preserved& p : kPreserved) ini.update(kSection, QString::fromLatin1(p.entry), GLO.*p.member);
}

void INIT(ErrorManager* errors, IniManager* ini) { ModuleRegistry::instance().init(errors, ini); }
void KILL() { ModuleRegistry::instance().kill(); }

namespace {
const bool registered = [] {
    ModuleRegistry::instance().add({QStringLiteral("Corvane"), 2, 3,
                                    [](ErrorManager* e, IniManager* i) {
                                        // The context takes the managers first, since the read
                                        // that follows goes through context().ini().
                                        context().adopt(e, i);
                                        readPreserved(context().ini());
                                    },
                                    [] { writePreserved(context().ini()); }});
    return true;
}();
}  // namespace

}  // namespace Corvane
