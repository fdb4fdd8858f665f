/*
 * Imports a CSV file into one table. The file's header line fills a table that maps each heading
 * to a field or to "(leave out)", preset from the map saved after the last successful import of
 * that table, else from the field the heading names. run() opens the current database, fills the
 * map and makes a dry run before the window is shown. Any change of map or decimal mark disables
 * Import until the file is checked again. Import repeats the pass for real, saves the map and
 * offers to undo the batch it added.
 */
#include "ui/CsvImportWindow.h"
#include "core/Base.h"
#include "core/ErrorManager.h"
#include "core/ImportBatch.h"
#include "core/IniManager.h"
#include "core/Messages.h"
#include "ui/ProcessWindow.h"
#include "ui/WindowKeeper.h"
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const QString kCaption = QStringLiteral("Import from CSV");
const QString kLeaveOut = QStringLiteral("(leave out)");
const QString kChoose = QStringLiteral("(choose a field)");
}  // namespace

CsvImportWindow::CsvImportWindow(TableId table, const QString& fileName, QWidget* parent)
    : QDialog(parent), m_table(table), m_fileName(fileName), m_summary(new QLabel(this)), m_decimal(new QComboBox(this)), m_map(new QTableWidget(this)),
      m_findings(new QPlainTextEdit(this)), m_check(new QPushButton(QStringLiteral("C&heck again"), this)),
      m_import(new QPushButton(QStringLiteral("&Import"), this)), m_undo(new QPushButton(QStringLiteral("&Undo this import"), this)),
      m_close(new QPushButton(QStringLiteral("&Close"), this)) {
    new WindowKeeper(this, QStringLiteral("CsvImport"));
    setWindowTitle(kCaption);
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    m_summary->setWordWrap(true);
    lay->addWidget(m_summary);
    auto* mark = new QHBoxLayout;
    auto* markLabel = new QLabel(QStringLiteral("&Amounts:"), this);
    markLabel->setBuddy(m_decimal);
    // Each entry carries its Money::DecimalMark as item data; configure() and check() read the
    // mark back from that data, not from the index.
    m_decimal->addItem(QStringLiteral("Not said: take only amounts that read one way"), int(Money::DecimalMark::Unclear));
    m_decimal->addItem(QStringLiteral("Decimal point (1,234.56)"), int(Money::DecimalMark::Point));
    m_decimal->addItem(QStringLiteral("Decimal comma (1 234,56)"), int(Money::DecimalMark::Comma));
    mark->addWidget(markLabel);
    mark->addWidget(m_decimal, 1);
    lay->addLayout(mark);
    m_map->setColumnCount(2);
    m_map->setHorizontalHeaderLabels({QStringLiteral("Heading in the file"), QStringLiteral("Field")});
    m_map->horizontalHeader()->setStretchLastSection(true);
    m_map->verticalHeader()->hide();
    m_map->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lay->addWidget(m_map, 1);
    m_findings->setReadOnly(true);
    m_findings->setLineWrapMode(QPlainTextEdit::NoWrap);
    lay->addWidget(m_findings, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_check);
    buttons->addWidget(m_import);
    buttons->addWidget(m_undo);
    buttons->addWidget(m_close);
    lay->addLayout(buttons);
    m_close->setDefault(true);
    // Check starts disabled because run() has already checked once; changed() enables it.
    m_check->setEnabled(false);
    // Undo is shown only after a load that produced a batch number.
    m_undo->hide();
    resize(640, 520);
    connect(m_decimal, &QComboBox::currentIndexChanged, this, &CsvImportWindow::changed);
    connect(m_check, &QPushButton::clicked, this, [this] { check(); });
    connect(m_import, &QPushButton::clicked, this, &CsvImportWindow::load);
    connect(m_undo, &QPushButton::clicked, this, &CsvImportWindow::undo);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
}

// The saved map is kept per table, in a section named after the table.
QString CsvImportWindow::section() const { return QStringLiteral("CsvImport %1").arg(Catalogue::table(m_table).name); }

// Finds the chooser by the heading's text: with duplicate headings only the first row's is found,
// and null is returned when no row matches.
QComboBox* CsvImportWindow::fieldChooser(const QString& heading) const {
    for (int r = 0; r < m_map->rowCount(); ++r)
        if (m_map->item(r, 0)->text() == heading) return qobject_cast<QComboBox*>(m_map->cellWidget(r, 1));
    return nullptr;
}

