#pragma once
#include "core/ModuleRegistry.h"

// The help library's start and stop.
namespace Aidrune {
void INIT(ErrorManager* errors, IniManager* ini);
void KILL();
ModuleContext& context();
}
