#pragma once
#include "ui/UiExport.h"
#include "ui/FieldEditors.h"
#include "core/Database.h"
#include "core/Globals.h"
#include <QDialog>
#include <optional>
#include <vector>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class WindowKeeper;

// The form that inserts, changes, deletes or shows one record. It runs in the mode the browse
// asks for, shows it in its caption ("View Record", or the screen's own Add and Change
// captions; delete keeps the window's title), and in view and delete modes every entry is
// read-only. Accept stores the entries into the record (refusing, with a message, what does not
// fit), lets the screen derive its fields, and inserts or writes the record; a record changed or
// deleted by another window meanwhile is reported and the form stays open with what was typed,
// so nothing is lost: Accept again saves over it (or adds it back), Cancel leaves it. Delete asks
// first. Ctrl+H puts back into the focused entry its value in the record this form saved last.
//
// How a screen declares itself (see registers/UpdateWards.cpp, registers/UpdateParishn.cpp):
//
//   FormDefinition UpdateWards::definition() {
//       return {"UpdateWards", "Form Wards", "View Record", "Add new record", "Change record",
//               QString() /* help procedure, if any */, TableId::WARDS};
//   }
//   UpdateWards::UpdateWards(Request rq, Record& r, QWidget* parent) : UpdateForm(definition(), rq, r, parent) {
//       m_number = addNumber("&Number:", WAR::NUMBER, "@n03");
//       m_number->setRange(1, 255);
//       addText("&Description:", WAR::DESCRIPTION);
//       addHint("Enter/Change the name & click Accept");
//   }
//   // the browse: setUpdateForm([](Request rq, Record& r, QWidget* p) { return UpdateWards(rq, r, p).run(); });
//
// Entries are laid out top to bottom in the order declared (which is also the tab order);
// newColumn() starts another column, addBeside() puts an entry next to the previous one.
// Hooks: primeRecord() (a new record, after the framework cleared or copied it), opened() (the
// window is up), beforeSave() (derive fields; return false to keep the form open).
struct FormDefinition {
    QString procedure;                       // "UpdateParishn"
    QString title;                           // "Form Parishn": the caption in delete mode
    QString viewCaption = QStringLiteral("View Record");
    QString insertCaption;
    QString changeCaption;
    QString helpProcedure;                   // empty: no "&Help" button
    TableId table = TableId::PARISHN;
};

class UI_EXPORT UpdateForm : public QDialog {
    Q_OBJECT
public:
    UpdateForm(const FormDefinition& definition, Request request, Record& record, QWidget* parent = nullptr);
    ~UpdateForm() override;

    // ---- declared by the screen ----
    TextEditor* addText(const QString& prompt, const TextField& f, const QStringList& tip = {});
    NumberEditor* addNumber(const QString& prompt, const IntField& f, const QString& picture, const QStringList& tip = {});
    MoneyEditor* addMoney(const QString& prompt, const MoneyField& f, const QString& picture, const QStringList& tip = {});
    DateEditor* addDate(const QString& prompt, const DateField& f, const QStringList& tip = {});
    SpinEditor* addSpin(const QString& prompt, const IntField& f, int low, int high, const QStringList& tip = {});
    ChoiceEditor* addChoice(const QString& prompt, const TextField& f, const QStringList& values, const QStringList& tip = {});
    OptionEditor* addOptions(const QString& prompt, const TextField& f, const QStringList& values, const QStringList& tip = {});
    MemoEditor* addMemo(const QString& prompt, const MemoField& f, const QStringList& tip = {});
    template <class E>
    E* addBeside(E* editor) { placeBeside(editor); return editor; }
    QLabel* addHint(const QString& text);
    QLabel* addHeading(const QString& text);
    QWidget* addWidget(QWidget* widget);     // a screen's own part (a list), across the column
    // A new record shows the number it would be given now in this field (its table's record
    // number); left as shown, the storage layer gives the number at save, inside its lock, so two
    // forms open at once never save the same one. A number typed over it is kept.
    void numberAtSave(const IntField& number) { m_numbered = number; }
    void setDeleteQuestion(const QString& question) { m_deleteQuestion = question; }   // "|" breaks lines
    void newColumn();

    // ---- at run time ----
    Response run();                          // modal; the caller's record holds what was saved
    Request request() const { return m_request; }
    bool viewOnly() const { return m_request == Request::View || m_request == Request::Delete; }
    Record& record() { return m_record; }    // the form's own copy
    FieldEditor* editor(const FieldRef& f) const;
    const std::vector<FieldEditor*>& editors() const { return m_editors; }
    QPushButton* acceptButton() const { return m_accept; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* helpButton() const { return m_help; }
    bool acceptForm();                       // what "&Accept" does; false when the form stays open
    void restoreFromHistory();               // what Ctrl+H does for the focused entry
    static std::optional<Record> lastSaved(const QString& procedure);

protected:
    virtual void primeRecord(Record&) {}
    virtual void opened() {}
    virtual bool beforeSave(Record&) { return true; }
    // Stores the record as asked (Insert, Change or Delete). A screen that keeps related records
    // with it writes them here, in one transaction; one that stores nothing returns Ok.
    virtual Status write(Database& db, Request how, Record& r);

private:
    template <class E>
    E* place(E* editor, const QStringList& tip);
    void placeBeside(FieldEditor* editor);
    QHBoxLayout* newRow(const QString& prompt, QWidget* buddy, bool span);
    bool save();
    Database* database();
    void recordChangedElsewhere();

    FormDefinition m_def;
    Request m_request;
    Request m_saveAs;          // Insert after the record was deleted meanwhile
    std::optional<IntField> m_numbered;
    qint64 m_provisional = 0;  // the number shown for a new record until it is saved
    qint64 m_toldVersion = 0;  // the other window's version the user was last told of
    Record& m_callerRecord;
    Record m_record;
    Response m_response = Response::Cancelled;
    WindowKeeper* m_keeper;
    QGridLayout* m_grid;
    std::vector<int> m_rows;   // next free row per column
    int m_column = 0;
    QHBoxLayout* m_lastRow = nullptr;
    std::vector<FieldEditor*> m_editors;
    QPushButton* m_accept;
    QPushButton* m_cancel;
    QPushButton* m_help = nullptr;
    QString m_deleteQuestion = QStringLiteral("Are you sure you want to delete this record?");
};
