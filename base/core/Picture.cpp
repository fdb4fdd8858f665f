/*
 * Parses a picture code once into a kind, width, places, fill and flags, and then formats and
 * reads values by them. The constructor sets the kind before measuring date and time widths,
 * because it measures by calling formatDate and formatTime on samples, which then already follow
 * the chosen form. Numbers, integers and money all go through formatNumber. parseMoney and largest
 * use formatMoney to decide whether an amount fits the width.
 */
#include "core/Picture.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTime>
#include <algorithm>

namespace {

// 8,640,000 hundredths, the largest stored time.
constexpr qint64 kHundredthsPerDay = 24 * 60 * 60 * 100;

// Reads a run of ASCII digits at pos; -1 when there is none or it is absurdly long.
int readNumber(const QString& s, qsizetype& pos) {
    const qsizetype start = pos;
    while (pos < s.size() && s[pos] >= QLatin1Char('0') && s[pos] <= QLatin1Char('9')) ++pos;
    // Four digits at most, so toInt cannot overflow.
    if (pos == start || pos - start > 4) return -1;
    return s.mid(start, pos - start).toInt();
}

bool isAsciiDigits(const QString& s) {
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

quint64 power10(int n) {
    quint64 p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

QTime timeOfDay(qint64 time) {
    if (time < 1 || time > kHundredthsPerDay) return QTime();  // outside a day is no time of day
    // A time is stored as hundredths since midnight plus one, so 1 is midnight and 0 means no
    // time; 13:05:09 is 4,710,900 hundredths, stored as 4,710,901.
    return QTime::fromMSecsSinceStartOfDay(int((time - 1) * 10));
}

std::optional<Date> toDate(const QDate& q) {
    const Date d = Date::fromQDate(q);
    if (d.isNull()) return std::nullopt;  // not a real date, or before the first day of the count
    return d;
}

}  // namespace

Picture::Picture(const QString& code) : Picture(code, QLocale::system()) {}

Picture::Picture(const QString& code, const QLocale& locale) : m_locale(locale) {
    QString s = code.trimmed();
    if (s.startsWith(QLatin1Char('@'))) s.remove(0, 1);
    if (s.isEmpty()) return;
    const QChar k = s[0].toUpper();
    QString rest = s.mid(1);
    // A string picture keeps its "b", so "S40b" then fails the digits check and stays Invalid.
    if (k != QLatin1Char('S') && rest.endsWith(QLatin1Char('b'), Qt::CaseInsensitive)) {
        m_blank = true;
        rest.chop(1);
    }

    if (k == QLatin1Char('S')) {
        if (!isAsciiDigits(rest)) return;
        m_width = rest.toInt();
        if (m_width > 0) m_kind = Kind::String;
        return;
    }

    if (k == QLatin1Char('D') || k == QLatin1Char('T')) {
        if (!isAsciiDigits(rest)) return;
        const int n = rest.toInt();
        QStringList samples;
        if (k == QLatin1Char('D')) {
            if (n == 10) m_dateForm = DateForm::Slashed;
            else if (n == 4) m_dateForm = DateForm::Long;
            else if (n == 17) m_dateForm = DateForm::ShortLocale;
            else return;
            m_kind = Kind::Date;
            // The 28th exists in every month, and the widest month name sets the width for D4.
            for (int month = 1; month <= 12; ++month) samples << formatDate(Date::fromYmd(2026, month, 28));
        } else {
            if (n == 6) m_timeForm = TimeForm::Clock12;
            else if (n == 7) m_timeForm = TimeForm::ShortLocale;
            else return;
            m_kind = Kind::Time;
            // 10:59:59 and 22:59:59 in the stored encoding: a morning and an evening time, both
            // with two-digit hours, so the width fits either half of the day.
            for (int hour : {10, 22}) samples << formatTime((hour * 3600 + 59 * 60 + 59) * 100 + 1);
        }
        for (const QString& sample : samples) m_width = std::max(m_width, int(sample.size()));
        return;
    }

    if (k != QLatin1Char('N')) return;
    qsizetype pos = 0;
    if (pos < rest.size() && rest[pos] == QLatin1Char('-')) { m_sign = true; ++pos; }
    // A "0" directly before more digits is the zero fill ("N012"); a lone "0" is no width at all.
    if (pos + 1 < rest.size() && QStringLiteral("_*0").contains(rest[pos])) m_fill = rest[pos++];
    const int width = readNumber(rest, pos);
    if (width <= 0) return;
    int places = 0;
    if (pos < rest.size() && rest[pos] == QLatin1Char('.')) {
        ++pos;
        places = readNumber(rest, pos);
        // A "." with no digits after it gives -1 and is refused, as are more than nine places.
        if (places < 0 || places > 9) return;
    }
    // Anything left over, such as a letter after the places, leaves the picture Invalid; a
    // trailing "b" was removed earlier.
    if (pos != rest.size()) return;
    m_width = width;
    m_places = places;
    m_kind = Kind::Number;
}

QString Picture::formatDate(Date d) const {
    if (d.isNull()) return QString();
    const QDate q = d.toQDate();
    if (m_kind == Kind::Date && m_dateForm == DateForm::Long) return QLocale::c().toString(q, QStringLiteral("MMMM d, yyyy"));
    // D17 follows the locale's short date, as the report footers' date stamp asks for.
    if (m_kind == Kind::Date && m_dateForm == DateForm::ShortLocale) return m_locale.toString(q, QLocale::ShortFormat);
    return q.toString(QStringLiteral("yyyy/MM/dd"));
}

QString Picture::formatTime(qint64 time) const {
    const QTime t = timeOfDay(time);
    if (!t.isValid()) return QString();
    if (m_kind == Kind::Time && m_timeForm == TimeForm::ShortLocale) return m_locale.toString(t, QLocale::ShortFormat);
    // T6 and pictures of every other kind use a fixed C-locale 12-hour clock, so AM and PM do not
    // follow the user's language.
    return QLocale::c().toString(t, QStringLiteral("h:mm:ss AP"));
}

QString Picture::formatNumber(qint64 scaled, int scale) const {
    const bool fitted = m_kind == Kind::Number;
    // A number picture shows its own places; any other kind shows exactly the value's scale, with
    // no width, fill or grouping.
    const int places = fitted ? m_places : std::max(scale, 0);
    scale = std::max(scale, 0);

    // Work on the magnitude in unsigned arithmetic so that the most negative value survives.
    quint64 mag = scaled < 0 ? quint64(0) - quint64(scaled) : quint64(scaled);
    if (scale > places) {
        const quint64 div = power10(scale - places);
        const quint64 rem = mag % div;
        // This is the test 2·rem >= div: scaled -123456 at scale 3 shown with two places gives div
        // 10 and rem 6, so 12345 becomes 12346, shown as -123.46.
        mag = mag / div + (rem >= div - rem ? 1 : 0);  // half away from zero
    } else {
        mag *= power10(places - scale);
    }
    // Tested after rounding, so a value that rounds to zero at the picture's places is blanked
    // too.
    if (mag == 0 && fitted && m_blank) return QString();

    const quint64 unit = power10(places);
    QString digits = QString::number(mag / unit);
    if (fitted && m_fill.isNull())
        for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(','));
    if (places > 0) digits += QLatin1Char('.') + QString::number(mag % unit).rightJustified(places, QLatin1Char('0'));

    // The sign is always shown: dropping it would print a wrong amount. A value wider than the
    // picture is shown in full rather than losing digits.
    const QString sign = (scaled < 0 && mag != 0) ? QStringLiteral("-") : QString();
    const qsizetype pad = fitted ? std::max<qsizetype>(0, m_width - sign.size() - digits.size()) : 0;
    // Zeros go after the sign ("-00012" for N06), asterisks before it ("***-12"); "_" and no fill
    // both pad with blanks.
    if (m_fill == QLatin1Char('0')) return sign + QString(pad, QLatin1Char('0')) + digits;
    if (m_fill == QLatin1Char('*')) return QString(pad, QLatin1Char('*')) + sign + digits;
    return QString(pad, QLatin1Char(' ')) + sign + digits;
}

QString Picture::formatText(const QString& s) const {
    return m_kind == Kind::String ? s.left(m_width) : s;
}

std::optional<Date> Picture::parseDate(const QString& text) const {
    const QString t = text.trimmed();
    // Empty text gives the null Date, a value and not a refusal.
    if (t.isEmpty()) return Date();

    static const QRegularExpression compact(QStringLiteral("^([0-9]{4})([0-9]{2})([0-9]{2})$"));
    static const QRegularExpression separated(
        QStringLiteral("^([0-9]{4})(?:\\s*[/.\\-]\\s*|\\s+)([0-9]{1,2})(?:\\s*[/.\\-]\\s*|\\s+)([0-9]{1,2})$"));
    // These numeric forms are tried for every kind of picture, before the picture's own form; a
    // match that is no real date, such as 2026/02/30, gives nullopt without trying further.
    for (const QRegularExpression* re : {&compact, &separated}) {
        const QRegularExpressionMatch m = re->match(t);
        if (m.hasMatch()) return toDate(QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()));
    }

