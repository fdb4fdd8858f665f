/*
 * Shows history entries in a dialog with two modes. forRecord lists one record's entries with what
 * was done and the values involved; deletedRecords lists deleted records with a short summary and
 * a Put Back button. Both factories set the mode before buildList, because buildList adds Put Back
 * only in deleted mode. They then call fill, which reloads m_entries and the list together so that
 * list row i is m_entries[i]. putBack picks its entry through that pairing and refills afterwards.
 * Failures go to the application's error manager, and the dialog deletes itself when closed.
 */
#include "ui/HistoryWindow.h"
#include "core/Base.h"
#include "core/ErrorManager.h"
#include "core/Database.h"
#include "core/Messages.h"
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString when(const History::Entry& e) {
    return e.at.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

QString what(const History::Entry& e) {
    switch (e.action) {
    case History::Action::Insert: return QStringLiteral("Added");
    case History::Action::Change: return QStringLiteral("Changed");
    case History::Action::Delete: return QStringLiteral("Deleted");
    case History::Action::Restore: return QStringLiteral("Put back");
    case History::Action::Baseline: return QStringLiteral("Found");
    }
    // Reached only for a value outside the five listed actions; it gives an empty cell.
    return QString();
}

// The values a change wrote, or for an insert and a delete the values the record held.
QString changes(const History::Entry& e) {
    QStringList parts;
    for (const History::FieldChange& c : e.fields) {
        // For a delete, blank values are left out so the cell lists only the fields that held
        // something.
        if (e.action == History::Action::Delete && c.before.toString().isEmpty()) continue;   // blank or absent
        parts << History::describe(e.table, c);
    }
    return parts.join(QStringLiteral("; "));
}

// A deleted record by its first few filled-in values, enough to know it again.
QString summary(const History::Entry& e) {
    QStringList parts;
    for (const History::FieldChange& c : e.fields) {
        const QString v = c.before.toString().trimmed();
        // Blanks and zeros are skipped. For example, before-values "", "Smith", "0", "Anna", "12",
        // "Ward 3", "x" give "Smith, Anna, 12, Ward 3".
        if (v.isEmpty() || v == QLatin1String("0")) continue;
        parts << v;
        if (parts.size() == 4) break;
    }
    return parts.join(QStringLiteral(", "));
}

}  // namespace

QString HistoryWindow::registerName(const QString& table) {
    // This is built once, on the first call.
    static const QHash<QString, QString> names = {
        {QStringLiteral("PARISHN"), QStringLiteral("Parishioners")}, {QStringLiteral("WARDS"), QStringLiteral("Wards")},
        {QStringLiteral("FAMILIES"), QStringLiteral("Families")}, {QStringLiteral("BAPTISM"), QStringLiteral("Baptisms")},
        {QStringLiteral("GPARENTS"), QStringLiteral("Godparents")}, {QStringLiteral("CONFIRM"), QStringLiteral("Confirmations")},
        {QStringLiteral("MARRIAGE"), QStringLiteral("Marriages")}, {QStringLiteral("SERMON"), QStringLiteral("Sermons")},
        {QStringLiteral("TODO"), QStringLiteral("Tasks")}, {QStringLiteral("TNUM"), QStringLiteral("Telephone numbers")},
        {QStringLiteral("LETTER"), QStringLiteral("Letters")}, {QStringLiteral("MAINCON"), QStringLiteral("Manager")},
        {QStringLiteral("TCODES"), QStringLiteral("Telephone codes")}, {QStringLiteral("PCODES"), QStringLiteral("Postal codes")},
        {QStringLiteral("PSCODES"), QStringLiteral("Postal codes (street)")}, {QStringLiteral("CHARTACC"), QStringLiteral("Chart of accounts")},
        {QStringLiteral("INCOME"), QStringLiteral("Income")}, {QStringLiteral("EXPENCES"), QStringLiteral("Expenses")},
        {QStringLiteral("CHEQUES"), QStringLiteral("Cheques")}, {QStringLiteral("BANKING"), QStringLiteral("Banking")},
        {QStringLiteral("BANK"), QStringLiteral("Banks")}, {QStringLiteral("BANKTRAN"), QStringLiteral("Bank transactions")},
        {QStringLiteral("PETTYCAS"), QStringLiteral("Petty cash")}, {QStringLiteral("PLEDGE"), QStringLiteral("Pledges")},
        {QStringLiteral("STAFF"), QStringLiteral("Staff")}, {QStringLiteral("SALARIES"), QStringLiteral("Salaries")},
        {QStringLiteral("ASSETREG"), QStringLiteral("Assets")}, {QStringLiteral("USERS"), QStringLiteral("Users")},
        {QStringLiteral("DEFAULTS"), QStringLiteral("Basic settings")}, {QStringLiteral("DM"), QStringLiteral("Start-up settings")},
        {QStringLiteral("DUMMY"), QStringLiteral("Print numbers")},
    };
    // The lookup ignores case because the name is uppercased first, so "parishn" gives
    // "Parishioners". A table not in the list shows its own name unchanged.
    return names.value(table.toUpper(), table);
}

