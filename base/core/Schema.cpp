/*
 * Builds the SQL that creates a catalogue table and its indexes, quoting every name. Each field
 * becomes a NOT NULL column, text with an empty default or integer with zero, followed by the
 * hidden _RecId and _Version columns, plus _RunId in a work table. In a work table every index
 * begins with _RunId, and one more index on _RunId alone is added.
 */
#include "core/Schema.h"

namespace Schema {

// Doubles any double quote inside the name before wrapping it, so a"b becomes "a""b".
QString quoted(const QString& identifier) {
    QString s = identifier;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

bool isText(const FieldDef& f) {
    return f.type == FieldType::Text || f.type == FieldType::Memo;
}

QString columnList(const TableDef& t) {
    QStringList cols;
    for (const FieldDef& f : t.fields) cols << quoted(f.name);
    // _RunId is not listed, even for a work table.
    cols << QStringLiteral("_RecId") << QStringLiteral("_Version");
    return cols.join(QLatin1Char(','));
}

QString columnDecl(const FieldDef& f) {
    return quoted(f.name) + (isText(f) ? QStringLiteral(" TEXT NOT NULL DEFAULT ''") : QStringLiteral(" INTEGER NOT NULL DEFAULT 0"));
}

QString createTable(const TableDef& t) {
    QStringList cols;
    for (const FieldDef& f : t.fields) cols << columnDecl(f);
    cols << QStringLiteral("_RecId INTEGER PRIMARY KEY") << QStringLiteral("_Version INTEGER NOT NULL DEFAULT 0");
    if (t.workTable) cols << QStringLiteral("_RunId INTEGER NOT NULL");
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(quoted(t.name), cols.join(QLatin1Char(',')));
}

QStringList createIndexes(const TableDef& t) {
    QStringList out;
    for (const KeyDef& k : t.keys) {
        QStringList parts;
        if (t.workTable) parts << QStringLiteral("_RunId");
        for (const KeyPart& p : k.parts) {
            // p.field is a position in t.fields, not a field number of its own.
            const FieldDef& f = t.fields[size_t(p.field)];
            parts << quoted(f.name) + (isText(f) ? QStringLiteral(" COLLATE NOCASE") : QString()) +
                         (p.descending ? QStringLiteral(" DESC") : QString());
        }
        // A unique key stays unique on its own components; the others end with the row identity
        // so that equal keys keep a stable order.
        const bool unique = k.unique && !t.workTable;
        // For example, a key on Name in an ordinary table gives ("Name" COLLATE NOCASE,_RecId). In
        // a work table, a key marked unique is still built as a plain index: _RunId first, _RecId
        // last.
        if (!unique) parts << QStringLiteral("_RecId");
        out << QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)")
                   .arg(unique ? QStringLiteral("UNIQUE ") : QString(), quoted(k.qualified), quoted(t.name), parts.join(QLatin1Char(',')));
    }
    if (t.workTable)
        out << QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (_RunId)").arg(quoted(t.prefix + QStringLiteral(":RUN")), quoted(t.name));
    return out;
}

}  // namespace Schema
