#pragma once
#include "core/BaseExport.h"
#include <QString>
#include <compare>
#include <optional>

// An exact amount with two decimal places, held in cents. Never a floating-point value.
class BASE_EXPORT Money {
public:
    constexpr Money() = default;
    static constexpr Money fromCents(qint64 c) { Money m; m.m_cents = c; return m; }
    static constexpr Money fromUnits(qint64 rand) { return fromCents(rand * 100); }
    // Parses "1234", "1234.5", "1,234.56", "-12.30", "R 12.30"; more than two decimals or
    // any other character is refused.
    static std::optional<Money> parse(const QString& text);

    constexpr qint64 cents() const { return m_cents; }
    constexpr bool isZero() const { return m_cents == 0; }
    QString toPlain() const;  // "-1234.50": no grouping, always two decimals

    constexpr Money operator+(Money o) const { return fromCents(m_cents + o.m_cents); }
    constexpr Money operator-(Money o) const { return fromCents(m_cents - o.m_cents); }
    constexpr Money operator-() const { return fromCents(-m_cents); }
    Money& operator+=(Money o) { m_cents += o.m_cents; return *this; }
    Money& operator-=(Money o) { m_cents -= o.m_cents; return *this; }
    constexpr auto operator<=>(const Money&) const = default;

private:
    qint64 m_cents = 0;
};