void CsvImportWindow::fillMap() {
    QFile file(m_fileName);
    // An unreadable file, or one without a header line, leaves the map with no rows.
    if (!file.open(QIODevice::ReadOnly)) return;
    CsvImport::Reader reader(file);
    reader.setSeparator(QChar());
    CsvImport::Row header;
    if (!reader.next(header)) return;
    const TableDef& t = Catalogue::table(m_table);
    const IniManager& ini = BASE::context().ini();
    m_map->setRowCount(int(header.fields.size()));
    for (int r = 0; r < int(header.fields.size()); ++r) {
        const QString heading = header.fields[r].trimmed();
        m_map->setItem(r, 0, new QTableWidgetItem(heading));
        auto* chooser = new QComboBox(m_map);
        chooser->addItem(kChoose, heading);   // as the file names it: refused unless a field
        chooser->addItem(kLeaveOut, CsvImport::kIgnore);
        for (const FieldDef& f : t.fields) chooser->addItem(f.name, f.name);
        // The last map of this table first, else the field the heading names.
        QString wanted = ini.fetch(section(), heading);
        if (wanted.isEmpty())
            if (const int fi = CsvImport::fieldNamed(t, heading); fi >= 0) wanted = t.fields[size_t(fi)].name;
        // MatchFixedString matches without regard to case, so a saved "surname" still selects the
        // field "Surname". An empty or unknown wanted name falls back to index 0, "(choose a
        // field)".
        const int at = wanted.isEmpty() ? -1 : chooser->findData(wanted, Qt::UserRole, Qt::MatchFixedString);
        chooser->setCurrentIndex(at >= 0 ? at : 0);
        // Connected only after the preset, so setting the initial choice does not trigger
        // changed().
        connect(chooser, &QComboBox::currentIndexChanged, this, &CsvImportWindow::changed);
        m_map->setCellWidget(r, 1, chooser);
    }
    m_map->resizeColumnToContents(0);
}

void CsvImportWindow::configure(CsvImport& import) const {
    QHash<QString, QString> headings;
    // Rows without a chooser are skipped, and for equal headings the later row's choice wins,
    // because QHash::insert replaces.
    for (int r = 0; r < m_map->rowCount(); ++r)
        if (const auto* chooser = qobject_cast<QComboBox*>(m_map->cellWidget(r, 1))) headings.insert(m_map->item(r, 0)->text(), chooser->currentData().toString());
    import.setHeadings(headings);
    import.setDecimalMark(Money::DecimalMark(m_decimal->currentData().toInt()));
    import.setSource(QFileInfo(m_fileName).fileName());
}

// Opens the file, begins the import on it, then steps it under a cancellable ProcessWindow;
// finish() runs only after every step succeeded. On a cancel, *st keeps the status begin()
// returned.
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

// A dry run with the map and decimal mark shown; false when it was cancelled or could not run.
bool CsvImportWindow::check() {
    const QString table = Catalogue::table(m_table).name;
    CsvImport dry(m_table);
    dry.setDryRun(true);
    configure(dry);
    Status st;
    const Pass checked = pass(*m_db, dry, &st);
    // Check again stays usable only after a cancel; after a done or failed dry run it waits for
    // changed() to enable it.
    m_check->setEnabled(checked != Pass::Done && checked != Pass::Failed);
    if (checked == Pass::Cancelled) {
        m_summary->setText(QStringLiteral("The check was cancelled; nothing has been written."));
        m_import->setEnabled(false);
        return false;
    }
    // Invalid means the file or the map was refused, and that is shown in the window. Any other
    // failure goes to the error manager, and run() then returns 0 without showing the window.
    if (checked == Pass::Failed && st.code() != Status::Invalid) {
        BASE::context().errors().report(st);
        return false;
    }
    const QString file = QFileInfo(m_fileName).fileName();
    const QString separated = QStringLiteral(" The fields are separated by %1s.").arg(CsvImport::separatorName(dry.separator()));
    if (checked == Pass::Done) {
        m_summary->setText(QStringLiteral("%1 record(s) from %2 can be added to %3. Nothing has been written yet.").arg(dry.loaded()).arg(file, table) + separated);
        const QStringList more = dry.findings();
        m_findings->setPlainText(more.isEmpty() ? QStringLiteral("No problems were found.") : QStringLiteral("No problems were found.\n\n") + more.join(QLatin1Char('\n')));
    } else {
        m_summary->setText(QStringLiteral("%1 Mend the file or the choices above; nothing has been written.").arg(st.message()) + separated);
        m_findings->setPlainText(dry.findings().join(QLatin1Char('\n')));
    }
    // Import needs a dry run that completed and found at least one record; after a refusal the
    // button is hidden altogether.
    m_import->setEnabled(checked == Pass::Done && dry.loaded() > 0);
    m_import->setVisible(checked == Pass::Done);
    // What the amounts point to is proposed once, while nobody has chosen.
    const Money::DecimalMark seen = dry.detectedMark();
    // The detected mark is applied only while the combo still says Unclear, and only once per
    // window, as the "proposed" property records. The blocker keeps changed() from replacing the
    // summary. The repeated check() runs with the new mark, and because the property is already
    // set it recurses at most one level.
    if (Money::DecimalMark(m_decimal->currentData().toInt()) == Money::DecimalMark::Unclear && seen != Money::DecimalMark::Unclear && !m_decimal->property("proposed").toBool()) {
        m_decimal->setProperty("proposed", true);
        {
            const QSignalBlocker quiet(m_decimal);
            m_decimal->setCurrentIndex(m_decimal->findData(int(seen)));
        }
        return check();
    }
    return true;
}

