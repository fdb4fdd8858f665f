#include "BaptismStore.h"
#include "core/Query.h"

namespace BaptismStore {

std::vector<Record> godparents(Database& db, qint64 number, Status* st) {
    return Query(db, TableId::GPARENTS).where(Cond::eq(GPA::NUMBER, number)).orderBy(GPA::KEYNUMBER).fetch(st);
}

Status save(Database& db, Request how, Record& baptism, std::vector<Record>& list, const std::vector<Record>& removed) {
    // Written on copies: after a failure nothing stored has changed, and neither have the
    // caller's records, so Accept can simply be tried again.
    Record b = baptism;
    std::vector<Record> written = list;
    Transaction tx(db);
    if (!tx.status().ok()) return tx.status();
    Status st = how == Request::Insert ? db.insert(b) : db.update(b);
    if (!st.ok()) return st;
    const qint64 number = b.get(BAP::NUMBER);
    for (const Record& gone : removed) {
        if (gone.rowId() == 0 || how == Request::Insert) continue;
        if (!(st = db.remove(gone)).ok()) return st;
    }
    for (Record& g : written) {
        // A baptism added back after another window deleted it brings its godparents back too.
        if (how == Request::Insert) g.forgetStorage();
        g.set(GPA::NUMBER, number);
        st = g.rowId() == 0 ? db.insert(g) : db.update(g);
        if (!st.ok()) return st;
    }
    if (!(st = tx.commit()).ok()) return st;
    baptism = b;
    list = std::move(written);
    return Status();
}

Status remove(Database& db, const Record& baptism) {
    Transaction tx(db);
    if (!tx.status().ok()) return tx.status();
    Status st;
    const std::vector<Record> children = godparents(db, baptism.get(BAP::NUMBER), &st);
    if (!st.ok()) return st;
    for (const Record& g : children)
        if (!(st = db.remove(g)).ok()) return st;
    if (!(st = db.remove(baptism)).ok()) return st;
    return tx.commit();
}

}  // namespace BaptismStore
