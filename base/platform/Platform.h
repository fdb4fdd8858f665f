#pragma once
#include "BaseExport.h"
#include "Status.h"
#include <QString>
#include <QStringList>
#include <optional>

// What the program takes from the operating system's desktop, in one place.
namespace Platform {
// Whether windows are dragged with their contents shown; nullopt when the desktop has no such setting.
BASE_EXPORT std::optional<bool> fullWindowDrag();
BASE_EXPORT bool setFullWindowDrag(bool on);
BASE_EXPORT QString tempFolder();
// Starts this executable again with the same arguments; the caller then ends the program.
BASE_EXPORT bool restartProgram();
BASE_EXPORT QStringList removableDriveRoots();
}
