/*
 * Prints one named report from the command line into a PDF or text file. The report is looked up
 * in the registry, and every option given is checked against the ones its declared parameters
 * allow. Each parameter is then read into the procedure arguments or into the globals its window
 * would set. The data is opened read-write only for birthday lists, which fill a work table under
 * a fresh run id that is removed on every later return. Exit code 2 marks a usage problem, 1 a
 * failure, and 0 success, which includes a report that printed nothing.
 */
#include "CliCommand.h"
#include "core/Globals.h"
#include "core/Query.h"
#include "admin/ParishSettings.h"
#include "greetings/BirthdayFill.h"
#include "report/PdfOutput.h"
#include "report/ReportProcess.h"
#include "report/TextOutput.h"
#include "reports/Scrivel.h"
#include <QDir>

// vesperon-cli report NAME: prints one report to a PDF or text file without windows, with the
// parameters its selection window would have set.
namespace {

using namespace Report;

// The options a report takes besides the output ones, by the parameters it declares. A new
// parameter is one row here and its reading in runReport.
struct ReportOptions {
    // A single parameter bit, tested against a report's params mask with &.
    int param;
    QList<CliOption> options;
};

// Built once, on the first call, and shared by allOptions and optionsOf.
const QList<ReportOptions>& perReport() {
    static const QList<ReportOptions> all = {
        {Number, {Cli::whole("--number", 1)}},
        {Ward, {Cli::whole("--ward", 0, 255)}},
        {DateRange, {Cli::date("--start"), Cli::date("--end")}},
        {Month, {Cli::choice("--month", Cli::months())}},
    };
    return all;
}

// Taken by every report: the order and the file.
QList<CliOption> outputOptions() { return {Cli::choice("--sort", {"surname", "number"}), Cli::text("--pdf", "FILE"), Cli::text("--text", "FILE")}; }

// The union of the output options and every report's options, with the first option of each name
// kept and later ones of the same name skipped. The command is registered with this union so that
// the parser accepts any report's option. runReport then narrows the list to the report actually
// named.
QList<CliOption> allOptions() {
    QList<CliOption> all = outputOptions();
    for (const ReportOptions& r : perReport())
        for (const CliOption& o : r.options)
            if (std::none_of(all.begin(), all.end(), [&](const CliOption& x) { return x.name == o.name; })) all << o;
    return all;
}

QStringList optionsOf(const ReportEntry& e) {
    QStringList names;
    for (const CliOption& o : outputOptions()) names << o.name;
    for (const CliOption& o : Cli::globalOptions()) names << o.name;
    for (const ReportOptions& r : perReport())
        if (e.params & r.param)
            for (const CliOption& o : r.options) names << o.name;
    return names;
}

// The option's value, or a line saying that the report needs it.
template <typename T>
std::optional<T> required(const std::optional<T>& v, const QString& report, const QString& what, QTextStream& err) {
    // Returns v unchanged, so the caller tests the result and stops with exit 2 after the message
    // has been written.
    if (!v) err << "vesperon-cli: " << report << " needs " << what << "\n";
    return v;
}

// Each birthday or anniversary list maps to its fill kind. Fill::None maps to nullopt, which keeps
// the database read-only and skips the work-table fill.
std::optional<BirthdayFill::Kind> fillKind(Fill f) {
    switch (f) {
    case Fill::AllBirthdays: return BirthdayFill::Kind::AllBirthDays;
    case Fill::TodaysBirthdays: return BirthdayFill::Kind::TodaysBirthDays;
    case Fill::AllAnniversaries: return BirthdayFill::Kind::AllAnniversaries;
    case Fill::TodaysAnniversaries: return BirthdayFill::Kind::TodaysAnniversaries;
    case Fill::None: break;
    }
    return std::nullopt;
}

int runReport(const CliArgs& a, QTextStream& out, QTextStream& err) {
    // Called before anything else, including the usage checks.
    Scrivel::INIT(nullptr, nullptr);
    const QString name = a.positional().value(1);
    if (name.isEmpty()) {
        err << "vesperon-cli: report needs a report name, one of: " << Registry::names().join(QStringLiteral(", ")) << "\n";
        return 2;
    }
    const ReportEntry* entry = Registry::find(name);
    if (!entry) {
        err << "vesperon-cli: unknown report \"" << name << "\"; the reports are: " << Registry::names().join(QStringLiteral(", ")) << "\n";
        return 2;
    }

    const QStringList takes = optionsOf(*entry);
    // The run stops at the first option given that this report does not take.
    for (const QString& given : a.given()) {
        if (!takes.contains(given)) {
            err << "vesperon-cli: " << name << " takes no " << given << "\n";
            return 2;
        }
    }

    Procedures::Args args;
    if (entry->params & Number) {
        const auto n = required(a.whole(QStringLiteral("--number")), name, QStringLiteral("--number N"), err);
        if (!n) return 2;
        // The number is the parameter, or the global that the report's screen sets.
        args.insert(Arg::number(), *n);
        // Both globals get the same number, whichever of them the report reads.
        GLO.ConfirmationNumber = *n;
        GLO.LetterNumber = *n;
    }
    if (entry->params & Ward) {
        const auto n = required(a.whole(QStringLiteral("--ward")), name, QStringLiteral("--ward N (0 to 255)"), err);
        if (!n) return 2;
        // The --ward option is declared with a range of 0 to 255, so the narrowing to int cannot
        // lose digits.
        args.insert(Arg::ward(), int(*n));
    }
    if (entry->params & DateRange) {
        const auto start = required(a.date(QStringLiteral("--start")), name, QStringLiteral("--start YYYY/MM/DD"), err);
        if (!start) return 2;
        const auto end = required(a.date(QStringLiteral("--end")), name, QStringLiteral("--end YYYY/MM/DD"), err);
        if (!end) return 2;
        // Equal dates are accepted, giving a range of one day.
        if (*end < *start) {
            err << "vesperon-cli: the start date cannot be later than the end date\n";
            return 2;
        }
        GLO.StartDate = *start;
        GLO.EndDate = *end;
    }
    if (entry->params & Month) {
        const auto m = required(a.option(QStringLiteral("--month")), name, QStringLiteral("--month Mon (Jan to Dec)"), err);
        if (!m) return 2;
        GLO_SET(Month, *m);
    }

    // Only the lists over the birthday work table write (their run's rows); the rest read.
    const std::optional<BirthdayFill::Kind> kind = fillKind(entry->fill);
    Database* db = Cli::open(a, err, kind ? Cli::Access::ReadWrite : Cli::Access::ReadOnly);
    if (!db) return 1;
    // The parish settings are copied into the globals only after a successful open, and before
    // anything is filled or printed.
    Status st = ParishSettings::copyToGlobals(*db);
    if (!st.ok()) {
        err << "vesperon-cli: " << st.message() << "\n";
        return 1;
    }

    // Lists over the birthday work table are filled first, as their window does.
    qint64 run = 0;
    if (kind) {
        // A fresh run id tags this command's rows in the work table. The report is given the same
        // id through Arg::run so that it reads only those rows.
        run = Database::newRunId();
        const BirthdayFill::Result r = BirthdayFill::fill(*db, *kind, run);
        if (!r.status.ok()) {
            err << "vesperon-cli: " << r.status.message() << "\n";
            return 1;
        }
        args.insert(Arg::run(), run);
    }
    // Declared after the fill succeeds, so its destructor runs on every return below. A run of 0
    // means nothing was filled, and nothing is removed.
    struct RunCleanup {
        Database* db;
        qint64 run;
        QTextStream& err;
        ~RunCleanup() {
            if (!run) return;
            // Rows left here are removed by the next program to start; say so, but the report stands.
            if (const Status st = db->removeRun(TableId::BIRTDAYS, run); !st.ok()) err << "vesperon-cli: " << st.message() << "\n";
        }
    } cleanup{db, run, err};

    ReportDefinition definition = entry->make(args);
    // A report of one record by its number prints nothing useful for a number nobody has.
    if (entry->params & Number) {
        // The count uses the same table and filter the report will print from, so a count of 0
        // means an empty printout. The shared st is reused for this call.
        const qint64 found = Query(*db, definition.table).where(definition.filter).count(&st);
        if (!st.ok()) {
            err << "vesperon-cli: " << st.message() << "\n";
            return 1;
        }
        if (found == 0) {
            err << "vesperon-cli: " << name << ": there is no record number " << *a.whole(QStringLiteral("--number")) << "; nothing was written\n";
            return 1;
        }
    }
    if (const auto sort = a.option(QStringLiteral("--sort"))) {
        // The --sort option is refused for a report without a choice of order, rather than
        // ignored. Any other value than "surname" selects the number order.
        if (!definition.sortChoice) {
            err << "vesperon-cli: " << name << " has no choice of order\n";
            return 2;
        }
        definition.sortBy = *sort == QLatin1String("surname") ? definition.surnameSort : definition.numberSort;
    }

    const auto pdf = a.option(QStringLiteral("--pdf"));
    const auto text = a.option(QStringLiteral("--text"));
    QString file;
    std::unique_ptr<PageSink> sink;
    // A report with a fixed PDF file always writes there, and --pdf and --text are then ignored,
    // even when both are given.
    if (!definition.fixedPdf.isEmpty()) {
        file = definition.fixedPdf;
        sink = std::make_unique<PdfOutput>(file);
    } else if (pdf && text) {
        err << "vesperon-cli: give either --pdf FILE or --text FILE, not both\n";
        return 2;
    } else if (pdf) {
        file = *pdf;
        sink = std::make_unique<PdfOutput>(file);
    } else if (text) {
        file = *text;
        sink = std::make_unique<TextOutput>(file);
    } else {
        err << "vesperon-cli: " << name << " needs --pdf FILE or --text FILE\n";
        return 2;
    }
    st = ReportProcess::run(definition, *db, *sink);
    if (!st.ok()) {
        err << "vesperon-cli: " << st.message() << "\n";
        return 1;
    }
    // The sink leaves no file when the report produced no pages. This case is still reported as
    // success, exit 0.
    if (!QFileInfo::exists(file)) {
        out << name << ": nothing to print, no file written\n";
        return 0;
    }
    // The absolute path in native separators is printed on standard output, so a script can pick
    // the file up.
    out << QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()) << "\n";
    return 0;
}

}  // namespace

VESPERON_CLI_COMMAND(report, QStringLiteral("report"),
                     QStringLiteral("report NAME [--number N] [--ward N] [--start YYYY/MM/DD --end YYYY/MM/DD] [--month Mon] "
                                    "[--sort surname|number] (--pdf FILE | --text FILE)"),
                     runReport, allOptions())
