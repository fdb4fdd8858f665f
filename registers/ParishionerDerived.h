#pragma once
#include "core/Record.h"

// The birthday, anniversary and date-of-birth fields a parishioner's form fills in on accept.
namespace ParishionerDerived {
int monthNumber(const QString& month);                      // "Jan" -> 1 .. "Dec" -> 12; 0 for anything else
QString dayMonth(qint64 day, const QString& month);         // 7, "Dec" -> "07-Dec"
QString dateOfBirthFromId(qint64 idNumber);                  // 6503215... -> "1965/03/21"; "" for no number
void apply(Record& parishioner);
}
