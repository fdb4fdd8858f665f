#pragma once
#include <QString>

// Settings and rights are read at log-in, so the screens that change them offer to restart the
// program when they close. Yes restarts; No leaves the old settings in force until the next start.
namespace RestartQuestion {
// what: "User Settings", "Default Settings". True when the restart was asked for.
bool ask(const QString& what);
// After a restore: the windows open show the data as they were before it.
bool askAfterRestore();
}
