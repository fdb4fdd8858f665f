#pragma once
#include "core/ModuleRegistry.h"

// The reports library's start and stop.
namespace Scrivel {
void INIT(ErrorManager* errors, IniManager* ini);
void KILL();
ModuleContext& context();
}
