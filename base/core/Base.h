#pragma once
#include "core/BaseExport.h"
#include "core/ModuleRegistry.h"

// The base library's own start and stop.
namespace BASE {
BASE_EXPORT void INIT(ErrorManager* errors, IniManager* ini);
BASE_EXPORT void KILL();
BASE_EXPORT ModuleContext& context();
}
