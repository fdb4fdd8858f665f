#pragma once
#include "core/Procedures.h"
#include <QString>

// The arguments the giving statement and the donation receipt take besides the date range (the
// globals' StartDate and EndDate) and "number" (one parishioner, or one receipt).
namespace Giving::Arg {
inline QString numbers() { return QStringLiteral("numbers"); }   // parishioners, or receipts, listed
inline QString copy() { return QStringLiteral("copy"); }         // true: a receipt printed again
}
