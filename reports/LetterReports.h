#pragma once
#include "core/Date.h"
#include <QString>

namespace Reports {
// The letter PDF's file: "Letters" under the data path, named yymmdd and the letter number
// (two digits each), cut to 8 characters, with ".Pdf".
QString letterFileName(const QString& dataPath, Date today, qint64 letterNumber);
}
