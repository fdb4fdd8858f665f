#pragma once
#include "ui/BrowseDefinition.h"

// The older to-do list: the active, inactive and today's tasks only.
namespace ToDo {
BrowseDefinition definition();
}
