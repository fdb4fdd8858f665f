#pragma once
#include "core/Database.h"

// What a register's form checks and works out before it saves a record, in one place: the form
// calls these on Accept and "import-csv" calls them for every row it loads, so a record is held
// to the same rules however it arrives. A rule fills in what follows from the record (a
// parishioner's birthday fields, a task's weekday, a number not given) and refuses what the form
// would not accept with Status::Invalid and a message in the user's words; any other failure is
// the storage's own.
namespace RecordRules {
inline constexpr qint64 kLowestWard = 1;
inline constexpr qint64 kHighestWard = 255;   // the parishioner's ward number holds one byte
// What the parishioner's form offers as buttons.
inline const QStringList kTitles = {"Mr", "Child", "Dr", "Mrs", "Prof", "Ms", "Rev"};
inline const QStringList kGenders = {"Male", "Female"};
inline const QStringList kMethods = {"Debit Order", "Envelope", "Cash"};
// The form's picture of the pledge amount: no sign, and what it can show.
inline const QString kPledgePicture = QStringLiteral("@n10.2");

Status parishioner(Database& db, Record& r);
// The same for a row of a file, which must also carry a date of birth its ID number can give.
// A family number the file gives links the row to that family (which must exist); without one
// the family name links it as the form does, and *notes hears when several families share
// that name.
Status importedParishioner(Database& db, Record& r, QStringList* notes);
Status ward(Database& db, Record& r);
Status family(Database& db, Record& r);
Status godparent(Database& db, Record& r);
Status marriage(Database& db, Record& r);
Status task(Database& db, Record& r);
Status contact(Database& db, Record& r);
Status letter(Database& db, Record& r);

// The message a contact without a name is refused with.
QString contactNameMissing();
}
