#pragma once
#include "core/BaseExport.h"
#include <QStringList>

// Where the data lives: "--data DIR", else $VESPERON_DATA, else the user's data folder.
namespace DataFolder {
BASE_EXPORT QString choose(const QStringList& arguments);
}
