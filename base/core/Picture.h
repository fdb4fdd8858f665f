#pragma once
#include "core/BaseExport.h"
#include "core/Date.h"
#include "core/Money.h"
#include <QLocale>
#include <QString>
#include <optional>

// A display picture such as "@D10", "d10b", "@N_12.2", "n-14.2b", "@N012", "@s40" or "T6":
// how a field is shown in lists, forms, reports and exports, and how typed text is read back.
//
//   D10 (d10)  yyyy/mm/dd            D4   "December 9, 2026"        D17  the locale's short date
//   T6         "1:05:09 PM"          T7   the locale's short time
//   N / n      [-][fill]width[.places][b]; fill "_" blank, "0" zeros, "*" asterisks; without a
//              fill digits are grouped with ","; "-" lets negative values be entered
//   S / s      text of the given number of characters
// A trailing "b" leaves the value blank when it is zero (an empty date or time is always blank).
//
// A value formatted through a picture of another kind is shown in its plain form: dates as
// yyyy/mm/dd, times as T6, numbers without width or grouping, text uncut.
class BASE_EXPORT Picture {
public:
    explicit Picture(const QString& code);  // with or without the leading "@", any case
    // The locale gives the short forms of D17 and T7; reports and screens use the system's.
    Picture(const QString& code, const QLocale& locale);

    enum class Kind { Date, Time, Number, String, Invalid };
    Kind kind() const { return m_kind; }
    bool isValid() const { return m_kind != Kind::Invalid; }
    int width() const { return m_width; }    // characters the picture occupies
    int places() const { return m_places; }  // decimal places of a number picture
    bool blankWhenZero() const { return m_blank; }

    QString formatDate(Date d) const;
    QString formatTime(qint64 time) const;  // hundredths since midnight + 1; 0 = no time -> ""
    QString formatNumber(qint64 scaled, int scale) const;  // value = scaled / 10^scale, shown with places()
    QString formatInt(qint64 v) const { return formatNumber(v, 0); }
    QString formatMoney(Money m) const { return formatNumber(m.cents(), 2); }
    QString formatText(const QString& s) const;

    // Empty text reads as the empty date, no time, or zero; text that is not a value gives nullopt.
    // Dates: the picture's own form, yyyymmdd, and year month day with "/", "-", "." or blanks.
    std::optional<Date> parseDate(const QString& text) const;
    std::optional<qint64> parseTime(const QString& text) const;  // the picture's form, h:mm[:ss] [AM|PM]
    // Amounts as Money::parse reads them, refused when negative and the picture has no sign, or
    // when the picture is too narrow to show them; *why then says so.
    std::optional<Money> parseMoney(const QString& text, Money::DecimalMark mark = Money::DecimalMark::Point, QString* why = nullptr) const;
    std::optional<qint64> parseInt(const QString& text) const;   // refuses fractions and junk

private:
    enum class DateForm { Slashed, Long, ShortLocale };
    enum class TimeForm { Clock12, ShortLocale };

    bool signAllowed() const { return m_kind != Kind::Number || m_sign; }
    qint64 largest() const;

    Kind m_kind = Kind::Invalid;
    int m_width = 0;
    int m_places = 0;
    bool m_blank = false;
    bool m_sign = false;          // number picture with a leading "-"
    QChar m_fill;                 // '_', '0', '*' or null (blank fill with grouping)
    DateForm m_dateForm = DateForm::Slashed;
    TimeForm m_timeForm = TimeForm::Clock12;
    QLocale m_locale;
};
