/*
 * Streams pages into a PDF as a page sink. The first page opens the file and the writer, and each
 * later page starts a new PDF page. end() closes the painter so the writer completes the file,
 * then appends a document information dictionary and commits. abort(), which the destructor also
 * runs, drops whatever was begun.
 */
#include "report/PdfOutput.h"
#include "report/PagePainter.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

namespace Report {

namespace {
// Makes a PDF literal string, putting a backslash before each parenthesis and backslash: a(b)
// becomes (a\(b\)).
QByteArray pdfString(const QString& s) {
    QByteArray out = "(";
    for (char c : s.toLatin1()) {
        if (c == '(' || c == ')' || c == '\\') out += '\\';
        out += c;
    }
    return out + ')';
}
}  // namespace

PdfOutput::PdfOutput(const QString& fileName) : m_file(fileName) {}

PdfOutput::~PdfOutput() { abort(); }

Status PdfOutput::begin(const DocumentInfo& info) {
    m_info = &info;
    return {};
}

Status PdfOutput::page(Page&& p) {
    if (!m_writer) {
        if (const Status st = m_file.open(); !st.ok()) return cannotWrite(st.message());
        m_writer = std::make_unique<QPdfWriter>(&m_file.file());
        // At 1000 dots per inch one device unit is a thousandth of an inch, the unit PagePainter
        // paints in, so pages need no scaling here.
        m_writer->setResolution(1000);
        // ExactMatch keeps the layout's own size instead of moving to the nearest standard paper
        // size.
        m_writer->setPageSize(QPageSize(QSizeF(m_info->pageWidth / 1000.0, m_info->pageHeight / 1000.0), QPageSize::Inch, QString(), QPageSize::ExactMatch));
        m_writer->setPageMargins(QMarginsF(0, 0, 0, 0));
        m_writer->setTitle(documentTitle());
        m_writer->setCreator(QString());
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(m_writer.get())) {
            m_painter.reset();
            m_writer.reset();
            m_file.discard();
            return cannotWrite(QStringLiteral("the PDF could not be started"));
        }
        m_pagePainter = std::make_unique<PagePainter>(*m_info);
    } else {
        m_writer->newPage();
    }
    m_pagePainter->paint(*m_painter, p);
    ++m_pages;
    return {};
}

Status PdfOutput::end() {
    if (!m_writer) return {};  // nothing printed: no file
    // The painter ends and the writer goes before writeInfo, because the writer finishes the
    // file's contents only when painting ends.
    m_painter->end();
    m_painter.reset();
    m_pagePainter.reset();
    m_writer.reset();
    if (const Status st = writeInfo(); !st.ok()) {
        m_file.discard();
        return st;
    }
    if (const Status st = m_file.commit(); !st.ok()) return cannotWrite(st.message());
    return {};
}

void PdfOutput::abort() {
    if (m_painter) m_painter->end();
    m_painter.reset();
    m_pagePainter.reset();
    m_writer.reset();
    m_file.discard();
}

Status PdfOutput::cannotWrite(const QString& reason) const {
    return Status::error(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(m_file.target()), reason));
}

// The writer names itself as producer and knows no author, subject or keywords; an incremental
// update appends a document information dictionary with ours, which readers take in its place.
Status PdfOutput::writeInfo() {
    QFile& f = m_file.file();
    if (!f.flush()) return cannotWrite(f.errorString());
    const qint64 size = f.size();
    // The trailer and startxref lie at the end, so only the last 4096 bytes are searched. The last
    // startxref match is the one kept.
    f.seek(qMax<qint64>(0, size - 4096));
    const QByteArray tail = f.read(4096);
    static const QRegularExpression sizeRe(QStringLiteral("/Size\\s+(\\d+)"));
    static const QRegularExpression rootRe(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)"));
    static const QRegularExpression xrefRe(QStringLiteral("startxref\\s+(\\d+)"));
    const QString t = QString::fromLatin1(tail);
    const auto sm = sizeRe.match(t), rm = rootRe.match(t);
    QRegularExpressionMatch xm;
    for (auto it = xrefRe.globalMatch(t); it.hasNext();) xm = it.next();
    if (!sm.hasMatch() || !rm.hasMatch() || !xm.hasMatch()) return {};  // leave the writer's own dictionary
    const int obj = sm.captured(1).toInt();
    const QString name = m_info ? m_info->name : QString();
    const QByteArray date = "(D:" + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "Z)";
    QByteArray body = "\n";
    // The new object begins after the leading newline: in a file of 50000 bytes it sits at 50001,
    // written as ten zero-padded digits in its xref entry. It takes the number /Size gave, the
    // first unused one. The new trailer raises /Size by one and points /Prev at the writer's
    // cross-reference.
    const qint64 objAt = size + body.size();
    body += QByteArray::number(obj) + " 0 obj\n<<\n/Title " + pdfString(documentTitle()) + "\n/Author (Scrivel)\n/Subject " + pdfString(name) +
            "\n/Keywords " + pdfString(name) + "\n/Creator ()\n/Producer ()\n/CreationDate " + date + "\n>>\nendobj\n";
    const qint64 xrefAt = size + body.size();
    body += "xref\n" + QByteArray::number(obj) + " 1\n" + QByteArray::number(objAt).rightJustified(10, '0') + " 00000 n \n";
    body += "trailer\n<<\n/Size " + QByteArray::number(obj + 1) + "\n/Root " + rm.captured(1).toLatin1() + "\n/Info " + QByteArray::number(obj) +
            " 0 R\n/Prev " + xm.captured(1).toLatin1() + "\n>>\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
    f.seek(size);
    if (f.write(body) != body.size() || !f.flush()) return cannotWrite(f.errorString());
    return {};
}

}  // namespace Report
