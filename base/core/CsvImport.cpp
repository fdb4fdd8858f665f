#include "CsvImport.h"
#include "core/Picture.h"
#include <QFile>
#include <QIODevice>
#include <QSet>
#include <optional>

namespace {
// Enough to find and mend a file; a file that is wrong throughout says so in its count.
constexpr int kMaxReported = 100;

struct Allowed {
    TableId table;
    CsvImport::RowCompleter complete;
};

std::vector<Allowed>& allowedTables() {
    static std::vector<Allowed> all = {{TableId::PSCODES, {}}, {TableId::PCODES, {}}, {TableId::TCODES, {}}};
    return all;
}

const Allowed* findAllowed(TableId table) {
    for (const Allowed& a : allowedTables())
        if (a.table == table) return &a;
    return nullptr;
}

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
    for (qsizetype i = 0; i < v.size(); ++i) {
        const char16_t c = v.at(i).unicode();
        if (c == u'\t' || (lineBreaks && (c == u'\n' || c == u'\r'))) continue;
        if (c < 0x20 || c == 0x7F) return i;
    }
    return -1;
}
}  // namespace

CsvImport::CsvImport(TableId table) : m_table(table) {}

CsvImport::~CsvImport() = default;

void CsvImport::setHeadings(const QHash<QString, QString>& headingToField) {
    m_headings.clear();
    for (auto it = headingToField.begin(); it != headingToField.end(); ++it) m_headings.insert(it.key().trimmed().toLower(), it.value().trimmed());
}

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
        if (!line.startsWith(QLatin1Char('"')) && eq > 0) {
            pair = QStringList{line.left(eq), line.mid(eq + 1)};
        } else {
            QString error;
            const std::vector<Row> rows = parse(line, &error);
            if (rows.size() == 1) pair = rows.front().fields;
        }
        for (QString& v : pair) {
            v = v.trimmed();
            if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"'))) v = v.mid(1, v.size() - 2);
        }
        if (pair.size() != 2 || pair[0].isEmpty() || pair[1].isEmpty())
            return Status::error(QStringLiteral("%1, line %2: a line must pair a heading with a field (Last name=Surname)").arg(fileName).arg(lineNumber), Status::Invalid);
        pairs.insert(pair[0], pair[1]);
    }
    *headingToField = pairs;
    return Status();
}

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
constexpr qsizetype kShownCharacters = 40;
}  // namespace

namespace {
// Whether the bytes from here to the end are UTF-8; a sequence cut off by the end is not.
bool validUtf8(QIODevice& in) {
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

CsvImport::Reader::Reader(QIODevice& in) : m_in(&in) {
    const QByteArray head = in.peek(4);
    QStringDecoder::Encoding encoding = QStringDecoder::Utf8;
    if (head.startsWith("\xFF\xFE")) encoding = QStringDecoder::Utf16LE;
    else if (head.startsWith("\xFE\xFF")) encoding = QStringDecoder::Utf16BE;
    else if (!in.isSequential()) {
        const qint64 start = in.pos();
        m_windows1252 = !validUtf8(in);
        if (!in.seek(start)) m_error = QStringLiteral("The file cannot be read again from its start");
        if (m_windows1252 && head.startsWith("\xEF\xBB\xBF")) in.read(3);
    }
    if (!in.isSequential()) m_size = in.size() - in.pos();
    if (!m_windows1252) m_decode = std::make_unique<QStringDecoder>(encoding);
}

double CsvImport::Reader::fraction() const { return m_size > 0 ? std::min(1.0, double(m_read) / double(m_size)) : 0.0; }

QString CsvImport::decode(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError()) return fromWindows1252(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
}

CsvImport::Reader::Reader(const QString& text) : m_text(text) {}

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
        if (peekIs(QChar(0xFEFF))) get(c);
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
        endField();
        // A blank line carries no row.
        if (row.fields.size() == 1 && row.fields.first().trimmed().isEmpty()) {
            if (!ended) return false;
            continue;
        }
        return true;
    }
}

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

