#pragma once
#include "ui/UiExport.h"
#include <QString>

// Captions and prompts carry "&" for their mnemonic ("&Surname:"). An ampersand that stands
// for itself ("Birth Day & Month:") would be taken for one too and shown as an underlined blank;
// this doubles such an ampersand (one before a blank or at the end) so that Qt shows it as "&".
// Text already doubled ("&&") stays as it is.
namespace Caption {
UI_EXPORT QString withLiteralAmpersands(const QString& text);
}
