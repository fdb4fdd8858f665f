/*
 * Defines the six birthday and anniversary lists and the window that browses one filled run of
 * BIRTDAYS. Each definition ties a procedure name to its fill kind, sort key, print procedure, CSV
 * file and fields, and the global that takes the highlighted person's address. A BirthdayList
 * browses the run it is given, counts it once, and removes that run's rows when it closes or is
 * destroyed. While a printout runs, the window refuses to close. At static initialisation every
 * definition is also registered with BrowseRegistry, whose preparation fills a fresh run of its
 * own.
 */
#include "BirthdayLists.h"
#include "core/Base.h"
#include "core/ErrorManager.h"
#include "core/Messages.h"
#include "report/ReportDefinition.h"
#include "ui/BrowseRegistry.h"
#include <QCloseEvent>
#include <QLineEdit>
#include <algorithm>

namespace {

using Kind = BirthdayFill::Kind;

// The day-and-month text each list shows and exports, and the month text it is filtered on.
const TextField& dayMonth(const BirthdayListDefinition& s) { return s.birthdays ? BDS::BornString : BDS::AnniverString; }
const TextField& month(const BirthdayListDefinition& s) { return s.birthdays ? BDS::BornMonth : BDS::AnniverMonth; }

// All three e-mail globals have one width, so currentChanged() can fit an address to
// EMAILSPECIFIC_width whichever global the list writes.
static_assert(Globals::EMAILTODAYSBIRTDAYS_width == Globals::EMAILSPECIFIC_width &&
              Globals::EMAILSPECIFIC_width == Globals::EMAILADDFORALLBIRTHDAYS_width);

}  // namespace

const std::vector<BirthdayListDefinition>& BirthdayListDefinition::all() {
    // Built once, on first use. find() returns pointers into this vector and the registry lambdas
    // keep references to its elements; both stay valid because the vector is never changed.
    static const std::vector<BirthdayListDefinition> definitions = [] {
        const std::vector<FieldRef> todaysBirthdays{BDS::Surname, BDS::FirstName, BDS::TelNumber, BDS::CellNumber, BDS::EmailAddress, BDS::BornString};
        const std::vector<FieldRef> anniversaries{BDS::Surname, BDS::FirstName, BDS::TelNumber, BDS::CellNumber, BDS::EmailAddress, BDS::AnniverString};
        // The two booleans are birthdays, then byMonth: only the two specific-month lists are by
        // month. The three anniversary lists share one CSV column set, and each of today's lists
        // writes the same e-mail global.
        return std::vector<BirthdayListDefinition>{
            {"DisplayTodaysBirthDays", "Today's Birtdays", true, false, Kind::TodaysBirthDays, BDS::KEY_SURNAME, "&Print Birthdays",
             "PrnTodaysBirthDays", "\\TodaysBirthd.CSV", todaysBirthdays, &Globals::EMAILTODAYSBIRTDAYS, "EmailTodaysBirthDays2"},
            {"BirtDaysAfterSelection", "Birth Days - Specific Month", true, true, Kind::AllBirthDays, BDS::KEY_BORNDAY, "&Print Birthdays",
             "PrintBirthDaysAfterSelection", "\\BirtdaysByMonth.CSV",
             {BDS::BornString, BDS::Surname, BDS::FirstName, BDS::TelNumber, BDS::CellNumber, BDS::EmailAddress}, &Globals::EMAILSPECIFIC, "EmailBirthdaysSpecMonth2"},
            {"DisplayAllBirthDays", "All Birtdays", true, false, Kind::AllBirthDays, BDS::KEY_SORTALLBIRTDAYS, "&Print Birthdays",
             "PrintAllBirthDays", "\\AllBirthdays.CSV",
             {BDS::Surname, BDS::FirstName, BDS::BornString, BDS::TelNumber, BDS::CellNumber, BDS::EmailAddress}, &Globals::EMAILADDFORALLBIRTHDAYS, "EmailAllBirthDays2"},
            {"DisplayTodaysAnniversaries", "Today's Anniversaries", false, false, Kind::TodaysAnniversaries, BDS::KEY_SURNAME,
             "&Print Todays Anniversaries", "PrintTodaysAnniversaries", "\\TodaysAnniver.CSV", anniversaries, &Globals::EMAILTODAYSBIRTDAYS,
             "EmailTodaysAnniversaries2"},
            {"AnniversariesAfterSelection", "Anniversaries - Specific Month", false, true, Kind::AllAnniversaries, BDS::KEY_ANNIVDAY,
             "&Print Anniversaries By Month", "PrintAnniversariesAfterSelection", "\\AnniversaryMonth.CSV", anniversaries,
             &Globals::EMAILSPECIFIC, "EmailAnniversarySpecMonth2"},
            {"DisplayAllAnniversaries", "All Anniversaries", false, false, Kind::AllAnniversaries, BDS::KEY_SORTALLANNIVERS,
             "&Print All Anniversaries", "PrintAllAnniversaries", "\\AllAnniversaries.CSV", anniversaries,
             &Globals::EMAILADDFORALLBIRTHDAYS, "EmailAnniversaries2"},
        };
    }();
    return definitions;
}

