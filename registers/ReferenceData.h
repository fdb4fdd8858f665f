#pragma once
#include "core/Database.h"
#include <QStringList>

// The lists a new data folder starts with: South Africa's telephone area codes and postal
// codes. Each list is loaded only into an empty table, so re-seeding never doubles rows.
namespace ReferenceData {
Status load(Database& db, QStringList* done);
}
