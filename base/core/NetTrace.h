#pragma once
#include "core/BaseExport.h"
#include <QStringList>

// Start-up and close-down trace lines of the e-mail library, wanted when one of the trace
// switches is on the command line and "/netnolog" is not.
namespace NetTrace {
BASE_EXPORT bool wanted(const QStringList& arguments);
BASE_EXPORT QString programName(const QStringList& arguments);   // item 0, file name only, lower case
BASE_EXPORT QStringList startLines(const QString& program);
BASE_EXPORT QStringList closeLines(const QString& program);
BASE_EXPORT void write(const QString& line);                     // to standard error
BASE_EXPORT QString runtimeVersion(int number);                  // 6300 -> "6.3"
}
