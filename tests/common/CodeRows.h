#pragma once
#include "core/Catalogue.h"
#include "core/Database.h"
#include "core/Record.h"
#include "core/Statement.h"
#include <QStringList>

// Postal codes as marks that a write landed: "Z…" codes are added and read back in order.
inline Status addCode(Database& db, const QString& code) {
    Record r(TableId::PCODES);
    r.set(PCO::CODE, code);
    r.set(PCO::WHERE, QStringLiteral("Town ") + code);
    return db.insert(r);
}

inline QStringList codes(Database& db) {
    QStringList out;
    const Status st = db.step(QStringLiteral("SELECT \"CODE\" FROM \"PCODES\" WHERE \"CODE\" LIKE 'Z%' ORDER BY \"CODE\""), {}, QStringLiteral("Reading codes"),
                              [&](const Row& row) { out << row.text(0); return true; });
    if (!st.ok()) qWarning("%s", qPrintable(st.message()));
    return out;
}
