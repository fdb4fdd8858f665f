#include "TrialBalanceCheck.h"
#include "core/Picture.h"
#include <limits>

std::optional<Money> TrialBalanceCheck::movement() const {
    // The most negative amount has no opposite: it cannot be taken away.
    if (debits.cents() == std::numeric_limits<qint64>::min()) return std::nullopt;
    return Money::checkedAdd(credits, -debits);
}

std::optional<Money> TrialBalanceCheck::closingShouldBe() const {
    const std::optional<Money> m = movement();
    return m ? Money::checkedAdd(opening, *m) : std::nullopt;
}

QString TrialBalanceCheck::caption() const {
    return balances() ? QStringLiteral("Trial Balance in order") : QStringLiteral("Trial Balance Out");
}

QString TrialBalanceCheck::text() const {
    if (balances()) return QStringLiteral("Your Trial Balance balances!");
    const std::optional<Money> shouldBe = closingShouldBe();
    if (!shouldBe)
        return QStringLiteral("The Trial Balance cannot be checked: its totals are too large to add up.|Please check the amounts!");
    // The amount it should be loses only its trailing blanks; the one entered keeps its width.
    QString should = Picture(QStringLiteral("@N12.2")).formatMoney(*shouldBe);
    while (should.endsWith(QLatin1Char(' '))) should.chop(1);
    return QStringLiteral("The Trial Balance does not balance... |The closing balance should be R") + should + QStringLiteral(" but it is R") +
           Picture(QStringLiteral("@n12.2")).formatMoney(closing) + QStringLiteral("|Please check!");
}
