#pragma once
#include "ui/UiExport.h"
#include "ui/BrowseDefinition.h"
#include "ui/BrowseList.h"
#include "core/Globals.h"
#include "core/Procedures.h"
#include <QKeySequence>
#include <QWidget>
#include <functional>
#include <optional>

class HistoryWindow;
class QEventLoop;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QPlainTextEdit;
class QTabBar;
class QVBoxLayout;
class WindowKeeper;

// A browse window: sort tabs over a list of one table, the highlighted record's details, a
// count line, buttons, hot keys and a right-click menu. A screen is a small subclass that
// declares what is its own; the framework does the rest: reading the rows on screen, locators,
// header-click sort (ascending, then descending on the second click; the tab's own order when a
// tab is chosen again; forgotten on close), the insert/change/delete rules with the update form,
// selection, CSV and spreadsheet export, enable rules, row colours, window geometry in the INI file, the focus
// highlight and naming the procedure to the error manager.
//
// How a screen declares itself (see registers/Wards.cpp for a small one, registers/
// ActiveParishioners.cpp for a large one):
//
//   BrowseDefinition Wards::definition() {            // data only: also used by export-csv
//       BrowseDefinition d;
//       d.procedure = "Wards"; d.title = "Wards"; d.listName = "Browsing the Wards file";
//       d.table = TableId::WARDS;
//       d.tabs = {{"&By Number", {}, WAR::KEYNUMBER, Cond(), LocatorKind::Step},
//                 {"&By Description", {}, WAR::KEYDESCRIPTION, Cond(), LocatorKind::Incremental}};
//       d.columns = {{WAR::NUMBER, "Ward #", "@n3"}, {WAR::DESCRIPTION, "Description", "@s25"}};
//       // d.csv = {"\\Wards.CSV", {WAR::NUMBER, WAR::DESCRIPTION}};  // offers "Export to CSV"
//       return d;
//   }
//   Wards::Wards(QWidget* parent) : BrowseWindow(definition(), parent) {
//       setUpdateForm([](Request rq, Record& r, QWidget* p) { return UpdateWards(rq, r, p).run(); });
//       addDetail("Description:", WAR::DESCRIPTION);               // below the list
//       addStandardButton(BrowseAction::Insert);                     // tips default to the usual ones
//       addStandardButton(BrowseAction::Change);
//       addStandardButton(BrowseAction::Delete);
//       addHelpButton("Help", {"Help on this window"}, "HelpWards");  // F1 too; disabled until registered
//       addStandardButton(BrowseAction::Close);
//       addKey(Qt::Key_F6, [this] { toggleFlag(PAR::Tag, "*"); });   // or addFlagKey(...)
//       setRowColours([](const Record& r) { return RowColours{...}; });
//   }
//   VESPERON_PROCEDURE(Wards, [](const Procedures::Args&) { Procedures::show(new Wards); })
//
// Hooks a screen may override: primeRecord() (a new record before its form opens),
// currentChanged() (the highlight moved), tabChanged().
//
// Keys: Up/Down/PageUp/PageDown/Home/End move; typing works the tab's locator; Enter or a double
// click changes the record (selects it in select mode); Insert and Delete insert and delete.
// Import: "Import from CSV…", for a table import-csv may load; it goes with the Insert button's
// rights (shown only beside an Insert button, enabled when that is) and with the same checks
// as the table's form.
// Export: "Export to CSV", and beside it "Export to Spreadsheet" (the same records as a workbook),
// which comes with it.
enum class BrowseAction { Insert, Change, Delete, Select, Export, ExportSpreadsheet, Import, Close };

class UI_EXPORT BrowseWindow : public QWidget {
    Q_OBJECT
public:
    using FormRunner = std::function<Response(Request request, Record& record, QWidget* parent)>;

    explicit BrowseWindow(const BrowseDefinition& definition, QWidget* parent = nullptr);
    ~BrowseWindow() override;

    // ---- declared by the screen, in its constructor ----
    void setUpdateForm(FormRunner form);
    QLineEdit* addDetail(const QString& prompt, const FieldRef& field, const QString& picture = QString());
    QLineEdit* addDetailValue(const QString& prompt, int width, std::function<QString()> value);
    // A memo of the highlighted record, shown read-only beside the list.
    QPlainTextEdit* addMemoDetail(const QString& prompt, const MemoField& field);
    void setDetailColumns(int pairsPerRow);
    QLabel* setCountLine(const Cond& filter, const QString& suffix);   // counted on opening and after each change
    QLabel* addNote(const QStringList& lines);
    QPushButton* addButton(const QString& caption, const QStringList& tip, std::function<void()> action,
                           std::function<bool()> enabled = {});
    // Starts a procedure by name; disabled while that procedure is not registered.
    QPushButton* addProcedureButton(const QString& caption, const QStringList& tip, const QString& procedure,
                                    std::function<Procedures::Args()> args = {}, std::function<bool()> enabled = {});
    // The window's help: a procedure button that F1 presses as well.
    QPushButton* addHelpButton(const QString& caption, const QStringList& tip, const QString& procedure);
    QPushButton* addStandardButton(BrowseAction action, const QStringList& tip = {}, const QString& caption = {});
    void setButtonColumns(int columns);
    void addKey(const QKeySequence& key, std::function<void()> action);
    void addFlagKey(const QKeySequence& key, const TextField& flag, const QString& mark);
    void addContextAction(const QString& caption, std::function<void()> action, std::function<bool()> enabled = {});
    void setRowColours(std::function<RowColours(const Record&)> rule);
    // A browse over a work table: the run whose rows the list, its count line and its export
    // show. Set before the window first shows.
    void setRun(qint64 run) { m_run = run; }
    // A list of the children of one parent record (the statement lines of the highlighted
    // account, an employee's salaries): the range joins every tab's filter and the list is read
    // again at once when the window is open. An empty range lifts the limit.
    void setRange(const Cond& range);

