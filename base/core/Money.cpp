#include "core/Money.h"

std::optional<Money> Money::parse(const QString& text) {
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    t.remove(QLatin1Char(' '));
    if (t.startsWith(QLatin1Char('R'))) t.remove(0, 1);
    bool negative = false;
    if (t.startsWith(QLatin1Char('-'))) { negative = true; t.remove(0, 1); }
    else if (t.endsWith(QLatin1Char('-'))) { negative = true; t.chop(1); }
    if (t.isEmpty()) return std::nullopt;
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? t : t.left(dot);
    const QString frac = dot < 0 ? QString() : t.mid(dot + 1);
    if (frac.size() > 2 || (whole.isEmpty() && frac.isEmpty()) || whole.size() > 16) return std::nullopt;
    for (QChar c : whole + frac)  // ASCII only: other scripts' digits would read as 0
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    const qint64 units = whole.isEmpty() ? 0 : whole.toLongLong();
    const qint64 cents = frac.isEmpty() ? 0 : (frac.size() == 1 ? frac.toLongLong() * 10 : frac.toLongLong());
    const qint64 total = units * 100 + cents;
    return fromCents(negative ? -total : total);
}

QString Money::toPlain() const {
    // Unsigned, so that the most negative amount has a magnitude too.
    const quint64 a = m_cents < 0 ? quint64(0) - quint64(m_cents) : quint64(m_cents);
    return QStringLiteral("%1%2.%3").arg(m_cents < 0 ? QStringLiteral("-") : QString()).arg(a / 100).arg(a % 100, 2, 10, QLatin1Char('0'));
}
