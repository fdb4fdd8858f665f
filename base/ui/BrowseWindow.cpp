/*
 * Builds a browse window over one table from a BrowseDefinition: a tab bar of sort orders, a
 * BrowseList of rows, an optional locator entry, read-only details, notes, a count line and a grid
 * of buttons, all laid out in the constructor. A screen subclass adds its details, buttons and
 * keys in its own constructor, and the first showEvent then calls open(), which reads the first
 * tab, counts and runs the enable rules. Each change of tab, header sort or range builds a
 * BrowseView from the tab's filter joined with m_range, carries m_run, and hands it to the list.
 * Insert, change, delete and flag toggles go through the update form or the database, then refresh
 * the list, the count line and every button's enable rule. runModal and runSelect run the same
 * window inside a local event loop, which closeEvent or the destructor quits.
 */
#include "ui/BrowseWindow.h"
#include "core/DataChanges.h"
#include "ui/HelpKey.h"
#include "ui/HistoryWindow.h"
#include "core/Base.h"
#include "ui/CsvExportWindow.h"
#include "ui/CsvImportWindow.h"
#include "core/ErrorManager.h"
#include "ui/FieldDisplay.h"
#include "core/Messages.h"
#include "ui/WindowKeeper.h"
#include "ui/Caption.h"
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include "core/FileChooser.h"
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Several tip lines become one multi-line tooltip.
QString tipText(const QStringList& lines) { return lines.join(QLatin1Char('\n')); }

// The default caption and tooltip for a BrowseAction, kept as UTF-8 literals that
// addStandardButton turns into QString.
struct StandardButton {
    const char* caption;
    const char* tip;
};
// Every enumerator has a case; the empty pair after the switch is reached only by a value outside
// the enum.
StandardButton standard(BrowseAction a) {
    switch (a) {
    case BrowseAction::Insert: return {"&Insert", "Insert a Record"};
    case BrowseAction::Change: return {"&Change", "Change the Record"};
    case BrowseAction::Delete: return {"&Delete", "Delete the Record"};
    case BrowseAction::Select: return {"&Select", "Select the Record"};
    case BrowseAction::Export: return {"Export to CSV", "Export the records to a CSV file"};
    case BrowseAction::ExportSpreadsheet: return {"Export to Spreadsheet", "Export the records to a spreadsheet (.xlsx)"};
    case BrowseAction::Import: return {"Import from CSV\u2026", "Add records from a CSV file"};
    case BrowseAction::Close: return {"&Close", "Close Window"};
    }
    return {"", ""};
}
}  // namespace

