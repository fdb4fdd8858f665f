#include "ui/CsvExportWindow.h"
#include "core/Messages.h"
#include "ui/CsvExport.h"
#include "ui/WindowKeeper.h"
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QtConcurrent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QString title(ExportFormat f) {
    return f == ExportFormat::Csv ? QStringLiteral("Export Browse to CSV File") : QStringLiteral("Export Browse to Spreadsheet");
}
}  // namespace

CsvExportWindow::CsvExportWindow(const BrowseView& view, const CsvLayout& layout, QWidget* parent)
    : CsvExportWindow(ExportFormat::Csv, std::make_unique<CsvExport>(view, layout), layout, parent) {}

CsvExportWindow::CsvExportWindow(ExportFormat format, const BrowseView& view, const BrowseDefinition& definition, QWidget* parent)
    : CsvExportWindow(format, ListExport::make(format, view, definition), definition.csv, parent) {}

CsvExportWindow::CsvExportWindow(ExportFormat format, std::unique_ptr<ListExport> writer, const CsvLayout& layout, QWidget* parent)
    : QDialog(parent), m_format(format), m_writer(std::move(writer)), m_text(new QLabel(this)), m_bar(new QProgressBar(this)), m_fileName(new QLineEdit(this)),
      m_export(new QPushButton(QStringLiteral("Export"), this)), m_exit(new QPushButton(QStringLiteral("Exit"), this)), m_timer(new QTimer(this)) {
    new WindowKeeper(this, format == ExportFormat::Csv ? QStringLiteral("ExportBrowseToCsv") : QStringLiteral("ExportBrowseToSpreadsheet"));
    setWindowTitle(title(format));
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(m_text);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    lay->addWidget(m_bar);
    auto* form = new QFormLayout;
    // The folder part can be longer than the entry's hundred characters on this platform.
    m_fileName->setMaxLength(255);
    m_fileName->setMinimumWidth(m_fileName->fontMetrics().averageCharWidth() * 60);
    m_fileName->setText(defaultFileName(layout, format));
    form->addRow(format == ExportFormat::Csv ? QStringLiteral("CSV File Name:") : QStringLiteral("Spreadsheet File Name:"), m_fileName);
    lay->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_export);
    buttons->addWidget(m_exit);
    lay->addLayout(buttons);
    m_export->setDefault(true);
    m_timer->setSingleShot(true);
    // The tick comes back as soon as the window has handled its events.
    m_timer->setInterval(0);
    connect(m_timer, &QTimer::timeout, this, &CsvExportWindow::tick);
    connect(m_export, &QPushButton::clicked, this, &CsvExportWindow::startExport);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
}

CsvExportWindow::~CsvExportWindow() { reset(); }

QString CsvExportWindow::defaultFileName(const CsvLayout& layout, ExportFormat format) {
    QString name = ListExport::suggestedName(format, layout);
    while (name.startsWith(QLatin1Char('\\')) || name.startsWith(QLatin1Char('/'))) name.remove(0, 1);
    return QDir::toNativeSeparators(QDir::current().absoluteFilePath(name));
}

void CsvExportWindow::startExport() {
    if (m_started) return;   // a second press does not start again
    const QString file = m_fileName->text().trimmed();
    if (file.isEmpty()) return;
    m_started = true;
    m_finished = false;
    m_batches = 0;
    const Status st = m_writer->start(file);
    if (!st.ok()) {
        Messages::error(title(m_format), st.message());
        return;   // stays started: the user leaves with Exit
    }
    m_text->setText(QStringLiteral("0 Records Exported"));
    m_shown.invalidate();
    m_timer->start();
}

void CsvExportWindow::tick() {
    m_timer->stop();
    if (m_finished) {
        accept();
        return;
    }
    const Status st = m_writer->writeBatch(kBatch, &m_finished);
    if (!st.ok()) {
        Messages::error(title(m_format), st.message());
        return;   // the timer stays stopped
    }
    ++m_batches;
    // Redrawn a few times a second rather than at every batch: drawing costs more than a batch.
    if (m_finished || !m_shown.isValid() || m_shown.elapsed() >= kRedrawMs) {
        m_text->setText(QStringLiteral("%1 Records Exported").arg(m_writer->written()));
        m_bar->setValue(int(m_batches % 100));
        m_shown.start();
    }
    m_timer->start();
}

void CsvExportWindow::reset() {
    m_timer->stop();
    m_bar->setValue(0);
    m_started = false;
    m_finished = false;
    m_batches = 0;
}

void CsvExportWindow::done(int r) {
    if (m_saving) return;   // the workbook is being packed: the window closes when it is done
    // At the end, and at Exit with the records written so far, the file takes its name. A
    // workbook is packed first, which takes a while on a long list: on another thread, the
    // window drawn meanwhile.
    Status st;
    if (m_format == ExportFormat::Spreadsheet && m_writer->isOpen()) {
        m_saving = true;
        m_timer->stop();
        m_export->setEnabled(false);
        m_exit->setEnabled(false);
        m_text->setText(QStringLiteral("%1 Records Exported, saving the spreadsheet\u2026").arg(m_writer->written()));
        QFutureWatcher<Status> watcher;
        QEventLoop loop;
        connect(&watcher, &QFutureWatcher<Status>::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(QtConcurrent::run([w = m_writer.get()] { return w->finish(); }));
        if (!watcher.isFinished()) loop.exec();
        st = watcher.result();
        m_export->setEnabled(true);
        m_exit->setEnabled(true);
        m_saving = false;
    } else {
        st = m_writer->finish();
    }
    if (!st.ok()) Messages::error(title(m_format), st.message());
    reset();
    QDialog::done(r);
}
