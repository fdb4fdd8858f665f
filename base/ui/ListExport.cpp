/*
 * Holds what every export writer shares: choosing the writer, suggesting the file name, and
 * reading the view in batches. readBatch resumes after m_last, the last row of the previous full
 * batch, and rewind clears m_last so that the next read starts at the view's first record.
 */
#include "ui/ListExport.h"
#include "core/Statement.h"
#include "ui/CsvExport.h"
#include "ui/XlsxExport.h"

ListExport::ListExport(const BrowseView& view, const CsvLayout& layout) : m_view(view), m_layout(layout) {
    for (const FieldRef& f : m_layout.fields) m_fieldIndexes.push_back(f.index);
}

ListExport::~ListExport() = default;

std::unique_ptr<ListExport> ListExport::make(ExportFormat format, const BrowseView& view, const BrowseDefinition& definition) {
    if (format == ExportFormat::Csv) return std::make_unique<CsvExport>(view, definition.csv);
    return std::make_unique<XlsxExport>(view, definition.csv, XlsxExport::headings(definition));
}

QString ListExport::suggestedName(ExportFormat format, const CsvLayout& layout) {
    QString name = layout.defaultFileName;
    if (format == ExportFormat::Spreadsheet) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        // The extension is cut only when the last dot comes after the last path separator.
        // "C:\Data\Parishn.CSV" becomes "C:\Data\Parishn.xlsx", while "C:\v1.2\list" becomes
        // "C:\v1.2\list.xlsx".
        if (dot > std::max(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char('/')))) name.truncate(dot);
        name += QStringLiteral(".xlsx");
    }
    return name;
}

void ListExport::rewind() {
    m_written = 0;
    m_last.reset();
}

Status ListExport::readBatch(int max, const std::function<void(const Row&)>& each, int* read, bool* finished) {
    *read = 0;
    *finished = false;
    Status st;
    Database* db = Database::current(&st);
    if (!db) return st;
    // A server answers each batch across the network: fewer, larger batches.
    if (db->engine() == Database::Engine::Server) max = std::max(max, 10000);
    Query q = m_view.query(*db);
    if (m_last) q.after(*m_last);
    q.only(m_fieldIndexes).limit(max);
    int n = 0;
    st = q.forEachRow([&](const Row& s) {
        each(s);
        if (++n == max) {
            // Only the batch's last row is needed to go on from.
            Record r(m_view.table);
            Database::readRow(s, r);
            m_last = r;
        }
        return true;
    });
    if (!st.ok()) return st;
    *read = n;
    *finished = n < max;
    return st;
}
