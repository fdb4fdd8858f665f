/*
 * Converts between day serials and QDate by shifting Julian day numbers by the fixed epoch below,
 * and names each serial's weekday.
 */
#include "core/Date.h"

namespace {
const qint64 kEpochJulian = QDate(1800, 12, 28).toJulianDay();
}

Date Date::fromYmd(int year, int month, int day) {
    return fromQDate(QDate(year, month, day));
}

Date Date::fromQDate(const QDate& d) {
    if (!d.isValid()) return Date();
    const qint64 s = d.toJulianDay() - kEpochJulian;
    // 28 December 1800 and earlier give 0 or less, which reads as no date, so they become the
    // empty date.
    return s > 0 ? Date(s) : Date();
}

QDate Date::toQDate() const {
    return isNull() ? QDate() : QDate::fromJulianDay(m_serial + kEpochJulian);
}

QString Date::weekdayName() const {
    static const char* const names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    return isNull() ? QString() : QString::fromLatin1(names[weekday()]);
}
