#pragma once
#include "core/BaseExport.h"
#include <QString>
#include <compare>
#include <optional>

// An exact amount with two decimal places, held in cents. Never a floating-point value.
class BASE_EXPORT Money {
public:
    // How a text writes its decimals. The program itself writes 1,234.56 (Point); a spreadsheet
    // saved in a comma locale writes 1 234,56 (Comma). Unclear is a file whose convention nobody
    // has said: only amounts that read the same either way are taken.
    enum class DecimalMark { Point, Comma, Unclear };

    constexpr Money() = default;
    static constexpr Money fromCents(qint64 c) { Money m; m.m_cents = c; return m; }
    static constexpr Money fromUnits(qint64 rand) { return fromCents(rand * 100); }
    // Digits with at most one decimal mark and two decimals, an optional "R" and a sign ("-12.30",
    // "12.30-"); thousands may be grouped by threes before the decimals, with the other mark or a
    // blank, one kind throughout ("1,234.56", "1 234.56"; with Comma "1 234,56", "1.234,56").
    // Anything else is refused, and *why says what is wrong in words a user follows.
    static std::optional<Money> parse(const QString& text, DecimalMark mark = DecimalMark::Point, QString* why = nullptr);

    constexpr qint64 cents() const { return m_cents; }
    constexpr bool isZero() const { return m_cents == 0; }
    QString toPlain() const;  // "-1234.50": no grouping, always two decimals

    constexpr Money operator+(Money o) const { return fromCents(m_cents + o.m_cents); }
    constexpr Money operator-(Money o) const { return fromCents(m_cents - o.m_cents); }
    constexpr Money operator-() const { return fromCents(-m_cents); }
    Money& operator+=(Money o) { m_cents += o.m_cents; return *this; }
    Money& operator-=(Money o) { m_cents -= o.m_cents; return *this; }
    // A sum that would not fit in 64 bits gives nullopt rather than wrapping to a wrong total.
    static std::optional<Money> checkedAdd(Money a, Money b);
    constexpr auto operator<=>(const Money&) const = default;

private:
    qint64 m_cents = 0;
};
