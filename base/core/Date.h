#pragma once
#include "core/BaseExport.h"
#include <QDate>
#include <QString>

// A calendar date kept as the day serial the tables store: days since 28 December 1800,
// so that day 4 is 1 January 1801 and serial mod 7 == 0 falls on a Sunday. 0 means "no date".
class BASE_EXPORT Date {
public:
    constexpr Date() = default;
    constexpr explicit Date(qint64 serial) : m_serial(serial) {}
    static Date fromYmd(int year, int month, int day);  // an invalid day gives the empty date
    static Date fromQDate(const QDate& d);

    constexpr qint64 serial() const { return m_serial; }
    constexpr bool isNull() const { return m_serial <= 0; }
    QDate toQDate() const;  // invalid QDate for the empty date
    int year() const { return toQDate().year(); }
    int month() const { return toQDate().month(); }
    int day() const { return toQDate().day(); }
    int weekday() const { return int(((m_serial % 7) + 7) % 7); }  // 0 = Sunday .. 6 = Saturday
    QString weekdayName() const;                                   // "Sunday" .. "Saturday"; empty when null

    Date addDays(qint64 n) const { return isNull() ? Date() : Date(m_serial + n); }
    constexpr auto operator<=>(const Date&) const = default;

private:
    qint64 m_serial = 0;
};
