#include "MemoWindow.h"
#include "core/Base.h"
#include "core/Database.h"
#include "core/ErrorManager.h"
#include "core/Procedures.h"
#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

MemoWindow::MemoWindow(const QString& procedure, const Record& parishioner, QWidget* parent)
    : SelectionWindow(procedure, parent), m_heading(new QLabel(heading(parishioner), this)), m_memo(new QPlainTextEdit(this)) {
    setWindowTitle(QStringLiteral("Memo Window"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(m_heading);
    m_memo->setPlainText(parishioner.get(PAR::ParishionerMemo));
    m_memo->setReadOnly(true);
    m_memo->setToolTip(QStringLiteral("Any memo on this parishioner"));
    lay->addWidget(m_memo, 1);
    lay->addWidget(new QLabel(QStringLiteral("Click inside this window to close it"), this));
    resize(520, 340);
    // Clicks on any part of the window, the memo included, close it.
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

QString MemoWindow::heading(const Record& p) {
    const QString h = QStringLiteral("Memo for : ") + p.get(PAR::Surname) + QStringLiteral(", ") + p.get(PAR::FirstName) + QStringLiteral(", ") +
                      p.get(PAR::SecondName);
    return h.left(70);
}

bool MemoWindow::eventFilter(QObject* o, QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        reject();
        return true;
    default: return SelectionWindow::eventFilter(o, e);
    }
}

void MemoWindow::run(const QString& procedure, const Record& parishioner, QWidget* parent) {
    // The memo as stored now, not as the list read it.
    Record r = parishioner;
    Status st;
    if (Database* db = Database::current(&st)) st = db->reload(r);
    if (!st.ok()) {
        BASE::context().errors().report(st);
        return;
    }
    MemoWindow(procedure, r, parent).exec();
}

namespace {
void showMemo(const QString& procedure, const Procedures::Args& args) {
    Status st;
    Database* db = Database::current(&st);
    Record r(TableId::PARISHN);
    if (db) st = db->fetch(PAR::KEY_NUMBER, {args.value(QStringLiteral("number")).toLongLong()}, r);
    if (!st.ok()) {
        BASE::context().errors().report(st);
        return;
    }
    MemoWindow(procedure, r, nullptr).exec();
}
}  // namespace

VESPERON_PROCEDURE(DisplayMemo, [](const Procedures::Args& a) { showMemo(QStringLiteral("DisplayMemo"), a); })
VESPERON_PROCEDURE(DisplayInactiveMemo, [](const Procedures::Args& a) { showMemo(QStringLiteral("DisplayInactiveMemo"), a); })
