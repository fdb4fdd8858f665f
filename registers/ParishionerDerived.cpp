#include "ParishionerDerived.h"
#include "core/Clock.h"

namespace ParishionerDerived {

int monthNumber(const QString& month) {
    static const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i)
        if (month == QLatin1String(names[i])) return i + 1;
    return 0;
}

QString dayMonth(qint64 day, const QString& month) {
    return QStringLiteral("%1-%2").arg(day, 2, 10, QLatin1Char('0')).arg(month);
}

QString dateOfBirthFromId(qint64 idNumber) {
    // The number is kept as a number, which drops the leading zeros of anyone born in a year
    // ending 00 to 09: it has 13 digits again before its first six are read as YYMMDD.
    if (idNumber <= 0 || idNumber > 9999999999999) return QString();
    const QString digits = QStringLiteral("%1").arg(idNumber, 13, 10, QLatin1Char('0'));
    const int yy = digits.left(2).toInt(), month = digits.mid(2, 2).toInt(), day = digits.mid(4, 2).toInt();
    // Only two digits of the year: a year not after this one is this century's.
    const int thisYear = Clock::today().toQDate().year();
    const int century = (thisYear / 100) * 100;
    const int year = century + yy <= thisYear ? century + yy : century - 100 + yy;
    const QDate born(year, month, day);
    if (!born.isValid()) return QString();
    return QStringLiteral("%1/%2/%3").arg(year).arg(month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0'));
}

void apply(Record& p) {
    p.set(PAR::Born, dayMonth(p.get(PAR::BORNDAY), p.get(PAR::BORNMONTH)));
    if (const int m = monthNumber(p.get(PAR::BORNMONTH))) p.set(PAR::BORNNUMERICMONTH, qint64(m));
    if (const int m = monthNumber(p.get(PAR::WEDANNMONTH))) p.set(PAR::WedAnnNumericMonth, qint64(m));
    if (p.get(PAR::WEDANNDAY) != 0) p.set(PAR::WedAnn, dayMonth(p.get(PAR::WEDANNDAY), p.get(PAR::WEDANNMONTH)));
    if (p.get(PAR::DATEOFBIRTH).isEmpty()) p.set(PAR::DATEOFBIRTH, dateOfBirthFromId(p.get(PAR::IDNumber)));
}

}  // namespace ParishionerDerived