// m_notes, m_details and m_buttons are made without a parent and take one when they are added to
// the window's layout below.
BrowseWindow::BrowseWindow(const BrowseDefinition& definition, QWidget* parent)
    : QWidget(parent), m_def(definition), m_keeper(new WindowKeeper(this, definition.procedure)), m_tabs(new QTabBar(this)),
      m_list(new BrowseList(definition.columns, this)), m_locatorLine(new QLabel(this)), m_notes(new QVBoxLayout),
      m_details(new QGridLayout), m_buttons(new QGridLayout) {
    setWindowTitle(m_def.title);
    m_keeper->setFitContents(true);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(m_tabs);
    auto* entryRow = new QHBoxLayout;
    m_locatorPrompt = new QLabel(this);
    m_locatorEntry = new QLineEdit(this);
    m_locatorEntry->setObjectName(QStringLiteral("Locator"));
    // The buddy lets the prompt's mnemonic move focus into the entry.
    m_locatorPrompt->setBuddy(m_locatorEntry);
    entryRow->addWidget(m_locatorPrompt);
    entryRow->addWidget(m_locatorEntry, 1);
    lay->addLayout(entryRow);
    // The prompt and entry stay hidden until selectTab shows them for a tab whose locator is an
    // Entry.
    m_locatorPrompt->hide();
    m_locatorEntry->hide();
    // editingFinished comes on Return or when focus leaves the entry; locateEntered then moves the
    // list.
    connect(m_locatorEntry, &QLineEdit::editingFinished, this, &BrowseWindow::locateEntered);
    m_middle = new QHBoxLayout;
    m_side = new QVBoxLayout;
    m_middle->addWidget(m_list, 1);
    m_middle->addLayout(m_side, 0);   // takes room once a memo is shown there
    lay->addLayout(m_middle, 1);
    auto* status = new QHBoxLayout;
    status->addWidget(m_locatorLine, 1);
    lay->addLayout(status);
    // Below the list, top to bottom: the locator line, the detail grid, the notes and the button
    // grid.
    lay->addLayout(m_details);
    lay->addLayout(m_notes);
    lay->addLayout(m_buttons);
    m_locatorLine->hide();
    // What another window or job saved shows here at once, the highlighted record kept.
    DataChanges::watch(this, [this](const QList<TableId>& tables) {
        // The m_opened check keeps a change saved before the first show from reading rows ahead of
        // open().
        if (m_opened && tables.contains(m_def.table)) refresh();
    });

    for (const BrowseTab& t : m_def.tabs) {
        const int i = m_tabs->addTab(Caption::withLiteralAmpersands(t.caption));
        m_tabs->setTabToolTip(i, tipText(t.tip));
    }
    // With no tabs the bar is hidden; selectTab(0) then returns at once and gives the list no
    // view.
    m_tabs->setVisible(!m_def.tabs.empty());
    m_tabs->setFocusPolicy(Qt::NoFocus);
    m_list->table()->setAccessibleName(m_def.listName);
    m_list->table()->setStatusTip(m_def.listName);
    // CustomContextMenu makes the table emit customContextMenuRequested, which showContextMenu
    // handles.
    m_list->table()->setContextMenuPolicy(Qt::CustomContextMenu);

    connect(m_tabs, &QTabBar::tabBarClicked, this, [this](int i) {
        // tabBarClicked reports -1 for a click outside every tab.
        if (i < 0) return;
        // tabBarClicked also fires for the tab already current, so clicking it again rebuilds its
        // view and drops any header sort.
        selectTab(i);
        // The tab bar takes no focus: typing after the click goes to the list's locator.
        m_list->setFocus(Qt::MouseFocusReason);
    });
    connect(m_list, &BrowseList::currentChanged, this, &BrowseWindow::onCurrentChanged);
    connect(m_list, &BrowseList::typed, this, &BrowseWindow::onTyped);
    connect(m_list, &BrowseList::movedByHand, this, [this] {
        m_locator.clear();   // the next key starts a new search
        m_locatorLine->hide();
    });
    connect(m_list, &BrowseList::activated, this, &BrowseWindow::onActivated);
    connect(m_list, &BrowseList::headerClicked, this, &BrowseWindow::sortByColumn);
    // Change, Delete and Select depend on hasRecord, so a new row count reruns the enable rules.
    connect(m_list, &BrowseList::countChanged, this, [this] { refreshEnabled(); });
    connect(m_list->table(), &QWidget::customContextMenuRequested, this, &BrowseWindow::showContextMenu);

    // WidgetWithChildrenShortcut makes these keys fire only while focus is inside this window, so
    // several browse windows can be open at once.
    auto key = [this](const QKeySequence& k, std::function<void()> fn) {
        auto* s = new QShortcut(k, this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, std::move(fn));
    };
    // The Insert key needs only an update form; it works even when no Insert button was added.
    key(QKeySequence(Qt::Key_Insert), [this] { if (m_form) insertRecord(); });
    key(QKeySequence(Qt::Key_Delete), [this] { if (m_form && hasRecord()) deleteRecord(); });
    // A browse run for a choice (a look-up) is left with Escape, as a dialog is.
    key(QKeySequence(Qt::Key_Escape), [this] { if (m_loop) closeWindow(); });
    // The list starts with focus, so the first typed key goes to the locator.
    m_list->setFocus();
}

BrowseWindow::~BrowseWindow() {
    // A modal run still waiting is released, so loop.exec() in runModal returns.
    if (m_loop) m_loop->quit();
}

// ---- declaration ----

void BrowseWindow::setUpdateForm(FormRunner form) { m_form = std::move(form); }

QLineEdit* BrowseWindow::detailEdit(const QString& prompt, int width) {
    // Pairs fill the grid row by row, m_detailColumns pairs per row. With 2 columns, the third
    // detail (n = 2) goes to row 1, grid columns 0 and 1, and the fourth to row 1, columns 2 and
    // 3. n counts only details already stored, so callers push the new Detail after this call
    // returns.
    const int n = int(m_detailFields.size());
    const int row = n / m_detailColumns, col = (n % m_detailColumns) * 2;
    auto* label = new QLabel(Caption::withLiteralAmpersands(prompt), this);
    auto* edit = new QLineEdit(this);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);   // shown, not entered
    // The width is capped at 40 characters, plus 12 pixels; a 25-character text field gets 25
    // average characters and 12 pixels.
    edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * std::min(width, 40) + 12);
    label->setBuddy(edit);
    m_details->addWidget(label, row, col);
    m_details->addWidget(edit, row, col + 1);
    return edit;
}

