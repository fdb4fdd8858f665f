#pragma once
#include "core/Database.h"
#include <QString>

// Checks a typed name and password against USERS or MAINCON. Passwords are kept as hashes;
// names compare exactly, case included, trailing blanks ignored.
namespace Credentials {
enum class Outcome { Accepted, UnknownName, WrongPassword, Failed };

// On Accepted, user holds the user's record.
Outcome checkUser(Database& db, const QString& name, const QString& typedPassword, Record* user, Status* st);
// The name is cut to the width of MAI:MANAGER before it is looked up.
Outcome checkManager(Database& db, const QString& name, const QString& typedPassword, Status* st);

// What is stored for a password typed in a form or at the command line.
QString hashFor(const QString& typedPassword);
bool matches(const QString& stored, const QString& typedPassword);
// What a list shows in a password column: the same for every record, whatever is stored.
inline QString mask() { return QStringLiteral("******"); }
}
