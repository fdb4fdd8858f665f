#pragma once
#include "core/Money.h"
#include "core/Messages.h"
#include <QString>
#include <optional>

// Whether the books agree with the bank: the opening bank balance plus all income minus all
// expenses of the range must be the closing balance read off the statement, to the cent.
struct TrialBalanceCheck {
    Money opening;
    Money closing;     // as entered
    Money credits;     // total income
    Money debits;      // total expenses

    // Worked out without wrapping: nullopt when the amounts are too large to add up.
    std::optional<Money> movement() const;   // credits - debits
    std::optional<Money> closingShouldBe() const;
    bool balances() const { return closingShouldBe() == closing; }

    QString caption() const;
    QString text() const;    // "|" starts a new line
    Messages::Icon icon() const { return balances() ? Messages::Icon::Information : Messages::Icon::Question; }
    void show() const { Messages::show(caption(), text(), icon()); }
};