void CsvImport::problem(int line, const QString& what) {
    if (++m_problemCount <= kMaxReported) m_problems << QStringLiteral("line %1: %2").arg(line).arg(what);
}

bool CsvImport::mapHeader(const Row& header) {
    const TableDef& t = Catalogue::table(m_table);
    QSet<int> seen;
    m_columns.clear();
    bool ok = true;
    for (const QString& raw : header.fields) {
        QString name = m_headings.value(raw.trimmed().toLower(), raw.trimmed());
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

Status CsvImport::unreadable() {
    m_tx.reset();
    if (m_in->error().startsWith(QLatin1String("line "))) {
        m_problems << m_in->error();
        return Status::error(QStringLiteral("The file cannot be read as CSV; nothing was loaded"), Status::Invalid);
    }
    return Status::error(m_in->error() + QStringLiteral("; nothing was loaded"), Status::Invalid);
}

Status CsvImport::begin(Database& db, Reader& in) {
    const TableDef& t = Catalogue::table(m_table);
    m_db = &db;
    m_in = &in;
    m_tx.reset();
    m_inserted = 0;
    m_loaded = 0;
    m_bad = 0;
    m_problemCount = 0;
    m_problems.clear();
    if (t.workTable) return Status::error(QStringLiteral("%1 is filled by the program, not loaded").arg(t.name), Status::Invalid);

    Row row;
    if (!in.next(row)) {
        if (!in.error().isEmpty()) return unreadable();
        return Status::error(QStringLiteral("The file is empty; its first line must name the fields"), Status::Invalid);
    }
    if (!mapHeader(row)) return Status::error(QStringLiteral("The header line does not name fields of %1; nothing was loaded").arg(t.name), Status::Invalid);

    // Inside a caller's transaction this is a savepoint: a file with bad rows leaves nothing
    // behind even when the caller goes on to commit its own work.
    m_tx = std::make_unique<Transaction>(db);
    if (!m_tx->status().ok()) {
        const Status st = m_tx->status();
        m_tx.reset();
        return st;
    }
    return Status();
}

Status CsvImport::step(const QDeadlineTimer& deadline, bool* finished, double* progress) {
    *finished = false;
    if (!m_tx) return Status::error(QStringLiteral("The import has not begun"));
    Database& db = *m_db;
    const Allowed* rules = findAllowed(m_table);
    Record rec(m_table);
    Row row;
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
        if (!fill(row, rec)) {
            ++m_bad;
        } else {
            Status done;
            if (rules && rules->complete) done = rules->complete(db, rec);
            // Once a row is bad nothing will be kept, but the rest are still checked so that
            // one run reports every mistake.
            if (done.ok()) done = db.insert(rec);
            if (!done.ok()) {
                if (done.code() != Status::Duplicate && done.code() != Status::Invalid) {
                    m_tx.reset();
                    return done;
                }
                problem(row.line, done.message());
                ++m_bad;
            } else {
                ++m_inserted;
            }
        }
        if (n % kRowsBetweenClockReadings == 0 && deadline.hasExpired()) break;
    }
    *progress = m_in->fraction();
    return Status();
}

Status CsvImport::badRows() {
    m_tx.reset();
    if (m_problemCount > kMaxReported) m_problems << QStringLiteral("... and %1 more").arg(m_problemCount - kMaxReported);
    const TableDef& t = Catalogue::table(m_table);
    return Status::error(QStringLiteral("%1 bad row(s); nothing was loaded into %2").arg(m_bad).arg(t.name), Status::Invalid);
}

Status CsvImport::finish() {
    if (!m_tx) return Status::error(QStringLiteral("The import has not begun"));
    if (m_bad > 0) return badRows();
    const Status st = m_dryRun ? m_tx->rollback() : m_tx->commit();
    m_tx.reset();
    if (!st.ok()) return st;
    m_loaded = m_inserted;
    return Status();
}
