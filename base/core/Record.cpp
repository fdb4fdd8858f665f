/*
 * Stores one table row as QVariants sized to the catalogue's field list; every text write goes
 * through cutText, and every other type is held as a 64-bit integer.
 */
#include "core/Record.h"

Record::Record(TableId table) : m_def(&Catalogue::table(table)) {
    // Sized first, because clear() assigns by index.
    m_values.resize(m_def->fields.size());
    clear();
}

QString Record::cutText(const QString& s, int width) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' ')) --n;
    // A width of 0 means no cut; "ab  c  " at width 4 becomes "ab".
    if (width > 0 && n > width) {
        n = width;
        while (n > 0 && s.at(n - 1) == QLatin1Char(' ')) --n;
    }
    return n == s.size() ? s : s.left(n);
}

void Record::setValue(int field, const QVariant& v) {
    const FieldDef& f = m_def->fields[size_t(field)];
    switch (f.type) {
    case FieldType::Text:
    case FieldType::Memo:
        m_values[size_t(field)] = cutText(v.toString(), f.width);
        break;
    default:
        m_values[size_t(field)] = v.toLongLong();
        break;
    }
}

void Record::clear() {
    for (size_t i = 0; i < m_def->fields.size(); ++i) {
        const FieldType t = m_def->fields[i].type;
        m_values[i] = (t == FieldType::Text || t == FieldType::Memo) ? QVariant(QString()) : QVariant(qint64(0));
    }
    // The run id is left as it was.
    m_rowId = 0;
    m_version = 0;
}

bool Record::sameValues(const Record& other) const {
    // Compares only the table and the values, not the storage identity.
    return m_def == other.m_def && m_values == other.m_values;
}
