#pragma once
#include "ui/DateRangeWindow.h"

// The date windows of the petty-cash and bank books: the shared date-range window (its checks,
// its calendars, the range handed on through the globals) under the book's own caption and
// instruction.
namespace BookDateRange {
void retitle(DateRangeWindow& w, const QString& caption, const QStringList& instructions);
}
