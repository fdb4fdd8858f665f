#pragma once
#include "core/Date.h"
#include <QString>

// The texts of the frame's four status-bar zones.
namespace StatusZones {
QString credit(const QString& userName);   // zone 1
QString version();                          // zone 2: the major number, two digits
QString release();                          // the full version, "1.0.0"
QString date(Date today);                   // zone 3: "Wednesday, December 9, 2026"
QString time(qint64 timeOfDay);             // zone 4: "1:05:09 PM"
}
