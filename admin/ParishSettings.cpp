/*
 * Moves the parish settings from DEFAULTS into the globals. The Database overload walks every
 * record in DEF:NUMBER order and passes each one to the Record overload, so the last record read
 * decides the globals. It can also report whether the log-in hint is hidden. hidePasswordHint
 * writes "Yes" into that flag on every record inside one transaction.
 */
#include "ParishSettings.h"
#include "core/Globals.h"
#include "core/Query.h"

namespace ParishSettings {

void copyToGlobals(const Record& d) {
    GLO_SET(PARISHNAME, d.get(DEF::PARISHNAME));
    GLO_SET(ADDRESS1, d.get(DEF::ADDRESS1));
    GLO_SET(ADDRESS2, d.get(DEF::ADDRESS2));
    GLO_SET(POBOX, d.get(DEF::POBOX));
    GLO_SET(TOWN, d.get(DEF::TOWN));
    GLO_SET(PCODE, d.get(DEF::PCODE));
    GLO_SET(TELNUMBER, d.get(DEF::TELNO));
    GLO_SET(FAXNUMBER, d.get(DEF::FAXNO));
    GLO_SET(SMTP_SERVER, d.get(DEF::SMTP_SERVER));
    GLO_SET(EMAILADDRESS, d.get(DEF::EMAILADDRESS));
    GLO_SET(EMAILPASSWRD, d.get(DEF::EMAILPASSWORD));
    GLO_SET(BACKUPPATH, d.get(DEF::BACKUPPATH));
    GLO_SET(CDDRIVE, d.get(DEF::CDDRIVE));
    GLO_SET(XTERNALDRIVE, d.get(DEF::XTERNALDRIVE));
    GLO_SET(DATAPATH, d.get(DEF::DATAPATH));
    GLO_SET(PARISHIMAGEPATH, d.get(DEF::PARISHIMAGEPATH));
    GLO_SET(UIFREGNUMBER, d.get(DEF::UIFREGNUMBER));
    GLO.UIFTHRESHOLD = d.get(DEF::UIFTHRESHOLD);
}

Status copyToGlobals(Database& db, Loaded* loaded) {
    return Query(db, TableId::DEFAULTS).orderBy(DEF::NUMBER).forEach([&](const Record& d) {
        copyToGlobals(d);
        // Only the exact text "Yes" hides the hint. Each record overwrites the flag, so the last
        // record read decides it.
        if (loaded) loaded->hidePasswordHint = d.get(DEF::DONOTDISPLAYPASSWORDHINT) == QLatin1String("Yes");
        return true;
    });
}

Status hidePasswordHint(Database& db) {
    Transaction tx(db);
    // If the transaction cannot start, nothing is read or written.
    if (!tx.status().ok()) return tx.status();
    Status st;
    std::vector<Record> all = Query(db, TableId::DEFAULTS).orderBy(DEF::NUMBER).fetch(&st);
    // Every failed fetch or update returns before commit(), so no part of the change is committed.
    if (!st.ok()) return st;
    for (Record& d : all) {
        d.set(DEF::DONOTDISPLAYPASSWORDHINT, QStringLiteral("Yes"));
        if (!(st = db.update(d)).ok()) return st;
    }
    return tx.commit();
}

}  // namespace ParishSettings
