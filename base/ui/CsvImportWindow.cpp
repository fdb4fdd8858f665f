#include "ui/CsvImportWindow.h"
#include "core/Base.h"
#include "core/ErrorManager.h"
#include "core/Messages.h"
#include "ui/ProcessWindow.h"
#include "ui/WindowKeeper.h"
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CsvImportWindow::CsvImportWindow(TableId table, const QString& fileName, QWidget* parent)
    : QDialog(parent), m_table(table), m_fileName(fileName), m_summary(new QLabel(this)), m_findings(new QPlainTextEdit(this)),
      m_import(new QPushButton(QStringLiteral("&Import"), this)), m_close(new QPushButton(QStringLiteral("&Close"), this)) {
    new WindowKeeper(this, QStringLiteral("CsvImport"));
    setWindowTitle(QStringLiteral("Import from CSV"));
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    m_summary->setWordWrap(true);
    lay->addWidget(m_summary);
    m_findings->setReadOnly(true);
    m_findings->setLineWrapMode(QPlainTextEdit::NoWrap);
    lay->addWidget(m_findings);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_import);
    buttons->addWidget(m_close);
    lay->addLayout(buttons);
    m_close->setDefault(true);
    resize(560, 360);
    connect(m_import, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
}

CsvImportWindow::Pass CsvImportWindow::pass(Database& db, CsvImport& import, Status* st) {
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *st = Status::error(QStringLiteral("%1 cannot be opened: %2").arg(QFileInfo(m_fileName).fileName(), file.errorString()));
        return Pass::Failed;
    }
    CsvImport::Reader reader(file);
    *st = import.begin(db, reader);
    if (!st->ok()) return Pass::Failed;
    ProcessWindow progress(parentWidget());
    const ProcessWindow::Outcome out = progress.run([&](const QDeadlineTimer& deadline, bool* finished, double* fraction) {
        return import.step(deadline, finished, fraction);
    });
    // Dropping the import before it finishes takes back every row it added.
    if (out.cancelled) return Pass::Cancelled;
    *st = out.status.ok() ? import.finish() : out.status;
    return st->ok() ? Pass::Done : Pass::Failed;
}

int CsvImportWindow::run() {
    const QString table = Catalogue::table(m_table).name;
    Status st;
    Database* db = Database::current(&st);
    if (!db) {
        BASE::context().errors().report(st);
        return 0;
    }
    CsvImport check(m_table);
    check.setDryRun(true);
    const Pass checked = pass(*db, check, &st);
    if (checked == Pass::Cancelled) return 0;
    if (checked == Pass::Failed && st.code() != Status::Invalid) {
        BASE::context().errors().report(st);
        return 0;
    }
    const QString file = QFileInfo(m_fileName).fileName();
    if (checked == Pass::Done) {
        m_summary->setText(QStringLiteral("%1 record(s) from %2 can be added to %3. Nothing has been written yet.").arg(check.loaded()).arg(file, table));
        m_findings->setPlainText(QStringLiteral("No problems were found."));
    } else {
        m_summary->setText(QStringLiteral("%1 Mend the file and import it again; nothing has been written.").arg(st.message()));
        m_findings->setPlainText(check.problems().join(QLatin1Char('\n')));
    }
    m_import->setEnabled(checked == Pass::Done && check.loaded() > 0);
    m_import->setVisible(checked == Pass::Done);
    if (exec() != QDialog::Accepted || !m_import->isEnabled()) return 0;

    CsvImport load(m_table);
    const Pass loaded = pass(*db, load, &st);
    if (loaded == Pass::Cancelled) return 0;
    if (loaded == Pass::Failed) {
        // The file may have changed since it was checked.
        if (st.code() == Status::Invalid) Messages::show(QStringLiteral("Import from CSV"), st.message() + QLatin1Char('\n') + load.problems().join(QLatin1Char('\n')), Messages::Icon::Warning);
        else BASE::context().errors().report(st);
        return 0;
    }
    Messages::info(QStringLiteral("Import from CSV"), QStringLiteral("%1 record(s) were added to %2.").arg(load.loaded()).arg(table));
    return load.loaded();
}
