#include "TrialBalanceCheck.h"
#include "core/Picture.h"

QString TrialBalanceCheck::caption() const {
    return balances() ? QStringLiteral("Trial Balance in order") : QStringLiteral("Trial Balance Out");
}

QString TrialBalanceCheck::text() const {
    if (balances()) return QStringLiteral("Your Trial Balance balances!");
    // The amount it should be loses only its trailing blanks; the one entered keeps its width.
    QString should = Picture(QStringLiteral("@N12.2")).formatMoney(closingShouldBe());
    while (should.endsWith(QLatin1Char(' '))) should.chop(1);
    return QStringLiteral("The Trial Balance does not balance... |The closing balance should be R") + should + QStringLiteral(" but it is R") +
           Picture(QStringLiteral("@n12.2")).formatMoney(closing) + QStringLiteral("|Please check!");
}
