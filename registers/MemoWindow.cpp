/*
 * Shows a memo read-only under a heading in a modal selection window that closes on any mouse
 * press. The Texts constructor builds the layout, while the parishioner constructor and
 * parishionerTexts fill Texts from PAR fields. runFresh reloads the record from the current
 * database before making its texts. showMemo, which serves DisplayMemo and DisplayInactiveMemo,
 * fetches the parishioner by the "number" argument.
 */
#include "MemoWindow.h"
#include "core/Base.h"
#include "core/Database.h"
#include "core/ErrorManager.h"
#include "core/Procedures.h"
#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

MemoWindow::MemoWindow(const QString& procedure, const Texts& texts, QWidget* parent)
    : SelectionWindow(procedure, parent), m_heading(new QLabel(texts.heading, this)), m_memo(new QPlainTextEdit(this)) {
    setWindowTitle(texts.caption);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(m_heading);
    m_memo->setPlainText(texts.memo);
    m_memo->setReadOnly(true);
    m_memo->setToolTip(texts.memoTip);
    lay->addWidget(m_memo, 1);
    lay->addWidget(new QLabel(texts.closeHint, this));
    resize(520, 340);
    // Clicks on any part of the window, the memo included, close it.
    installEventFilter(this);
    // findChildren is recursive, so the plain text edit's viewport, which is what receives clicks
    // on the memo, gets the filter too; widgets added after construction do not.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

MemoWindow::MemoWindow(const QString& procedure, const Record& parishioner, QWidget* parent)
    : MemoWindow(procedure, parishionerTexts(parishioner), parent) {}

MemoWindow::Texts MemoWindow::parishionerTexts(const Record& p) {
    return {QStringLiteral("Memo Window"), heading(p), p.get(PAR::ParishionerMemo), QStringLiteral("Any memo on this parishioner"),
            QStringLiteral("Click inside this window to close it")};
}

QString MemoWindow::heading(const Record& p) {
    const QString h = QStringLiteral("Memo for : ") + p.get(PAR::Surname) + QStringLiteral(", ") + p.get(PAR::FirstName) + QStringLiteral(", ") +
                      p.get(PAR::SecondName);
    // The heading is cut to 70 characters. The prefix "Memo for : " takes 11 of them, so long
    // names lose the end of the second name.
    return h.left(70);
}

bool MemoWindow::eventFilter(QObject* o, QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Both single and double presses reject the window, and returning true keeps the press
        // from reaching the memo.
        reject();
        return true;
    default: return SelectionWindow::eventFilter(o, e);
    }
}

void MemoWindow::run(const QString& procedure, const Record& parishioner, QWidget* parent) {
    runFresh(procedure, parishioner, &MemoWindow::parishionerTexts, parent);
}

void MemoWindow::runFresh(const QString& procedure, const Record& record, const std::function<Texts(const Record&)>& texts, QWidget* parent) {
    Record r = record;
    Status st;
    if (Database* db = Database::current(&st)) st = db->reload(r);
    // A failure from current() or from reload() is reported and no window opens.
    if (!st.ok()) {
        BASE::context().errors().report(st);
        return;
    }
    MemoWindow(procedure, texts(r), parent).exec();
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

// Both procedures open the same window; they differ only in the procedure name handed to
// SelectionWindow.
VESPERON_PROCEDURE(DisplayMemo, [](const Procedures::Args& a) { showMemo(QStringLiteral("DisplayMemo"), a); })
VESPERON_PROCEDURE(DisplayInactiveMemo, [](const Procedures::Args& a) { showMemo(QStringLiteral("DisplayInactiveMemo"), a); })
