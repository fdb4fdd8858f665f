#include "ui/XlsxExport.h"
#include "core/IdentityNumber.h"
#include "core/Money.h"
#include "core/Statement.h"
#include "core/platform/Platform.h"
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtConcurrent>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <xlsxwriter.h>

namespace {

// Spreadsheets count days from 1899-12-30, but take 1900 for a leap year: from March 1900 on,
// the count is right.
const QDate kDayZero(1899, 12, 30);
const QDate kFirstTrueDay(1900, 3, 1);

qsizetype characters(QByteArrayView utf8) {
    qsizetype c = 0;
    for (char b : utf8)
        if ((uchar(b) & 0xC0) != 0x80) ++c;
    return c;
}

// The bytes of the first max characters.
qsizetype firstCharacters(QByteArrayView utf8, qsizetype max) {
    qsizetype c = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i)
        if ((uchar(utf8[i]) & 0xC0) != 0x80 && c++ == max) return i;
    return utf8.size();
}

QByteArrayView trimmed(QByteArrayView b) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!b.isEmpty() && blank(b.front())) b = b.sliced(1);
    while (!b.isEmpty() && blank(b.back())) b.chop(1);
    return b;
}

QString dateText(const QDate& d) {
    return QStringLiteral("%1/%2/%3").arg(d.year(), 4, 10, QLatin1Char('0')).arg(d.month(), 2, 10, QLatin1Char('0')).arg(d.day(), 2, 10, QLatin1Char('0'));
}

// The worksheet's name: the file's, without what a sheet name may not hold.
QByteArray sheetName(const CsvLayout& layout) {
    QString name = QFileInfo(QString(layout.defaultFileName).replace(QLatin1Char('\\'), QLatin1Char('/'))).completeBaseName();
    static const QRegularExpression refused(QStringLiteral("[\\[\\]:*?/\\\\']"));
    name.remove(refused);
    name = name.left(31).trimmed();
    return name.isEmpty() ? QByteArray("Sheet1") : name.toUtf8();
}

// The library's reason in words, unless the system gave one.
QString reason(lxw_error e, int systemError) {
    if (systemError) return QString::fromLocal8Bit(std::strerror(systemError));
    return QString::fromUtf8(lxw_strerror(e));
}

}  // namespace

XlsxExport::XlsxExport(const BrowseView& view, const CsvLayout& layout, const QStringList& headings)
    : ListExport(view, layout), m_headings(headings), m_reading(std::make_unique<Batch>()), m_toWrite(std::make_unique<Batch>()) {
    m_writer.setMaxThreadCount(1);   // one batch at a time, in row order
}

XlsxExport::~XlsxExport() { abandon(); }

QString XlsxExport::inWords(const QString& name) {
    // A space where a lower-case letter meets a capital or a digit, and before the last capital
    // of a run that a lower-case letter follows ("POBox" -> "PO Box").
    QString out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (i > 0) {
            const QChar p = name[i - 1];
            const bool next = i + 1 < name.size() && name[i + 1].isLower();
            if ((p.isLower() && (c.isUpper() || c.isDigit())) || (p.isDigit() && c.isLetter()) || (p.isUpper() && c.isUpper() && next)) out += QLatin1Char(' ');
        }
        out += c;
    }
    return out;
}

QStringList XlsxExport::headings(const BrowseDefinition& d) {
    QStringList out;
    for (size_t i = 0; i < d.csv.fields.size(); ++i) {
        const FieldRef& f = d.csv.fields[i];
        QString heading;
        for (const BrowseColumn& c : d.columns)
            if (c.field.table == f.table && c.field.index == f.index && c.mask.isEmpty() && !c.header.trimmed().isEmpty()) {
                heading = c.header.trimmed();
                break;
            }
        out << (heading.isEmpty() ? inWords(f.def().name) : heading);
    }
    return out;
}

Status XlsxExport::fail(const char* prefix, const QString& why) {
    const Status st = Status::error(QString::fromLatin1(prefix) + (m_file ? m_file->target() : QString()) + why);
    abandon();
    return st;
}

void XlsxExport::widen(quint16 column, qsizetype chars) {
    if (chars > m_widths[column]) m_widths[column] = chars;
}

