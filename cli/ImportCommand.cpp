#include "CliCommand.h"
#include "core/Database.h"
#include "core/CsvImport.h"
#include <QFile>

namespace {

int runImport(const CliArgs& a, QTextStream& out, QTextStream& err) {
    const QStringList& p = a.positional();
    if (p.size() != 3) {
        err << Cli::usagePrefix() << "import-csv [--dry-run] [--map FILE] TABLE FILE\n";
        return 2;
    }
    const TableDef* t = Catalogue::find(p[1]);
    if (!t || !CsvImport::allowed(t->id)) {
        err << "vesperon-cli: rows can be loaded into " << CsvImport::allowedNames().join(QStringLiteral(", ")) << ", not \"" << p[1] << "\"\n";
        return 2;
    }
    QFile file(p[2]);
    if (!file.open(QIODevice::ReadOnly)) {
        err << "vesperon-cli: " << p[2] << " cannot be opened: " << file.errorString() << "\n";
        return 1;
    }
    CsvImport import(t->id);
    import.setDryRun(a.flag(QStringLiteral("--dry-run")));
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
    const Status st = import.run(*db, file);
    for (const QString& line : import.problems()) err << p[2] << ": " << line << "\n";
    if (!st.ok()) {
        err << "vesperon-cli: " << st.message() << "\n";
        return 1;
    }
    if (import.dryRun())
        out << "would load " << import.loaded() << " rows into " << t->name << "; nothing was changed (dry run)\n";
    else
        out << "loaded " << import.loaded() << " rows into " << t->name << "\n";
    return 0;
}

}  // namespace

VESPERON_CLI_COMMAND(importCsv, QStringLiteral("import-csv"), QStringLiteral("import-csv [--dry-run] [--map FILE] TABLE FILE   (TABLE: one of the tables rows may be loaded into; the first line names "
                                   "the fields, or the file's own headings paired with fields in the --map file; --dry-run checks every row "
                                   "and changes nothing)"),
                    runImport, {Cli::flag("--dry-run"), Cli::text("--map", "FILE")})
