#include "CsvExport.h"
#include "Picture.h"

namespace {
void appendQuoted(QByteArray& out, const QString& value, int width) {
    out += '"';
    QByteArray utf8 = value.toUtf8();
    if (utf8.contains('"')) utf8.replace("\"", "\"\"");
    out += utf8;
    // Padding counts characters, not bytes.
    if (width > value.size()) out.append(qsizetype(width - value.size()), ' ');
    out += '"';
}
}  // namespace

CsvExport::CsvExport(const BrowseView& view, const CsvLayout& layout) : m_view(view), m_layout(layout) {}

CsvExport::~CsvExport() { close(); }

Status CsvExport::fileError(const char* prefix) const {
    return Status::error(QString::fromLatin1(prefix) + m_file.fileName() + m_file.errorString());
}

Status CsvExport::start(const QString& fileName) {
    close();
    m_written = 0;
    m_last.reset();
    m_file.setFileName(fileName);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return fileError("Error Creating ");
    m_file.close();
    if (!m_file.open(QIODevice::ReadWrite)) return fileError("Error Opening ");
    const QByteArray header = headerLine();
    if (m_file.write(header) != header.size() || !m_file.flush()) return fileError("Error Adding Header to ");
    return Status();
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
    static const Picture d10(QStringLiteral("@d10"));
    QByteArray out;
    out.reserve(512);
    for (size_t i = 0; i < m_layout.fields.size(); ++i) {
        if (i) out += ',';
        const FieldRef& f = m_layout.fields[i];
        const FieldDef& d = f.def();
        const QVariant& v = r.value(f.index);
        switch (d.type) {
        case FieldType::Text: appendQuoted(out, v.toString(), d.width); break;
        case FieldType::Memo: appendQuoted(out, v.toString().left(kMemoWidth), kMemoWidth); break;
        case FieldType::Date: appendQuoted(out, d10.formatDate(Date(v.toLongLong())), 0); break;
        case FieldType::Money: out += Money::fromCents(v.toLongLong()).toPlain().toLatin1(); break;
        case FieldType::Int:
        case FieldType::Time: out += QByteArray::number(v.toLongLong()); break;
        }
    }
    while (out.endsWith(' ')) out.chop(1);
    out += "\r\n";
    return out;
}

Status CsvExport::writeBatch(int max, bool* finished) {
    *finished = false;
    if (!m_file.isOpen()) return Status::error(QStringLiteral("Error Adding Record to ") + m_file.fileName());
    Status st;
    Database* db = Database::current(&st);
    if (!db) return st;
    Query q = m_view.query(*db);
    if (m_last) q.after(*m_last);
    q.limit(max);
    QByteArray chunk;
    int n = 0;
    st = q.forEach([&](const Record& r) {
        chunk += line(r);
        ++n;
        if (n == max) m_last = r;   // only the batch's last row is needed to go on
        return true;
    });
    if (!st.ok()) return st;
    if (!chunk.isEmpty() && (m_file.write(chunk) != chunk.size() || !m_file.flush())) return fileError("Error Adding Record to ");
    m_written += n;
    if (n < max) *finished = true;
    return Status();
}

void CsvExport::close() {
    if (m_file.isOpen()) m_file.close();
}