QLineEdit* BrowseWindow::addDetail(const QString& prompt, const FieldRef& field, const QString& picture) {
    const FieldDef& f = field.def();
    // Only text fields are sized by their width; every other type gets room for 12 characters.
    QLineEdit* e = detailEdit(prompt, f.type == FieldType::Text ? f.width : 12);
    // With no value function, onCurrentChanged formats this field of the highlighted record
    // through the picture.
    m_detailFields.push_back({e, field, picture, {}});
    return e;
}

QLineEdit* BrowseWindow::addDetailValue(const QString& prompt, int width, std::function<QString()> value) {
    QLineEdit* e = detailEdit(prompt, width);
    // No field: the text comes from the function, called on every highlight change.
    m_detailFields.push_back({e, std::nullopt, QString(), std::move(value)});
    return e;
}

QPlainTextEdit* BrowseWindow::addMemoDetail(const QString& prompt, const MemoField& field) {
    auto* edit = new QPlainTextEdit(this);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);   // shown, not entered
    if (!prompt.isEmpty()) {
        auto* label = new QLabel(Caption::withLiteralAmpersands(prompt), this);
        label->setBuddy(edit);
        m_side->addWidget(label);
    }
    // The memo takes the side column's spare height below its label.
    m_side->addWidget(edit, 1);
    // Once a memo exists the list takes three parts of the width and the side column two.
    m_middle->setStretch(0, 3);
    m_middle->setStretch(1, 2);
    m_memoDetails.emplace_back(edit, field);
    return edit;
}

// At least 1, so the division in detailEdit never divides by zero; it affects only details added
// after the call.
void BrowseWindow::setDetailColumns(int pairsPerRow) { m_detailColumns = std::max(1, pairsPerRow); }

QLabel* BrowseWindow::setCountLine(const Cond& filter, const QString& suffix) {
    // A second call replaces the filter and suffix but keeps the same label.
    m_countFilter = filter;
    m_countSuffix = suffix;
    if (!m_countLine) {
        m_countLine = new QLabel(this);
        // Inserted at index 0, the count stays above every note, whether added before or after.
        m_notes->insertWidget(0, m_countLine);
    }
    return m_countLine;
}

QLabel* BrowseWindow::addNote(const QStringList& lines) {
    auto* l = new QLabel(lines.join(QLatin1Char('\n')), this);
    m_notes->addWidget(l);
    return l;
}

QPushButton* BrowseWindow::addButton(const QString& caption, const QStringList& tip, std::function<void()> action,
                                     std::function<bool()> enabled) {
    // Two buttons of one caption are one too many, and button() could find only the first:
    // the second is refused, and the first handed back.
    const QString plain = BrowseDefinition::plainCaption(Caption::withLiteralAmpersands(caption));
    for (const Button& existing : m_buttonList) {
        if (BrowseDefinition::plainCaption(existing.button->text()).compare(plain, Qt::CaseInsensitive) != 0) continue;
        qWarning("%s: a second button \"%s\" is refused", qPrintable(m_def.procedure), qPrintable(plain));
        return existing.button;
    }
    auto* b = new QPushButton(Caption::withLiteralAmpersands(caption), this);
    b->setToolTip(tipText(tip));
    b->setAutoDefault(false);
    const int n = int(m_buttonList.size());
    // Buttons fill m_buttonColumns per row (6 by default), so the seventh starts row 1.
    m_buttons->addWidget(b, n / m_buttonColumns, n % m_buttonColumns);
    // Every click reruns all enable rules, as the action may change the record, the selection or
    // the row count.
    connect(b, &QPushButton::clicked, this, [this, action = std::move(action)] {
        action();
        refreshEnabled();
    });
    m_buttonList.push_back({b, std::move(enabled)});
    // A button with no enable function is always enabled.
    b->setEnabled(!m_buttonList.back().enabled || m_buttonList.back().enabled());
    return b;
}

QPushButton* BrowseWindow::addProcedureButton(const QString& caption, const QStringList& tip, const QString& procedure,
                                              std::function<Procedures::Args()> args, std::function<bool()> enabled) {
    // exists() is asked at each refreshEnabled, so a procedure registered later enables the button
    // on the next refresh; args runs at click time.
    return addButton(
        caption, tip,
        [procedure, args] { Procedures::start(procedure, args ? args() : Procedures::Args()); },
        [procedure, enabled] { return Procedures::exists(procedure) && (!enabled || enabled()); });
}

