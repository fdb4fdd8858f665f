#pragma once
#include "core/BaseExport.h"
#include "core/Date.h"
#include <QDateTime>

// Today's date and the time of day for the whole program. Tests and "vesperon-cli --today"
// fix the date; otherwise it follows the machine's clock.
class BASE_EXPORT Clock {
public:
    static Date today();
    static QDateTime now();
    static qint64 timeOfDay();                 // hundredths of a second since midnight, plus one
    static void setToday(Date d);              // Date() goes back to the machine's clock
    static void setNow(const QDateTime& t);    // invalid QDateTime goes back to the machine's clock
};