Status XlsxExport::start(const QString& fileName) {
    abandon();
    rewind();
    m_row = 0;
    m_file = std::make_unique<SafeFile>(fileName);
    if (const Status st = m_file->open(); !st.ok()) return fail("Error Creating ", st.message());
    const QByteArray target = Platform::cFileName(m_file->temporaryPath());
    m_tmpdir = Platform::cFileName(Platform::tempFolder());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = m_tmpdir.data();
    const Platform::PointDecimals point;
    errno = 0;
    m_book = workbook_new_opt(target.constData(), &options);
    if (!m_book) return fail("Error Creating ", reason(LXW_ERROR_CREATING_XLSX_FILE, errno));
    const QByteArray name = sheetName(m_layout);
    m_sheet = workbook_add_worksheet(m_book, name.constData());
    // The rows go to a temporary file as they are written; without one there is nowhere to go.
    if (!m_sheet || !m_sheet->optimize_tmpfile) return fail("Error Creating ", reason(LXW_ERROR_CREATING_TMPFILE, errno));
    m_bold = workbook_add_format(m_book);
    format_set_bold(m_bold);
    m_date = workbook_add_format(m_book);
    format_set_num_format(m_date, "yyyy/mm/dd");
    m_money = workbook_add_format(m_book);
    format_set_num_format(m_money, "0.00");
    m_time = workbook_add_format(m_book);
    format_set_num_format(m_time, "hh:mm:ss");

    m_widths.assign(m_layout.fields.size(), 0);
    for (int c = 0; c < int(m_layout.fields.size()); ++c) {
        const QByteArray h = (c < m_headings.size() ? m_headings[c] : m_layout.header(size_t(c))).toUtf8();
        widen(quint16(c), characters(h) + 1);   // bold is wider
        if (const lxw_error e = worksheet_write_string(m_sheet, 0, lxw_col_t(c), h.constData(), m_bold); e != LXW_NO_ERROR)
            return fail("Error Adding Header to ", reason(e, 0));
    }
    worksheet_freeze_panes(m_sheet, 1, 0);
    return Status();
}

// One cell of a batch, read from the database and waiting for the worksheet.
struct XlsxExport::Cell {
    enum Kind : quint8 { Text, Number, Date, Money, Time };
    quint32 row;
    quint16 column;
    Kind kind;
    double number;
    qsizetype text;   // Text: where its bytes start in the batch's text, each ended by a NUL
};

struct XlsxExport::Batch {
    std::vector<Cell> cells;
    QByteArray text;
    void clear() {
        cells.clear();
        text.resize(0);   // keeps its room: after the first batch nothing grows
    }
    void addText(quint32 row, quint16 column, QByteArrayView bytes) {
        cells.push_back({row, column, Cell::Text, 0, text.size()});
        text.append(bytes.data(), bytes.size());
        text.append('\0');
    }
    void addNumber(quint32 row, quint16 column, Cell::Kind kind, double n) { cells.push_back({row, column, kind, n, 0}); }
};

void XlsxExport::addCell(quint32 row, quint16 column, const FieldDef& d, const Row& s, int index) {
    Batch& b = *m_reading;
    switch (d.type) {
    case FieldType::Text:
    case FieldType::Memo: {
        QByteArrayView text = trimmed(s.bytes(index));
        if (text.isEmpty()) return;
        qsizetype chars = characters(text);
        if (chars > kMaxCellCharacters) {
            text = text.first(firstCharacters(text, kMaxCellCharacters));
            chars = kMaxCellCharacters;
        }
        widen(column, chars);
        b.addText(row, column, text);
        return;
    }
    case FieldType::Date: {
        const qint64 serial = s.integer(index);
        if (serial <= 0) return;
        const QDate day = Date(serial).toQDate();
        widen(column, 10);
        if (day >= kFirstTrueDay) b.addNumber(row, column, Cell::Date, double(kDayZero.daysTo(day)));
        else b.addText(row, column, dateText(day).toLatin1());
        return;
    }
    case FieldType::Money: {
        const qint64 cents = s.integer(index);
        widen(column, Money::fromCents(cents).toPlain().size());
        b.addNumber(row, column, Cell::Money, double(cents) / 100.0);
        return;
    }
    case FieldType::Int: {
        const qint64 n = s.integer(index);
        if (IdentityNumber::isNumberField(d)) {
            if (n <= 0) return;
            const QByteArray digits = QByteArray::number(n).rightJustified(IdentityNumber::kDigits, '0');
            widen(column, digits.size());
            b.addText(row, column, digits);
            return;
        }
        widen(column, QByteArray::number(n).size());
        b.addNumber(row, column, Cell::Number, double(n));
        return;
    }
    case FieldType::Time: {
        // Hundredths of a second since midnight, plus one; 0 is no time.
        const qint64 t = s.integer(index);
        if (t <= 0) return;
        widen(column, 8);
        b.addNumber(row, column, Cell::Time, double(t - 1) / 8640000.0);
        return;
    }
    }
}