QPushButton* BrowseWindow::addHelpButton(const QString& caption, const QStringList& tip, const QString& procedure) {
    QPushButton* b = addProcedureButton(caption, tip, procedure);
    HelpKey::bind(b, this);
    return b;
}

QPushButton* BrowseWindow::addStandardButton(BrowseAction action, const QStringList& tip, const QString& caption) {
    const StandardButton s = standard(action);
    // An empty caption or tip falls back to the standard one from standard().
    const QString text = caption.isEmpty() ? QString::fromUtf8(s.caption) : caption;
    const QStringList tips = tip.isEmpty() ? QStringList{QString::fromUtf8(s.tip)} : tip;
    switch (action) {
    case BrowseAction::Insert:
        // Import's rule reads m_hasInsert at each refresh, so an Import button added before Insert
        // turns on at the next refresh after Insert is added.
        m_hasInsert = true;
        return addButton(text, tips, [this] { insertRecord(); }, [this] { return bool(m_form); });
    case BrowseAction::Import:
        return addButton(text, tips, [this] { importCsv(); }, [this] { return m_hasInsert && m_form && CsvImport::allowed(m_def.table); });
    case BrowseAction::Change: return addButton(text, tips, [this] { changeRecord(); }, [this] { return m_form && hasRecord(); });
    case BrowseAction::Delete: return addButton(text, tips, [this] { deleteRecord(); }, [this] { return m_form && hasRecord(); });
    case BrowseAction::Select: return addButton(text, tips, [this] { selectRecord(); }, [this] { return m_selectMode && hasRecord(); });
    case BrowseAction::Export: {
        QPushButton* b = addButton(text, tips, [this] { exportCsv(); }, [this] { return !m_def.csv.isEmpty(); });
        // Export always brings the spreadsheet button with its default caption and tip; a later
        // addStandardButton(ExportSpreadsheet) would be refused as a duplicate and get this one
        // back.
        addStandardButton(BrowseAction::ExportSpreadsheet);
        return b;
    }
    case BrowseAction::ExportSpreadsheet:
        return addButton(text, tips, [this] { exportSpreadsheet(); }, [this] { return !m_def.csv.isEmpty(); });
    // Close has no enable rule and is never disabled.
    case BrowseAction::Close: return addButton(text, tips, [this] { closeWindow(); });
    }
    return nullptr;
}

// Clamped to at least 1 like setDetailColumns; only buttons added after the call move.
void BrowseWindow::setButtonColumns(int columns) { m_buttonColumns = std::max(1, columns); }

void BrowseWindow::addKey(const QKeySequence& key, std::function<void()> action) {
    // As with buttons, the enable rules run again after the key's action.
    auto* s = new QShortcut(key, this);
    s->setContext(Qt::WidgetWithChildrenShortcut);
    connect(s, &QShortcut::activated, this, [this, action = std::move(action)] {
        action();
        refreshEnabled();
    });
}

void BrowseWindow::addFlagKey(const QKeySequence& key, const TextField& flag, const QString& mark) {
    addKey(key, [this, flag, mark] { toggleFlag(flag, mark); });
}

void BrowseWindow::addContextAction(const QString& caption, std::function<void()> action, std::function<bool()> enabled) {
    // Stored only; showContextMenu builds a fresh menu from these each time it opens.
    m_contextActions.push_back({caption, std::move(action), std::move(enabled)});
}

void BrowseWindow::setRowColours(std::function<RowColours(const Record&)> rule) { m_list->setRowColours(std::move(rule)); }

// ---- run time ----

Database* BrowseWindow::database() {
    Status st;
    Database* db = Database::current(&st);
    // On failure the status goes to the error manager and null is returned; callers treat null as
    // "do nothing".
    if (!db) BASE::context().errors().report(st);
    return db;
}

BrowseView BrowseWindow::currentView() const { return m_list->view(); }

// A button matches when its text equals the caption with ampersands escaped, or when its plain
// caption equals the caption exactly (case counts here, unlike addButton); the first match wins.
QPushButton* BrowseWindow::button(const QString& caption) const {
    for (const Button& b : m_buttonList)
        if (b.button->text() == Caption::withLiteralAmpersands(caption) || BrowseDefinition::plainCaption(b.button->text()) == caption)
            return b.button;
    return nullptr;
}

void BrowseWindow::showEvent(QShowEvent* e) {
    // Qt calls this on every show; open() itself ignores all calls after the first.
    QWidget::showEvent(e);
    open();
}

