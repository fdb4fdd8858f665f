/*
 * Registers four procedures, each opening a date-range window under its own name and handing it
 * the name of a print procedure; GetMarDR and GetdateRangeForMarriages both lead to
 * PrintMarriagesByDateRange.
 */
#include "core/Procedures.h"
#include "ui/DateRangeWindow.h"

// The registers' by-date-range lists: one window each, all of one behaviour.
VESPERON_PROCEDURE(GetBapDR, [](const Procedures::Args&) { DateRangeWindow::run(QStringLiteral("GetBapDR"), QStringLiteral("PrintBaptismsByDateRange")); })
VESPERON_PROCEDURE(GetConfDR, [](const Procedures::Args&) { DateRangeWindow::run(QStringLiteral("GetConfDR"), QStringLiteral("PrintConfByDateRange")); })
VESPERON_PROCEDURE(GetMarDR, [](const Procedures::Args&) { DateRangeWindow::run(QStringLiteral("GetMarDR"), QStringLiteral("PrintMarriagesByDateRange")); })
VESPERON_PROCEDURE(GetdateRangeForMarriages, [](const Procedures::Args&) {
    DateRangeWindow::run(QStringLiteral("GetdateRangeForMarriages"), QStringLiteral("PrintMarriagesByDateRange"));
})
