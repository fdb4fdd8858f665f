// The help library's placeholder entry: it shows nothing and says so.
#include "core/Base.h"
#include "core/ErrorManager.h"
#include "core/Procedures.h"

VESPERON_PROCEDURE(HelpMain, [](const Procedures::Args&) {
    ErrorManager& errors = BASE::context().errors();
    ProcedureScope scope(errors, QStringLiteral("HelpMain"));
    errors.reportText(QStringLiteral("The procedure HelpMain has not been defined yet."));
})
