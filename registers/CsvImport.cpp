/*
 * Loads a CSV file into one table, all or nothing. A Reader turns a device, decoded as UTF-8 in
 * pieces, or a string into rows, handling quoting and line numbers. run() maps the first row to
 * the table's fields, then checks and converts each later row by field type and lets the table's
 * RowCompleter finish it. Each row is inserted in one transaction that is committed only when
 * every row was good and the file was read to its end. Problems carry line numbers, and the first
 * hundred are kept.
 */
#include "CsvImport.h"
#include "core/Picture.h"
#include <QIODevice>
#include <QSet>
#include <optional>

namespace {
// Enough to find and mend a file; a file that is wrong throughout says so in its count.
constexpr int kMaxReported = 100;

// A table that may be loaded, with an optional completer run on each filled row before its insert.
struct Allowed {
    TableId table;
    CsvImport::RowCompleter complete;
};

std::vector<Allowed>& allowedTables() {
    // Three tables are allowed from the start, none of them with a completer; allow() adds others.
    static std::vector<Allowed> all = {{TableId::PSCODES, {}}, {TableId::PCODES, {}}, {TableId::TCODES, {}}};
    return all;
}

const Allowed* findAllowed(TableId table) {
    for (const Allowed& a : allowedTables())
        if (a.table == table) return &a;
    return nullptr;
}

// Ranges of the stored integer kinds: 300 fails for Byte and 40000 for Short, while other kinds
// take any value the parse gives.
bool intFits(IntKind kind, qint64 v) {
    switch (kind) {
    case IntKind::Byte: return v >= 0 && v <= 255;
    case IntKind::Short: return v >= -32768 && v <= 32767;
    case IntKind::Long: return v >= INT32_MIN && v <= INT32_MAX;
    default: return true;
    }
}
// The first character below the blank other than tab, or DEL; a memo may hold line breaks.
qsizetype controlCharacter(const QString& v, bool lineBreaks) {
    // Returns the index of the first such character, or -1 when there is none; "a", code 1, "b"
    // gives 1, which fill() reports as character 2.
    for (qsizetype i = 0; i < v.size(); ++i) {
        const char16_t c = v.at(i).unicode();
        if (c == u'\t' || (lineBreaks && (c == u'\n' || c == u'\r'))) continue;
        if (c < 0x20 || c == 0x7F) return i;
    }
    return -1;
}
}  // namespace

CsvImport::CsvImport(TableId table) : m_table(table) {}

// Replaces the completer of a table already listed, else adds the table, so each table appears
// once however often it is allowed.
void CsvImport::allow(TableId table, RowCompleter complete) {
    for (Allowed& a : allowedTables())
        if (a.table == table) {
            a.complete = std::move(complete);
            return;
        }
    allowedTables().push_back({table, std::move(complete)});
}

bool CsvImport::allowed(TableId table) { return findAllowed(table) != nullptr; }

QStringList CsvImport::allowedNames() {
    QStringList names;
    for (const Allowed& a : allowedTables()) names << Catalogue::table(a.table).name;
    return names;
}

namespace {
constexpr qint64 kPieceBytes = 256 * 1024;
// Values longer than this are cut in messages: a 50-character value shows its first 40 and "...".
constexpr qsizetype kShownCharacters = 40;
}  // namespace

// The decoder keeps its state between pieces, so a character whose bytes straddle two reads still
// decodes.
CsvImport::Reader::Reader(QIODevice& in) : m_in(&in), m_decode(std::make_unique<QStringDecoder>(QStringDecoder::Utf8)) {}

CsvImport::Reader::Reader(const QString& text) : m_text(text) {}

bool CsvImport::Reader::more() {
    if (!m_in || !m_error.isEmpty()) return false;
    while (true) {
        const QByteArray piece = m_in->read(kPieceBytes);
        // An empty read is taken as the end of the device.
        if (piece.isEmpty()) {
            m_in = nullptr;
            return false;
        }
        // Characters already consumed are dropped before the new ones are added, so the buffer
        // does not grow with the file.
        m_text.remove(0, m_pos);
        m_pos = 0;
        m_text += (*m_decode)(piece);
        if (m_decode->hasError()) {
            m_error = QStringLiteral("The file is not UTF-8 text");
            m_in = nullptr;
            return false;
        }
        // A piece can decode to no characters, e.g. a short read holding only part of one
        // character, so reading goes on until text arrives.
        if (m_pos < m_text.size()) return true;
    }
}