    // ---- at run time ----
    const BrowseDefinition& definition() const { return m_def; }
    BrowseList* list() const { return m_list; }
    const Record* current() const { return m_list->current(); }
    bool hasRecord() const { return m_list->current() != nullptr; }
    int currentTab() const { return m_tab; }
    void selectTab(int index);          // also restores the tab's own order after a header sort
    void sortByColumn(int column);      // what a header click does
    BrowseView currentView() const;     // the view the list shows: tab, filter, order
    QString locatorText() const { return m_locator; }
    QLineEdit* locatorEntry() const { return m_locatorEntry; }   // shown on tabs with an Entry locator
    void locateEntered();                                          // what Tab in that entry does
    QLabel* countLine() const { return m_countLine; }
    QPushButton* button(const QString& caption) const;
    void refresh();
    void refreshEnabled();

    void insertRecord();
    void changeRecord();
    void deleteRecord();
    void selectRecord();
    // The highlighted record's history of changes (the right-click menu's "History…"); the
    // window opened, or null when there is no record.
    HistoryWindow* showHistory();
    void exportCsv();
    void exportSpreadsheet();
    // Checks the file, shows what it would add and every problem, then loads it if the user
    // chooses; an empty name asks for the file.
    void importCsv(const QString& fileName = QString());
    void toggleFlag(const TextField& flag, const QString& mark);   // fetched, flipped, written, shown

    // Modal use ("runs"): the caller waits. In select mode "&Select", Enter or a double click
    // returns the highlighted record with Response::Completed; closing returns Cancelled.
    void setSelectMode(bool on);
    bool selectMode() const { return m_selectMode; }
    Response runModal();
    Response runSelect(Record* chosen);
    const std::optional<Record>& selected() const { return m_selected; }
    void closeWindow();

protected:
    virtual void primeRecord(Record& record);   // a new record: cleared; override to fill in
    virtual void currentChanged() {}
    virtual void tabChanged() {}
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // The highlighted record as stored now (not as the list read it a while ago); on failure the
    // error is shown, the list is read again and nothing is returned.
    std::optional<Record> freshCurrent();

    struct Button {
        QPushButton* button;
        std::function<bool()> enabled;
    };
    struct Detail {
        QLineEdit* edit;
        std::optional<FieldRef> field;
        QString picture;
        std::function<QString()> value;
    };
    struct ContextAction {
        QString caption;
        std::function<void()> action;
        std::function<bool()> enabled;
    };
    QLineEdit* detailEdit(const QString& prompt, int width);
    void open();
    void updateCountLine();
    void onCurrentChanged();
    void onTyped(const QString& text, int key);
    void onActivated();
    void showContextMenu(const QPoint& pos);
    std::optional<FieldRef> locatorField() const;
    static std::optional<Date> typedDate(const QString& digits);
    Database* database();

    BrowseDefinition m_def;
    WindowKeeper* m_keeper;
    QTabBar* m_tabs;
    BrowseList* m_list;
    QLabel* m_locatorLine;
    QLabel* m_locatorPrompt;
    QLineEdit* m_locatorEntry;
    QHBoxLayout* m_middle;
    QVBoxLayout* m_side;
    std::vector<std::pair<QPlainTextEdit*, FieldRef>> m_memoDetails;
    QLabel* m_countLine = nullptr;
    QPointer<QObject> m_lineCounting;   // the count line's count in the background, if one runs
    QVBoxLayout* m_notes;
    QGridLayout* m_details;
    QGridLayout* m_buttons;
    int m_detailColumns = 2;
    int m_buttonColumns = 6;
    std::vector<Detail> m_detailFields;
    std::vector<Button> m_buttonList;
    std::vector<ContextAction> m_contextActions;
    FormRunner m_form;
    bool m_hasInsert = false;
    Cond m_countFilter;
    QString m_countSuffix;
    int m_tab = 0;
    qint64 m_run = 0;
    Cond m_range;
    int m_sortColumn = -1;
    bool m_sortDescending = false;
    QString m_locator;
    bool m_opened = false;
    bool m_selectMode = false;
    std::optional<Record> m_selected;
    Response m_response = Response::None;
    QEventLoop* m_loop = nullptr;
};
