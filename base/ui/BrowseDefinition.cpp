/*
 * Helpers of the browse data: CSV headers fall back to the fields' qualified names, a tab becomes
 * a BrowseView, a view builds its filtered and ordered query, and tab captions are compared
 * without their accelerator ampersands.
 */
#include "ui/BrowseDefinition.h"

QString CsvLayout::header(size_t i) const {
    if (i < size_t(headers.size())) return headers[qsizetype(i)];
    return fields[i].def().qualified;
}

BrowseView BrowseView::ofTab(TableId table, const BrowseTab& tab) {
    BrowseView v;
    v.table = table;
    v.filter = tab.filter;
    v.key = tab.key;
    return v;
}

Query BrowseView::query(Database& db) const {
    Query q(db, table);
    q.where(filter);
    if (run) q.run(run);
    // A header-click column replaces the key; a negative key index adds no order at all, leaving
    // the table's record order.
    if (column) q.orderBy(*column, descending);
    else if (key.index >= 0) q.orderBy(key);
    return q;
}

bool BrowseView::hasOrderField(const FieldRef& f) const {
    // With a column order only that column counts; with a key, only the key's first part.
    if (column) return column->index == f.index;
    if (key.index < 0) return false;
    const KeyDef& k = key.def();
    return !k.parts.empty() && k.parts.front().field == f.index;
}

int BrowseDefinition::tabIndex(const QString& caption) const {
    for (size_t i = 0; i < tabs.size(); ++i)
        if (plainCaption(tabs[i].caption).compare(caption.trimmed(), Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

QString BrowseDefinition::plainCaption(const QString& caption) {
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            // "&&" stands for a literal ampersand: "Rec && Key" gives "Rec & Key".
            if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) out += caption[++i];
            continue;
        }
        out += caption[i];
    }
    return out;
}
