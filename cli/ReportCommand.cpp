#include "CliCommand.h"
#include "core/Globals.h"
#include "core/Picture.h"
#include "admin/ParishSettings.h"
#include "finance/Ledger.h"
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

std::optional<Date> dateOption(const CliArgs& a, const QString& name, QTextStream& err) {
    const auto v = a.option(name);
    if (!v) {
        err << "vesperon-cli: this report needs " << name << " YYYY/MM/DD\n";
        return std::nullopt;
    }
    const auto d = Picture(QStringLiteral("@d10")).parseDate(*v);
    if (!d || d->isNull()) {
        err << "vesperon-cli: " << name << " needs a date as YYYY/MM/DD, not \"" << *v << "\"\n";
        return std::nullopt;
    }
    return d;
}

std::optional<BirthdayFill::Kind> fillKind(Fill f) {
    switch (f) {
    case Fill::AllBirthdays: return BirthdayFill::Kind::AllBirthDays;
    case Fill::TodaysBirthdays: return BirthdayFill::Kind::TodaysBirthDays;
    case Fill::AllAnniversaries: return BirthdayFill::Kind::AllAnniversaries;
    case Fill::TodaysAnniversaries: return BirthdayFill::Kind::TodaysAnniversaries;
    case Fill::None:
    case Fill::GeneralLedger: break;
    }
    return std::nullopt;
}

int runReport(const CliArgs& a, QTextStream& out, QTextStream& err) {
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

    Procedures::Args args;
    if (entry->params & Number) {
        const auto v = a.option(QStringLiteral("--number"));
        bool ok = false;
        const qint64 n = v ? v->toLongLong(&ok) : 0;
        if (!ok) {
            err << "vesperon-cli: " << name << " needs --number N (a whole number)\n";
            return 2;
        }
        // The number is the parameter, or the global that the report's screen sets.
        args.insert(Arg::number(), n);
        GLO.ConfirmationNumber = n;
        GLO.LetterNumber = n;
    }
    if (entry->params & Ward) {
        const auto v = a.option(QStringLiteral("--ward"));
        bool ok = false;
        const int n = v ? v->toInt(&ok) : -1;
        if (!ok || n < 0 || n > 255) {
            err << "vesperon-cli: " << name << " needs --ward N (0 to 255)\n";
            return 2;
        }
        args.insert(Arg::ward(), n);
    }
    if (entry->params & DateRange) {
        const auto start = dateOption(a, QStringLiteral("--start"), err);
        if (!start) return 2;
        const auto end = dateOption(a, QStringLiteral("--end"), err);
        if (!end) return 2;
        if (*end < *start) {
            err << "vesperon-cli: the start date cannot be later than the end date\n";
            return 2;
        }
        GLO.StartDate = *start;
        GLO.EndDate = *end;
    }
    if (entry->params & Month) {
        const auto m = a.option(QStringLiteral("--month"));
        if (!m || m->isEmpty()) {
            err << "vesperon-cli: " << name << " needs --month Mon (Jan to Dec)\n";
            return 2;
        }
        GLO_SET(Month, *m);
    }

    Database* db = Cli::open(a, err);
    if (!db) return 1;
    Status st = ParishSettings::copyToGlobals(*db);
    if (!st.ok()) {
        err << "vesperon-cli: " << st.message() << "\n";
        return 1;
    }

    // Lists over the birthday work table are filled first, as their window does.
    qint64 run = 0;
    if (const auto kind = fillKind(entry->fill)) {
        run = Database::newRunId();
        const BirthdayFill::Result r = BirthdayFill::fill(*db, *kind, run);
        if (!r.status.ok()) {
            err << "vesperon-cli: " << r.status.message() << "\n";
            return 1;
        }
        args.insert(Arg::run(), run);
    }
    struct RunCleanup {
        Database* db;
        qint64 run;
        ~RunCleanup() { if (run) db->removeRun(TableId::BIRTDAYS, run); }
    } cleanup{db, run};
    // The general ledger prints the lines of the range posted into a run of its own, removed
    // however the printing ends.
    std::optional<Ledger::RunGuard> ledger;
    if (entry->fill == Fill::GeneralLedger) {
        ledger.emplace(*db, Database::newRunId());
        const Ledger::Result r = Ledger::post(*db, ledger->run(), GLO.StartDate, GLO.EndDate, Ledger::Order::IncomeFirst);
        if (!r.status.ok()) {
            err << "vesperon-cli: " << r.status.message() << "\n";
            return 1;
        }
        args.insert(Arg::run(), ledger->run());
    }

    ReportDefinition definition = entry->make(args);
    if (const auto sort = a.option(QStringLiteral("--sort"))) {
        if (!definition.sortChoice) {
            err << "vesperon-cli: " << name << " has no choice of order\n";
            return 2;
        }
        if (*sort == QLatin1String("surname")) definition.sortBy = definition.surnameSort;
        else if (*sort == QLatin1String("number")) definition.sortBy = definition.numberSort;
        else {
            err << "vesperon-cli: --sort is surname or number, not \"" << *sort << "\"\n";
            return 2;
        }
    }

    const auto pdf = a.option(QStringLiteral("--pdf"));
    const auto text = a.option(QStringLiteral("--text"));
    QString file;
    std::unique_ptr<PageSink> sink;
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
    if (!QFileInfo::exists(file)) {
        out << name << ": nothing to print, no file written\n";
        return 0;
    }
    out << QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()) << "\n";
    return 0;
}

}  // namespace

VESPERON_CLI_COMMAND(report, QStringLiteral("report"),
                     QStringLiteral("report NAME [--number N] [--ward N] [--start YYYY/MM/DD --end YYYY/MM/DD] [--month Mon] "
                                    "[--sort surname|number] (--pdf FILE | --text FILE)"),
                     runReport)
