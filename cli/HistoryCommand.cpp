/*
 * Implements the history command. It builds a History::Filter from the options, reads the matching
 * entries and prints one line per entry, or with --csv writes one row per changed field. --anchor
 * bypasses the filter and prints the anchor of the history chain instead. The CSV goes through
 * SafeFile: the file is opened, written and committed, or discarded when the stream reports an
 * error.
 */
#include "CliCommand.h"
#include "core/Database.h"
#include "core/History.h"
#include "core/SafeFile.h"

namespace {

// A value is quoted only when it contains a quote, comma, CR or LF, and quotes inside it are
// doubled; a"b becomes "a""b".
QString csvField(const QString& s) {
    if (!s.contains(QLatin1Char('"')) && !s.contains(QLatin1Char(',')) && !s.contains(QLatin1Char('\n')) && !s.contains(QLatin1Char('\r')))
        return s;
    QString q = s;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// An invalid QVariant becomes an empty cell instead of a placeholder text.
QString shown(const QVariant& v) { return v.isValid() ? v.toString() : QString(); }

// One line per field, so that a spreadsheet can sort and filter the changes themselves.
Status writeCsv(const QString& target, const QList<History::Entry>& entries) {
    SafeFile file(target);
    Status st = file.open();
    if (!st.ok()) return st;
    QTextStream out(&file.file());
    // The header and every row end in CRLF.
    out << "Time,User,Table,Record,Action,Field,Old,New\r\n";
    for (const History::Entry& e : entries) {
        // These five leading columns are repeated on each row of one entry. The record id and
        // action name are not passed through csvField.
        const QString head = QStringList{csvField(e.at.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"))), csvField(e.user), csvField(e.table),
                                         QString::number(e.recordId), History::actionName(e.action)}
                                 .join(QLatin1Char(','));
        // An entry with no field changes still gets one row, with empty Field, Old and New, so
        // that every row has eight columns.
        if (e.fields.isEmpty()) out << head << ",,,\r\n";
        for (const History::FieldChange& c : e.fields)
            out << head << ',' << csvField(c.field) << ',' << csvField(shown(c.before)) << ',' << csvField(shown(c.after)) << "\r\n";
    }
    out.flush();
    // If the stream failed, the file is discarded and not committed.
    if (out.status() != QTextStream::Ok) {
        file.discard();
        return Status::error(QStringLiteral("it could not be written"));
    }
    return file.commit();
}

// The chain's anchor, to write down or e-mail: "check --anchor" later shows whether the
// history still reaches it unchanged. Only a history found whole is given one.
int printAnchor(const CliArgs& a, QTextStream& out, QTextStream& err) {
    Database* db = Cli::open(a, err, Cli::Access::ReadOnly);
    if (!db) return 1;
    History::Anchor anchor;
    const Status st = History::anchor(*db, &anchor);
    if (!st.ok()) {
        err << "vesperon-cli: " << st.message() << "\n";
        return 1;
    }
    out << anchor.text() << "\n";
    return 0;
}

int runHistory(const CliArgs& a, QTextStream& out, QTextStream& err) {
    // Only the word "history" is allowed as a positional; everything else is an option.
    if (a.positional().size() != 1) {
        err << Cli::usagePrefix() << "history [--table T] [--record N] [--user U] [--since YYYY/MM/DD] [--csv FILE] | history --anchor\n";
        return 2;
    }
    // --anchor is checked first, so any filter options given with it are ignored.
    if (a.flag(QStringLiteral("--anchor"))) return printAnchor(a, out, err);
    History::Filter filter;
    if (const auto t = a.option(QStringLiteral("--table"))) {
        // An unknown table is a usage error, reported before the database is opened.
        if (!Catalogue::find(*t)) {
            err << "vesperon-cli: there is no table \"" << *t << "\"\n";
            return 2;
        }
        filter.table = *t;
    }
    // Stays empty when --record is absent, so the filter then does not restrict by record.
    filter.recordId = a.whole(QStringLiteral("--record"));
    filter.user = a.option(QStringLiteral("--user")).value_or(QString());
    if (const auto since = a.date(QStringLiteral("--since"))) filter.since = since->toQDate();
    Database* db = Cli::open(a, err, Cli::Access::ReadOnly);
    if (!db) return 1;
    QList<History::Entry> entries;
    Status st = History::read(*db, filter, &entries);
    if (!st.ok()) {
        err << "vesperon-cli: " << st.message() << "\n";
        return 1;
    }
    if (const auto csv = a.option(QStringLiteral("--csv"))) {
        st = writeCsv(*csv, entries);
        if (!st.ok()) {
            err << "vesperon-cli: " << *csv << " cannot be written: " << st.message() << "\n";
            return 1;
        }
        out << entries.size() << " change(s) written to " << *csv << "\n";
        return 0;
    }
    for (const History::Entry& e : std::as_const(entries)) {
        QStringList fields;
        // Each field change is rendered by History::describe, and the results are joined with "; "
        // on the entry's line.
        for (const History::FieldChange& c : e.fields) fields << History::describe(e.table, c);
        out << e.at.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) << "  " << e.user << "  " << History::actionName(e.action) << "  " << e.table
            << " " << e.recordId << "  " << fields.join(QStringLiteral("; ")) << "\n";
    }
    return 0;
}

}  // namespace

VESPERON_CLI_COMMAND(history, QStringLiteral("history"),
                     QStringLiteral("history [--table T] [--record N] [--user U] [--since YYYY/MM/DD] [--csv FILE]   the history of changes, newest first; "
                                    "history --anchor   where it ends, to write down for \"check --anchor\""),
                     runHistory,
                     {Cli::text("--table", "T"), Cli::whole("--record", 1, std::numeric_limits<qint64>::max()), Cli::date("--since"),
                      Cli::text("--csv", "FILE"), Cli::flag("--anchor")})
