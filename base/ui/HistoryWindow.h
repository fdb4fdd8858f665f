#pragma once
#include "core/History.h"
#include "ui/UiExport.h"
#include <QDialog>

class Database;
class QPushButton;
class QTreeWidget;

// The history of changes shown to a user: one record's changes, newest first, back to the
// insert (or put-back) that began the record; or the deleted records, with a way to put the
// highlighted one back. Both read the history the storage layer keeps.
class UI_EXPORT HistoryWindow : public QDialog {
    Q_OBJECT
public:
    static HistoryWindow* forRecord(Database& db, const TableDef& t, qint64 recordId, QWidget* parent);
    static HistoryWindow* deletedRecords(Database& db, QWidget* parent);

    QTreeWidget* list() const { return m_list; }
    QPushButton* putBackButton() const { return m_putBack; }   // null for a record's history
    // Puts the highlighted deleted record back, telling the user how it went.
    Status putBack();

    // The name a user knows a table by ("Marriages").
    static QString registerName(const QString& table);

private:
    HistoryWindow(Database& db, QWidget* parent);
    Status fill();
    void buildList(const QStringList& headings);

    Database& m_db;
    QString m_table;
    qint64 m_recordId = 0;
    bool m_deleted = false;
    QList<History::Entry> m_entries;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_putBack = nullptr;
};
