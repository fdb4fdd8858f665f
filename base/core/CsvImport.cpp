/*
 * Loads a CSV file into one catalogue table, keeping every row or none. A Reader decodes the bytes
 * as UTF-16 (by byte-order mark), UTF-8, or Windows-1252 when they are not valid UTF-8, and splits
 * them into rows, guessing the separator from the header line. begin() maps the header to fields,
 * opens a transaction and collects the record numbers in use. Then step() parses, checks, numbers
 * and inserts rows until a deadline, gathering every problem instead of stopping at the first.
 * finish() commits, or rolls back on a dry run or any bad row. Money pictures, choice lists and
 * per-table completers sit in process-wide registries that begin() and step() read.
 */
#include "CsvImport.h"
#include "core/ImportBatch.h"
#include "core/Picture.h"
#include "core/Query.h"
#include "core/Schema.h"
#include "core/Statement.h"
#include <QFile>
#include <QIODevice>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <optional>

namespace {
// One entry of the registry of tables; complete, when set, runs on each row in step() and may add
// notes.
struct Allowed {
    TableId table;
    CsvImport::NotingCompleter complete;
};

// Packs a field into one hash key: table id in the bits above 16, field index below. For example,
// table 3, field 5 gives 0x30005.
quint64 fieldKey(const FieldRef& f) { return (quint64(f.table) << 16) | quint64(f.index); }
// Money pictures registered by holdTo, shared by every import; begin() copies the ones for its
// table.
QHash<quint64, QString>& pictures() {
    static QHash<quint64, QString> all;
    return all;
}
// Choice lists registered by oneOf, keyed like the pictures and copied per field by begin().
QHash<quint64, QStringList>& choiceLists() {
    static QHash<quint64, QStringList> all;
    return all;
}

// Adapts a completer without notes to the noting form, ignoring the notes list; an empty completer
// stays empty, so step() skips it.
CsvImport::NotingCompleter noting(CsvImport::RowCompleter complete) {
    if (!complete) return {};
    return [complete = std::move(complete)](Database& db, Record& r, QStringList*) { return complete(db, r); };
}

// Human wording of a field's type for fieldList; Byte is the only integer kind whose range is
// named.
QString kindName(FieldType type, IntKind k) {
    switch (type) {
    case FieldType::Text: return QStringLiteral("text");
    case FieldType::Memo: return QStringLiteral("memo");
    case FieldType::Date: return QStringLiteral("date, YYYY/MM/DD");
    case FieldType::Time: return QStringLiteral("time, 1:05 PM");
    case FieldType::Money: return QStringLiteral("amount, 1234.56");
    case FieldType::Int: return k == IntKind::Byte ? QStringLiteral("whole number, 0 to 255") : QStringLiteral("whole number");
    }
    return QString();
}

// Starts with three code tables that have no completer; allowNoting replaces a table's completer
// or appends the table.
std::vector<Allowed>& allowedTables() {
    static std::vector<Allowed> all = {{TableId::PSCODES, {}}, {TableId::PCODES, {}}, {TableId::TCODES, {}}};
    return all;
}

const Allowed* findAllowed(TableId table) {
    for (const Allowed& a : allowedTables())
        if (a.table == table) return &a;
    return nullptr;
}

// Range check for parsed whole numbers; Decimal and Real kinds take any 64-bit value.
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
    // Tab always passes; CR and LF pass only for memos. The index returned points the message at
    // the offending character.
    for (qsizetype i = 0; i < v.size(); ++i) {
        const char16_t c = v.at(i).unicode();
        if (c == u'\t' || (lineBreaks && (c == u'\n' || c == u'\r'))) continue;
        if (c < 0x20 || c == 0x7F) return i;
    }
    return -1;
}
}  // namespace

// Only the table is fixed here; begin() resets all per-run state, so one object can run more than
// once.
CsvImport::CsvImport(TableId table) : m_table(table) {}

CsvImport::~CsvImport() = default;

// Keys are trimmed and lowercased so mapHeader can match file headings case-blind; values are
// trimmed.
void CsvImport::setHeadings(const QHash<QString, QString>& headingToField) {
    m_headings.clear();
    for (auto it = headingToField.begin(); it != headingToField.end(); ++it) m_headings.insert(it.key().trimmed().toLower(), it.value().trimmed());
}

