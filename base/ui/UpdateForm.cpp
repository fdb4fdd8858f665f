/*
 * A dialog that edits one record: screens add field editors, laid out in a grid column by column,
 * and run() loads the form's copy of the record into them and opens modally. Accept stores each
 * editable editor back into that copy, calls beforeSave(), then write() in the mode m_saveAs
 * holds. Only after a successful write is the caller's record overwritten and the copy remembered
 * per procedure for Ctrl+H. A conflict or deletion by another window keeps the form open: a
 * conflict adopts the stored version so the next Accept overwrites it, and a deletion turns the
 * next save into an insert.
 */
#include "ui/UpdateForm.h"
#include "ui/HelpKey.h"
#include "core/Base.h"
#include "core/DataChanges.h"
#include "core/ErrorManager.h"
#include "core/Messages.h"
#include "core/Procedures.h"
#include "ui/WindowKeeper.h"
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QMutex>
#include "ui/Caption.h"
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {
// Guards every read and write of the history map below, which is shared by every form in the
// process.
QMutex g_historyMutex;
// Each procedure's last saved record, keyed by procedure name; an entry is replaced on each save.
QMap<QString, Record>& history() {
    static QMap<QString, Record> h;
    return h;
}
QString tipText(const QStringList& lines) { return lines.join(QLatin1Char('\n')); }
// Strips a prompt for message text: "&Number:" becomes "Number".
QString plainPrompt(const QString& prompt) {
    QString p = prompt;
    p.remove(QLatin1Char('&'));
    p = p.trimmed();
    if (p.endsWith(QLatin1Char(':'))) p.chop(1);
    return p;
}
}  // namespace

// The form edits m_record, a copy; the referenced caller's record must outlive the form and is
// written only on a successful save.
UpdateForm::UpdateForm(const FormDefinition& definition, Request request, Record& record, QWidget* parent)
    : QDialog(parent), m_def(definition), m_request(request), m_saveAs(request), m_callerRecord(record), m_record(record),
      m_keeper(new WindowKeeper(this, definition.procedure)), m_grid(new QGridLayout), m_accept(new QPushButton(QStringLiteral("&Accept"), this)),
      m_cancel(new QPushButton(QStringLiteral("&Cancel"), this)) {
    // View uses its own caption; Insert and Change fall back to the title when theirs is empty;
    // Delete and anything else use the title.
    switch (request) {
    case Request::View: setWindowTitle(m_def.viewCaption); break;
    case Request::Insert: setWindowTitle(m_def.insertCaption.isEmpty() ? m_def.title : m_def.insertCaption); break;
    case Request::Change: setWindowTitle(m_def.changeCaption.isEmpty() ? m_def.title : m_def.changeCaption); break;
    default: setWindowTitle(m_def.title); break;
    }
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(m_grid);
    lay->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_accept);
    buttons->addWidget(m_cancel);
    m_accept->setToolTip(QStringLiteral("Accept data and close the window"));
    m_cancel->setToolTip(QStringLiteral("Cancel operation"));
    // Accept is the default button, and the others have autoDefault off, so Enter keeps triggering
    // Accept even while Help or Cancel has the focus.
    m_accept->setDefault(true);
    if (!m_def.helpProcedure.isEmpty()) {
        m_help = new QPushButton(QStringLiteral("&Help"), this);
        m_help->setToolTip(QStringLiteral("Help on this window"));
        m_help->setAutoDefault(false);
        buttons->addWidget(m_help);
        const QString help = m_def.helpProcedure;
        // The procedure name is copied into the lambda so the slot does not read m_def.
        connect(m_help, &QPushButton::clicked, this, [help] { Procedures::start(help); });
        HelpKey::bind(m_help, this);
    }
    lay->addLayout(buttons);
    m_cancel->setAutoDefault(false);
    connect(m_accept, &QPushButton::clicked, this, [this] { acceptForm(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* ctrlH = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_H), this);
    connect(ctrlH, &QShortcut::activated, this, &UpdateForm::restoreFromHistory);
    // Row counter for column 0; newColumn() pushes one per further column.
    m_rows.push_back(0);
}

UpdateForm::~UpdateForm() = default;