const QStringList& BirthdayListDefinition::monthNames() {
    // The command line accepts these names for --month, compared without regard to case.
    static const QStringList names = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return names;
}

const BirthdayListDefinition* BirthdayListDefinition::find(const QString& procedure) {
    for (const BirthdayListDefinition& s : all())
        if (s.procedure == procedure) return &s;
    return nullptr;
}

Cond BirthdayList::monthFilter(const BirthdayListDefinition& definition, const QString& m) {
    // Only month lists get a condition. For example, BirtDaysAfterSelection with "Mar" keeps the
    // rows whose BornMonth is "Mar".
    return definition.byMonth ? Cond::eq(month(definition), m) : Cond();
}

BrowseDefinition BirthdayList::definitionFor(const BirthdayListDefinition& definition, const QString& m) {
    BrowseDefinition d;
    d.procedure = definition.procedure;
    d.title = definition.title;
    d.listName = QStringLiteral("Browsing the BirtDays file");
    d.table = TableId::BIRTDAYS;
    // One tab, sorted by the definition's key under a surname caption and filtered by month;
    // count() reads this same filter back, so the count matches the rows shown.
    d.tabs = {{QStringLiteral("&By Parishioner Surname"), {}, definition.key, monthFilter(definition, m)}};
    d.columns = {{BDS::Surname, QStringLiteral("Surname"), QStringLiteral("@s20")},
                 {BDS::FirstName, QStringLiteral("First Name"), QStringLiteral("@s20")},
                 {dayMonth(definition), definition.birthdays ? QStringLiteral("Born") : QStringLiteral("Anniversary"), QStringLiteral("@s6")}};
    // The export writes the definition's own file and field order, which can differ from the three
    // columns on screen.
    d.csv = {definition.csvFile, definition.csvFields, {}};
    return d;
}

BirthdayList::BirthdayList(const BirthdayListDefinition& definition, qint64 run, const QString& m, QWidget* parent)
    : BrowseWindow(definitionFor(definition, m), parent), m_definition(definition), m_run(run) {
    resize(620, 560);
    // The window works on the rows of its own run; count() and removeRows() use the same run.
    setRun(run);
    addDetail(QStringLiteral("Tel:"), BDS::TelNumber);
    addDetail(QStringLiteral("Cell:"), BDS::CellNumber);
    addDetail(QStringLiteral("Email:"), BDS::EmailAddress);
    // The shown value is read from m_count, which count() sets.
    m_countField = addDetailValue(QStringLiteral("Records reported"), 10, [this] { return QString::number(m_count); });
    addStandardButton(BrowseAction::Export);
    // Enabled only when the print procedure exists and no printout from this window is running.
    addButton(definition.printCaption, {definition.printCaption}, [this] { print(); },
              [this] { return Procedures::exists(m_definition.printProcedure) && !m_printing; });
    // The highlighted person's greeting. The whole address goes along: the list's global keeps
    // only its first 30 characters, which would address someone else, or no one.
    addProcedureButton(QStringLiteral("&Email"), {QStringLiteral("Email the highlighted person")}, definition.emailProcedure,
                       [this] { return Procedures::Args{{QStringLiteral("address"), current() ? current()->get(BDS::EmailAddress) : QString()}}; },
                       [this] { return current() && !current()->get(BDS::EmailAddress).trimmed().isEmpty(); });
    addStandardButton(BrowseAction::Close);
    // Called last, because it writes into m_countField, which must already exist.
    count();
}

// Removes the rows even when the window goes without a close event.
BirthdayList::~BirthdayList() { removeRows(); }

// Once, when the list closes (or goes without closing, at shutdown). Without a connection there
// is no database left to clean.
void BirthdayList::removeRows() {
    // Both closeEvent() and the destructor call this, so the flag makes the second call do
    // nothing.
    if (m_removed) return;
    m_removed = true;
    // A failed removal is reported and not retried, because m_removed is already set.
    if (Database* db = Database::current()) BASE::context().errors().report(db->removeRun(TableId::BIRTDAYS, m_run));
}

