#pragma once
#include "core/ModuleRegistry.h"

// The records-and-forms library's start and stop. INIT reads the five preserved globals from
// section "Preserved" of the INI file; KILL writes them back.
namespace Corvane {
void INIT(ErrorManager* errors, IniManager* ini);
void KILL();
ModuleContext& context();
void readPreserved(const IniManager& ini);
void writePreserved(IniManager& ini);
}