bool CsvImport::Reader::get(QChar& c) {
    if (m_pos >= m_text.size() && !more()) return false;
    c = m_text.at(m_pos++);
    return true;
}

bool CsvImport::Reader::peekIs(QChar c) {
    if (m_pos >= m_text.size() && !more()) return false;
    return m_text.at(m_pos) == c;
}

bool CsvImport::Reader::next(Row& row) {
    if (!m_error.isEmpty()) return false;
    QChar c;
    if (m_first) {
        m_first = false;
        // A leading U+FEFF byte-order mark is skipped once, at the start of the input.
        if (peekIs(QChar(0xFEFF))) get(c);
    }
    while (true) {
        row = Row();
        row.line = m_line;
        QString field;
        // inQuotes means inside quoted text; quotedField means the current field began with a
        // quote, so only blanks may follow its close; any means a character was read for this row.
        bool inQuotes = false, quotedField = false, any = false;
        auto endField = [&] {
            row.fields << field;
            field.clear();
            quotedField = false;
        };
        bool ended = false;
        while (!ended && get(c)) {
            any = true;
            if (inQuotes) {
                if (c == QLatin1Char('"')) {
                    // A doubled quote inside quotes stands for one quote: "a""b" gives a"b.
                    if (peekIs(QLatin1Char('"'))) {
                        get(c);
                        field += c;
                    } else {
                        inQuotes = false;
                    }
                } else {
                    // Line breaks inside quotes are kept and counted, CR LF only once, while
                    // row.line stays the line the row began on.
                    if (c == QLatin1Char('\n') || (c == QLatin1Char('\r') && !peekIs(QLatin1Char('\n')))) ++m_line;
                    field += c;
                }
            } else if (c == QLatin1Char('"') && field.trimmed().isEmpty() && !quotedField) {
                field.clear();
                inQuotes = true;
                quotedField = true;
            } else if (c == QLatin1Char(',')) {
                endField();
            } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                // CR LF, CR alone and LF alone each end a row.
                if (c == QLatin1Char('\r') && peekIs(QLatin1Char('\n'))) get(c);
                ++m_line;
                ended = true;
            } else if (quotedField) {
                // Only blanks may follow a closing quote.
                if (!c.isSpace()) {
                    m_error = QStringLiteral("line %1: text after a closing quote").arg(m_line);
                    return false;
                }
            } else {
                field += c;
            }
        }
        if (!m_error.isEmpty()) return false;
        if (inQuotes) {
            m_error = QStringLiteral("line %1: a quoted field is not closed").arg(row.line);
            return false;
        }
        if (!any) return false;
        if (!ended && field.isEmpty() && row.fields.isEmpty() && !quotedField) return false;
        // The last field ends here, whether at a line break or at the end of the input.
        endField();
        // A blank line carries no row.
        if (row.fields.size() == 1 && row.fields.first().trimmed().isEmpty()) {
            // A blank final line with no line break ends the input; otherwise the next line is
            // read. A line of only blanks, or a single empty quoted field, also counts as blank.
            if (!ended) return false;
            continue;
        }
        return true;
    }
}

// Returns every row, or, for a malformed file, no rows with the reason in error.
std::vector<CsvImport::Row> CsvImport::parse(const QString& text, QString* error) {
    std::vector<Row> rows;
    Reader in(text);
    Row row;
    while (in.next(row)) rows.push_back(row);
    if (!in.error().isEmpty()) {
        if (error) *error = in.error();
        return {};
    }
    return rows;
}

QString CsvImport::shown(const QString& value) {
    return value.size() > kShownCharacters ? value.left(kShownCharacters) + QStringLiteral("...") : value;
}

