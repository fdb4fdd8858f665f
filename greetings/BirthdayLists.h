#pragma once
#include "core/Globals.h"
#include "greetings/BirthdayFill.h"
#include "ui/BrowseWindow.h"

class QLineEdit;

// What sets the six birthday and anniversary lists apart; everything else they share.
struct BirthdayListDefinition {
    QString procedure;           // "DisplayAllBirthDays"
    QString title;               // "All Birtdays"
    bool birthdays;              // false: anniversaries
    bool byMonth;                // shows the month chosen (GLO:Month) only
    BirthdayFill::Kind fill;     // the fill that makes its rows
    KeyRef key;
    QString printCaption;
    QString printProcedure;      // the report its print button starts
    QString csvFile;
    std::vector<FieldRef> csvFields;
    QString Globals::*email;     // the e-mail global the highlighted address goes to
    QString emailProcedure;      // the "Send an Email" window its "&Email" button opens

    static const std::vector<BirthdayListDefinition>& all();
    static const QStringList& monthNames();   // "Jan" to "Dec", as GLO:Month holds a month
    static const BirthdayListDefinition* find(const QString& procedure);
};

// A list of birthdays or anniversaries over the rows of one run of BIRTDAYS, made by its fill
// just before the list opens. The list owns the run: closing it removes the rows, so the work
// table is empty again whichever way the list was reached, and two lists open at once (two
// users, or one user twice) never see each other's rows. The printout reads the same rows, so
// the list stays open until its printout has ended.
class BirthdayList : public BrowseWindow {
    Q_OBJECT
public:
    // month: the month chosen, for the month lists.
    BirthdayList(const BirthdayListDefinition& definition, qint64 run, const QString& month, QWidget* parent = nullptr);
    ~BirthdayList() override;

    static BrowseDefinition definitionFor(const BirthdayListDefinition& definition, const QString& month);
    static Cond monthFilter(const BirthdayListDefinition& definition, const QString& month);

    qint64 run() const { return m_run; }
    qint64 recordsReported() const { return m_count; }
    QLineEdit* countField() const { return m_countField; }

protected:
    void currentChanged() override;
    void closeEvent(QCloseEvent* e) override;

private:
    void count();
    void print();
    void removeRows();

    const BirthdayListDefinition& m_definition;
    qint64 m_run;
    qint64 m_count = 0;
    QLineEdit* m_countField = nullptr;
    bool m_printing = false;
    bool m_removed = false;
};

// The six list windows by their procedure names. Each opens over the rows of run (a window of
// its own in the frame) and returns at once; the list removes the rows when it closes.
BirthdayList* DisplayTodaysBirthDays(qint64 run);
BirthdayList* BirtDaysAfterSelection(qint64 run);        // the month in GLO:Month
BirthdayList* DisplayAllBirthDays(qint64 run);
BirthdayList* DisplayTodaysAnniversaries(qint64 run);
BirthdayList* AnniversariesAfterSelection(qint64 run);   // the month in GLO:Month
BirthdayList* DisplayAllAnniversaries(qint64 run);
