/*
 * Builds the register browses' tag column, with the same picture, alignment and colours as the
 * parishioner one, and the arguments that ask for a report to be waited for.
 */
#include "RegisterViews.h"
#include "core/Base.h"
#include "core/ErrorManager.h"
#include "report/ReportDefinition.h"
#include "ui/Colours.h"

namespace RegisterViews {

BrowseColumn tagColumn(const TextField& tag) {
    return {tag, QStringLiteral("Tag"), QStringLiteral("@s1"), Qt::AlignHCenter, Colours::fromBgr(0xFF0000), Colours::fromBgr(0xFFFEF0)};
}

Procedures::Args waitFor() { return {{Report::Arg::wait(), true}}; }

}  // namespace RegisterViews