// The window's first appearance: the first tab's rows, the count line, the enable rules. Kept
// out of the constructor so that the screen's hooks (virtual) are in place.
void BrowseWindow::open() {
    if (m_opened) return;
    // m_opened is set first, so selectTab and the DataChanges watcher now read rows.
    m_opened = true;
    selectTab(0);
    updateCountLine();
    refreshEnabled();
}

// Counted when the window opens and again after every change the window makes, so the line
// follows inserts, deletes and flags that move a record in or out of its filter.
void BrowseWindow::updateCountLine() {
    // Without a count line, or before the window opens, nothing is counted.
    if (!m_countLine || !m_opened) return;
    BrowseView v;
    v.table = m_def.table;
    v.run = m_run;
    v.filter = m_countFilter;
    // The label and suffix are copied into the callback so it does not touch this window.
    QLabel* line = m_countLine;
    const QString suffix = m_countSuffix;
    // An older count still running is stopped: its answer never comes after this one's. The
    // count goes with the line (its context), so the line is there when the answer comes.
    delete m_lineCounting;
    m_lineCounting = BrowseList::countView(m_countLine, v, [line, suffix](qint64 n) {
        // A negative count leaves the last text as it was.
        if (n >= 0) line->setText(QString::number(n) + suffix);
    });
}

void BrowseWindow::selectTab(int index) {
    // An out-of-range index is ignored, which also covers a definition with no tabs.
    if (index < 0 || index >= int(m_def.tabs.size())) return;
    m_tab = index;
    if (m_tabs->currentIndex() != index) {
        // Setting the index from code is done with the tab bar's signals blocked.
        const QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(index);
    }
    // Choosing a tab forgets any header sort and the typed locator.
    m_sortColumn = -1;
    m_sortDescending = false;
    m_locator.clear();
    m_list->setSortIndicator(-1, false);
    BrowseView view = BrowseView::ofTab(m_def.table, m_def.tabs[size_t(index)]);
    // The tab's own filter joined with the parent range (see setRange).
    view.filter = view.filter && m_range;
    view.run = m_run;
    m_list->setView(view);
    m_locatorLine->hide();
    const BrowseTab& tab = m_def.tabs[size_t(index)];
    const bool entry = tab.locator == LocatorKind::Entry;
    m_locatorEntry->clear();
    m_locatorEntry->setVisible(entry);
    m_locatorPrompt->setVisible(entry && !tab.locatorPrompt.isEmpty());
    m_locatorPrompt->setText(Caption::withLiteralAmpersands(tab.locatorPrompt));
    if (entry) {
        if (const std::optional<FieldRef> f = locatorField()) {
            const FieldDef& fd = f->def();
            // Text fields allow their width; any other type allows 18 characters, the same cap
            // onTyped puts on digits.
            m_locatorEntry->setMaxLength(fd.type == FieldType::Text ? fd.width : 18);
        }
    }
    // The hook runs after the list has its new view, so an override sees the new rows.
    tabChanged();
    refreshEnabled();
}

void BrowseWindow::sortByColumn(int column) {
    if (column < 0 || column >= int(m_def.columns.size()) || m_def.tabs.empty()) return;
    // The same column again flips the order; a new column starts ascending. Clicking column 2
    // gives ascending, again descending, then column 3 ascending.
    if (m_sortColumn == column) {
        m_sortDescending = !m_sortDescending;
    } else {
        m_sortColumn = column;
        m_sortDescending = false;
    }
    // Built from the tab, not from the view shown, with the clicked column's field and direction
    // as the order.
    BrowseView v = BrowseView::ofTab(m_def.table, m_def.tabs[size_t(m_tab)]);
    v.filter = v.filter && m_range;
    v.run = m_run;
    v.column = m_def.columns[size_t(column)].field;
    v.descending = m_sortDescending;
    m_locator.clear();
    m_locatorLine->hide();
    m_list->setSortIndicator(column, m_sortDescending);
    m_list->setView(v);
    refreshEnabled();
}

void BrowseWindow::setRange(const Cond& range) {
    m_range = range;
    // Before opening the range is only stored; open() reads it through selectTab.
    if (!m_opened || m_def.tabs.empty()) return;   // the first tab is read when the window opens
    // The shown view is kept, header sort included, and only its filter is replaced.
    BrowseView v = m_list->view();
    const BrowseTab& tab = m_def.tabs[size_t(m_tab)];
    v.filter = tab.filter && m_range;
    m_locator.clear();
    m_locatorLine->hide();
    m_list->setView(v);
    refreshEnabled();
}

