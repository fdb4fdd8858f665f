/*
 * Keeps one map of report entries by name for the whole process, and turns a table's catalogue
 * name into the form report titles show. find returns null for an unknown name.
 */
#include "report/ReportDefinition.h"
#include <QMap>

namespace Report {

namespace {
QMap<QString, ReportEntry>& entries() {
    // A function-local static, built on first use.
    static QMap<QString, ReportEntry> e;
    return e;
}
}  // namespace

namespace Registry {
// QMap::insert replaces any entry with the same name, so the last add wins.
void add(ReportEntry e) { entries().insert(e.name, std::move(e)); }
const ReportEntry* find(const QString& name) {
    auto it = entries().constFind(name);
    return it == entries().constEnd() ? nullptr : &*it;
}
// QMap keys come out in ascending name order.
QStringList names() { return entries().keys(); }
}  // namespace Registry

QString declaredName(TableId t) {
    // Tables whose declared names carry inner capitals; the rest read as "Parishn", "Sermon".
    static const QMap<QString, QString> special = {
        {QStringLiteral("TODO"), QStringLiteral("ToDo")},         {QStringLiteral("TNUM"), QStringLiteral("TNum")},
        {QStringLiteral("GLEDGER"), QStringLiteral("GLedger")},   {QStringLiteral("ASSETREG"), QStringLiteral("AssetReg")},
        {QStringLiteral("BANKTRAN"), QStringLiteral("BankTran")}, {QStringLiteral("PETTYCAS"), QStringLiteral("PettyCas")},
        {QStringLiteral("CHARTACC"), QStringLiteral("ChartAcc")}, {QStringLiteral("TBTPS"), QStringLiteral("TBTps")},
    };
    const QString n = Catalogue::table(t).name;
    auto it = special.constFind(n);
    if (it != special.constEnd()) return *it;
    // The first character is kept as it stands and the rest is lowered; an empty name gives an
    // empty result.
    return n.left(1) + n.mid(1).toLower();
}

}  // namespace Report
