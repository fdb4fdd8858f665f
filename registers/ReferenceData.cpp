/*
 * Seeds the code tables from CSV files built into the resources through CsvImport, one table for
 * each entry of kLists. load() skips a table that already has rows and stops at the first failure,
 * so tables later in the list stay unloaded. It is added as an installation seed step during
 * static initialisation.
 */
#include "ReferenceData.h"
#include "core/CsvImport.h"
#include "core/Installation.h"
#include "core/Query.h"
#include <QFile>

namespace ReferenceData {

namespace {
struct List { TableId table; const char* resource; const char* what; };
const List kLists[] = {
    {TableId::TCODES, ":/registers/data/tcodes.csv", "telephone area codes"},
    {TableId::PSCODES, ":/registers/data/pscodes.csv", "postal codes"},
    {TableId::PCODES, ":/registers/data/pcodes.csv", "postal codes (older list)"},
};
}  // namespace

Status load(Database& db, QStringList* done) {
    for (const List& l : kLists) {
        Status st;
        const qint64 present = Query(db, l.table).count(&st);
        if (!st.ok()) return st;
        if (present > 0) continue;
        QFile f(QString::fromLatin1(l.resource));
        if (!f.open(QIODevice::ReadOnly)) return Status::error(QStringLiteral("The built-in list %1 is missing").arg(f.fileName()));
        CsvImport import(l.table);
        st = import.run(db, f);
        // The error carries the resource name, the import's message and all of the import's listed
        // problems joined by "; ".
        if (!st.ok()) return Status::error(QStringLiteral("%1: %2 (%3)").arg(f.fileName(), st.message(), import.problems().join(QStringLiteral("; "))));
        if (done) *done << QStringLiteral("loaded %1 %2").arg(import.loaded()).arg(QString::fromLatin1(l.what));
    }
    return Status();
}

namespace {
const bool seeded = (Installation::addSeedStep(load), true);
}

}  // namespace ReferenceData
