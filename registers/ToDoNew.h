#pragma once
#include "ui/BrowseDefinition.h"

// The to-do list the menu opens: every task by date or number, the active and inactive ones,
// and today's.
namespace ToDoNew {
BrowseDefinition definition();
}
