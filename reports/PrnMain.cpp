// The reports library's placeholder entry: it prints nothing and says so.
#include "core/Base.h"
#include "core/ErrorManager.h"
#include "core/Procedures.h"

VESPERON_PROCEDURE(PrnMain, [](const Procedures::Args&) {
    ErrorManager& errors = BASE::context().errors();
    ProcedureScope scope(errors, QStringLiteral("PrnMain"));
    errors.reportText(QStringLiteral("The procedure PrnMain has not been defined yet."));
})