// Reads a heading map: lines like Last name=Surname, or a CSV line pairing two quoted values.
// Blank lines and lines starting with ';', '#' or '[' are skipped.
Status CsvImport::readHeadings(const QString& fileName, QHash<QString, QString>* headingToField) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return Status::error(QStringLiteral("%1 cannot be opened: %2").arg(fileName, f.errorString()));
    const QString text = decode(f.readAll());
    QHash<QString, QString> pairs;
    int lineNumber = 0;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        ++lineNumber;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char('['))) continue;
        QStringList pair;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // The '=' form is used unless the line starts with a quote, since a quoted heading may
        // itself hold '='.
        if (!line.startsWith(QLatin1Char('"')) && eq > 0) {
            pair = QStringList{line.left(eq), line.mid(eq + 1)};
        } else {
            QString error;
            const std::vector<Row> rows = parse(line, &error);
            // A quoted line goes through the CSV parser with its separator guessed; anything other
            // than exactly one row leaves pair empty, and the check below rejects it.
            if (rows.size() == 1) pair = rows.front().fields;
        }
        for (QString& v : pair) {
            v = v.trimmed();
            // Strips one pair of surrounding quotes, so "Last name"=Surname works in the '=' form
            // too.
            if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"'))) v = v.mid(1, v.size() - 2);
        }
        // "Age=" pairs the heading with nothing: the column is left out.
        if (pair.size() != 2 || pair[0].isEmpty())
            return Status::error(QStringLiteral("%1, line %2: a line must pair a heading with a field (Last name=Surname), or with nothing to leave the column out (Age=)").arg(fileName).arg(lineNumber), Status::Invalid);
        // A later line for the same heading replaces the earlier one.
        pairs.insert(pair[0], pair[1].isEmpty() ? kIgnore : pair[1]);
    }
    *headingToField = pairs;
    return Status();
}

void CsvImport::allow(TableId table, RowCompleter complete) { allowNoting(table, noting(std::move(complete))); }

// Registering a table again replaces its completer instead of adding a second entry.
void CsvImport::allowNoting(TableId table, NotingCompleter complete) {
    for (Allowed& a : allowedTables())
        if (a.table == table) {
            a.complete = std::move(complete);
            return;
        }
    allowedTables().push_back({table, std::move(complete)});
}

bool CsvImport::allowed(TableId table) { return findAllowed(table) != nullptr; }

void CsvImport::holdTo(const FieldRef& money, const QString& picture) { pictures().insert(fieldKey(money), picture); }

void CsvImport::oneOf(const FieldRef& text, const QStringList& choices) { choiceLists().insert(fieldKey(text), choices); }

// Pads every name to the widest plus two, so with a widest name of 10 characters each description
// starts at column 12.
QStringList CsvImport::fieldList(TableId table) {
    const TableDef& t = Catalogue::table(table);
    QStringList out;
    qsizetype wide = 0;
    for (const FieldDef& f : t.fields) wide = std::max(wide, f.name.size());
    for (int i = 0; i < int(t.fields.size()); ++i) {
        const FieldDef& f = t.fields[size_t(i)];
        QString kind = kindName(f.type, f.intKind);
        if (f.type == FieldType::Text || f.type == FieldType::Memo) kind += QStringLiteral(", %1 characters").arg(f.width);
        if (const QStringList c = choiceLists().value(fieldKey(FieldRef{table, i})); !c.isEmpty()) kind += QStringLiteral(": ") + c.join(QStringLiteral(", "));
        if (i == t.autoNumber) kind += QStringLiteral(", the record number (blank: the next free one)");
        out << f.name.leftJustified(wide + 2) + kind;
    }
    return out;
}

// Accepts a bare field name or one qualified with this table's prefix, both case-blind. For
// example, "par:surname" is accepted and "WAR:Surname" gives -1.
int CsvImport::fieldNamed(const TableDef& t, const QString& heading) {
    const qsizetype colon = heading.indexOf(QLatin1Char(':'));
    if (colon < 0) return t.fieldIndex(heading);
    return heading.left(colon).compare(t.prefix, Qt::CaseInsensitive) == 0 ? t.fieldIndex(heading.mid(colon + 1)) : -1;
}

QString CsvImport::separatorName(QChar c) {
    if (c == QLatin1Char(';')) return QStringLiteral("semicolon");
    if (c == QLatin1Char('\t')) return QStringLiteral("tab");
    if (c == QLatin1Char(',')) return QStringLiteral("comma");
    return QStringLiteral("\"%1\"").arg(c);
}

// Only a file whose unambiguous amounts all agree gets a mark; none or a mix gives Unclear.
Money::DecimalMark CsvImport::detectedMark() const {
    if (m_commaAmounts > 0 && m_pointAmounts == 0) return Money::DecimalMark::Comma;
    if (m_pointAmounts > 0 && m_commaAmounts == 0) return Money::DecimalMark::Point;
    return Money::DecimalMark::Unclear;
}

QStringList CsvImport::allowedNames() {
    QStringList names;
    for (const Allowed& a : allowedTables()) names << Catalogue::table(a.table).name;
    return names;
}

namespace {
// Bytes read at a time, both for the UTF-8 scan and while decoding rows.
constexpr qint64 kPieceBytes = 256 * 1024;
constexpr qsizetype kShownCharacters = 40;
}  // namespace

