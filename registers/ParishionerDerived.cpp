#include "ParishionerDerived.h"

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
    // No identity number gives no date rather than a malformed one.
    if (idNumber <= 0) return QString();
    const QString d = QString::number(idNumber);
    return QStringLiteral("19") + d.mid(0, 2) + QLatin1Char('/') + d.mid(2, 2) + QLatin1Char('/') + d.mid(4, 2);
}

void apply(Record& p) {
    p.set(PAR::Born, dayMonth(p.get(PAR::BORNDAY), p.get(PAR::BORNMONTH)));
    if (const int m = monthNumber(p.get(PAR::BORNMONTH))) p.set(PAR::BORNNUMERICMONTH, qint64(m));
    if (const int m = monthNumber(p.get(PAR::WEDANNMONTH))) p.set(PAR::WedAnnNumericMonth, qint64(m));
    if (p.get(PAR::WEDANNDAY) != 0) p.set(PAR::WedAnn, dayMonth(p.get(PAR::WEDANNDAY), p.get(PAR::WEDANNMONTH)));
    if (p.get(PAR::DATEOFBIRTH).isEmpty()) p.set(PAR::DATEOFBIRTH, dateOfBirthFromId(p.get(PAR::IDNumber)));
}

}  // namespace ParishionerDerived
