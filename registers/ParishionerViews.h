#pragma once
#include "ui/BrowseDefinition.h"

// What the parishioner browses share: the active and inactive filters and the two flag columns.
namespace ParishionerViews {
Cond active();                                     // PAR:Inactive blank
Cond inactive();                                   // PAR:Inactive ">"
BrowseColumn tagColumn();                          // "Tag", blue on light cyan
BrowseColumn inactiveColumn(const QString& header);  // red on light yellow
inline const QString kTagMark = QStringLiteral("*");
inline const QString kInactiveMark = QStringLiteral(">");
}
