#pragma once
#include "core/Procedures.h"
#include "ui/BrowseDefinition.h"

// What the church-register browses share: the tag column, drawn in its own colours as the
// parishioner lists draw theirs, and the mark F6 puts into it.
namespace RegisterViews {
BrowseColumn tagColumn(const TextField& tag);
inline const QString kTagMark = QStringLiteral("*");
// Arguments for a report the caller waits for ("opens") rather than leaves running ("starts").
Procedures::Args waitFor();
}