// Every problem is counted, but only the first 100 are kept: 130 problems give 100 messages, and
// run() adds "... and 30 more".
void CsvImport::problem(int line, const QString& what) {
    if (++m_problemCount <= kMaxReported) m_problems << QStringLiteral("line %1: %2").arg(line).arg(what);
}

// Each header name, optionally written as PREFIX:Field with the table's prefix in any case,
// becomes one entry of m_columns. A wrong prefix or an unknown or repeated name is reported and
// fails the whole header, and run() then stops, so fill() only meets valid indexes.
bool CsvImport::mapHeader(const Row& header) {
    const TableDef& t = Catalogue::table(m_table);
    QSet<int> seen;
    m_columns.clear();
    bool ok = true;
    for (const QString& raw : header.fields) {
        QString name = raw.trimmed();
        const qsizetype colon = name.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            if (name.left(colon).compare(t.prefix, Qt::CaseInsensitive) != 0) {
                problem(header.line, QStringLiteral("\"%1\" is not a field of %2").arg(shown(raw.trimmed()), t.name));
                ok = false;
                m_columns.push_back(-1);
                continue;
            }
            name = name.mid(colon + 1);
        }
        const int fi = t.fieldIndex(name);
        if (fi < 0) {
            problem(header.line, QStringLiteral("\"%1\" is not a field of %2").arg(shown(raw.trimmed()), t.name));
            ok = false;
        } else if (seen.contains(fi)) {
            problem(header.line, QStringLiteral("%1 is named twice").arg(t.fields[size_t(fi)].qualified));
            ok = false;
        }
        seen.insert(fi);
        m_columns.push_back(fi);
    }
    return ok;
}

bool CsvImport::fill(const Row& row, Record& rec) {
    const TableDef& t = Catalogue::table(m_table);
    // A row must have exactly as many fields as the header: four names and three values rejects
    // the row without checking any value.
    if (row.fields.size() != qsizetype(m_columns.size())) {
        problem(row.line, QStringLiteral("%1 fields where the header names %2").arg(row.fields.size()).arg(m_columns.size()));
        return false;
    }
    static const Picture datePicture(QStringLiteral("@d10"));
    static const Picture timePicture(QStringLiteral("@T6"));
    static const Picture moneyPicture(QStringLiteral("@n-15.2"));
    static const Picture intPicture(QStringLiteral("@n-20"));
    bool ok = true;
    for (size_t c = 0; c < m_columns.size(); ++c) {
        const int fi = m_columns[c];
        const FieldDef& f = t.fields[size_t(fi)];
        const QString& v = row.fields[qsizetype(c)];
        // Stored, a control character would reach screens, printouts and exports unseen.
        if (const qsizetype at = controlCharacter(v, f.type == FieldType::Memo); at >= 0) {
            problem(row.line, QStringLiteral("%1 holds a control character (code %2) at character %3").arg(f.qualified).arg(v.at(at).unicode()).arg(at + 1));
            ok = false;
            continue;
        }
        switch (f.type) {
        case FieldType::Text:
        case FieldType::Memo: {
            const QString kept = Record::cutText(v, 0);
            // Over-long text is reported, not cut to fit.
            if (kept.size() > f.width) {
                problem(row.line, QStringLiteral("%1 \"%2\" is longer than %3 characters").arg(f.qualified, shown(kept)).arg(f.width));
                ok = false;
            } else {
                rec.setValue(fi, kept);
            }
            break;
        }
        case FieldType::Date: {
            const auto d = datePicture.parseDate(v);
            if (!d) { problem(row.line, QStringLiteral("%1 \"%2\" is not a date (YYYY/MM/DD)").arg(f.qualified, shown(v.trimmed()))); ok = false; }
            else rec.setValue(fi, d->serial());
            break;
        }
        case FieldType::Time: {
            const auto tm = timePicture.parseTime(v);
            if (!tm) { problem(row.line, QStringLiteral("%1 \"%2\" is not a time").arg(f.qualified, shown(v.trimmed()))); ok = false; }
            else rec.setValue(fi, *tm);
            break;
        }
        case FieldType::Money: {
            const auto m = moneyPicture.parseMoney(v);
            if (!m) { problem(row.line, QStringLiteral("%1 \"%2\" is not an amount").arg(f.qualified, shown(v.trimmed()))); ok = false; }
            else rec.setValue(fi, m->cents());
            break;
        }
        case FieldType::Int: {
            const auto n = intPicture.parseInt(v);
            // A value that does not parse and one outside its kind's range are reported alike.
            if (!n || !intFits(f.intKind, *n)) {
                problem(row.line, QStringLiteral("%1 \"%2\" is not a whole number that fits").arg(f.qualified, shown(v.trimmed())));
                ok = false;
            } else {
                rec.setValue(fi, *n);
            }
            break;
        }
        }
    }
    return ok;
}

