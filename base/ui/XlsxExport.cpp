#include "ui/XlsxExport.h"
#include "core/IdentityNumber.h"
#include "core/Money.h"
#include "core/Statement.h"
#include "core/platform/Platform.h"
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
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
    : ListExport(view, layout), m_headings(headings) {}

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

void XlsxExport::widen(unsigned short column, qsizetype chars) {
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
        widen(c, characters(h) + 1);   // bold is wider
        if (const lxw_error e = worksheet_write_string(m_sheet, 0, lxw_col_t(c), h.constData(), m_bold); e != LXW_NO_ERROR)
            return fail("Error Adding Header to ", reason(e, 0));
    }
    worksheet_freeze_panes(m_sheet, 1, 0);
    return Status();
}

int XlsxExport::writeCell(unsigned row, unsigned short column, const FieldDef& d, const Row& s, int index) {
    switch (d.type) {
    case FieldType::Text:
    case FieldType::Memo: {
        QByteArrayView text = trimmed(s.bytes(index));
        if (text.isEmpty()) return LXW_NO_ERROR;
        qsizetype chars = characters(text);
        if (chars > kMaxCellCharacters) {
            text = text.first(firstCharacters(text, kMaxCellCharacters));
            chars = kMaxCellCharacters;
        }
        m_cell.resize(text.size());   // keeps its room from cell to cell
        std::memcpy(m_cell.data(), text.data(), size_t(text.size()));
        widen(column, chars);
        return worksheet_write_string(m_sheet, row, column, m_cell.constData(), nullptr);
    }
    case FieldType::Date: {
        const qint64 serial = s.integer(index);
        if (serial <= 0) return LXW_NO_ERROR;
        const QDate day = Date(serial).toQDate();
        widen(column, 10);
        if (day >= kFirstTrueDay) return worksheet_write_number(m_sheet, row, column, double(kDayZero.daysTo(day)), m_date);
        m_cell = dateText(day).toLatin1();
        return worksheet_write_string(m_sheet, row, column, m_cell.constData(), nullptr);
    }
    case FieldType::Money: {
        const qint64 cents = s.integer(index);
        widen(column, Money::fromCents(cents).toPlain().size());
        return worksheet_write_number(m_sheet, row, column, double(cents) / 100.0, m_money);
    }
    case FieldType::Int: {
        const qint64 n = s.integer(index);
        if (IdentityNumber::isNumberField(d)) {
            if (n <= 0) return LXW_NO_ERROR;
            m_cell = QByteArray::number(n).rightJustified(IdentityNumber::kDigits, '0');
            widen(column, m_cell.size());
            return worksheet_write_string(m_sheet, row, column, m_cell.constData(), nullptr);
        }
        widen(column, QByteArray::number(n).size());
        return worksheet_write_number(m_sheet, row, column, double(n), nullptr);
    }
    case FieldType::Time: {
        // Hundredths of a second since midnight, plus one; 0 is no time.
        const qint64 t = s.integer(index);
        if (t <= 0) return LXW_NO_ERROR;
        widen(column, 8);
        return worksheet_write_number(m_sheet, row, column, double(t - 1) / 8640000.0, m_time);
    }
    }
    return LXW_NO_ERROR;
}

Status XlsxExport::writeBatch(int max, bool* finished) {
    *finished = false;
    if (!isOpen()) return Status::error(QStringLiteral("Error Adding Record to ") + (m_file ? m_file->target() : QString()));
    const Platform::PointDecimals point;   // the rows' numbers are printed as they are written
    lxw_error failed = LXW_NO_ERROR;
    int failedErrno = 0;
    int n = 0;
    const Status st = readBatch(
        max,
        [&](const Row& s) {
            ++m_row;
            for (size_t i = 0; i < m_layout.fields.size(); ++i) {
                const FieldRef& f = m_layout.fields[i];
                errno = 0;
                const lxw_error e = lxw_error(writeCell(m_row, static_cast<unsigned short>(i), f.def(), s, f.index));
                if (e != LXW_NO_ERROR && failed == LXW_NO_ERROR) {
                    failed = e;
                    failedErrno = errno;
                }
            }
        },
        &n, finished);
    if (!st.ok()) {
        abandon();
        return st;
    }
    if (failed != LXW_NO_ERROR) return fail("Error Adding Record to ", reason(failed, failedErrno));
    if (const Status kept = sheetKept(); !kept.ok()) return kept;
    m_written += n;
    return Status();
}

// The library does not look at its writes to the worksheet's temporary file: a full disk there
// would give a workbook cut short. Asked here, after each batch and before the workbook is made.
Status XlsxExport::sheetKept() {
    FILE* f = m_sheet->optimize_tmpfile;
    errno = 0;
    if (f && fflush(f) == 0 && !ferror(f)) return Status();
    const int systemError = errno;
    return fail("Error Adding Record to ",
                systemError ? QString::fromLocal8Bit(std::strerror(systemError))
                            : QStringLiteral("the temporary folder %1 could not be written").arg(QDir::toNativeSeparators(Platform::tempFolder())));
}

Status XlsxExport::finish() {
    if (!isOpen()) return Status();
    for (size_t c = 0; c < m_widths.size(); ++c)
        worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c), std::min(kMaxColumnWidth, double(m_widths[c]) + 1.5), nullptr);
    if (const Status kept = sheetKept(); !kept.ok()) return kept;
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
    const Status st = m_file->commit();
    const QString name = m_file->target();
    m_file.reset();
    if (!st.ok()) return Status::error(QStringLiteral("Error Adding Record to ") + name + st.message());
    return Status();
}

void XlsxExport::abandon() {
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
