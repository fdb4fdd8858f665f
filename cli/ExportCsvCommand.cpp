/*
 * Registers the export-csv and export-xlsx commands, which differ only in the ExportFormat they
 * pass to runExport. runExport checks the arguments in a fixed order: the procedure, the tab,
 * --out, and then any option the browse does not accept. It then opens the database, runs the
 * browse's preparation if it has one, and streams the view's rows through a ListExport writer. A
 * preparation can leave a run in a work table, and that run is removed after the export, whether
 * the export succeeds or fails.
 */
#include "CliCommand.h"
#include "core/Database.h"
#include "registers/Corvane.h"
#include "ui/BrowseRegistry.h"
#include "ui/ListExport.h"

namespace {

// The browses live in the records-and-forms library and join the registry when it loads;
// naming the library here keeps the linker from leaving it out.
void loadBrowses() { Corvane::context(); }

// export-csv and export-xlsx: the same options, the same records; only the file differs.
int runExport(ExportFormat format, const CliArgs& a, QTextStream& out, QTextStream& err) {
    const QStringList& p = a.positional();
    loadBrowses();
    // Built from the command word actually typed, so one usage line serves both export-csv and
    // export-xlsx.
    const QString usage = Cli::usagePrefix() + p.value(0) + QStringLiteral(" PROCEDURE [--tab \"TAB\"] [--month Mon] --out FILE");
    // Exactly the command word and the procedure; for example "export-csv PROCEDURE" gives two
    // positionals.
    if (p.size() != 2) {
        err << usage << "\n";
        return 2;
    }
    const std::optional<BrowseDefinition> def = BrowseRegistry::find(p[1]);
    if (!def) {
        err << "vesperon-cli: no browse \"" << p[1] << "\" exports to " << (format == ExportFormat::Csv ? "CSV" : "a spreadsheet") << "; known: " << BrowseRegistry::names().join(QStringLiteral(", ")) << "\n";
        return 2;
    }
    // Without --tab the first tab is exported.
    int tab = 0;
    if (const auto name = a.option(QStringLiteral("--tab"))) {
        // A negative index means no tab matched; the error then lists each tab's caption as
        // plainCaption shows it.
        tab = def->tabIndex(*name);
        if (tab < 0) {
            QStringList tabs;
            for (const BrowseTab& t : def->tabs) tabs << BrowseDefinition::plainCaption(t.caption);
            err << "vesperon-cli: " << def->procedure << " has no tab \"" << *name << "\"; tabs: " << tabs.join(QStringLiteral(", ")) << "\n";
            return 2;
        }
    }
    const auto file = a.option(QStringLiteral("--out"));
    // An empty --out "" counts as missing and gets the usage line.
    if (!file || file->isEmpty()) {
        err << usage << "\n";
        return 2;
    }
    // An option the browse does not use is refused, not ignored; those of every command stay taken.
    const BrowseRegistry::Preparation* prep = BrowseRegistry::preparation(p[1]);
    QStringList everyBrowse = {QStringLiteral("--out"), QStringLiteral("--tab")};
    for (const CliOption& o : Cli::globalOptions()) everyBrowse << o.name;
    for (const QString& given : a.given()) {
        // given.mid(2) drops the leading "--", because the preparation names its options without
        // dashes. A browse with no preparation accepts only --out, --tab and the global options,
        // so --month is refused for it.
        if (!everyBrowse.contains(given) && !(prep && prep->options.contains(given.mid(2)))) {
            err << "vesperon-cli: " << def->procedure << " takes no " << given << "\n";
            return 2;
        }
    }
    // A browse over a work table has its rows made first, as its window's caller would; the
    // others only read.
    Database* db = Cli::open(a, err, prep ? Cli::Access::ReadWrite : Cli::Access::ReadOnly);
    if (!db) return 1;
    BrowseView view = BrowseView::ofTab(def->table, def->tabs[size_t(tab)]);
    if (prep) {
        QVariantMap options;
        for (const QString& name : prep->options)
            if (const auto v = a.option(QStringLiteral("--") + name)) options.insert(name, *v);
        const Status st = prep->prepare(*db, options, view);
        if (!st.ok()) {
            err << "vesperon-cli: " << st.message() << "\n";
            // The preparation may already have made a run before it failed. A failure to remove
            // that run is reported too, but the exit code still comes from the preparation's
            // status.
            if (view.run)
                if (const Status removed = db->removeRun(view.table, view.run); !removed.ok()) err << "vesperon-cli: " << removed.message() << "\n";
            // Status::Invalid counts as a usage error and exits with 2; any other failure exits
            // with 1.
            return st.code() == Status::Invalid ? 2 : 1;
        }
    }
    const std::unique_ptr<ListExport> writer = ListExport::make(format, view, *def);
    Status st = writer->start(*file);
    bool finished = false;
    while (st.ok() && !finished) st = writer->writeBatch(1000, &finished);
    if (st.ok()) st = writer->finish();
    // The run is removed whatever happened to the export. A removal failure replaces the status
    // only when it was still ok, so the first error is the one reported.
    if (view.run) {
        const Status removed = db->removeRun(view.table, view.run);
        if (st.ok()) st = removed;
    }
    if (!st.ok()) {
        err << "vesperon-cli: " << st.message() << "\n";
        return 1;
    }
    out << writer->written() << " Records Exported to " << *file << "\n";
    return 0;
}

}  // namespace

VESPERON_CLI_COMMAND(exportCsv, QStringLiteral("export-csv"), QStringLiteral("export-csv PROCEDURE [--tab \"TAB\"] [--month Mon] --out FILE   a browse's records as its \"Export to CSV\" writes them (--month: the birthday and anniversary month lists)"),
                     [](const CliArgs& a, QTextStream& out, QTextStream& err) { return runExport(ExportFormat::Csv, a, out, err); },
                     {Cli::text("--out", "FILE"), Cli::text("--tab", "TAB"), Cli::choice("--month", Cli::months())})
VESPERON_CLI_COMMAND(exportXlsx, QStringLiteral("export-xlsx"), QStringLiteral("export-xlsx PROCEDURE [--tab \"TAB\"] [--month Mon] --out FILE  the same records as a spreadsheet, as its \"Export to Spreadsheet\" writes them"),
                     [](const CliArgs& a, QTextStream& out, QTextStream& err) { return runExport(ExportFormat::Spreadsheet, a, out, err); },
                     {Cli::text("--out", "FILE"), Cli::text("--tab", "TAB"), Cli::choice("--month", Cli::months())})