Status CsvImport::run(Database& db, QIODevice& in) {
    Reader reader(in);
    return run(db, reader);
}

Status CsvImport::run(Database& db, const QString& text) {
    Reader reader(text);
    return run(db, reader);
}

Status CsvImport::run(Database& db, Reader& in) {
    const TableDef& t = Catalogue::table(m_table);
    // Counts and problems are reset so that one CsvImport can run more than once.
    m_loaded = 0;
    m_bad = 0;
    m_problemCount = 0;
    m_problems.clear();
    if (t.workTable) return Status::error(QStringLiteral("%1 is filled by the program, not loaded").arg(t.name), Status::Invalid);

    // A Reader error starting with "line " is a CSV syntax error and goes into the problem list
    // under a general message; any other, such as text that is not UTF-8, becomes the message
    // itself.
    const auto unreadable = [&] {
        if (in.error().startsWith(QLatin1String("line "))) {
            m_problems << in.error();
            return Status::error(QStringLiteral("The file cannot be read as CSV; nothing was loaded"), Status::Invalid);
        }
        return Status::error(in.error() + QStringLiteral("; nothing was loaded"), Status::Invalid);
    };
    Row row;
    if (!in.next(row)) {
        if (!in.error().isEmpty()) return unreadable();
        return Status::error(QStringLiteral("The file is empty; its first line must name the fields"), Status::Invalid);
    }
    // A bad header stops the run before any row is read or written.
    if (!mapHeader(row)) return Status::error(QStringLiteral("The header line does not name fields of %1; nothing was loaded").arg(t.name), Status::Invalid);

    // Inside a caller's transaction this is a savepoint: a file with bad rows leaves nothing
    // behind even when the caller goes on to commit its own work.
    Transaction tx(db);
    if (!tx.status().ok()) return tx.status();
    const Allowed* rules = findAllowed(m_table);
    Record rec(m_table);
    int inserted = 0;
    while (in.next(row)) {
        rec.clear();
        if (!fill(row, rec)) {
            ++m_bad;
            continue;
        }
        if (rules && rules->complete) {
            const Status done = rules->complete(db, rec);
            if (!done.ok()) {
                // A completer's Invalid marks only this row bad; any other failure ends the run
                // with the transaction uncommitted.
                if (done.code() != Status::Invalid) return done;
                problem(row.line, done.message());
                ++m_bad;
                continue;
            }
        }
        // Once a row is bad nothing will be kept, but the rest are still checked so that
        // one run reports every mistake.
        const Status st = db.insert(rec);
        if (!st.ok()) {
            // Duplicate and Invalid from the insert mark the row bad; other failures end the run
            // uncommitted.
            if (st.code() != Status::Duplicate && st.code() != Status::Invalid) return st;
            problem(row.line, st.message());
            ++m_bad;
            continue;
        }
        ++inserted;
    }
    // The rows read so far go with the transaction: a file that breaks off loads nothing.
    if (!in.error().isEmpty()) return unreadable();
    if (m_bad > 0) {
        if (m_problemCount > kMaxReported) m_problems << QStringLiteral("... and %1 more").arg(m_problemCount - kMaxReported);
        return Status::error(QStringLiteral("%1 bad row(s); nothing was loaded into %2").arg(m_bad).arg(t.name), Status::Invalid);
    }
    const Status st = tx.commit();
    if (!st.ok()) return st;
    // m_loaded is set only after a commit, so it stays 0 after any failure.
    m_loaded = inserted;
    return Status();
}