Database* UpdateForm::database() {
    Status st;
    Database* db = Database::current(&st);
    if (!db) BASE::context().errors().report(st);
    return db;
}

// ---- layout ----

QHBoxLayout* UpdateForm::newRow(const QString& prompt, QWidget* buddy, bool span) {
    // Each form column takes two grid columns, prompt then entry: the third row of the second
    // column lands at grid row 2, columns 2 and 3. Spanned rows take both cells.
    const int row = m_rows[size_t(m_column)]++;
    auto* h = new QHBoxLayout;
    h->setSpacing(4);
    if (span) {
        m_grid->addLayout(h, row, m_column * 2, 1, 2);
    } else {
        auto* label = new QLabel(buddy ? Caption::withLiteralAmpersands(prompt) : prompt, this);
        // The label's mnemonic then moves the focus to the entry.
        if (buddy) label->setBuddy(buddy);
        m_grid->addWidget(label, row, m_column * 2);
        m_grid->addLayout(h, row, m_column * 2 + 1);
    }
    // Remembered so addBeside() can append to this row.
    m_lastRow = h;
    return h;
}

template <class E>
E* UpdateForm::place(E* editor, const QStringList& tip) {
    editor->widget()->setToolTip(tipText(tip));
    // A container distinct from the widget gets the tip too, unless the entry spans the prompt.
    if (editor->container() != editor->widget() && !editor->spansPrompt()) editor->container()->setToolTip(tipText(tip));
    QHBoxLayout* row = newRow(editor->prompt(), editor->widget(), editor->spansPrompt());
    row->addWidget(editor->container());
    // The stretch keeps entries at their natural width on the left; placeBeside() inserts before
    // it.
    row->addStretch();
    m_editors.push_back(editor);
    return editor;
}

void UpdateForm::placeBeside(FieldEditor* editor) {
    // After newColumn(), or before any row, there is no row to join, so the entry starts one with
    // its own prompt.
    if (!m_lastRow) {
        newRow(editor->prompt(), editor->widget(), false)->addWidget(editor->container());
    } else {
        m_lastRow->insertWidget(m_lastRow->count() - 1, editor->container());   // before the stretch
    }
    // An editor already placed by an add call is not listed twice.
    if (std::find(m_editors.begin(), m_editors.end(), editor) == m_editors.end()) m_editors.push_back(editor);
}

TextEditor* UpdateForm::addText(const QString& prompt, const TextField& f, const QStringList& tip) {
    return place(new TextEditor(f, prompt, this), tip);
}
NumberEditor* UpdateForm::addNumber(const QString& prompt, const IntField& f, const QString& picture, const QStringList& tip) {
    return place(new NumberEditor(f, prompt, picture, this), tip);
}
MoneyEditor* UpdateForm::addMoney(const QString& prompt, const MoneyField& f, const QString& picture, const QStringList& tip) {
    return place(new MoneyEditor(f, prompt, picture, this), tip);
}
DateEditor* UpdateForm::addDate(const QString& prompt, const DateField& f, const QStringList& tip) {
    return place(new DateEditor(f, prompt, this), tip);
}
SpinEditor* UpdateForm::addSpin(const QString& prompt, const IntField& f, int low, int high, const QStringList& tip) {
    return place(new SpinEditor(f, prompt, low, high, this), tip);
}
ChoiceEditor* UpdateForm::addChoice(const QString& prompt, const TextField& f, const QStringList& values, const QStringList& tip) {
    return place(new ChoiceEditor(f, prompt, values, this), tip);
}
OptionEditor* UpdateForm::addOptions(const QString& prompt, const TextField& f, const QStringList& values, const QStringList& tip) {
    return place(new OptionEditor(f, prompt, values, this), tip);
}
MemoEditor* UpdateForm::addMemo(const QString& prompt, const MemoField& f, const QStringList& tip) {
    return place(new MemoEditor(f, prompt, this), tip);
}

QLabel* UpdateForm::addHint(const QString& text) {
    auto* l = new QLabel(text, this);
    newRow(QString(), nullptr, true)->addWidget(l);
    return l;
}

