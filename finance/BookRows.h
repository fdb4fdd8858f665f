#pragma once
#include "ui/UpdateForm.h"

// What the day books' rows share: the account types their drop lists offer, the record
// number their forms show, and the description an imported row takes from the chart.
namespace BookRows {
inline const QString kIncomeType = QStringLiteral("1");
inline const QString kExpenseType = QStringLiteral("2");
// How the books' forms show and take an amount (income, expenses, cheques, banking, petty
// cash, bank statement lines, assets): no sign, and no more than it can show. The import holds
// a file's amounts to the same picture.
inline const QString kAmountPicture = QStringLiteral("@N_12.2");

// "&Number:": shown, never typed; the storage gives a new row its number.
void addNumber(UpdateForm& form, const IntField& number);

// As the form's drop list would: a row whose code is an account of the type gets that
// account's description. A code not in the chart is kept with the description given.
Status copyDescription(Database& db, Record& row, const QString& type, const TextField& code, const TextField& description);
}  // namespace BookRows
