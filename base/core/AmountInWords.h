#pragma once
#include "core/BaseExport.h"
#include "core/Money.h"
#include <QString>

// An amount written out as a receipt states it beside the figures: "One thousand and one rand
// and fifty cents". British usage ("and" before the last part under a hundred), hyphens in the
// tens ("Twenty-one"), the first letter capital; "Zero rand" for nothing, "Minus" before a
// negative amount, the cents alone when there are no rand ("Fifty cents").
BASE_EXPORT QString amountInWords(Money amount);
