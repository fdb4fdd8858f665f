/*
 * Builds a trial balance for a date range without windows. Dates and amounts are checked first,
 * with exit 2, before the data is opened. The ledger then builds rows under a fresh run id, held
 * by a guard that lives to the end of the function. Those rows are printed one line per account,
 * optionally exported to CSV or a spreadsheet, and optionally printed as a report. Every output is
 * written before the check's verdict decides the exit code.
 */
#include "CliCommand.h"
#include "admin/ParishSettings.h"
#include "core/Globals.h"
#include "core/Picture.h"
#include "finance/Ledger.h"
#include "finance/TrialBalanceWindow.h"
#include "report/PdfOutput.h"
#include "report/ReportProcess.h"
#include "report/TextOutput.h"
#include "reports/Scrivel.h"
#include "reports/TrialBalanceCheck.h"
#include "ui/ListExport.h"
#include "ui/DateRangeWindow.h"
#include <QDir>
#include <QRegularExpression>

// vesperon-cli trial-balance: the trial balance of a range without windows, for a month-end
// script. Prints one line per account, the totals and what the check says; exit 0 when the
// books agree with the bank, 3 when they do not.
namespace {

// Reads a date option and writes the "needs" line when it is missing or unreadable.
std::optional<Date> date(const CliArgs& a, const QString& name, QTextStream& err) {
    const auto d = a.date(name);
    if (!d) err << "vesperon-cli: trial-balance needs " << name << " YYYY/MM/DD\n";
    return d;
}

std::optional<Money> amount(const CliArgs& a, const QString& name, QTextStream& err) {
    // Accepts an optional minus sign, 1 to 11 whole digits and up to 2 decimals. For example,
    // "1234.5" and "-12.50" pass, while "1,234.56", ".5" and "12.345" do not.
    static const QRegularExpression plain(QStringLiteral("^-?[0-9]{1,11}(\\.[0-9]{1,2})?$"));
    const auto v = a.option(name);
    if (!v || !plain.match(*v).hasMatch()) {
        err << "vesperon-cli: trial-balance needs " << name << " as an amount like 1234.56 or -12.50"
            << (v ? QStringLiteral(", not \"%1\"").arg(*v) : QString()) << "\n";
        return std::nullopt;
    }
    // Money::parse sees only text that already matched the pattern.
    return Money::parse(*v);
}

int runTrialBalance(const CliArgs& a, QTextStream& out, QTextStream& err) {
    Scrivel::INIT(nullptr, nullptr);
    if (a.positional().size() != 1) {
        err << Cli::usagePrefix() << "trial-balance --start D --end D --opening X --closing Y [--csv FILE] [--xlsx FILE] [--pdf FILE | --text FILE]\n";
        return 2;
    }
    const auto start = date(a, QStringLiteral("--start"), err);
    if (!start) return 2;
    const auto end = date(a, QStringLiteral("--end"), err);
    if (!end) return 2;
    // The same check as the date-range windows make.
    if (const DateRangeWindow::Problem p = DateRangeWindow::check(*start, *end); p != DateRangeWindow::Problem::None) {
        err << "vesperon-cli: " << DateRangeWindow::problemText(p) << "\n";
        return 2;
    }
    const auto opening = amount(a, QStringLiteral("--opening"), err);
    if (!opening) return 2;
    const auto closing = amount(a, QStringLiteral("--closing"), err);
    if (!closing) return 2;
    const auto pdf = a.option(QStringLiteral("--pdf"));
    const auto text = a.option(QStringLiteral("--text"));
    // Refused before the data is opened. Giving both --csv and --xlsx is allowed.
    if (pdf && text) {
        err << "vesperon-cli: give either --pdf FILE or --text FILE, not both\n";
        return 2;
    }

    Database* db = Cli::open(a, err);
    if (!db) return 1;
    Status st = ParishSettings::copyToGlobals(*db);
    if (!st.ok()) {
        err << "vesperon-cli: " << st.message() << "\n";
        return 1;
    }
    GLO.StartDate = *start;
    GLO.EndDate = *end;
    const qint64 run = Database::newRunId();
    // The guard is held until the function returns, so its lifetime covers the build, the exports
    // and the printout.
    Ledger::RunGuard guard(*db, run);
    const Ledger::Result built = Ledger::buildTrialBalance(*db, run, *start, *end);
    if (!built.status.ok()) {
        err << "vesperon-cli: " << built.status.message() << "\n";
        return 1;
    }

    const Ledger::Totals totals = Ledger::totals(*db, run, &st);
    if (!st.ok()) {
        err << "vesperon-cli: " << st.message() << "\n";
        return 1;
    }
    // One picture formats every debit and credit column, and the totals line as well.
    const Picture money(QStringLiteral("@n-14.2"));
    st = Query(*db, TableId::TBTPS).run(run).orderBy(TBT::KEYGLCODE).forEach([&](const Record& r) {
        // The code is padded to 7 characters, then 2 spaces, then the description to 45, which
        // puts the amounts at column 54. The "Totals:" label is padded to the same 54 so its
        // figures line up.
        out << r.get(TBT::GLCode).leftJustified(7) << "  " << r.get(TBT::GLCodeAndDescription).leftJustified(45) << money.formatMoney(r.get(TBT::Debit))
            << money.formatMoney(r.get(TBT::Credit)) << "\n";
        return true;
    });
    if (!st.ok()) {
        err << "vesperon-cli: " << st.message() << "\n";
        return 1;
    }
    out << QStringLiteral("Totals:").leftJustified(54) << money.formatMoney(totals.debit) << money.formatMoney(totals.credit) << "\n";
    // The argument order is opening, closing, credit total, debit total.
    const TrialBalanceCheck check{*opening, *closing, totals.credit, totals.debit};

    // The browse's exports of the balance, as its window's buttons write them.
    for (const auto& [option, format] : {std::pair{QStringLiteral("--csv"), ExportFormat::Csv}, std::pair{QStringLiteral("--xlsx"), ExportFormat::Spreadsheet}}) {
        const auto file = a.option(option);
        if (!file) continue;
        const BrowseDefinition def = TrialBalanceWindow::definition();
        // Uses the window's first tab, narrowed to this command's rows through view.run.
        BrowseView view = BrowseView::ofTab(def.table, def.tabs.front());
        view.run = run;
        const std::unique_ptr<ListExport> writer = ListExport::make(format, view, def);
        st = writer->start(*file);
        bool finished = false;
        while (st.ok() && !finished) st = writer->writeBatch(1000, &finished);
        if (st.ok()) st = writer->finish();
        if (!st.ok()) {
            err << "vesperon-cli: " << st.message() << "\n";
            return 1;
        }
    }
    if (pdf || text) {
        const Report::ReportEntry* entry = Report::Registry::find(QStringLiteral("PrintTrialBalancexx"));
        if (!entry) {
            err << "vesperon-cli: the trial-balance printout is not part of this installation\n";
            return 1;
        }
        Report::ReportDefinition definition = entry->make(
            {{Report::Arg::run(), run}, {Report::Arg::opening(), opening->cents()}, {Report::Arg::closing(), closing->cents()}});
        std::unique_ptr<Report::PageSink> sink;
        if (pdf) sink = std::make_unique<Report::PdfOutput>(*pdf);
        else sink = std::make_unique<Report::TextOutput>(*text);
        st = Report::ReportProcess::run(definition, *db, *sink);
        if (!st.ok()) {
            err << "vesperon-cli: " << st.message() << "\n";
            return 1;
        }
    }
    // The check's text separates its lines with '|'. Each one becomes a newline here.
    out << check.caption() << ": " << check.text().replace(QLatin1Char('|'), QLatin1Char('\n')) << "\n";
    return check.balances() ? 0 : 3;
}

}  // namespace

VESPERON_CLI_COMMAND(trialBalance, QStringLiteral("trial-balance"),
                     QStringLiteral("trial-balance --start YYYY/MM/DD --end YYYY/MM/DD --opening X --closing Y [--csv FILE] [--xlsx FILE] [--pdf FILE | --text FILE]"),
                     runTrialBalance,
                     {Cli::date("--start"), Cli::date("--end"), Cli::text("--opening", "X"), Cli::text("--closing", "Y"), Cli::text("--csv", "FILE"),
                      Cli::text("--xlsx", "FILE"), Cli::text("--pdf", "FILE"), Cli::text("--text", "FILE")})