// On the export's own thread: the batch's cells into the worksheet; the reason if that failed.
std::optional<QString> XlsxExport::writeCells(const Batch& b) {
    const Platform::PointDecimals point;   // the rows' numbers are printed as they are written
    for (const Cell& c : b.cells) {
        errno = 0;
        const lxw_error e = c.kind == Cell::Text ? worksheet_write_string(m_sheet, c.row, c.column, b.text.constData() + c.text, nullptr)
                                                 : worksheet_write_number(m_sheet, c.row, c.column, c.number,
                                                                          c.kind == Cell::Date    ? m_date
                                                                          : c.kind == Cell::Money ? m_money
                                                                          : c.kind == Cell::Time  ? m_time
                                                                                                  : nullptr);
        if (e != LXW_NO_ERROR) return reason(e, errno);
    }
    return sheetProblem();
}

// The library does not look at its writes to the worksheet's temporary file: a full disk there
// would give a workbook cut short. Asked after each batch and before the workbook is made.
std::optional<QString> XlsxExport::sheetProblem() {
    FILE* f = m_sheet->optimize_tmpfile;
    errno = 0;
    if (f && fflush(f) == 0 && !ferror(f)) return std::nullopt;
    if (errno) return QString::fromLocal8Bit(std::strerror(errno));
    return QStringLiteral("the temporary folder %1 could not be written").arg(QDir::toNativeSeparators(Platform::tempFolder()));
}

Status XlsxExport::waitForWrite() {
    if (!m_writing.isValid()) return Status();
    const std::optional<QString> failed = m_writing.result();
    m_writing = {};
    if (failed) return fail("Error Adding Record to ", *failed);
    return Status();
}

Status XlsxExport::writeBatch(int max, bool* finished) {
    *finished = false;
    if (!isOpen()) return Status::error(QStringLiteral("Error Adding Record to ") + (m_file ? m_file->target() : QString()));
    m_reading->clear();
    int n = 0;
    const Status st = readBatch(
        max,
        [&](const Row& s) {
            ++m_row;
            for (size_t i = 0; i < m_layout.fields.size(); ++i) {
                const FieldRef& f = m_layout.fields[i];
                addCell(m_row, quint16(i), f.def(), s, f.index);
            }
        },
        &n, finished);
    if (!st.ok()) {
        abandon();
        return st;
    }
    if (m_row >= LXW_ROW_MAX)
        return fail("Error Adding Record to ", QStringLiteral("a spreadsheet holds no more than %1 records below its headings").arg(LXW_ROW_MAX - 1));
    // The batch goes to the worksheet on the export's thread while the next one is read.
    if (const Status written = waitForWrite(); !written.ok()) return written;
    if (!m_reading->cells.empty()) {
        std::swap(m_reading, m_toWrite);
        m_writing = QtConcurrent::run(&m_writer, [this] { return writeCells(*m_toWrite); });
    }
    m_written += n;
    return Status();
}

Status XlsxExport::finish() {
    if (!isOpen()) return Status();
    if (const Status written = waitForWrite(); !written.ok()) return written;
    if (const auto problem = sheetProblem()) return fail("Error Adding Record to ", *problem);
    for (size_t c = 0; c < m_widths.size(); ++c)
        worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c), std::min(kMaxColumnWidth, double(m_widths[c]) + 1.5), nullptr);
    lxw_error e;
    int systemError = 0;
    {
        const Platform::PointDecimals point;
        errno = 0;
        e = workbook_close(m_book);   // frees the workbook, whatever the outcome
        systemError = e == LXW_NO_ERROR ? 0 : errno;
    }
    m_book = nullptr;
    m_sheet = nullptr;
    if (e != LXW_NO_ERROR) return fail("Error Adding Record to ", reason(e, systemError));
    // The library opens the file by a name of its own making: an empty temporary means the
    // workbook went elsewhere, and an empty file must not take the target's place.
    if (QFileInfo(m_file->temporaryPath()).size() == 0) return fail("Error Adding Record to ", QStringLiteral("the spreadsheet could not be written"));
    const Status st = m_file->commit();
    const QString name = m_file->target();
    m_file.reset();
    if (!st.ok()) return Status::error(QStringLiteral("Error Adding Record to ") + name + st.message());
    return Status();
}

void XlsxExport::abandon() {
    // The worksheet stays until the batch being written is done with it.
    if (m_writing.isValid()) m_writing.waitForFinished();
    m_writing = {};
    // The worksheet's temporary file goes with the workbook (the library leaves it open when a
    // workbook is not closed); the target is not touched.
    if (m_sheet && m_sheet->optimize_tmpfile) {
        fclose(m_sheet->optimize_tmpfile);
        m_sheet->optimize_tmpfile = nullptr;
        m_sheet->file = nullptr;
    }
    if (m_book) lxw_workbook_free(m_book);
    m_book = nullptr;
    m_sheet = nullptr;
    m_file.reset();
}
