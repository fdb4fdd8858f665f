#pragma once
#include "core/Catalogue.h"
#include "core/Globals.h"
#include "core/Record.h"
#include <vector>

// The 36 rights of a user record: which global each fills at log-in and how the users
// screens label it. The list is in the record's field order.
struct UserRight {
    TextField field;
    QString Globals::*global;
    const char* label;
};

namespace UserRights {
const std::vector<UserRight>& all();
// The rights as the users browse lays them out beside the list.
const std::vector<UserRight>& screenOrder();
// Copies each right into its global; anything but "Yes" is copied as it stands and reads as no right.
void copyToGlobals(const Record& user);
// Sets every right, "All User Rights" included, to "Yes" or "No".
void setAll(Record& user, bool granted);
// Blank rights become "No", as the user form shows them.
void fillBlanks(Record& user);
QString yes();
QString no();
}