namespace {
// Whether the bytes from here to the end are UTF-8; a sequence cut off by the end is not.
bool validUtf8(QIODevice& in) {
    // Lead bytes C2–DF need one continuation byte, E0–EF two, F0–F4 three; any other byte of 0x80
    // or more where a lead is expected fails. This reads the device to its end, so the caller
    // seeks back.
    int pending = 0;   // continuation bytes still owed by the sequence in hand
    while (true) {
        const QByteArray piece = in.read(kPieceBytes);
        if (piece.isEmpty()) return pending == 0;
        for (const char ch : piece) {
            const auto b = static_cast<unsigned char>(ch);
            if (pending > 0) {
                if ((b & 0xC0) != 0x80) return false;
                --pending;
            } else if (b >= 0x80) {
                if (b >= 0xC2 && b <= 0xDF) pending = 1;
                else if (b >= 0xE0 && b <= 0xEF) pending = 2;
                else if (b >= 0xF0 && b <= 0xF4) pending = 3;
                else return false;
            }
        }
    }
}

// Windows-1252 is Latin-1 but for 0x80 to 0x9F; the five codes it leaves unused stay control
// characters, which the checks refuse.
constexpr char16_t kWindows1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                           0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                           0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// One UTF-16 unit per byte: bytes 0x80 to 0x9F go through the table, and every other byte keeps
// its own value as a code point.
QString fromWindows1252(const QByteArray& bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t* d = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        d[i] = b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : char16_t(b);
    }
    return out;
}
}  // namespace

// A UTF-16 byte-order mark picks the decoder. Otherwise a seekable device is scanned whole for
// UTF-8 and rewound. A sequential device is read as UTF-8 without a scan.
CsvImport::Reader::Reader(QIODevice& in) : m_in(&in) {
    const QByteArray head = in.peek(4);
    QStringDecoder::Encoding encoding = QStringDecoder::Utf8;
    if (head.startsWith("\xFF\xFE")) encoding = QStringDecoder::Utf16LE;
    else if (head.startsWith("\xFE\xFF")) encoding = QStringDecoder::Utf16BE;
    else if (!in.isSequential()) {
        const qint64 start = in.pos();
        m_windows1252 = !validUtf8(in);
        if (!in.seek(start)) m_error = QStringLiteral("The file cannot be read again from its start");
        // The Windows-1252 decoder would turn a UTF-8 byte-order mark into three characters, so
        // those bytes are skipped here.
        if (m_windows1252 && head.startsWith("\xEF\xBB\xBF")) in.read(3);
    }
    // Size counts from the current position, so fraction() measures only what remains to be read.
    if (!in.isSequential()) m_size = in.size() - in.pos();
    if (!m_windows1252) m_decode = std::make_unique<QStringDecoder>(encoding);
}

// Share of bytes read so far, capped at 1; 0 when the size is unknown, as for sequential devices
// and text readers.
double CsvImport::Reader::fraction() const { return m_size > 0 ? std::min(1.0, double(m_read) / double(m_size)) : 0.0; }

// Whole-buffer decoding for small files such as heading maps: UTF-8 with its byte-order mark
// dropped, or Windows-1252 if any byte sequence is invalid.
QString CsvImport::decode(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError()) return fromWindows1252(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
}

// A reader over text already in memory: with no device, more() never adds anything.
CsvImport::Reader::Reader(const QString& text) : m_text(text) {}

// Appends the next decoded piece after dropping the consumed text, so the buffer never holds more
// than the unread rest plus one piece. It loops when a piece yields no characters, because the
// stateful decoder holds back a sequence split across pieces.
bool CsvImport::Reader::more() {
    if (!m_in || !m_error.isEmpty()) return false;
    while (true) {
        const QByteArray piece = m_in->read(kPieceBytes);
        if (piece.isEmpty()) {
            m_in = nullptr;
            return false;
        }
        m_read += piece.size();
        m_text.remove(0, m_pos);
        m_pos = 0;
        if (m_windows1252) {
            m_text += fromWindows1252(piece);
            if (m_pos < m_text.size()) return true;
            continue;
        }
        m_text += (*m_decode)(piece);
        if (m_decode->hasError()) {
            m_error = QStringLiteral("The file is not UTF-8 text");
            m_in = nullptr;
            return false;
        }
        if (m_pos < m_text.size()) return true;
    }
}

// Refills the buffer only when it runs dry; false at end of input or after an error.
bool CsvImport::Reader::get(QChar& c) {
    if (m_pos >= m_text.size() && !more()) return false;
    c = m_text.at(m_pos++);
    return true;
}

// Looks at the next character without consuming it; false at end of input.
bool CsvImport::Reader::peekIs(QChar c) {
    if (m_pos >= m_text.size() && !more()) return false;
    return m_text.at(m_pos) == c;
}

