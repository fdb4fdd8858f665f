/*
 * Implements import-csv in three modes. --undo BATCH removes the rows of an earlier load, and
 * --fields TABLE lists a table's fields. Otherwise TABLE and FILE load rows through CsvImport,
 * which is configured from the options before it runs. The file and the --map headings are read
 * before the database is opened. After the run, the findings are shown capped at kShownProblems,
 * the full list goes to --report when given, and only then is the run's own status checked.
 */
#include "CliCommand.h"
#include "core/CsvImport.h"
#include "core/Database.h"
#include "core/ImportBatch.h"
#include "core/SafeFile.h"
#include <QFile>

namespace {

// Enough on the screen to find and mend a file; --report writes every line.
constexpr int kShownProblems = 100;

// The continuation lines are indented so they line up under the usage prefix.
const QString kUsage = QStringLiteral(
    "import-csv [--dry-run] [--map FILE] [--decimal-comma | --decimal-point] [--separator comma|semicolon|tab] [--report FILE] TABLE FILE\n"
    "       import-csv --fields TABLE\n"
    "       import-csv --undo BATCH");

// Returns null after printing the allowed tables, both for an unknown name and for a table
// CsvImport does not allow.
const TableDef* importable(const QString& name, QTextStream& err) {
    const TableDef* t = Catalogue::find(name);
    if (!t || !CsvImport::allowed(t->id)) {
        err << "vesperon-cli: rows can be loaded into " << CsvImport::allowedNames().join(QStringLiteral(", ")) << ", not \"" << name << "\"\n";
        return nullptr;
    }
    return t;
}

// Writes one line per finding through SafeFile, discarding the file instead of committing it if
// the stream failed.
Status writeReport(const QString& target, const QStringList& lines) {
    SafeFile file(target);
    Status st = file.open();
    if (!st.ok()) return st;
    QTextStream out(&file.file());
    for (const QString& line : lines) out << line << '\n';
    out.flush();
    if (out.status() != QTextStream::Ok) {
        file.discard();
        return Status::error(QStringLiteral("it could not be written"));
    }
    return file.commit();
}

// Opened with the default access, because undoing deletes rows. On failure, the lines undo
// collected in changed are listed under the error.
int undo(const CliArgs& a, qint64 batch, QTextStream& out, QTextStream& err) {
    Database* db = Cli::open(a, err);
    if (!db) return 1;
    ImportBatch::Undone undone;
    const Status st = ImportBatch::undo(*db, batch, &undone);
    if (!st.ok()) {
        err << "vesperon-cli: " << st.message() << "\n";
        // Printed only on failure, below the error message.
        for (const QString& line : std::as_const(undone.changed)) err << "  " << line << "\n";
        return 1;
    }
    out << "removed the " << undone.removed << " rows import " << batch << " loaded into " << undone.table << "\n";
    return 0;
}

int runImport(const CliArgs& a, QTextStream& out, QTextStream& err) {
    const QStringList& p = a.positional();
    // --undo is checked first, so it takes precedence over --fields and over loading.
    if (const auto batch = a.whole(QStringLiteral("--undo"))) {
        if (p.size() != 1) {
            err << Cli::usagePrefix() << kUsage << "\n";
            return 2;
        }
        return undo(a, *batch, out, err);
    }
    if (a.flag(QStringLiteral("--fields"))) {
        // "import-csv --fields TABLE" gives exactly two positionals.
        if (p.size() != 2) {
            err << Cli::usagePrefix() << kUsage << "\n";
            return 2;
        }
        const TableDef* t = importable(p[1], err);
        if (!t) return 2;
        for (const QString& line : CsvImport::fieldList(t->id)) out << line << "\n";
        return 0;
    }
    // A load needs the command word, TABLE and FILE.
    if (p.size() != 3) {
        err << Cli::usagePrefix() << kUsage << "\n";
        return 2;
    }
    if (a.flag(QStringLiteral("--decimal-comma")) && a.flag(QStringLiteral("--decimal-point"))) {
        err << "vesperon-cli: a file uses either the decimal comma or the decimal point, not both\n";
        return 2;
    }
    const TableDef* t = importable(p[1], err);
    if (!t) return 2;
    // The file is opened before the database, so an unreadable file is reported without opening
    // it.
    QFile file(p[2]);
    if (!file.open(QIODevice::ReadOnly)) {
        err << "vesperon-cli: " << p[2] << " cannot be opened: " << file.errorString() << "\n";
        return 1;
    }
    CsvImport import(t->id);
    import.setDryRun(a.flag(QStringLiteral("--dry-run")));
    import.setSource(p[2]);
    // When neither flag is given, no decimal mark is set here.
    if (a.flag(QStringLiteral("--decimal-comma"))) import.setDecimalMark(Money::DecimalMark::Comma);
    if (a.flag(QStringLiteral("--decimal-point"))) import.setDecimalMark(Money::DecimalMark::Point);
    if (const auto sep = a.option(QStringLiteral("--separator")))
        import.setSeparator(*sep == QLatin1String("semicolon") ? QLatin1Char(';') : *sep == QLatin1String("tab") ? QLatin1Char('\t') : QLatin1Char(','));
    if (const auto map = a.option(QStringLiteral("--map"))) {
        QHash<QString, QString> headings;
        if (const Status read = CsvImport::readHeadings(*map, &headings); !read.ok()) {
            err << "vesperon-cli: " << read.message() << "\n";
            return 1;
        }
        import.setHeadings(headings);
    }
    Database* db = Cli::open(a, err);
    if (!db) return 1;
    // The status is kept but checked only after the findings and the report are handled.
    const Status st = import.run(*db, file);
    const auto report = a.option(QStringLiteral("--report"));
    QStringList shown = import.findings(kShownProblems);
    // The hint is added only when there is no --report and the problems exceed the cap; for
    // example, 250 problems give 100 lines plus the hint.
    if (!report && import.problems().size() > kShownProblems) shown << QStringLiteral("(--report FILE writes every line)");
    for (const QString& line : std::as_const(shown)) (line.startsWith(QLatin1String("line ")) ? err << p[2] << ": " : err) << line << "\n";
    if (report) {
        // A report that cannot be written ends the command with exit 1 before the load's status is
        // looked at.
        if (const Status written = writeReport(*report, import.findings()); !written.ok()) {
            err << "vesperon-cli: the report " << *report << " was not written: " << written.message() << "\n";
            return 1;
        }
    }
    if (!st.ok()) {
        err << "vesperon-cli: " << st.message() << "\n";
        return 1;
    }
    const QString separated = QStringLiteral("fields separated by %1s").arg(CsvImport::separatorName(import.separator()));
    // A dry run says what would load. Batch 0 gets no undo hint; any other batch number is printed
    // with the command that removes it.
    if (import.dryRun())
        out << "would load " << import.loaded() << " rows into " << t->name << " (" << separated << "); nothing was changed (dry run)\n";
    else if (import.batch() == 0)
        out << "loaded " << import.loaded() << " rows into " << t->name << " (" << separated << ")\n";
    else
        out << "loaded " << import.loaded() << " rows into " << t->name << " (" << separated << ") as import " << import.batch()
            << "; \"import-csv --undo " << import.batch() << "\" takes them out again\n";
    return 0;
}

}  // namespace

VESPERON_CLI_COMMAND(importCsv, QStringLiteral("import-csv"),
                     kUsage + QStringLiteral("   (TABLE: one of the tables rows may be loaded into; the first line names the fields, or the "
                                             "file's own headings paired with fields in the --map file, \"Age=\" leaving a column out; "
                                             "--fields lists a table's fields; amounts that could be read with a decimal comma are refused "
                                             "unless --decimal-comma or --decimal-point says which the file uses; the separator is found "
                                             "from the first line unless given; --dry-run checks every row and changes nothing; --report "
                                             "writes every problem to FILE; each load is a batch that --undo takes out again while none "
                                             "of its rows has changed)"),
                     runImport,
                     {Cli::flag("--dry-run"), Cli::text("--map", "FILE"), Cli::flag("--decimal-comma"), Cli::flag("--decimal-point"),
                      Cli::choice("--separator", {QStringLiteral("comma"), QStringLiteral("semicolon"), QStringLiteral("tab")}),
                      Cli::text("--report", "FILE"), Cli::flag("--fields"), Cli::whole("--undo", 1)})
