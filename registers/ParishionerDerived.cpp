#include "ParishionerDerived.h"
#include "core/Clock.h"
#include "core/IdentityNumber.h"
#include <QRegularExpression>

namespace ParishionerDerived {

namespace {
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

QString kept(const QDate& d) {
    return QStringLiteral("%1/%2/%3").arg(d.year()).arg(d.month(), 2, 10, QLatin1Char('0')).arg(d.day(), 2, 10, QLatin1Char('0'));
}
}  // namespace

int monthNumber(const QString& month) {
    for (int i = 0; i < 12; ++i)
        if (month == QLatin1String(kMonths[i])) return i + 1;
    return 0;
}

QString monthName(int month) { return month >= 1 && month <= 12 ? QString::fromLatin1(kMonths[month - 1]) : QString(); }

QString dayMonth(qint64 day, const QString& month) {
    return QStringLiteral("%1-%2").arg(day, 2, 10, QLatin1Char('0')).arg(month);
}

QString dateOfBirthFromId(qint64 idNumber) {
    // The number is kept as a number, which drops the leading zeros of anyone born in a year
    // ending 00 to 09: it has 13 digits again before its first six are read as YYMMDD.
    if (idNumber <= 0 || idNumber > IdentityNumber::kLargest) return QString();
    const QString digits = QStringLiteral("%1").arg(idNumber, IdentityNumber::kDigits, 10, QLatin1Char('0'));
    const int yy = digits.left(2).toInt(), month = digits.mid(2, 2).toInt(), day = digits.mid(4, 2).toInt();
    // Only two digits of the year: a year not after this one is this century's.
    const int thisYear = Clock::today().toQDate().year();
    const int century = (thisYear / 100) * 100;
    const int year = century + yy <= thisYear ? century + yy : century - 100 + yy;
    const QDate born(year, month, day);
    if (!born.isValid()) return QString();
    return kept(born);
}

std::optional<QString> readDateOfBirth(const QString& text, QString* why) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return QString();
    // Year first, always four digits: "52-5-4" could be read more than one way.
    static const QRegularExpression separated(QStringLiteral("^([0-9]{4})([/-])([0-9]{1,2})\\2([0-9]{1,2})$"));
    static const QRegularExpression compact(QStringLiteral("^([0-9]{4})([0-9]{2})([0-9]{2})$"));
    QDate d;
    if (const auto m = separated.match(t); m.hasMatch()) d = QDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    else if (const auto c = compact.match(t); c.hasMatch()) d = QDate(c.captured(1).toInt(), c.captured(2).toInt(), c.captured(3).toInt());
    if (!d.isValid() || d.year() < 1800) {
        if (why) *why = QStringLiteral("The date of birth \"%1\" is not a date: type it as YYYY/MM/DD, for example 1952/05/04").arg(t);
        return std::nullopt;
    }
    if (d > Clock::today().toQDate()) {
        if (why) *why = QStringLiteral("The date of birth %1 is after today").arg(kept(d));
        return std::nullopt;
    }
    return kept(d);
}

void apply(Record& p) {
    if (p.get(PAR::DATEOFBIRTH).isEmpty()) p.set(PAR::DATEOFBIRTH, dateOfBirthFromId(p.get(PAR::IDNumber)));
    // The birthday lists go by the day and month alone; a birthday nobody gave follows the date
    // of birth (29 February stays 29 February: the lists have no year to move it in).
    if (p.get(PAR::BORNDAY) == 0 && p.get(PAR::BORNMONTH).isEmpty()) {
        const std::optional<QString> born = readDateOfBirth(p.get(PAR::DATEOFBIRTH));
        if (born && !born->isEmpty()) {
            p.set(PAR::BORNDAY, qint64(born->mid(8, 2).toInt()));
            p.set(PAR::BORNMONTH, monthName(born->mid(5, 2).toInt()));
        }
    }
    p.set(PAR::Born, dayMonth(p.get(PAR::BORNDAY), p.get(PAR::BORNMONTH)));
    if (const int m = monthNumber(p.get(PAR::BORNMONTH))) p.set(PAR::BORNNUMERICMONTH, qint64(m));
    if (const int m = monthNumber(p.get(PAR::WEDANNMONTH))) p.set(PAR::WedAnnNumericMonth, qint64(m));
    if (p.get(PAR::WEDANNDAY) != 0) p.set(PAR::WedAnn, dayMonth(p.get(PAR::WEDANNDAY), p.get(PAR::WEDANNMONTH)));
}

Status complete(Record& p) {
    QString why;
    const std::optional<QString> born = readDateOfBirth(p.get(PAR::DATEOFBIRTH), &why);
    if (!born) return Status::error(why, Status::Invalid);
    p.set(PAR::DATEOFBIRTH, *born);
    apply(p);
    return Status();
}

}  // namespace ParishionerDerived
