#pragma once
#include "core/Record.h"

// The birthday, anniversary and date-of-birth fields a parishioner's form fills in on accept.
namespace ParishionerDerived {
int monthNumber(const QString& month);                      // "Jan" -> 1 .. "Dec" -> 12; 0 for anything else
QString dayMonth(qint64 day, const QString& month);         // 7, "Dec" -> "07-Dec"
// 6503215... -> "1965/03/21", 301015... (0301015...) -> "2003/10/15"; "" when the number has no real date
QString dateOfBirthFromId(qint64 idNumber);
void apply(Record& parishioner);
}