    if (m_kind != Kind::Date) return std::nullopt;
    if (m_dateForm == DateForm::Long) return toDate(QLocale::c().toDate(t, QStringLiteral("MMMM d, yyyy")));
    if (m_dateForm == DateForm::ShortLocale) {
        QDate q = m_locale.toDate(t, QLocale::ShortFormat);
        // A two-digit year reads as 19yy; put it in 1950..2049 instead, nearer to the years in use.
        if (q.isValid() && !m_locale.dateFormat(QLocale::ShortFormat).contains(QStringLiteral("yyyy")) && q.year() < 1950)
            q = q.addYears(100);
        return toDate(q);
    }
    return std::nullopt;
}

std::optional<qint64> Picture::parseTime(const QString& text) const {
    const QString t = text.trimmed();
    if (t.isEmpty()) return qint64(0);

    QTime q;
    // Only T7 tries the locale first; when that fails, and for every other picture, the clock form
    // below is used.
    if (m_kind == Kind::Time && m_timeForm == TimeForm::ShortLocale) q = m_locale.toTime(t, QLocale::ShortFormat);
    if (!q.isValid()) {
        static const QRegularExpression clock(
            QStringLiteral("^([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?\\s*([AaPp][Mm])?$"));
        const QRegularExpressionMatch m = clock.match(t);
        if (!m.hasMatch()) return std::nullopt;
        int hour = m.captured(1).toInt();
        const QString marker = m.captured(4).toUpper();
        if (!marker.isEmpty()) {
            if (hour < 1 || hour > 12) return std::nullopt;
            // "12:30 AM" becomes 00:30 and "1:05 PM" 13:05; without a marker the hour is on a
            // 24-hour clock, and QTime refuses 24 and above.
            hour = hour % 12 + (marker == QLatin1String("PM") ? 12 : 0);
        }
        // Seconds that were left out capture as empty text and read as 0.
        q = QTime(hour, m.captured(2).toInt(), m.captured(3).toInt());
        if (!q.isValid()) return std::nullopt;
    }
    return qint64(q.msecsSinceStartOfDay() / 10) + 1;
}

