#include "ui/CsvExport.h"
#include "core/IdentityNumber.h"
#include "core/Statement.h"
#include <QtConcurrent>
#include <cstring>

namespace {

// Characters of UTF-8 text are its bytes that do not continue a character.
qsizetype characters(const char* p, qsizetype n) {
    qsizetype c = 0;
    for (qsizetype i = 0; i < n; ++i)
        if ((uchar(p[i]) & 0xC0) != 0x80) ++c;
    return c;
}

// The bytes of the first max characters.
qsizetype firstCharacters(const char* p, qsizetype n, qsizetype max) {
    qsizetype c = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if ((uchar(p[i]) & 0xC0) != 0x80 && c++ == max) return i;
    }
    return n;
}

void appendQuoted(QByteArray& out, const char* p, qsizetype n, qsizetype width) {
    const qsizetype chars = characters(p, n);
    out += '"';
    // A quote inside the value is written twice, so the file stays valid CSV.
    while (const char* q = static_cast<const char*>(n > 0 ? std::memchr(p, '"', size_t(n)) : nullptr)) {
        const qsizetype k = q - p + 1;
        out.append(p, k);
        out += '"';
        p += k;
        n -= k;
    }
    out.append(p, n);
    if (width > chars) out.append(width - chars, ' ');
    out += '"';
}

// One field as the file has it, from its stored form: UTF-8 text, or a whole number.
void appendField(QByteArray& out, const FieldDef& f, const char* text, qsizetype bytes, qint64 number) {
    switch (f.type) {
    case FieldType::Text: appendQuoted(out, text, bytes, f.width); break;
    case FieldType::Memo: appendQuoted(out, text, firstCharacters(text, bytes, CsvExport::kMemoWidth), CsvExport::kMemoWidth); break;
    case FieldType::Date:
        if (number <= 0) {
            out += "\"\"";
        } else {
            const QDate d = Date(number).toQDate();
            char buf[16];
            std::snprintf(buf, sizeof buf, "\"%04d/%02d/%02d\"", d.year(), d.month(), d.day());
            out += buf;
        }
        break;
    case FieldType::Money: out += Money::fromCents(number).toPlain().toLatin1(); break;
    case FieldType::Int:
        // An identity number keeps its leading zero; no number stays 0.
        if (number > 0 && IdentityNumber::isNumberField(f)) out += QByteArray::number(number).rightJustified(IdentityNumber::kDigits, '0');
        else out += QByteArray::number(number);
        break;
    case FieldType::Time: out += QByteArray::number(number); break;
    }
}

void endLine(QByteArray& out, qsizetype start) {
    qsizetype end = out.size();
    while (end > start && out[end - 1] == ' ') --end;
    out.truncate(end);
    out += "\r\n";
}

}  // namespace

CsvExport::CsvExport(const BrowseView& view, const CsvLayout& layout) : ListExport(view, layout) {
    m_writer.setMaxThreadCount(1);   // one batch at a time, in order
}

CsvExport::~CsvExport() { abandon(); }

Status CsvExport::waitForWrite() {
    if (!m_writing.isValid()) return Status();
    const std::optional<QString> failed = m_writing.result();
    m_writing = {};
    if (failed) return fileError("Error Adding Record to ", *failed);
    return Status();
}

// The prefix, the file name and the system's reason, run together as the export has always
// shown them. The file is given up.
Status CsvExport::fileError(const char* prefix, const QString& reason) {
    const Status st = Status::error(QString::fromLatin1(prefix) + (m_file ? m_file->target() : QString()) + reason);
    abandon();
    return st;
}

Status CsvExport::start(const QString& fileName) {
    abandon();
    rewind();
    m_file = std::make_unique<SafeFile>(fileName);
    if (const Status st = m_file->open(); !st.ok()) return fileError("Error Creating ", st.message());
    const QByteArray header = headerLine();
    QFile& f = m_file->file();
    if (f.write(header) != header.size() || !f.flush()) return fileError("Error Adding Header to ", f.errorString());
    return Status();
}

Status CsvExport::finish() {
    if (!isOpen()) return Status();
    if (const Status written = waitForWrite(); !written.ok()) return written;
    const Status st = m_file->commit();
    const QString name = m_file->target();
    m_file.reset();
    if (!st.ok()) return Status::error(QStringLiteral("Error Adding Record to ") + name + st.message());
    return Status();
}

void CsvExport::abandon() {
    // The file stays until the batch being written is done with it.
    if (m_writing.isValid()) m_writing.waitForFinished();
    m_writing = {};
    m_file.reset();
}

QByteArray CsvExport::headerLine() const {
    QByteArray out;
    for (size_t i = 0; i < m_layout.fields.size(); ++i) {
        if (i) out += ',';
        out += '"' + m_layout.header(i).toUtf8() + '"';
    }
    out += "\r\n";
    return out;
}

QByteArray CsvExport::line(const Record& r) const {
    QByteArray out;
    for (size_t i = 0; i < m_layout.fields.size(); ++i) {
        if (i) out += ',';
        const FieldRef& f = m_layout.fields[i];
        const QVariant& v = r.value(f.index);
        const QByteArray text = f.def().type == FieldType::Text || f.def().type == FieldType::Memo ? v.toString().toUtf8() : QByteArray();
        appendField(out, f.def(), text.constData(), text.size(), v.toLongLong());
    }
    endLine(out, 0);
    return out;
}

Status CsvExport::writeBatch(int max, bool* finished) {
    *finished = false;
    if (!isOpen()) return Status::error(QStringLiteral("Error Adding Record to ") + (m_file ? m_file->target() : QString()));
    m_chunk.resize(0);   // keeps its room: after the first batch, lines are added without growing it
    int n = 0;
    // Straight from the statement: the values are formatted from their stored bytes.
    const Status st = readBatch(
        max,
        [&](const Row& s) {
            const qsizetype start = m_chunk.size();
            for (size_t i = 0; i < m_layout.fields.size(); ++i) {
                if (i) m_chunk += ',';
                const FieldRef& f = m_layout.fields[i];
                const FieldDef& d = f.def();
                if (d.type == FieldType::Text || d.type == FieldType::Memo) {
                    const QByteArrayView text = s.bytes(f.index);
                    appendField(m_chunk, d, text.data(), text.size(), 0);
                } else {
                    appendField(m_chunk, d, nullptr, 0, s.integer(f.index));
                }
            }
            endLine(m_chunk, start);
        },
        &n, finished);
    if (!st.ok()) {
        abandon();
        return st;
    }
    if (const Status written = waitForWrite(); !written.ok()) return written;
    if (!m_chunk.isEmpty()) {
        std::swap(m_chunk, m_writingChunk);
        m_writing = QtConcurrent::run(&m_writer, [f = &m_file->file(), chunk = &m_writingChunk]() -> std::optional<QString> {
            if (f->write(*chunk) != chunk->size() || !f->flush()) return f->errorString();
            return std::nullopt;
        });
    }
    m_written += n;
    return Status();
}