void BrowseWindow::refresh() {
    // Rows, count and enable rules are read again in that order.
    m_list->refresh();
    updateCountLine();
    refreshEnabled();
}

void BrowseWindow::refreshEnabled() {
    for (const Button& b : m_buttonList) b.button->setEnabled(!b.enabled || b.enabled());
}

void BrowseWindow::onCurrentChanged() {
    const Record* r = current();
    // With no record every memo and field detail is cleared; computed details are still asked.
    for (const auto& [edit, field] : m_memoDetails) edit->setPlainText(r ? r->value(field.index).toString() : QString());
    for (const Detail& d : m_detailFields) {
        if (d.value) d.edit->setText(d.value());
        else d.edit->setText(r ? FieldDisplay::format(*r, d.field->index, d.picture).trimmed() : QString());
        // The cursor goes to the start, so a long value shows its beginning.
        d.edit->setCursorPosition(0);
    }
    currentChanged();
    // A hook may change what a computed detail shows (a global, say).
    for (const Detail& d : m_detailFields)
        if (d.value) d.edit->setText(d.value());
    refreshEnabled();
}

std::optional<FieldRef> BrowseWindow::locatorField() const {
    // Precedence: no locator; the header-sorted column; the tab's locator field when the view
    // orders by it; else the first part of the tab's key, or nothing when the key is unset or has
    // no parts.
    if (m_def.tabs.empty()) return std::nullopt;
    const BrowseTab& t = m_def.tabs[size_t(m_tab)];
    if (t.locator == LocatorKind::None) return std::nullopt;
    // After a header click the locator works on the column the list is sorted by.
    if (m_sortColumn >= 0) return m_def.columns[size_t(m_sortColumn)].field;
    if (t.locatorField && m_list->view().hasOrderField(*t.locatorField)) return t.locatorField;
    if (t.key.index < 0) return std::nullopt;
    const KeyDef& k = t.key.def();
    if (k.parts.empty()) return std::nullopt;
    return FieldRef{m_def.table, k.parts.front().field};
}

void BrowseWindow::locateEntered() {
    const std::optional<FieldRef> field = locatorField();
    // Nothing happens when the tab has no locator or its entry is hidden.
    if (!field || m_locatorEntry->isHidden()) return;
    const FieldDef& f = field->def();
    const QString text = m_locatorEntry->text();
    if (text.trimmed().isEmpty()) {
        // A blank entry goes to the first row.
        m_list->first();
        return;
    }
    QVariant value = text;
    if (f.type == FieldType::Date) {
        // A date typedDate rejects falls back to the serial of a default Date.
        value = typedDate(text.trimmed()).value_or(Date()).serial();
    } else if (f.type != FieldType::Text && f.type != FieldType::Memo) {
        // Any other non-text type is searched as an integer; text that does not parse gives 0.
        value = text.trimmed().toLongLong();
    }
    m_list->locate({value});
}

// Digits typed on a date order, read as the start of yyyymmdd: "2024" finds the first date in
// 2024 or later, "20241" the first in October 2024 or later. Nothing when they cannot start a date.
std::optional<Date> BrowseWindow::typedDate(const QString& digits) {
    QString d = digits;
    d.remove(QLatin1Char('/'));
    // Slashes are dropped first, so "2024/10" reads as "202410"; more than 8 digits cannot start a
    // date.
    if (d.size() > 8) return std::nullopt;
    for (QChar c : d)
        if (!c.isDigit()) return std::nullopt;
    // Padded to 8 with zeros, and a zero month or day is raised to 1: "2024" becomes 20240000,
    // read as 1 January 2024; "20241" becomes 20241000, read as 1 October 2024. "202413" asks for
    // month 13, and a null date from fromYmd gives nothing.
    d = d.leftJustified(8, QLatin1Char('0'));
    const int year = d.left(4).toInt();
    const int month = std::max(1, d.mid(4, 2).toInt());
    const int day = std::max(1, d.mid(6, 2).toInt());
    const Date date = Date::fromYmd(year, month, day);
    if (date.isNull()) return std::nullopt;
    return date;
}

