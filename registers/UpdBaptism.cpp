/*
 * The baptism form loads the baptism's godparents into m_godparents when it opens, except for an
 * insert, and shows them in a read-only table. Insert, change and delete run the godparent form on
 * a record copy. They then change only m_godparents and m_removed and rebuild the table from the
 * vector. Nothing about godparents reaches the database until write passes both vectors to
 * BaptismStore::save. A delete request instead goes to BaptismStore::remove with the baptism
 * alone.
 */
#include "UpdBaptism.h"
#include "core/Base.h"
#include "BaptismStore.h"
#include "core/ErrorManager.h"
#include "UpdateGParents.h"
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Column c of the table shows kColumns[c], in the same order as the header labels.
const TextField kColumns[] = {GPA::SURNAME, GPA::NAME, GPA::RELATIONSHIP};
}

FormDefinition UpdBaptism::definition() {
    return {QStringLiteral("UpdBaptism"), QStringLiteral("Form Baptism"), QStringLiteral("View Record"), QStringLiteral("Record Will Be Added"),
            QStringLiteral("Record Will Be Changed"), QStringLiteral("HelpUpdateBaptisms"), TableId::BAPTISM};
}

UpdBaptism::UpdBaptism(Request request, Record& record, QWidget* parent) : UpdateForm(definition(), request, record, parent) {
    setDeleteQuestion(QStringLiteral("Are you sure you want to delete this baptism?|Its godparents are deleted with it."));
    addDate(QStringLiteral("&Date:"), BAP::Date);
    addText(QStringLiteral("&Surname:"), BAP::Surname);
    addText(QStringLiteral("&Names:"), BAP::Names);

    auto* box = new QWidget(this);
    auto* lay = new QVBoxLayout(box);
    lay->setContentsMargins(0, 0, 0, 0);
    m_list = new QTableWidget(0, 3, box);
    m_list->setObjectName(QStringLiteral("GodParents"));
    m_list->setHorizontalHeaderLabels({QStringLiteral("Surname"), QStringLiteral("Name"), QStringLiteral("Relationship")});
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->verticalHeader()->hide();
    const int charWidth = m_list->fontMetrics().averageCharWidth();
    // Each column is half of 30 average characters plus 12 pixels; at 7 pixels per character that
    // is 7*30/2+12 = 117.
    for (int c = 0; c < 3; ++c) m_list->setColumnWidth(c, charWidth * 30 / 2 + 12);
    // Leaves room for about six text lines.
    m_list->setMinimumHeight(m_list->fontMetrics().height() * 6);
    lay->addWidget(m_list);
    auto* buttons = new QHBoxLayout;
    m_insert = new QPushButton(QStringLiteral("&Insert"), box);
    m_insert->setToolTip(QStringLiteral("Insert a God Parent"));
    m_change = new QPushButton(QStringLiteral("C&hange"), box);
    m_delete = new QPushButton(QStringLiteral("De&lete"), box);
    for (QPushButton* b : {m_insert, m_change, m_delete}) {
        // Keeps these buttons from becoming the dialog's default when focused, so Enter does not
        // press them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    lay->addLayout(buttons);
    addHeading(QStringLiteral("God Parents"));
    addWidget(box);
    connect(m_insert, &QPushButton::clicked, this, &UpdBaptism::insertGodparent);
    connect(m_change, &QPushButton::clicked, this, &UpdBaptism::changeGodparent);
    connect(m_delete, &QPushButton::clicked, this, &UpdBaptism::deleteGodparent);
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this] { changeGodparent(); });
    connect(m_list, &QTableWidget::currentCellChanged, this, [this] { enableGodparentButtons(); });
    // Key presses on the table go through eventFilter below before the table sees them.
    m_list->installEventFilter(this);

    addMemo(QStringLiteral("Memo:"), BAP::MEMO);
    addNumber(QStringLiteral("&Rec Number:"), BAP::NUMBER, QStringLiteral("@n012"));
    numberAtSave(BAP::NUMBER);
}