QWidget* UpdateForm::addWidget(QWidget* widget) {
    // Stretch factor 1 lets the screen's widget fill the row.
    newRow(QString(), nullptr, true)->addWidget(widget, 1);
    return widget;
}

// Change, View and any other request update.
Status UpdateForm::write(Database& db, Request how, Record& r) {
    switch (how) {
    case Request::Insert: return db.insert(r);
    case Request::Delete: return db.remove(r);
    default: return db.update(r);
    }
}

QLabel* UpdateForm::addHeading(const QString& text) {
    QLabel* l = addHint(text);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

void UpdateForm::newColumn() {
    ++m_column;
    m_rows.push_back(0);
    // Cleared so addBeside() never joins a row in the previous column.
    m_lastRow = nullptr;
}

// Linear search by table and field index; nullptr when no editor edits that field.
FieldEditor* UpdateForm::editor(const FieldRef& f) const {
    for (FieldEditor* e : m_editors)
        if (e->field().table == f.table && e->field().index == f.index) return e;
    return nullptr;
}

// ---- running ----

Response UpdateForm::run() {
    if (m_request == Request::Insert) {
        primeRecord(m_record);
        // primeRecord() runs first, so a number it sets, say 7, is kept and no provisional number
        // is fetched.
        if (m_numbered && m_record.get(*m_numbered) == 0) {
            Status st;
            Database* db = Database::current(&st);
            if (db) m_provisional = db->provisionalNumber(m_numbered->table, &st);
            // Unread, the number shows as 0 and is still given at save.
            if (!st.ok()) BASE::context().errors().report(st);
            // With no database or a failed read, m_provisional stays 0 and the field shows 0.
            m_record.set(*m_numbered, m_provisional);
        }
    }
    // Loaded before show() so the window opens with the record's values.
    for (FieldEditor* e : m_editors) {
        e->load(m_record);
        // A field the form made read-only itself (a number the storage gives) stays so.
        e->setReadOnly(viewOnly() || e->isReadOnly());
    }
    // Help is off in View mode and when its procedure does not exist.
    if (m_help) m_help->setEnabled(m_request != Request::View && Procedures::exists(m_def.helpProcedure));
    show();
    // The cursor starts in the first entry that takes it: a record number shown disabled does not,
    // and focusing it would leave the cursor nowhere.
    if (!viewOnly())
        for (FieldEditor* e : m_editors)
            if (e->widget()->isEnabled()) {
                // Focus is set after show(), so it lands in a visible window.
                e->widget()->setFocus();
                break;
            }
    // Another window's save of this record is told while the form is open, not only at Accept.
    if (m_request != Request::Insert)
        DataChanges::watch(this, [this](const QList<TableId>& tables) {
            // Any change to the form's table arrives here; recordChangedElsewhere() compares
            // versions to ignore other records and the form's own saves.
            if (tables.contains(m_def.table)) recordChangedElsewhere();
        });
    opened();
    exec();
    return m_response;
}

void UpdateForm::recordChangedElsewhere() {
    // The form's own save is announced after it closed; a record it is adding back has no row.
    if (!isVisible() || m_record.rowId() == 0) return;
    Status st;
    Database* db = Database::current(&st);
    if (!db) return;
    Record now = m_record;
    st = db->reload(now);
    if (st.code() == Status::Deleted) {
        if (m_request == Request::View) return;
        // As a refused save would: the next Accept adds it back with what was typed.
        m_record.forgetStorage();
        m_saveAs = Request::Insert;
        Messages::show(windowTitle(), QStringLiteral("This record was deleted by another user or window while you had it open.|"
                                                     "What you typed is kept: Accept adds it back with your changes, Cancel leaves it deleted."),
                       Messages::Icon::Warning);
        return;
    }
    // Stays silent when reload failed, the version is unchanged, or the user was already told of
    // it: told of version 5, another notice at 5 says nothing, one at 6 warns again.
    if (!st.ok() || now.version() == m_record.version() || now.version() == m_toldVersion) return;
    if (m_request == Request::View) {
        // Nothing typed to keep: the form shows the record as it is now.
        m_record = now;
        for (FieldEditor* e : m_editors) e->load(m_record);
        return;
    }
    // m_record keeps its old version, so the next write reports a Conflict and save() asks for a
    // second Accept before overwriting.
    m_toldVersion = now.version();
    Messages::show(windowTitle(), QStringLiteral("This record was changed by another user or window while you had it open.|"
                                                 "What you typed is kept; if you Accept, you are told before your changes are saved over theirs."),
                   Messages::Icon::Warning);
}

bool UpdateForm::acceptForm() {
    if (m_request == Request::View) {
        m_response = Response::Completed;
        accept();
        return true;
    }
    Database* db = database();
    if (!db) return false;
    // Default No; a delete neither updates the caller's record nor enters the history.
    if (m_request == Request::Delete) {
        if (!Messages::askYesNo(windowTitle(), m_deleteQuestion, Messages::No)) return false;
        const Status st = write(*db, Request::Delete, m_record);
        if (!st.ok()) {
            BASE::context().errors().report(st);
            return false;
        }
        m_response = Response::Completed;
        accept();
        return true;
    }
    // Read-only entries are skipped, so a disabled number is never validated; the first refusal
    // stops the loop and focuses that entry.
    for (FieldEditor* e : m_editors) {
        if (e->isReadOnly()) continue;
        QString why;
        if (!e->store(m_record, &why)) {
            e->warn(why);
            Messages::show(windowTitle(), QStringLiteral("%1: %2").arg(plainPrompt(e->prompt()), why), Messages::Icon::Warning);
            e->widget()->setFocus();
            return false;
        }
    }
    // The number shown was only what it would be then; the storage layer gives it at save.
    if (m_saveAs == Request::Insert && m_numbered && m_provisional != 0 && m_record.get(*m_numbered) == m_provisional) m_record.set(*m_numbered, qint64(0));
    // A refusal keeps the form open; the entries were already stored into m_record, so nothing
    // typed is lost.
    if (!beforeSave(m_record)) return false;
    if (!save()) return false;
    {
        QMutexLocker lock(&g_historyMutex);
        // Ctrl+H in any later form of this procedure reads this record.
        history().insert(m_def.procedure, m_record);
    }
    // The caller sees the record only as written.
    m_callerRecord = m_record;
    m_response = Response::Completed;
    accept();
    return true;
}

bool UpdateForm::save() {
    Database* db = database();
    if (!db) return false;
    const Status st = write(*db, m_saveAs, m_record);
    if (st.ok()) return true;
    ErrorManager& errors = BASE::context().errors();
    // The stored row id and version are adopted so the next write matches it; what was typed
    // stays. If the reload fails, the version stays as it was.
    if (st.code() == Status::Conflict) {
        // Keep what was typed; the next Accept writes it over the other window's version.
        Record now = m_record;
        if (db->reload(now).ok()) m_record.setStorage(now.rowId(), now.version());
        errors.reportText(st.message() + QStringLiteral("|Accept again to save your changes over them, or Cancel to keep the record as it is now."));
    } else if (st.code() == Status::Deleted) {
        m_record.forgetStorage();
        m_saveAs = Request::Insert;
        errors.reportText(st.message() + QStringLiteral("|Accept again to add it back with your changes, or Cancel to leave it deleted."));
    } else {
        errors.report(st);
    }
    return false;
}

void UpdateForm::restoreFromHistory() {
    if (viewOnly()) return;
    const std::optional<Record> last = lastSaved(m_def.procedure);
    if (!last) return;
    QWidget* focus = focusWidget();
    for (FieldEditor* e : m_editors) {
        QWidget* c = e->container();
        // Only the editor whose container is or holds the focus is restored; with none, nothing
        // changes.
        if (focus && !e->isReadOnly() && (focus == c || c->isAncestorOf(focus))) {
            e->load(*last);
            // Emitted so anything watching the editor reacts as to typing.
            emit e->edited();
            return;
        }
    }
}

// Returns a copy taken under the lock; nullopt when this procedure has saved nothing.
std::optional<Record> UpdateForm::lastSaved(const QString& procedure) {
    QMutexLocker lock(&g_historyMutex);
    auto it = history().constFind(procedure);
    if (it == history().constEnd()) return std::nullopt;
    return *it;
}