void BrowseWindow::onTyped(const QString& text, int key) {
    const std::optional<FieldRef> field = locatorField();
    if (!field) return;
    // On an Entry tab keys are handed to the line edit; a Backspace on the list is dropped.
    if (m_def.tabs[size_t(m_tab)].locator == LocatorKind::Entry) {
        // Typing on the list starts the entry.
        if (key == Qt::Key_Backspace) return;
        m_locatorEntry->setFocus();
        m_locatorEntry->insert(text);
        return;
    }
    const FieldDef& f = field->def();
    const bool numeric = f.type != FieldType::Text && f.type != FieldType::Memo;
    const LocatorKind kind = m_def.tabs[size_t(m_tab)].locator;
    if (key == Qt::Key_Backspace) {
        if (m_locator.isEmpty()) return;
        m_locator.chop(1);
    } else if (numeric) {
        // A number is found by its value, so digits always add up.
        if (!text.at(0).isDigit() || m_locator.size() >= 18) return;
        m_locator += text;
    } else if (kind == LocatorKind::Step) {
        // A Step locator searches by the last key alone, replacing what was typed before.
        m_locator = text;
    } else {
        // An incremental text search stops at the field's width.
        if (m_locator.size() >= f.width) return;
        m_locator += text;
    }
    // A Backspace that empties the search goes back to the first row.
    if (m_locator.isEmpty()) m_list->first();
    else if (f.type == FieldType::Date) {
        const std::optional<Date> d = typedDate(m_locator);
        if (!d) {
            // The key that made the digits unable to start a date is taken back; the list does not
            // move and the locator line is unchanged. "20241" then "3" gives month 13, so the "3"
            // is dropped.
            m_locator.chop(text.size());
            return;
        }
        m_list->locate({d->serial()});
    } else m_list->locate({numeric ? QVariant(m_locator.toLongLong()) : QVariant(m_locator)});
    m_locatorLine->setText(m_locator.isEmpty() ? QString() : QStringLiteral("Locate: %1").arg(m_locator));
    m_locatorLine->setVisible(!m_locator.isEmpty());
}

void BrowseWindow::onActivated() {
    // Select mode wins over change; without a form or a record, activation does nothing.
    if (m_selectMode) selectRecord();
    else if (m_form && hasRecord()) changeRecord();
}

void BrowseWindow::showContextMenu(const QPoint& pos) {
    // The menu is built afresh on each request from the form, select mode, the screen's extra
    // actions and history.
    QMenu menu(this);
    if (m_form) {
        menu.addAction(QStringLiteral("&Insert"), this, [this] { insertRecord(); });
        menu.addAction(QStringLiteral("&Change"), this, [this] { changeRecord(); })->setEnabled(hasRecord());
        menu.addAction(QStringLiteral("&Delete"), this, [this] { deleteRecord(); })->setEnabled(hasRecord());
    }
    if (m_selectMode) menu.addAction(QStringLiteral("&Select"), this, [this] { selectRecord(); })->setEnabled(hasRecord());
    for (const ContextAction& a : m_contextActions) {
        QAction* act = menu.addAction(a.caption, this, a.action);
        act->setEnabled(!a.enabled || a.enabled());
    }
    // Every register keeps its history; work tables (the lists made for printing) have none.
    if (History::mayView() && History::recorded(Catalogue::table(m_def.table))) {
        if (!menu.isEmpty()) menu.addSeparator();
        menu.addAction(QStringLiteral("&History\u2026"), this, [this] { showHistory(); })->setEnabled(hasRecord());
    }
    // An empty menu is not shown.
    if (menu.isEmpty()) return;
    menu.exec(m_list->table()->viewport()->mapToGlobal(pos));
    // The chosen action may have changed the record or the count, so the enable rules run again.
    refreshEnabled();
}

HistoryWindow* BrowseWindow::showHistory() {
    const Record* cur = current();
    // No record, or no database, gives null and no window.
    Database* db = cur ? database() : nullptr;
    if (!db) return nullptr;
    HistoryWindow* w = HistoryWindow::forRecord(*db, cur->def(), cur->rowId(), this);
    // Qt::Window makes the history a top-level window though its parent is this browse.
    w->setWindowFlag(Qt::Window);
    w->show();
    return w;
}

// The default leaves the new record as its constructor made it.
void BrowseWindow::primeRecord(Record&) {}

void BrowseWindow::insertRecord() {
    if (!m_form) return;
    Record r(m_def.table);
    primeRecord(r);
    if (m_form(Request::Insert, r, this) == Response::Completed) {
        // refreshAt moves the list to the inserted record; the count follows it in or out of the
        // filter.
        m_list->refreshAt(r);
        updateCountLine();
    }
    refreshEnabled();
}

