#pragma once
#include "core/BaseExport.h"
#include <QString>

class QWidget;

// Opens a document with the program the desktop associates with its type. Results follow the
// Windows shell's convention: above 32 means opened; 32 or less is an error code, and the codes
// of the table in DocumentOpener.cpp each have a message of their own.
namespace DocumentOpener {
BASE_EXPORT int open(QWidget* owner, const QString& fileName);
// The message for an error code; empty when the code has none.
BASE_EXPORT QString message(int code);
// Opens the document; a failure with a known code shows its message, a line break and the
// file name. True when the document was handed to a program.
BASE_EXPORT bool openOrReport(QWidget* owner, const QString& fileName);
}
