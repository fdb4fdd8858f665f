#pragma once
#include "core/Money.h"
#include "core/Status.h"

// Every running total of amounts is added up here: a sum that would not fit in 64 bits is an
// error the user reads, never a wrapped number printed as if it were a total.
namespace CheckedSum {

// Adds v to sum; false, with sum left as it was, when the result would not fit.
inline bool add(qint64& sum, qint64 v) {
    const std::optional<Money> r = Money::checkedAdd(Money::fromCents(sum), Money::fromCents(v));
    if (!r) return false;
    sum = r->cents();
    return true;
}

inline bool add(Money& sum, Money v) {
    const std::optional<Money> r = Money::checkedAdd(sum, v);
    if (!r) return false;
    sum = *r;
    return true;
}

// What the user is told when a total does not fit.
inline Status tooLarge() {
    return Status::error(QStringLiteral("The amounts add up to more than a total can hold (92,233,720,368,547,758.07), so no total is shown. "
                                        "An amount has probably been entered far too large: please check the amounts."),
                         Status::Invalid);
}

}  // namespace CheckedSum
