#pragma once
#include "core/Database.h"

// The parish's particulars and settings of DEFAULTS, copied into the globals at log-in. Each
// record is copied in turn (the last one read wins), every value cut to its global's width.
namespace ParishSettings {
struct Loaded {
    bool hidePasswordHint = false;   // DEF:DONOTDISPLAYPASSWORDHINT is "Yes"
};
Status copyToGlobals(Database& db, Loaded* loaded = nullptr);
void copyToGlobals(const Record& defaults);

// The notice's check box: every settings record hides the log-in hint from now on.
Status hidePasswordHint(Database& db);
}