// Counts commas, semicolons and tabs outside quotes on the first line. Ties go to comma; a
// semicolon needs more than the commas and at least as many as the tabs. For example, "a;b;c,d"
// has 2 semicolons and 1 comma and picks ';'.
void CsvImport::Reader::findSeparator() {
    // The header line is in the first piece read: it names the fields, so it is short.
    if (m_pos >= m_text.size() && !more()) return;
    int comma = 0, semicolon = 0, tab = 0;
    bool quoted = false;
    for (qsizetype i = m_pos; i < m_text.size(); ++i) {
        const QChar c = m_text.at(i);
        if (c == QLatin1Char('"')) quoted = !quoted;
        else if (quoted) continue;
        else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) break;
        else if (c == QLatin1Char(',')) ++comma;
        else if (c == QLatin1Char(';')) ++semicolon;
        else if (c == QLatin1Char('\t')) ++tab;
    }
    m_separator = QLatin1Char(',');
    if (semicolon > comma && semicolon >= tab) m_separator = QLatin1Char(';');
    else if (tab > comma && tab > semicolon) m_separator = QLatin1Char('\t');
}

// Returns one record per call, with row.line set to the line the record starts on. The first call
// drops a byte-order mark and guesses the separator unless one was set.
bool CsvImport::Reader::next(Row& row) {
    if (!m_error.isEmpty()) return false;
    QChar c;
    if (m_first) {
        m_first = false;
        if (peekIs(QChar(0xFEFF))) get(c);
        if (m_separator.isNull()) findSeparator();
    }
    while (true) {
        row = Row();
        row.line = m_line;
        QString field;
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
                    if (peekIs(QLatin1Char('"'))) {
                        get(c);
                        field += c;
                    } else {
                        inQuotes = false;
                    }
                } else {
                    // LF counts a line, and so does a CR not followed by LF, so CRLF inside quotes
                    // counts once.
                    if (c == QLatin1Char('\n') || (c == QLatin1Char('\r') && !peekIs(QLatin1Char('\n')))) ++m_line;
                    field += c;
                }
            } else if (c == QLatin1Char('"') && field.trimmed().isEmpty() && !quotedField) {
                field.clear();
                inQuotes = true;
                quotedField = true;
            } else if (c == m_separator) {
                endField();
            } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                // CRLF is read as one line ending.
                if (c == QLatin1Char('\r') && peekIs(QLatin1Char('\n'))) get(c);
                ++m_line;
                ended = true;
            } else if (quotedField) {
                // Only blanks may follow a closing quote.
                if (!c.isSpace()) {
                    m_error = QStringLiteral("line %1: text after a closing quote (the fields are taken to be separated by a %2)").arg(m_line).arg(separatorName(m_separator));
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
        // Nothing was read, so the input is at its end.
        if (!any) return false;
        if (!ended && field.isEmpty() && row.fields.isEmpty() && !quotedField) return false;
        endField();
        // A blank line carries no row.
        if (row.fields.size() == 1 && row.fields.first().trimmed().isEmpty()) {
            if (!ended) return false;
            continue;
        }
        return true;
    }
}

// Parses a whole text; on an error it returns no rows and puts the message in *error.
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

// Cuts values longer than 40 characters to 40 followed by "...", so messages stay readable.
QString CsvImport::shown(const QString& value) {
    return value.size() > kShownCharacters ? value.left(kShownCharacters) + QStringLiteral("...") : value;
}

// Each problem is listed and also counted under a kind. m_bad counts distinct lines and relies on
// a row's problems being reported one after another.
void CsvImport::problem(int line, const QString& what, const QString& kind) {
    m_problems << QStringLiteral("line %1: %2").arg(line).arg(what);
    // A rule's message names the row's values in quotes; without them it names the kind.
    static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\""));
    // Without a kind, the message itself is used with every quoted value replaced by "...", so
    // rows differing only in their values share one kind.
    QString k = kind.isEmpty() ? QString(what).replace(quoted, QStringLiteral("\"...\"")) : kind;
    if (!m_kindCounts.contains(k)) m_kinds << k;
    ++m_kindCounts[k];
    if (line != m_lastBadLine) {
        m_lastBadLine = line;
        ++m_bad;
    }
}

// Kinds sorted by count, most first; the stable sort keeps first-seen order among equal counts.
// For example, "3 rows: a field named twice".
QStringList CsvImport::counts() const {
    QStringList kinds = m_kinds;
    std::stable_sort(kinds.begin(), kinds.end(), [&](const QString& a, const QString& b) { return m_kindCounts.value(a) > m_kindCounts.value(b); });
    QStringList out;
    for (const QString& k : kinds) {
        const int n = m_kindCounts.value(k);
        out << QStringLiteral("%1 %2: %3").arg(n).arg(n == 1 ? QStringLiteral("row") : QStringLiteral("rows"), k);
    }
    return out;
}

// Names at most 20 lines per note; with 25 lines it names 20 and adds " and 5 more".
QStringList CsvImport::notes() const {
    constexpr int kLinesNamed = 20;
    QStringList out;
    for (const QString& k : m_noteKinds) {
        const QList<int>& lines = m_noteLines[k];
        QStringList named;
        for (int i = 0; i < lines.size() && i < kLinesNamed; ++i) named << QString::number(lines[i]);
        QString text = QStringLiteral("%1: %2 %3").arg(k, lines.size() == 1 ? QStringLiteral("line") : QStringLiteral("lines"), named.join(QStringLiteral(", ")));
        if (lines.size() > kLinesNamed) text += QStringLiteral(" and %1 more").arg(lines.size() - kLinesNamed);
        out << text;
    }
    return out;
}

