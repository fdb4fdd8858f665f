/*
 * Builds the active and inactive filters on PAR::Inactive (blank or kInactiveMark) and the two
 * centred, one-character flag columns, each with its own colours.
 */
#include "ParishionerViews.h"
#include "ui/Colours.h"

namespace ParishionerViews {

Cond active() { return Cond::eq(PAR::Inactive, QString()); }
Cond inactive() { return Cond::eq(PAR::Inactive, kInactiveMark); }

BrowseColumn tagColumn() {
    return {PAR::Tag, QStringLiteral("Tag"), QStringLiteral("@s1"), Qt::AlignHCenter, Colours::fromBgr(0xFF0000), Colours::fromBgr(0xFFFEF0)};
}

BrowseColumn inactiveColumn(const QString& header) {
    return {PAR::Inactive, header, QStringLiteral("@s1"), Qt::AlignHCenter, Colours::fromBgr(0x0000FF), Colours::fromBgr(0xE1FDFD)};
}

}  // namespace ParishionerViews
