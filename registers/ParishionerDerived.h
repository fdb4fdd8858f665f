#pragma once
#include "core/Record.h"
#include "core/Status.h"
#include <optional>

// The birthday, anniversary and date-of-birth fields a parishioner's record works out from what
// was given, in one place for the form and the import alike.
namespace ParishionerDerived {
int monthNumber(const QString& month);                      // "Jan" -> 1 .. "Dec" -> 12; 0 for anything else
QString monthName(int month);                               // 1 -> "Jan" .. 12 -> "Dec"; "" for anything else
QString dayMonth(qint64 day, const QString& month);         // 7, "Dec" -> "07-Dec"
// 6503215... -> "1965/03/21", 301015... (0301015...) -> "2003/10/15"; "" when the number has no real date
QString dateOfBirthFromId(qint64 idNumber);
// A date of birth in the form it is kept, "1952/05/04", from that form or from "1952-5-4",
// "1952-05-04", "1952/5/4" or "19520504"; "" for blank text. Text that is no real date, or a
// day after today, gives nullopt and *why says so in the user's words.
std::optional<QString> readDateOfBirth(const QString& text, QString* why = nullptr);
// A blank date of birth from the identity number; a blank birthday (day 0, no month) from the
// date of birth, so that everyone whose birth date is known is on the birthday lists; then the
// birthday and anniversary texts and month numbers.
void apply(Record& parishioner);
// What a record is held to before it is stored: the date of birth given is read into its kept
// form (refused with Status::Invalid when it is no date), then apply().
Status complete(Record& parishioner);
}