void UpdBaptism::opened() {
    // A new baptism has nothing stored, so its list starts empty. An error finding the database or
    // reading the godparents is reported, and the form still opens.
    if (request() != Request::Insert) {
        Status st;
        Database* db = Database::current(&st);
        if (db) m_godparents = BaptismStore::godparents(*db, record().get(BAP::NUMBER), &st);
        if (!st.ok()) BASE::context().errors().report(st);
    }
    // Highlights the first godparent, or none when the list is empty.
    showGodparents(m_godparents.empty() ? -1 : 0);
}

void UpdBaptism::showGodparents(int current) {
    // The table is rebuilt from the vector each time, so a table row index is always the vector
    // index that change and delete use.
    m_list->setRowCount(int(m_godparents.size()));
    for (int row = 0; row < int(m_godparents.size()); ++row)
        for (int c = 0; c < 3; ++c) m_list->setItem(row, c, new QTableWidgetItem(m_godparents[size_t(row)].get(kColumns[c])));
    // A current of -1, or one past the end, selects no row.
    if (current >= 0 && current < m_list->rowCount()) m_list->setCurrentCell(current, 0);
    enableGodparentButtons();
}

void UpdBaptism::enableGodparentButtons() {
    const bool editable = !viewOnly();
    // currentRow() is -1 when nothing is selected, which leaves change and delete disabled.
    const bool chosen = m_list->currentRow() >= 0 && m_list->currentRow() < int(m_godparents.size());
    m_insert->setEnabled(editable);
    m_change->setEnabled(editable && chosen);
    m_delete->setEnabled(editable && chosen);
}

// The godparent form writes nothing itself; on Completed the edits are only in the record passed
// in.
Response UpdBaptism::editGodparent(Request request, Record& godparent) {
    return UpdateGParents(request, godparent, this).run();
}

void UpdBaptism::insertGodparent() {
    if (viewOnly()) return;
    Record g(TableId::GPARENTS);
    // Any response other than Completed, such as a cancel, drops the new record.
    if (editGodparent(Request::Insert, g) != Response::Completed) return;
    m_godparents.push_back(g);
    showGodparents(int(m_godparents.size()) - 1);
}

void UpdBaptism::changeGodparent() {
    const int row = m_list->currentRow();
    if (viewOnly() || row < 0 || row >= int(m_godparents.size())) return;
    // The form works on a copy, so a cancelled edit leaves the listed godparent unchanged.
    Record g = m_godparents[size_t(row)];
    if (editGodparent(Request::Change, g) != Response::Completed) return;
    m_godparents[size_t(row)] = g;
    showGodparents(row);
}

void UpdBaptism::deleteGodparent() {
    const int row = m_list->currentRow();
    if (viewOnly() || row < 0 || row >= int(m_godparents.size())) return;
    Record g = m_godparents[size_t(row)];
    if (editGodparent(Request::Delete, g) != Response::Completed) return;
    // The deleted record is kept in m_removed so that save can also delete it from storage.
    m_removed.push_back(g);
    m_godparents.erase(m_godparents.begin() + row);
    // Selection moves to the row that took the deleted one's place, or to the new last row.
    // Deleting index 2 of 3 leaves 2 rows and selects min(2, 1) = 1. Deleting the only row gives
    // -1 and selects nothing.
    showGodparents(std::min(row, int(m_godparents.size()) - 1));
}

// On the godparent list the keys work as on any list: Enter changes, Insert adds, Delete
// deletes; Enter does not accept the whole form from there.
bool UpdBaptism::eventFilter(QObject* o, QEvent* e) {
    // Returning true consumes the key so the form does not act on it as well; other keys and other
    // objects go on to UpdateForm.
    if (o == m_list && e->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(e)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: changeGodparent(); return true;
        case Qt::Key_Insert: insertGodparent(); return true;
        case Qt::Key_Delete: deleteGodparent(); return true;
        default: break;
        }
    }
    return UpdateForm::eventFilter(o, e);
}

Status UpdBaptism::write(Database& db, Request how, Record& r) {
    // A delete uses only the baptism record; the in-memory godparent lists are not consulted.
    if (how == Request::Delete) return BaptismStore::remove(db, r);
    Status st = BaptismStore::save(db, how, r, m_godparents, m_removed);
    // m_removed is cleared only on success, so a failed save keeps the removals for the next
    // attempt. m_godparents is kept either way.
    if (st.ok()) m_removed.clear();
    return st;
}
