#pragma once
#include "core/Money.h"
#include "core/Messages.h"
#include <QString>

// Whether the books agree with the bank: the opening bank balance plus all income minus all
// expenses of the range must be the closing balance read off the statement, to the cent.
struct TrialBalanceCheck {
    Money opening;
    Money closing;     // as entered
    Money credits;     // total income
    Money debits;      // total expenses

    Money closingShouldBe() const { return opening + credits - debits; }
    bool balances() const { return closingShouldBe() == closing; }

    QString caption() const;
    QString text() const;    // "|" starts a new line
    Messages::Icon icon() const { return balances() ? Messages::Icon::Information : Messages::Icon::Question; }
    void show() const { Messages::show(caption(), text(), icon()); }
};