HistoryWindow::HistoryWindow(Database& db, QWidget* parent) : QDialog(parent), m_db(db) {
    // Closing deletes the dialog, so a caller must not use the returned pointer after the window
    // is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(820, 420);
}

void HistoryWindow::buildList(const QStringList& headings) {
    auto* layout = new QVBoxLayout(this);
    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setAlternatingRowColors(true);
    m_list->setHeaderLabels(headings);
    m_list->header()->setStretchLastSection(true);
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(this);
    // m_deleted must already be set here, as both factories do, or the button is never made.
    if (m_deleted) {
        m_putBack = buttons->addButton(QStringLiteral("&Put Back"), QDialogButtonBox::ActionRole);
        m_putBack->setToolTip(QStringLiteral("Put the highlighted record back where it was"));
        // putBack's status is dropped here; putBack itself shows the user a restore failure or the
        // success message.
        connect(m_putBack, &QPushButton::clicked, this, [this] { (void)putBack(); });
    }
    QPushButton* close = buttons->addButton(QStringLiteral("&Close"), QDialogButtonBox::RejectRole);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
}

HistoryWindow* HistoryWindow::forRecord(Database& db, const TableDef& t, qint64 recordId, QWidget* parent) {
    auto* w = new HistoryWindow(db, parent);
    w->m_table = t.name;
    w->m_recordId = recordId;
    w->setWindowTitle(QStringLiteral("History of a record in %1").arg(registerName(t.name)));
    w->buildList({QStringLiteral("When"), QStringLiteral("Who"), QStringLiteral("What"), QStringLiteral("Changes")});
    const Status st = w->fill();
    // A failed fill is reported, but the window is still returned with whatever entries were read.
    if (!st.ok()) BASE::context().errors().report(st);
    return w;
}

HistoryWindow* HistoryWindow::deletedRecords(Database& db, QWidget* parent) {
    auto* w = new HistoryWindow(db, parent);
    w->m_deleted = true;
    w->setWindowTitle(QStringLiteral("Deleted Records"));
    w->buildList({QStringLiteral("When"), QStringLiteral("Who"), QStringLiteral("Register"), QStringLiteral("Record")});
    const Status st = w->fill();
    if (!st.ok()) BASE::context().errors().report(st);
    return w;
}

Status HistoryWindow::fill() {
    m_list->clear();
    m_entries.clear();
    Status st;
    if (m_deleted) {
        st = History::deletedRecords(m_db, &m_entries);
    } else {
        History::Filter f;
        f.table = m_table;
        f.recordId = m_recordId;
        QList<History::Entry> all;
        st = History::read(m_db, f, &all);
        // A record number used again after a delete begins a new record: show this one's.
        for (const History::Entry& e : std::as_const(all)) {
            m_entries << e;
            if (e.action == History::Action::Insert || e.action == History::Action::Restore || e.action == History::Action::Baseline) break;
        }
    }
    for (const History::Entry& e : std::as_const(m_entries)) {
        const QStringList cells = m_deleted ? QStringList{when(e), e.user, registerName(e.table), summary(e)}
                                            : QStringList{when(e), e.user, what(e), changes(e)};
        auto* item = new QTreeWidgetItem(m_list, cells);
        // Column 3 is the stretched last column and may be cut short, so its full text is also the
        // tooltip.
        item->setToolTip(3, cells[3]);
    }
    // Every column but the last is sized to its content; the last one stretches to fill the rest.
    for (int c = 0; c < m_list->columnCount() - 1; ++c) m_list->resizeColumnToContents(c);
    // Selecting the first row gives Put Back a target without a click.
    if (m_list->topLevelItemCount() > 0) m_list->setCurrentItem(m_list->topLevelItem(0));
    // Put Back is disabled when there are no deleted records.
    if (m_putBack) m_putBack->setEnabled(!m_entries.isEmpty());
    return st;
}

Status HistoryWindow::putBack() {
    // The row index is also the m_entries index, since fill adds one item per entry in the same
    // order.
    const int row = m_list->currentItem() ? m_list->indexOfTopLevelItem(m_list->currentItem()) : -1;
    if (row < 0 || row >= m_entries.size()) return Status::error(QStringLiteral("Choose a deleted record first."), Status::Invalid);
    const Status st = History::restore(m_db, m_entries[row].seq);
    if (!st.ok()) {
        BASE::context().errors().report(st);
        return st;
    }
    Messages::show(QStringLiteral("Deleted Records"), QStringLiteral("The record was put back in %1.").arg(registerName(m_entries[row].table)));
    // The list is reread so that it matches the database after the restore; this status is
    // returned, not reported.
    const Status refilled = fill();
    return refilled;
}
