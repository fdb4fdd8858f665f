/*
 * Implements the preview window. The constructor sets up a high-resolution printer from the
 * document info, builds a button bar over a QPrintPreviewWidget and connects each button. The
 * widget asks for pages through paintRequested, and PrinterOutput draws them. printPages sends the
 * same pages to the run's target and closes the window on success. Closing saves the window
 * geometry under one settings name and emits done.
 */
#include "report/ReportPreview.h"
#include "core/Base.h"
#include "core/ErrorManager.h"
#include "core/IniManager.h"
#include "core/Messages.h"
#include "report/PdfOutput.h"
#include "report/PrinterOutput.h"
#include "report/TextOutput.h"
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace Report {

namespace {
const QString kIniName = QStringLiteral("ReportPreview");

// Replays collected pages into a sink in begin, page, end order, copying each page because page()
// takes an rvalue. end() is called even after a failure, and the first failure takes priority over
// end's status.
Status writeTo(PageSink& sink, const DocumentInfo& info, const std::vector<Page>& pages) {
    Status st = sink.begin(info);
    for (const Page& p : pages) {
        if (!st.ok()) break;
        st = sink.page(Page(p));
    }
    const Status end = sink.end();
    return st.ok() ? end : st;
}
}  // namespace

ReportPreview::ReportPreview(DocumentInfo info, std::vector<Page> pages, Target target, const QString& file, QWidget* parent)
    : QWidget(parent), m_info(std::move(info)), m_pages(std::move(pages)), m_target(target), m_file(file) {
    setWindowTitle(QStringLiteral("Print Preview - ") + m_info.title);
    // The printer is created and set up here because the preview widget is constructed on it
    // further down.
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    PrinterOutput::setUp(*m_printer, m_info);
    auto* lay = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout();
    // Creates each button in bar order with its tooltip and returns it for connecting.
    auto button = [&](const QString& text, const QString& tip) {
        auto* b = new QPushButton(text, this);
        b->setToolTip(tip);
        bar->addWidget(b);
        return b;
    };
    QPushButton* print = button(target == Target::Printer ? QStringLiteral("&Print") : target == Target::Pdf ? QStringLiteral("&Print to PDF")
                                                                                                               : QStringLiteral("&Print to Text"),
                                QStringLiteral("Print the report"));
    QPushButton* first = button(QStringLiteral("|<"), QStringLiteral("First page"));
    QPushButton* prev = button(QStringLiteral("<"), QStringLiteral("Previous page"));
    QPushButton* next = button(QStringLiteral(">"), QStringLiteral("Next page"));
    QPushButton* last = button(QStringLiteral(">|"), QStringLiteral("Last page"));
    QPushButton* zoomIn = button(QStringLiteral("+"), QStringLiteral("Zoom in"));
    QPushButton* zoomOut = button(QStringLiteral("-"), QStringLiteral("Zoom out"));
    QPushButton* fit = button(QStringLiteral("&Fit Width"), QStringLiteral("Fit the page width"));
    m_pageLabel = new QLabel(this);
    bar->addWidget(m_pageLabel);
    bar->addStretch();
    QPushButton* close = button(QStringLiteral("&Close"), QStringLiteral("Close without printing"));
    lay->addLayout(bar);
    m_view = new QPrintPreviewWidget(m_printer.get(), this);
    lay->addWidget(m_view, 1);
    // The preview widget asks for its pages through this call, passing its own printer. Failures
    // are reported to the error manager.
    connect(m_view, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* p) {
        if (const Status st = PrinterOutput::print(*p, m_info, m_pages); !st.ok()) BASE::context().errors().report(st);
    });
    connect(m_view, &QPrintPreviewWidget::previewChanged, this, &ReportPreview::updatePageLabel);
    connect(print, &QPushButton::clicked, this, &ReportPreview::printPages);
    // The preview's pages are numbered from 1, and the label is refreshed after each jump.
    connect(first, &QPushButton::clicked, m_view, [this] { m_view->setCurrentPage(1); updatePageLabel(); });
    connect(prev, &QPushButton::clicked, m_view, [this] { m_view->setCurrentPage(m_view->currentPage() - 1); updatePageLabel(); });
    connect(next, &QPushButton::clicked, m_view, [this] { m_view->setCurrentPage(m_view->currentPage() + 1); updatePageLabel(); });
    connect(last, &QPushButton::clicked, m_view, [this] { m_view->setCurrentPage(m_view->pageCount()); updatePageLabel(); });
    connect(zoomIn, &QPushButton::clicked, m_view, [this] { m_view->zoomIn(); });
    connect(zoomOut, &QPushButton::clicked, m_view, [this] { m_view->zoomOut(); });
    connect(fit, &QPushButton::clicked, m_view, &QPrintPreviewWidget::fitToWidth);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    resize(900, 1000);
    // Runs after resize, so a stored geometry can replace the default 900 by 1000.
    BASE::context().ini().restoreWindow(kIniName, this);
    print->setFocus();
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::updatePageLabel() {
    m_pageLabel->setText(QStringLiteral("Page %1 of %2").arg(m_view->currentPage()).arg(m_view->pageCount()));
}

// Returns false when the print dialog is cancelled or the output fails. The dialog offers pages 1
// to the page count. Only a successful print marks the report printed and closes the window, which
// goes through closeEvent.
bool ReportPreview::printPages() {
    Status st;
    if (m_target == Target::Printer) {
        QPrintDialog dialog(m_printer.get(), this);
        dialog.setMinMax(1, int(m_pages.size()));
        if (dialog.exec() != QDialog::Accepted) return false;
        st = PrinterOutput::print(*m_printer, m_info, m_pages);
    } else if (m_target == Target::Pdf) {
        PdfOutput out(m_file);
        st = writeTo(out, m_info, m_pages);
    } else {
        TextOutput out(m_file);
        st = writeTo(out, m_info, m_pages);
    }
    if (!st.ok()) {
        BASE::context().errors().report(st);
        return false;
    }
    m_printed = true;
    close();
    return true;
}

void ReportPreview::closeEvent(QCloseEvent* e) {
    // Every close is accepted, whether from the Close button, a print or the window frame, after
    // the geometry is saved and done() tells listeners.
    BASE::context().ini().saveWindow(kIniName, this);
    emit done();
    e->accept();
}

}  // namespace Report