// The summary by kind is shown only when there is more than one problem, followed by a blank line.
// Then come at most `most` messages (all when negative), the notes and the hints.
QStringList CsvImport::findings(int most) const {
    QStringList out;
    if (m_problems.size() > 1) {
        out << counts();
        out << QString();
    }
    const qsizetype shownProblems = most < 0 ? m_problems.size() : std::min<qsizetype>(most, m_problems.size());
    out << m_problems.mid(0, shownProblems);
    if (shownProblems < m_problems.size()) out << QStringLiteral("... and %1 more").arg(m_problems.size() - shownProblems);
    out << notes();
    out << m_hints;
    return out;
}

// Builds m_columns with one field index per column: -1 for a column mapped to kIgnore or a heading
// matching no field. Unmapped headings are tried as field names. Problems are reported for every
// heading before returning false.
bool CsvImport::mapHeader(const Row& header) {
    const TableDef& t = Catalogue::table(m_table);
    QSet<int> seen;
    m_columns.clear();
    int unknown = 0, named = 0;
    bool ok = true;
    for (const QString& raw : header.fields) {
        QString name = m_headings.value(raw.trimmed().toLower(), raw.trimmed());
        if (name == kIgnore) {
            m_columns.push_back(-1);
            continue;
        }
        const int fi = fieldNamed(t, name);
        if (fi < 0) {
            problem(header.line, QStringLiteral("\"%1\" is not a field of %2").arg(shown(raw.trimmed()), t.name), QStringLiteral("a heading that is not a field of %1").arg(t.name));
            ++unknown;
            ok = false;
        } else if (seen.contains(fi)) {
            problem(header.line, QStringLiteral("%1 is named twice").arg(t.fields[size_t(fi)].qualified), QStringLiteral("a field named twice"));
            ok = false;
        } else {
            ++named;
        }
        seen.insert(fi);
        m_columns.push_back(fi);
    }
    // The list of fields is given only when a heading is unknown, not for a field named twice.
    if (unknown > 0) {
        m_hints << QStringLiteral("%1 of the %2 headings name fields of %3; a map pairs the others with fields, or leaves them out (Age=). The fields of %3:")
                       .arg(named).arg(header.fields.size()).arg(t.name);
        for (const QString& f : fieldList(m_table)) m_hints << QStringLiteral("  ") + f;
    }
    return ok;
}

// While the decimal mark is unclear, amounts that read only one way are tallied for detectedMark()
// and fileHints(). The field's picture then parses the value with the chosen mark and supplies the
// reason for any failure.
bool CsvImport::money(const FieldDef& f, int field, const QString& v, int line, Record& rec) {
    if (m_mark == Money::DecimalMark::Unclear && !v.trimmed().isEmpty()) {
        // What the file's amounts point to, for the message and for the window's proposal.
        const auto point = Money::parse(v, Money::DecimalMark::Point), comma = Money::parse(v, Money::DecimalMark::Comma);
        if (point && !comma) ++m_pointAmounts;
        else if (comma && !point) ++m_commaAmounts;
    }
    const Picture& picture = *m_pictures[size_t(field)];
    QString why;
    const auto m = picture.parseMoney(v, m_mark, &why);
    if (!m) {
        problem(line, QStringLiteral("%1 \"%2\" %3").arg(f.qualified, shown(v.trimmed()), why), QStringLiteral("%1 %2").arg(f.qualified, why));
        return false;
    }
    rec.setValue(field, m->cents());
    return true;
}

