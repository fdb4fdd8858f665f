#pragma once
#include "core/Record.h"
#include <vector>

class UpdateForm;

// Forms whose type option decides which entries apply (a top-up or an invoice, a credit or a
// debit line) enable those entries with their prompts and disable the others.
namespace FormSwitch {
void enable(UpdateForm& form, const std::vector<FieldRef>& fields, bool on);
}