void CsvImportWindow::changed() {
    m_import->setEnabled(false);
    m_check->setEnabled(true);
    m_summary->setText(QStringLiteral("Check the file again with the new choices before importing it."));
}

// Returns the records loaded: 0 when no database is open, when the first check fails or is
// cancelled, when nothing was imported, or when the import was undone.
int CsvImportWindow::run() {
    Status st;
    m_db = Database::current(&st);
    if (!m_db) {
        BASE::context().errors().report(st);
        return 0;
    }
    fillMap();
    if (!check()) return 0;
    exec();
    return m_loaded;
}

void CsvImportWindow::load() {
    const QString table = Catalogue::table(m_table).name;
    CsvImport import(m_table);
    configure(import);
    Status st;
    const Pass loaded = pass(*m_db, import, &st);
    // A cancelled real pass leaves the window as it was, ready for another attempt.
    if (loaded == Pass::Cancelled) return;
    if (loaded == Pass::Failed) {
        // The file may have changed since it was checked.
        if (st.code() == Status::Invalid) Messages::show(kCaption, st.message() + QLatin1Char('\n') + import.problems().join(QLatin1Char('\n')), Messages::Icon::Warning);
        else BASE::context().errors().report(st);
        return;
    }
    // The map that worked is the one offered next time.
    IniManager& ini = BASE::context().ini();
    // The section is cleared first so that headings dropped from the file or left at "(choose a
    // field)" keep no stale entries. Only rows past index 0 are saved, so "(leave out)" is
    // remembered.
    ini.removeSection(section());
    for (int r = 0; r < m_map->rowCount(); ++r)
        if (const auto* chooser = qobject_cast<QComboBox*>(m_map->cellWidget(r, 1)); chooser && chooser->currentIndex() > 0)
            ini.update(section(), m_map->item(r, 0)->text(), chooser->currentData().toString());
    ini.update();
    m_loaded = import.loaded();
    m_batch = import.batch();
    const QString done = QStringLiteral("%1 record(s) were added to %2 as import %3.").arg(m_loaded).arg(table).arg(m_batch);
    m_summary->setText(done + QStringLiteral(" \"Undo this import\" takes them out again while none of them has been changed."));
    // Once loaded, the map and the mark are locked and Import and Check are hidden, so this window
    // performs at most one import.
    m_import->hide();
    m_check->hide();
    m_decimal->setEnabled(false);
    m_map->setEnabled(false);
    // Undo needs a positive batch number.
    m_undo->setVisible(m_batch > 0);
    Messages::info(kCaption, done);
}

void CsvImportWindow::undo() {
    ImportBatch::Undone undone;
    const Status st = ImportBatch::undo(*m_db, m_batch, &undone);
    if (!st.ok()) {
        // On failure, the records changed since the import are listed after the message, joined
        // with '|'.
        Messages::show(kCaption, st.message() + QLatin1Char('|') + undone.changed.join(QLatin1Char('|')), Messages::Icon::Warning);
        return;
    }
    // Cleared so that run() reports nothing added once the batch is taken out.
    m_loaded = 0;
    m_undo->hide();
    const QString done = QStringLiteral("The %1 record(s) of import %2 were taken out of %3 again.").arg(undone.removed).arg(m_batch).arg(undone.table);
    m_summary->setText(done);
    Messages::info(kCaption, done);
}
