#include "RegisterViews.h"
#include "core/Base.h"
#include "core/ErrorManager.h"
#include "report/ReportDefinition.h"
#include "ui/Colours.h"

namespace RegisterViews {

BrowseColumn tagColumn(const TextField& tag) {
    return {tag, QStringLiteral("Tag"), QStringLiteral("@s1"), Qt::AlignHCenter, Colours::fromBgr(0xFF0000), Colours::fromBgr(0xFFFEF0)};
}

qint64 nextNumber(const IntField& number) {
    Status st;
    Database* db = Database::current(&st);
    std::vector<Record> last;
    if (db) last = Query(*db, number.table).orderBy(FieldRef(number), true).limit(1).fetch(&st);
    if (!st.ok()) {
        BASE::context().errors().report(st);
        return 0;
    }
    return last.empty() ? 1 : last.front().get(number) + 1;
}

Procedures::Args waitFor() { return {{Report::Arg::wait(), true}}; }

}  // namespace RegisterViews
