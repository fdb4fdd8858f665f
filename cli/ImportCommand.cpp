#include "CliCommand.h"
#include "core/Database.h"
#include "registers/CsvImport.h"
#include <QFile>

namespace {

int runImport(const CliArgs& a, QTextStream& out, QTextStream& err) {
    const QStringList& p = a.positional();
    if (p.size() != 3) {
        err << "usage: vesperon-cli [--data DIR] import-csv TABLE FILE\n";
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
    Database* db = Cli::open(a, err);
    if (!db) return 1;
    CsvImport import(t->id);
    const Status st = import.run(*db, file);
    for (const QString& line : import.problems()) err << p[2] << ": " << line << "\n";
    if (!st.ok()) {
        err << "vesperon-cli: " << st.message() << "\n";
        return 1;
    }
    out << "loaded " << import.loaded() << " rows into " << t->name << "\n";
    return 0;
}

}  // namespace

VESPERON_CLI_COMMAND(importCsv, QStringLiteral("import-csv"), QStringLiteral("import-csv TABLE FILE   (TABLE: one of the tables rows may be loaded into; the first line names the fields)"), runImport, {})