// A row with the wrong number of fields fills nothing. Otherwise every column is checked, and a
// field that fails is left unset while the rest are still checked, so one row reports all its
// problems.
bool CsvImport::fill(const Row& row, Record& rec) {
    const TableDef& t = Catalogue::table(m_table);
    if (row.fields.size() != qsizetype(m_columns.size())) {
        problem(row.line, QStringLiteral("%1 fields where the header names %2").arg(row.fields.size()).arg(m_columns.size()),
                QStringLiteral("a row whose number of fields is not the header's"));
        return false;
    }
    // Fixed pictures for dates, times and whole numbers, built once and shared by all calls.
    static const Picture datePicture(QStringLiteral("@d10"));
    static const Picture timePicture(QStringLiteral("@T6"));
    static const Picture intPicture(QStringLiteral("@n-20"));
    bool ok = true;
    for (size_t c = 0; c < m_columns.size(); ++c) {
        const int fi = m_columns[c];
        if (fi < 0) continue;
        const FieldDef& f = t.fields[size_t(fi)];
        const QString& v = row.fields[qsizetype(c)];
        // Stored, a control character would reach screens, printouts and exports unseen.
        if (const qsizetype at = controlCharacter(v, f.type == FieldType::Memo); at >= 0) {
            problem(row.line, QStringLiteral("%1 holds a control character (code %2) at character %3").arg(f.qualified).arg(v.at(at).unicode()).arg(at + 1),
                    QStringLiteral("%1 holds a control character").arg(f.qualified));
            ok = false;
            continue;
        }
        switch (f.type) {
        case FieldType::Text:
        case FieldType::Memo: {
            QString kept = Record::cutText(v, 0);
            const QStringList& choices = m_choices[size_t(fi)];
            // An empty value is allowed even with a choice list; a value not on the list breaks
            // out of the switch, skipping the width check.
            if (!choices.isEmpty() && !kept.trimmed().isEmpty()) {
                // The form's own spelling, whatever the case the file writes it in.
                const auto it = std::find_if(choices.begin(), choices.end(), [&](const QString& ch) { return ch.compare(kept.trimmed(), Qt::CaseInsensitive) == 0; });
                if (it == choices.end()) {
                    const QString list = choices.join(QStringLiteral(", "));
                    problem(row.line, QStringLiteral("%1 \"%2\" is not one of %3").arg(f.qualified, shown(kept), list), QStringLiteral("%1 is not one of %2").arg(f.qualified, list));
                    ok = false;
                    break;
                }
                kept = *it;
            }
            if (kept.size() > f.width) {
                problem(row.line, QStringLiteral("%1 \"%2\" is longer than %3 characters").arg(f.qualified, shown(kept)).arg(f.width),
                        QStringLiteral("%1 is longer than %2 characters").arg(f.qualified).arg(f.width));
                ok = false;
            } else {
                rec.setValue(fi, kept);
            }
            break;
        }
        case FieldType::Date: {
            const auto d = datePicture.parseDate(v);
            if (!d) {
                problem(row.line, QStringLiteral("%1 \"%2\" is not a date (YYYY/MM/DD)").arg(f.qualified, shown(v.trimmed())), QStringLiteral("%1 is not a date (YYYY/MM/DD)").arg(f.qualified));
                ok = false;
            } else {
                // Stored as the date's serial number, not as text.
                rec.setValue(fi, d->serial());
            }
            break;
        }
        case FieldType::Time: {
            const auto tm = timePicture.parseTime(v);
            if (!tm) {
                problem(row.line, QStringLiteral("%1 \"%2\" is not a time").arg(f.qualified, shown(v.trimmed())), QStringLiteral("%1 is not a time").arg(f.qualified));
                ok = false;
            } else {
                rec.setValue(fi, *tm);
            }
            break;
        }
        case FieldType::Money:
            if (!money(f, fi, v, row.line, rec)) ok = false;
            break;
        case FieldType::Int: {
            const auto n = intPicture.parseInt(v);
            if (!n || !intFits(f.intKind, *n)) {
                problem(row.line, QStringLiteral("%1 \"%2\" is not a whole number that fits").arg(f.qualified, shown(v.trimmed())),
                        QStringLiteral("%1 is not a whole number that fits").arg(f.qualified));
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

// m_numbers maps each number to where it came from: 0 for numbers already stored. Numbers a row of
// the file states are added later with its line, and numbers given by this import with minus its
// line. m_highest starts just below the number the storage would hand out next.
Status CsvImport::readNumbers() {
    const TableDef& t = Catalogue::table(m_table);
    m_numbers.clear();
    m_highest = 0;
    if (t.autoNumber < 0) return Status();
    Status st;
    // Workstations number one at a time: the storage's numbering lock, held to the end of the
    // transaction, is taken before the highest number is read.
    if (m_db->engine() == Database::Engine::Server &&
        !(st = m_db->step(Schema::lockQuery(), {Schema::lockKey(int(t.id))}, QStringLiteral("Numbering %1").arg(t.name))).ok())
        return st;
    // Past what the storage layer would give (the fields of other tables that carry the table's
    // numbers too); then one read of the numbers taken: a row then costs no search of the table,
    // which has no index on its number in most tables.
    m_highest = m_db->provisionalNumber(m_table, &st) - 1;
    if (!st.ok()) return st;
    return Query(*m_db, m_table).only({t.autoNumber}).forEachRow([&](const ::Row& row) {
        const qint64 n = row.integer(t.autoNumber);
        m_numbers.insert(n, 0);
        m_highest = std::max(m_highest, n);
        return true;
    });
}

bool CsvImport::numberFree(const Record& rec, int line) {
    const TableDef& t = Catalogue::table(m_table);
    if (t.autoNumber < 0) return true;
    const qint64 n = rec.value(t.autoNumber).toLongLong();
    if (n == 0) return true;
    const auto it = m_numbers.constFind(n);
    if (it == m_numbers.constEnd()) {
        m_numbers.insert(n, line);
        m_highest = std::max(m_highest, n);
        return true;
    }
    const QString label = Catalogue::recordLabel(m_table);
    if (*it == 0)
        problem(line, QStringLiteral("%1 %2 already exists.").arg(label).arg(n), QStringLiteral("a record number already taken"));
    else if (*it > 0)
        problem(line, QStringLiteral("%1 %2 is given on line %3 already").arg(label).arg(n).arg(*it), QStringLiteral("a record number given twice in the file"));
    else
        problem(line, QStringLiteral("%1 %2 was given to the row of line %3, which had no number; give the numbered rows first").arg(label).arg(n).arg(-*it),
                QStringLiteral("a record number given to an earlier row that had none"));
    return false;
}

// Takes the first number above m_highest that no row or stored record holds. With stored numbers
// up to 40 and 41 next, the first unnumbered row gets 41 and the next 42.
void CsvImport::number(Record& rec, int line) {
    const TableDef& t = Catalogue::table(m_table);
    if (t.autoNumber < 0) return;
    qint64 n = rec.value(t.autoNumber).toLongLong();
    if (n == 0) {
        n = m_highest + 1;
        while (m_numbers.contains(n)) ++n;
        rec.setValue(t.autoNumber, n);
    }
    // Numbered here, or by the table's own rule (a baptism past its godparents).
    m_numbers.insert(n, -line);
    m_highest = std::max(m_highest, n);
}

Status CsvImport::run(Database& db, QIODevice& in) {
    Reader reader(in);
    return run(db, reader);
}

Status CsvImport::run(Database& db, const QString& text) {
    Reader reader(text);
    return run(db, reader);
}

// Runs the whole import at once: begin, steps without a deadline, then finish. On failure the
// transaction is discarded so nothing from the file stays.
Status CsvImport::run(Database& db, Reader& in) {
    Status st = begin(db, in);
    bool finished = false;
    double progress = 0;
    while (st.ok() && !finished) st = step(QDeadlineTimer::Forever, &finished, &progress);
    if (!st.ok()) {
        m_tx.reset();
        return st;
    }
    return finish();
}

// Parse errors start with "line " and are listed among the problems under a general message;
// decoding and seek errors become the status message itself.
Status CsvImport::unreadable() {
    m_tx.reset();
    if (m_in->error().startsWith(QLatin1String("line "))) {
        m_problems << m_in->error();
        return Status::error(QStringLiteral("The file cannot be read as CSV; nothing was loaded"), Status::Invalid);
    }
    return Status::error(m_in->error() + QStringLiteral("; nothing was loaded"), Status::Invalid);
}

// Resets every count, list and number of a previous run before looking at the file.
Status CsvImport::begin(Database& db, Reader& in) {
    const TableDef& t = Catalogue::table(m_table);
    m_db = &db;
    m_in = &in;
    m_tx.reset();
    m_inserted = 0;
    m_loaded = 0;
    m_bad = 0;
    m_lastBadLine = 0;
    m_problems.clear();
    m_kindCounts.clear();
    m_kinds.clear();
    m_noteLines.clear();
    m_noteKinds.clear();
    m_hints.clear();
    m_commaAmounts = m_pointAmounts = 0;
    m_firstEntry = 0;
    m_batch = 0;
    // Work tables are refused here, before the file is read.
    if (t.workTable) return Status::error(QStringLiteral("%1 is filled by the program, not loaded").arg(t.name), Status::Invalid);
    m_pictures.assign(t.fields.size(), std::nullopt);
    m_choices.assign(t.fields.size(), QStringList());
    for (int i = 0; i < int(t.fields.size()); ++i) {
        const FieldRef f{m_table, i};
        // A money field with no registered picture uses kDefaultMoneyPicture.
        if (t.fields[size_t(i)].type == FieldType::Money) m_pictures[size_t(i)].emplace(pictures().value(fieldKey(f), kDefaultMoneyPicture));
        m_choices[size_t(i)] = choiceLists().value(fieldKey(f));
    }

    // A null separator makes the reader guess one from the header line.
    in.setSeparator(m_separator);
    Row row;
    if (!in.next(row)) {
        if (!in.error().isEmpty()) return unreadable();
        return Status::error(QStringLiteral("The file is empty; its first line must name the fields"), Status::Invalid);
    }
    m_usedSeparator = in.separator();
    // When every failing heading was a duplicate, the unknown count is 0 and the message speaks of
    // the field named twice.
    if (!mapHeader(row)) {
        const int unknown = m_kindCounts.value(QStringLiteral("a heading that is not a field of %1").arg(t.name));
        if (unknown == 0) return Status::error(QStringLiteral("The header line names a field twice; nothing was loaded"), Status::Invalid);
        return Status::error(QStringLiteral("%1 of the %2 headings name no field of %3; nothing was loaded").arg(unknown).arg(row.fields.size()).arg(t.name), Status::Invalid);
    }

    // Inside a caller's transaction this is a savepoint: a file with bad rows leaves nothing
    // behind even when the caller goes on to commit its own work.
    m_tx = std::make_unique<Transaction>(db);
    Status st = m_tx->status();
    if (st.ok()) st = readNumbers();
    if (!st.ok()) {
        m_tx.reset();
        return st;
    }
    return Status();
}

// Requires begin(). Handles rows until the input ends or the deadline has passed; the clock is
// checked every 64th row, so a call handles at least 64 rows unless the input ends first.
Status CsvImport::step(const QDeadlineTimer& deadline, bool* finished, double* progress) {
    *finished = false;
    if (!m_tx) return Status::error(QStringLiteral("The import has not begun"));
    Database& db = *m_db;
    const Allowed* rules = findAllowed(m_table);
    const TableDef& t = Catalogue::table(m_table);
    Record rec(m_table);
    Row row;
    QStringList notes;
    // The clock is read once in a while: reading it costs more than a plain row.
    constexpr int kRowsBetweenClockReadings = 64;
    for (int n = 1;; ++n) {
        if (!m_in->next(row)) {
            // The rows read so far go with the transaction: a file that breaks off loads nothing.
            if (!m_in->error().isEmpty()) return unreadable();
            *finished = true;
            *progress = 1.0;
            return Status();
        }
        rec.clear();
        notes.clear();
        // Every check runs on every row, so that one pass finds every kind of problem; a field
        // that failed its own check is left blank for the rules.
        bool ok = fill(row, rec);
        // A row with the wrong number of fields skips numbering, rules and insertion; a row with
        // bad fields still goes through them to report more problems.
        if (ok || row.fields.size() == qsizetype(m_columns.size())) {
            // Read before the completer runs, so a number the completer sets still counts as given
            // by the import.
            const bool numbered = t.autoNumber >= 0 && rec.value(t.autoNumber).toLongLong() != 0;
            if (!numberFree(rec, row.line)) ok = false;
            Status done;
            if (rules && rules->complete) done = rules->complete(db, rec, &notes);
            if (done.ok() && ok && !numbered) number(rec, row.line);
            // Once a row is bad nothing will be kept, but the rest are still added and checked
            // so that one run reports every mistake, a clash with an earlier row included.
            if (done.ok() && ok) done = db.insert(rec);
            if (!done.ok()) {
                // Duplicate and Invalid are problems of the row; any other failure discards the
                // transaction and ends the import.
                if (done.code() != Status::Duplicate && done.code() != Status::Invalid) {
                    m_tx.reset();
                    return done;
                }
                problem(row.line, done.message());
                ok = false;
            }
        }
        if (ok) {
            ++m_inserted;
            // The history sequence after the first insert marks where this import's entries begin,
            // for the batch record.
            if (m_firstEntry == 0) m_firstEntry = db.historyChain().lastSeq;
            for (const QString& note : std::as_const(notes)) {
                if (!m_noteLines.contains(note)) m_noteKinds << note;
                m_noteLines[note] << row.line;
            }
        }
        if (n % kRowsBetweenClockReadings == 0 && deadline.hasExpired()) break;
    }
    *progress = m_in->fraction();
    return Status();
}

// Suggests the decimal comma only while the mark is unclear and some amounts read only with a
// comma.
void CsvImport::fileHints() {
    if (m_mark == Money::DecimalMark::Unclear && m_commaAmounts > 0)
        m_hints << QStringLiteral("%1 amount(s) are written with a decimal comma (as 1234,56)%2: the file seems to use the decimal comma. Say so to have "
                                  "them read as such: --decimal-comma on the command line, \"Decimal comma\" in the import window.")
                       .arg(m_commaAmounts)
                       .arg(m_pointAmounts > 0 ? QStringLiteral(" and %1 with a decimal point").arg(m_pointAmounts) : QString());
}

// One bad row discards every row of the file; the count is of distinct lines with problems.
Status CsvImport::badRows() {
    m_tx.reset();
    fileHints();
    const TableDef& t = Catalogue::table(m_table);
    return Status::error(QStringLiteral("%1 bad row(s); nothing was loaded into %2").arg(m_bad).arg(t.name), Status::Invalid);
}

// The batch is closed before the commit, inside the same transaction, and only when rows went in
// and this is not a dry run. A dry run rolls back after every row has been checked. m_loaded is
// set only on success.
Status CsvImport::finish() {
    if (!m_tx) return Status::error(QStringLiteral("The import has not begun"));
    if (m_bad > 0) return badRows();
    fileHints();
    Status st;
    if (!m_dryRun && m_inserted > 0 && m_firstEntry > 0)
        st = ImportBatch::close(*m_db, Catalogue::table(m_table), m_firstEntry, m_db->historyChain().lastSeq, m_inserted, m_source, &m_batch);
    if (st.ok()) st = m_dryRun ? m_tx->rollback() : m_tx->commit();
    m_tx.reset();
    if (!st.ok()) {
        m_batch = 0;
        return st;
    }
    m_loaded = m_inserted;
    return Status();
}
