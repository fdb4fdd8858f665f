#include "core/Money.h"
#include <algorithm>

namespace {

constexpr int kMostWholeDigits = 16;  // 10^16 rand in cents still fits in 64 bits

bool isBlank(QChar c) {
    // Spreadsheets group with a no-break or narrow no-break space as often as with a blank.
    return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F) || c == QChar(0x2009);
}

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

struct Reading {
    std::optional<qint64> cents;  // magnitude
    QString why;
};

// Reads an unsigned amount whose decimals follow `decimal` and whose thousands may be grouped
// with `group` or a blank.
Reading readMagnitude(const QString& t, QChar decimal, QChar group) {
    Reading r;
    const qsizetype at = t.indexOf(decimal);
    if (at >= 0 && t.indexOf(decimal, at + 1) >= 0) {
        r.why = QStringLiteral("has more than one decimal %1").arg(decimal == QLatin1Char('.') ? QStringLiteral("point") : QStringLiteral("comma"));
        return r;
    }
    const QString whole = at < 0 ? t : t.left(at);
    const QString frac = at < 0 ? QString() : t.mid(at + 1);
    for (QChar c : frac)
        if (!isDigit(c)) {
            r.why = QStringLiteral("is not an amount");
            return r;
        }
    if (frac.size() > 2) {
        r.why = QStringLiteral("has more than two decimals");
        return r;
    }
    QString digits;
    QChar separator;    // the one grouping mark in use, a blank standing for every kind of blank
    int sinceSeparator = 0;
    bool grouped = false;
    for (QChar c : whole) {
        if (isDigit(c)) {
            digits += c;
            ++sinceSeparator;
            continue;
        }
        const QChar kind = isBlank(c) ? QChar(QLatin1Char(' ')) : c;
        if (kind != group && kind != QLatin1Char(' ')) {
            r.why = QStringLiteral("is not an amount");
            return r;
        }
        // Groups of three after a first group of one to three digits, with one mark throughout.
        if ((grouped && (sinceSeparator != 3 || kind != separator)) || (!grouped && (sinceSeparator < 1 || sinceSeparator > 3))) {
            r.why = QStringLiteral("has thousands separators that are not in groups of three");
            return r;
        }
        grouped = true;
        separator = kind;
        sinceSeparator = 0;
    }
    if (grouped && sinceSeparator != 3) {
        r.why = QStringLiteral("has thousands separators that are not in groups of three");
        return r;
    }
    if (digits.isEmpty() && frac.isEmpty()) {
        r.why = QStringLiteral("is not an amount");
        return r;
    }
    qsizetype lead = 0;
    while (lead < digits.size() - 1 && digits[lead] == QLatin1Char('0')) ++lead;
    if (digits.size() - lead > kMostWholeDigits) {
        r.why = QStringLiteral("is too large an amount");
        return r;
    }
    const qint64 units = digits.isEmpty() ? 0 : digits.toLongLong();
    const qint64 cents = frac.isEmpty() ? 0 : (frac.size() == 1 ? frac.toLongLong() * 10 : frac.toLongLong());
    r.cents = units * 100 + cents;
    return r;
}

}  // namespace

std::optional<Money> Money::parse(const QString& text, DecimalMark mark, QString* why) {
    auto refuse = [&](const QString& reason) -> std::optional<Money> {
        if (why) *why = reason;
        return std::nullopt;
    };
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('-'))) {
        negative = true;
        t.remove(0, 1);
    }
    if (t.startsWith(QLatin1Char('R'))) t.remove(0, 1);
    while (!t.isEmpty() && isBlank(t.front())) t.remove(0, 1);
    if (!negative && t.startsWith(QLatin1Char('-'))) {
        negative = true;
        t.remove(0, 1);
    }
    if (!negative && t.endsWith(QLatin1Char('-'))) {
        negative = true;
        t.chop(1);
    }
    while (!t.isEmpty() && isBlank(t.back())) t.chop(1);
    if (t.isEmpty()) return refuse(QStringLiteral("is not an amount"));

    const QChar point(QLatin1Char('.')), comma(QLatin1Char(','));
    const Reading byPoint = readMagnitude(t, point, comma);
    const Reading byComma = readMagnitude(t, comma, point);
    std::optional<qint64> magnitude;
    switch (mark) {
    case DecimalMark::Point:
        if (!byPoint.cents && byComma.cents && t.contains(comma))
            return refuse(QStringLiteral("has a decimal comma; write amounts with a decimal point, as 1234.56"));
        if (!byPoint.cents) return refuse(byPoint.why);
        magnitude = byPoint.cents;
        break;
    case DecimalMark::Comma:
        if (!byComma.cents && byPoint.cents && t.contains(point))
            return refuse(QStringLiteral("has a decimal point where the decimal comma was expected, as 1234,56"));
        if (!byComma.cents) return refuse(byComma.why);
        magnitude = byComma.cents;
        break;
    case DecimalMark::Unclear: {
        // Only what reads one way is taken. A lone mark before three digits ("1,234", "1.234")
        // is a thousands separator to one convention and decimals to the other, so it is refused.
        const bool lonePoint = t.count(point) == 1 && !t.contains(comma);
        const bool loneComma = t.count(comma) == 1 && !t.contains(point);
        const qsizetype at = std::max(t.indexOf(point), t.indexOf(comma));
        if ((lonePoint || loneComma) && t.size() - at - 1 == 3)
            return refuse(QStringLiteral("could be read with a decimal point or a decimal comma; say which the file uses"));
        if (!byPoint.cents && byComma.cents)
            return refuse(QStringLiteral("has a decimal comma; say that the file uses the decimal comma to have it read"));
        if (!byPoint.cents) return refuse(byPoint.why);
        magnitude = byPoint.cents;
        break;
    }
    }
    return fromCents(negative ? -*magnitude : *magnitude);
}

std::optional<Money> Money::checkedAdd(Money a, Money b) {
    qint64 sum = 0;
    if (__builtin_add_overflow(a.m_cents, b.m_cents, &sum)) return std::nullopt;
    return fromCents(sum);
}

QString Money::toPlain() const {
    // Unsigned, so that the most negative amount has a magnitude too.
    const quint64 a = m_cents < 0 ? quint64(0) - quint64(m_cents) : quint64(m_cents);
    return QStringLiteral("%1%2.%3").arg(m_cents < 0 ? QStringLiteral("-") : QString()).arg(a / 100).arg(a % 100, 2, 10, QLatin1Char('0'));
}