std::optional<Record> BrowseWindow::freshCurrent() {
    const Record* cur = current();
    if (!cur) return std::nullopt;
    Database* db = database();
    if (!db) return std::nullopt;
    // A copy is reloaded, so the list's cached row is left as it was if the reload fails.
    Record r = *cur;
    const Status st = db->reload(r);
    if (!st.ok()) {
        BASE::context().errors().report(st);
        m_list->refresh();
        return std::nullopt;
    }
    return r;
}

void BrowseWindow::changeRecord() {
    if (!m_form) return;
    // The form starts from the record as stored now, not from the list's copy.
    std::optional<Record> r = freshCurrent();
    if (!r) return;
    if (m_form(Request::Change, *r, this) == Response::Completed) {
        m_list->refreshAt(*r);
        updateCountLine();
    }
    refreshEnabled();
}

void BrowseWindow::deleteRecord() {
    if (!m_form) return;
    std::optional<Record> r = freshCurrent();
    if (!r) return;
    if (m_form(Request::Delete, *r, this) == Response::Completed) {
        // A plain refresh, as the deleted record cannot be highlighted.
        m_list->refresh();
        updateCountLine();
    }
    refreshEnabled();
}

void BrowseWindow::selectRecord() {
    if (!m_selectMode || !hasRecord()) return;
    // The record is copied before the window closes, so it survives the list; closeEvent then
    // quits the modal loop.
    m_selected = *current();
    m_response = Response::Completed;
    closeWindow();
}

void BrowseWindow::exportCsv() {
    if (m_def.csv.isEmpty()) return;
    CsvExportWindow w(currentView(), m_def.csv, this);
    // A modal dialog; the export covers the view the list shows now, tab, filter and order.
    w.exec();
}

void BrowseWindow::exportSpreadsheet() {
    if (m_def.csv.isEmpty()) return;
    CsvExportWindow w(ExportFormat::Spreadsheet, currentView(), m_def, this);
    w.exec();
}

void BrowseWindow::importCsv(const QString& fileName) {
    // The same gate as the Import button's enable rule, checked again because this method is
    // public.
    if (!m_hasInsert || !m_form || !CsvImport::allowed(m_def.table)) return;
    QString file = fileName;
    if (file.isEmpty())
        file = FileChooser::openFile(this, QStringLiteral("Import from CSV"), QDir::currentPath(), QStringLiteral("CSV files (*.csv);;All files (*)"));
    if (file.isEmpty()) return;
    CsvImportWindow w(m_def.table, file, this);
    // The list and count are read again only when the import reports more than zero rows.
    if (w.run() > 0) refresh();
}

void BrowseWindow::toggleFlag(const TextField& flag, const QString& mark) {
    std::optional<Record> r = freshCurrent();
    if (!r) return;
    // A flag equal to the mark is cleared; any other value, empty or not, becomes the mark.
    r->set(flag, r->get(flag) == mark ? QString() : mark);
    const Status st = database()->update(*r);
    if (!st.ok()) {
        BASE::context().errors().report(st);
        m_list->refresh();
        return;
    }
    // The new values show on the current row before the whole list is read again.
    m_list->replaceCurrent(*r);
    m_list->refresh();
    updateCountLine();
}

void BrowseWindow::setSelectMode(bool on) {
    m_selectMode = on;
    refreshEnabled();
}

Response BrowseWindow::runModal() {
    // Any close without a select therefore returns Cancelled.
    m_response = Response::Cancelled;
    m_selected.reset();
    setWindowFlag(Qt::Window, true);
    setWindowModality(Qt::ApplicationModal);
    // Closing must not delete the window, so the caller can still read m_selected after runModal
    // returns.
    setAttribute(Qt::WA_DeleteOnClose, false);
    show();
    QEventLoop loop;
    // While set, Escape closes the window, and closeEvent and the destructor quit this loop.
    m_loop = &loop;
    loop.exec();
    m_loop = nullptr;
    return m_response;
}

Response BrowseWindow::runSelect(Record* chosen) {
    setSelectMode(true);
    const Response r = runModal();
    // chosen may be null; it is written only on Completed with a stored selection.
    if (r == Response::Completed && chosen && m_selected) *chosen = *m_selected;
    return r;
}

void BrowseWindow::closeWindow() {
    // Inside an MDI area the frame is closed, so it goes along with the browse; otherwise the
    // widget closes itself.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
    else close();
}

void BrowseWindow::closeEvent(QCloseEvent* e) {
    QWidget::closeEvent(e);
    // Ends a modal run, whatever closed the window.
    if (m_loop) m_loop->quit();
}