std::optional<Money> Picture::parseMoney(const QString& text, Money::DecimalMark mark, QString* why) const {
    // Empty text is a zero amount here; Money::parse itself would refuse it.
    if (text.trimmed().isEmpty()) return Money();
    const std::optional<Money> m = Money::parse(text, mark, why);
    if (!m) return std::nullopt;
    if (m->cents() < 0 && !signAllowed()) {
        if (why) *why = QStringLiteral("is negative; the amount takes no sign");
        return std::nullopt;
    }
    // What the picture cannot show would be stored, then printed wider than its column or summed
    // past what a total holds.
    if (m_kind == Kind::Number && formatMoney(*m).trimmed().size() > m_width) {
        // The width is measured on the trimmed text, so grouping commas and the sign count but
        // padding does not; the message shows the largest amount that fits.
        if (why) *why = QStringLiteral("is too large: the amount has room for %1 characters (%2)").arg(m_width).arg(formatMoney(Money::fromCents(largest())).trimmed());
        return std::nullopt;
    }
    return m;
}

qint64 Picture::largest() const {
    // The largest amount in cents whose shown form fits the picture.
    qint64 best = 0;
    // Tries 9.99, 99.99, 999.99 and so on, up to sixteen nines before the point, keeping the last
    // that fits; with "N_6.2", 9999.99 has seven characters and stops the search, giving 99999
    // cents.
    for (int digits = 1; digits <= 16; ++digits) {
        qint64 v = 0;
        for (int i = 0; i < digits; ++i) v = v * 10 + 9;
        const qint64 cents = v * 100 + 99;
        if (formatMoney(Money::fromCents(cents)).trimmed().size() > m_width) break;
        best = cents;
    }
    return best;
}

std::optional<qint64> Picture::parseInt(const QString& text) const {
    QString t = text.trimmed();
    if (t.isEmpty()) return qint64(0);
    // Asterisks are stripped only from the front, where formatNumber puts them.
    if (m_fill == QLatin1Char('*')) {
        // Read back what an asterisk-filled field shows.
        qsizetype n = 0;
        while (n < t.size() && t[n] == QLatin1Char('*')) ++n;
        t.remove(0, n);
    }
    bool negative = false;
    if (t.startsWith(QLatin1Char('-'))) {
        // A minus is refused only by a number picture without "-"; pictures of other kinds allow
        // it.
        if (!signAllowed()) return std::nullopt;
        negative = true;
        t.remove(0, 1);
    }
    // Commas are dropped wherever they stand; their grouping is not checked.
    t.remove(QLatin1Char(','));
    // Eighteen digits at most keeps toLongLong within qint64; a decimal point or any other
    // character is refused.
    if (!isAsciiDigits(t) || t.size() > 18) return std::nullopt;
    const qint64 v = t.toLongLong();
    return negative ? -v : v;
}