// The list never changes while it is open, so one count serves; a failed count is reported and
// the last one shown stays.
void BirthdayList::count() {
    Status st;
    Database* db = Database::current(&st);
    if (db) {
        // Counts only this window's run, under the tab's month filter; for "Mar" only rows whose
        // month text is "Mar" are counted.
        const qint64 n = Query(*db, TableId::BIRTDAYS).run(m_run).where(definition().tabs.front().filter).count(&st);
        if (st.ok()) m_count = n;
    }
    BASE::context().errors().report(st);
    // The field is rewritten even after a failure, with the last good count, which is 0 before any
    // count succeeds.
    m_countField->setText(QString::number(m_count));
}

// The report reads the rows of this run while it prints; waiting for it keeps them there.
void BirthdayList::print() {
    m_printing = true;
    refreshEnabled();
    // The flag is raised and the buttons refreshed before the start, so the print button is
    // disabled and closeEvent() refuses while the report waits.
    Procedures::start(m_definition.printProcedure, {{Report::Arg::run(), m_run}, {Report::Arg::wait(), true}});
    m_printing = false;
    refreshEnabled();
}

void BirthdayList::closeEvent(QCloseEvent* e) {
    if (m_printing) {
        e->ignore();
        Messages::info(m_definition.title, QStringLiteral("This list is still being printed.|Close the printout first, then the list."));
        return;
    }
    BrowseWindow::closeEvent(e);
    // The rows are removed only after the base class has handled the close.
    removeRows();
}

void BirthdayList::currentChanged() {
    // The e-mail windows address the highlighted person; the address stays after the list closes.
    if (const Record* r = current()) GLO.*m_definition.email = Globals::fit(r->get(BDS::EmailAddress), Globals::EMAILSPECIFIC_width);
}

namespace {

BirthdayList* open(const QString& procedure, qint64 run) {
    const BirthdayListDefinition* definition = BirthdayListDefinition::find(procedure);
    Q_ASSERT(definition);
    // Every list is handed the month in GLO.Month; lists that are not by month get no filter from
    // it.
    auto* list = new BirthdayList(*definition, run, GLO.Month);
    Procedures::show(list);
    return list;
}

// What "vesperon-cli export-csv" does in place of the window's caller: the fill, into a run of
// its own, and for a month list the month given with --month.
BrowseRegistry::Preparation preparation(const BirthdayListDefinition& definition) {
    BrowseRegistry::Preparation p;
    // Only month lists take a "month" option.
    if (definition.byMonth) p.options = QStringList{QStringLiteral("month")};
    // The lambda holds a reference to an element of the static definition table, which outlives
    // any call.
    p.prepare = [&definition](Database& db, const QVariantMap& options, BrowseView& view) {
        if (definition.byMonth) {
            const QString given = options.value(QStringLiteral("month")).toString().trimmed();
            const QStringList& months = BirthdayListDefinition::monthNames();
            // Matching ignores case, but the filter uses the table's spelling, so "mar" filters on
            // "Mar".
            const auto match = std::find_if(months.begin(), months.end(), [&](const QString& m) { return m.compare(given, Qt::CaseInsensitive) == 0; });
            if (match == months.end())
                return Status::error(QStringLiteral("%1 needs --month with one of %2").arg(definition.procedure, months.join(QStringLiteral(", "))), Status::Invalid);
            view.filter = BirthdayList::monthFilter(definition, *match);
        }
        // Each export fills a fresh run, so its rows never mix with another list's.
        view.run = Database::newRunId();
        // No progress callback is passed, so this fill cannot be cancelled; only its status is
        // returned.
        return BirthdayFill::fill(db, definition.fill, view.run).status;
    };
    return p;
}

// Runs once during static initialisation and registers all six definitions.
const bool registered = [] {
    for (const BirthdayListDefinition& s : BirthdayListDefinition::all())
        BrowseRegistry::add(s.procedure, [&s] { return BirthdayList::definitionFor(s, QString()); }, preparation(s));
    return true;
}();

}  // namespace

// Each opener finds its definition by procedure name, shows the list for the run it was given, and
// returns the window.
BirthdayList* DisplayTodaysBirthDays(qint64 run) { return open(QStringLiteral("DisplayTodaysBirthDays"), run); }
BirthdayList* BirtDaysAfterSelection(qint64 run) { return open(QStringLiteral("BirtDaysAfterSelection"), run); }
BirthdayList* DisplayAllBirthDays(qint64 run) { return open(QStringLiteral("DisplayAllBirthDays"), run); }
BirthdayList* DisplayTodaysAnniversaries(qint64 run) { return open(QStringLiteral("DisplayTodaysAnniversaries"), run); }
BirthdayList* AnniversariesAfterSelection(qint64 run) { return open(QStringLiteral("AnniversariesAfterSelection"), run); }
BirthdayList* DisplayAllAnniversaries(qint64 run) { return open(QStringLiteral("DisplayAllAnniversaries"), run); }
