#pragma once
#include "core/Catalogue.h"
#include "core/Database.h"
#include "core/Statement.h"
#include <QtGlobal>

// Counts read through the storage layer, so that they hold on either engine; -1 (with the reason
// as a warning) when the count cannot be read.
inline qint64 countRows(Database& db, const QString& sql) {
    qint64 n = -1;
    const Status st = db.step(sql, {}, QStringLiteral("Counting rows"), [&](const Row& row) { n = row.integer(0); return false; });
    if (!st.ok()) qWarning("%s", qPrintable(st.message()));
    return st.ok() ? n : -1;
}

// The rows of a table; of every run in a work table, where a Query sees one run only.
inline qint64 tableRows(Database& db, TableId t) {
    return countRows(db, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(Catalogue::table(t).name));
}

// The work runs registered as under way.
inline qint64 registeredRuns(Database& db) { return countRows(db, QStringLiteral("SELECT count(*) FROM _RUNS")); }

// Parishioners numbered first to last ("Surname<n>", telephone "021 555 <n>") in one statement:
// enough rows that a command is still writing its file when it is stopped.
inline Status addParishioners(Database& db, int first, int last) {
    return db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                                  "INSERT INTO \"PARISHN\" (\"Number\", \"Surname\", \"TelNumber\") "
                                  "SELECT i, 'Surname' || i, '021 555 ' || i FROM n")
                       .arg(first)
                       .arg(last));
}
