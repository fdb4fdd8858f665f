#pragma once
#include "report/ReportExport.h"
#include "core/Procedures.h"
#include "core/Query.h"
#include "report/ReportLayout.h"
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace Report {

// Rows of a second table joined to each record (godparents to their baptism). A record
// without a match still yields one row, with the joined record blank.
struct Join {
    TableId table;
    KeyRef order;
    std::function<Cond(const Record& parent)> match;
    // Set by on(): the match is one number field of the joined table (first) equal to one of the
    // parent's (second), so a run that knows its records beforehand (totals only) can read the
    // joined rows of them all in one pass.
    std::optional<std::pair<FieldRef, FieldRef>> equal;

    // The rows of joined's table whose joined field equals the parent's field, in order.
    template <class V>
    static Join on(const TypedField<V>& joined, const TypedField<V>& parent, const KeyRef& order) {
        static_assert(!std::is_same_v<V, QString>, "an equality join on numbers or dates");
        Join j{joined.table, order, [joined, parent](const Record& p) { return Cond::eq(joined, p.get(parent)); }, {}};
        j.equal = std::make_pair(FieldRef(joined), FieldRef(parent));
        return j;
    }
};

// All a report adds to the engine: its table, order, filter, parameters, computed strings and
// layout. Reports build one of these; the runner does the rest.
struct ReportDefinition {
    QString name;                      // the mixed-case name: error manager, INI, PDF subject
    TableId table = TableId::PARISHN;
    std::optional<KeyRef> key;
    Cond filter;
    std::optional<Join> join;
    // Set for a report that prints totals per group and no detail lines: it reads one record per
    // distinct value of the field, with the amounts below summed, instead of every row.
    struct Totals {
        FieldRef groupBy;
        std::vector<FieldRef> sums;
    };
    std::optional<Totals> totalsOnly;
    qint64 runId = 0;                  // work tables: the run whose rows are printed
    bool sortChoice = false;           // asks "Sort Report By Surname" / "... By Number"
    std::optional<FieldRef> surnameSort, numberSort;  // the orders the two choices give
    std::optional<FieldRef> sortBy;    // the order chosen
    bool askTarget = true;             // false: straight to the preview with the printer
    QString fixedPdf;                  // set: written straight to this PDF file, no question, no preview
    QString userText;
    // Title strings, computed once when the progress window opens.
    std::function<Status(Database&, ReportContext::Run&)> open;
    // Strings computed for each row before its detail prints.
    std::function<void(ReportContext&)> perRecord;
    // Runs with the finished run's totals just before the preview shows (a check to report).
    std::function<void(const ReportContext::Run&)> beforePreview;
    Layout layout;
};

// The declared spelling of a table's name, as the progress window shows it ("Parishn", "ToDo").
REPORT_EXPORT QString declaredName(TableId t);

// What a report needs from its caller besides the tables; vesperon-cli asks for these.
// OneDate: the start date alone (GLO.StartDate); Unique: the salary row (GLO.UniqueSalaryRecord).
enum Param { NoParam = 0, Number = 1, Ward = 2, DateRange = 4, Month = 8, Bank = 16, OneDate = 32, Unique = 64 };
// Work tables a report prints, filled by its list window before it starts.
// GeneralLedger: the ledger lines of the date range, posted into GLEDGER.
enum class Fill { None, AllBirthdays, TodaysBirthdays, AllAnniversaries, TodaysAnniversaries, GeneralLedger };

struct ReportEntry {
    QString name;
    int params = NoParam;
    Fill fill = Fill::None;
    std::function<ReportDefinition(const Procedures::Args&)> make;
};

namespace Registry {
REPORT_EXPORT void add(ReportEntry e);
REPORT_EXPORT const ReportEntry* find(const QString& name);
REPORT_EXPORT QStringList names();
}

// Keys of Procedures::Args that reports read.
namespace Arg {
inline QString number() { return QStringLiteral("number"); }  // parishioner, sermon number
inline QString ward() { return QStringLiteral("ward"); }      // ward number
inline QString run() { return QStringLiteral("run"); }        // work-table run to print
inline QString bank() { return QStringLiteral("bank"); }      // a bank account's record number
inline QString wait() { return QStringLiteral("wait"); }      // true: the caller waits until the report ends
inline QString opening() { return QStringLiteral("opening"); } // bank balances, in cents
inline QString closing() { return QStringLiteral("closing"); }
}

// Starts a report as a screen would: sort choice, progress window, output choice, preview.
REPORT_EXPORT void startReport(const ReportEntry& e, const Procedures::Args& args);

}  // namespace Report

// Registers a report under its mixed-case name, both as a procedure (menus and buttons) and for
// vesperon-cli.
#define VESPERON_REPORT(Name, params, fill, ...)                                                                  \
    namespace {                                                                                                \
    const bool report_##Name##_registered = [] {                                                               \
        Report::Registry::add(Report::ReportEntry{QStringLiteral(#Name), params, fill, __VA_ARGS__});          \
        Procedures::add(QStringLiteral(#Name), [](const Procedures::Args& a) {                                 \
            if (const Report::ReportEntry* e = Report::Registry::find(QStringLiteral(#Name))) Report::startReport(*e, a); \
        });                                                                                                    \
        return true;                                                                                           \
    }();                                                                                                       \
    }
