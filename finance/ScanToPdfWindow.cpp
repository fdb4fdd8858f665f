/*
 * Window that scans with a stored scanner profile into a PDF file. startScan checks the profile's
 * source, the scan folder and the target file, asking before it replaces an existing PDF. It may
 * show the device's option dialog, then hands the settings and a working TIFF path to ScanRunner.
 * done() receives the result, reports it, emits created and finished, and may open the PDF or
 * close the window. m_target stays set from start to done, so scanning() holds until the result is
 * handled. The active profile, the compression and the viewer flag are read from and written to
 * ScannerProfiles. Working TIFFs are collected in m_workFiles and removed on close and on
 * destruction.
 */
#include "ScanToPdfWindow.h"
#include "ScanRunner.h"
#include "ScannerOptionsDialog.h"
#include "ScannerSetup.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/IniManager.h"
#include "core/Messages.h"
#include "core/Procedures.h"
#include "core/platform/DocumentOpener.h"
#include "ui/WindowKeeper.h"
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include "core/FileChooser.h"
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kCaption = QStringLiteral("Scan to a PDF file");
const QString kPdfError = QStringLiteral("PDF File Error");
const QString kPdfManager = QStringLiteral("PDF Manager");
const QString kSetupRequired = QStringLiteral("Scanner Setup Required");
const QString kSetupRequiredText = QStringLiteral("Please use the Options Menu to select a scanner source|and set the desired level of compression for your PDF file.");
const QString kExists = QStringLiteral("The PDF file specified already exists.|[ %1 ]|Do you want to delete it before creating a new one?");
const QString kCannotDelete = QStringLiteral("Unable to delete PDF file|[ %1 ]|PDF creation canceled");
const QString kCreated = QStringLiteral("Your PDF file has been created.");
const QString kNotCreated = QStringLiteral("Your PDF file was not created.");
const QString kFaxWarning = QStringLiteral("This type of compression will result in color|being reset to B&W and may not be suitable|for all documents.  Read the help for details.");
const QString kCanceled = QStringLiteral("The scan was canceled");
const QString kNoSource = QStringLiteral("No Scanner source was selected");
const QString kReset = QStringLiteral("The scanner interface has been reset");
const QString kClipped = QStringLiteral("The combination of the scanned document size |selected and the X/Y offset values set in this profile|have caused the page to be clipped. ||Please check your settings.");
const QString kQuickScanHint = QStringLiteral("Right-click anywhere on this window to open the Quick Scan menu");
const QString kTwain = QStringLiteral("Scan using TWAIN interface");
}  // namespace

// The folder is worked out on each call, so a changed global path takes effect at once. mkpath
// also succeeds when the folder already exists; only a failure empties the result and fills why.
QString ScanToPdfWindow::scanFolder(QString* why) {
    QString folder = GLO.PATHFORSCAN.trimmed();
    // Without a scan path the scans go beside the data, never into whatever folder the
    // program happened to be started from.
    if (folder.isEmpty()) folder = QDir(Database::dataFolder()).filePath(QStringLiteral("Scans"));
    if (!QDir().mkpath(folder)) {
        if (why) *why = QStringLiteral("The folder %1 could not be made.").arg(QDir::toNativeSeparators(folder));
        return {};
    }
    // A relative global path is made absolute against the current directory.
    return QDir(folder).absolutePath();
}

ScanToPdfWindow::ScanToPdfWindow(const QString& procedure, const QString& fileName, QWidget* parent)
    : QWidget(parent), m_procedure(procedure), m_profiles(ScannerProfiles::sharedIni()) {
    setObjectName(procedure);
    setWindowTitle(kCaption);
    // Closing destroys the window, so the destructor's cleanup runs after closeEvent's.
    setAttribute(Qt::WA_DeleteOnClose);
    new WindowKeeper(this, procedure);
    m_runner = new ScanRunner(this);

    // A blank fileName falls back to the global PDF name.
    m_file = new QLineEdit(fileName.trimmed().isEmpty() ? GLO.PDFFILENAME : fileName.trimmed(), this);
    QAction* browse = m_file->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    browse->setToolTip(QStringLiteral("Choose the PDF file"));
    connect(browse, &QAction::triggered, this, &ScanToPdfWindow::chooseFile);
    m_source = new QLineEdit(this);
    m_source->setReadOnly(true);
    m_compression = new QComboBox(this);
    for (ScanFile::Compression c : ScanFile::all()) m_compression->addItem(ScanFile::caption(c), int(c));
    // Selects the stored compression, or JPEG when none is stored.
    m_compression->setCurrentIndex(int(ScanFile::all().indexOf(m_profiles.compression().value_or(ScanFile::Compression::Jpeg))));
    // Lets compressionChosen tell a real change from picking the same entry again.
    m_lastCompression = m_compression->currentIndex();
    m_view = new QCheckBox(QStringLiteral("View PDF after creation"), this);
    m_view->setChecked(m_profiles.flag(ScannerProfiles::kLaunchPdfViewer));
    m_closeWhenDone = new QCheckBox(QStringLiteral("Close this window when the scan has completed"), this);
    m_start = new QPushButton(QStringLiteral("Start Scan"), this);
    m_start->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setAutoDefault(false);
    m_progress = new QLabel(this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("PDF Filename:"), m_file);
    form->addRow(QStringLiteral("Scanner Source:"), m_source);
    form->addRow(QStringLiteral("PDF Compression:"), m_compression);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_progress, 1);
    buttons->addWidget(m_start);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    // Must run after the QVBoxLayout exists, because buildMenus installs the menu bar through
    // layout().
    buildMenus();
    layout->addLayout(form);
    layout->addWidget(m_view);
    layout->addWidget(m_closeWhenDone);
    layout->addWidget(new QLabel(kQuickScanHint, this));
    layout->addLayout(buttons);

    // activated fires only on user picks, not on setCurrentIndex, so the startup selection writes
    // nothing back; chooseCompression calls compressionChosen itself for the same reason.
    connect(m_compression, &QComboBox::activated, this, &ScanToPdfWindow::compressionChosen);
    // The viewer choice is stored as soon as the box toggles.
    connect(m_view, &QCheckBox::toggled, this, [this](bool on) { m_profiles.setFlag(ScannerProfiles::kLaunchPdfViewer, on); });
    connect(m_start, &QPushButton::clicked, this, [this] { startScan(); });
    connect(m_cancel, &QPushButton::clicked, this, &ScanToPdfWindow::cancelOrClose);
    connect(m_runner, &ScanRunner::progress, this, [this](int page, int percent) {
        m_progress->setText(QStringLiteral("Scanning page %1 ... %2%").arg(page).arg(percent));
    });
    connect(m_runner, &ScanRunner::finished, this, &ScanToPdfWindow::done);
    refreshSource();
}

// Stops any scan before the working TIFFs are removed; m_runner is a child, so without this it
// would only be waited for after this body had run.
ScanToPdfWindow::~ScanToPdfWindow() {
    m_runner->cancel();
    m_runner->wait();
    for (const QString& f : std::as_const(m_workFiles)) QFile::remove(f);
}

ScanToPdfWindow* ScanToPdfWindow::open(const QString& procedure, Created created) {
    auto* w = new ScanToPdfWindow(procedure);
    // The callback is connected with the window as context, so it goes away with the window.
    if (created) connect(w, &ScanToPdfWindow::created, w, [created](const QString& path) { created(path); });
    Procedures::show(w);
    return w;
}

void ScanToPdfWindow::buildMenus() {
    auto* bar = new QMenuBar(this);
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("Start scan with default scanner profile"), this, [this] { startScan(); });
    file->addAction(QStringLiteral("&Scan using TWAIN interface"), this, [this] { startScan(QString(), true); });
    file->addAction(QStringLiteral("&Reset Scanner"), this, &ScanToPdfWindow::resetScanner);
    file->addAction(QStringLiteral("E&xit"), this, &QWidget::close);
    QMenu* options = bar->addMenu(QStringLiteral("&Options"));
    options->addAction(QStringLiteral("&Change Active Scanner Profile"), this, &ScanToPdfWindow::chooseProfile);
    options->addAction(QStringLiteral("Change PDF &Compression"), this, &ScanToPdfWindow::chooseCompression);
    options->addAction(QStringLiteral("Setup Scanner &Profiles"), this, &ScanToPdfWindow::setupProfiles);
    // The layout's menu bar is placed above all of the window's rows.
    static_cast<QVBoxLayout*>(layout())->setMenuBar(bar);
}

// The menu deletes itself when closed, so each right-click builds a fresh one from the profiles as
// they stand; entries show the friendly name, or the raw name when that is empty.
QMenu* ScanToPdfWindow::quickScanMenu() {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const QString& name : m_profiles.names()) {
        const QString friendly = m_profiles.profile(name).value_or(ScannerProfile{}).friendlyName;
        menu->addAction(friendly.isEmpty() ? name : friendly, this, [this, name] { startScan(name); });
    }
    // A separator only when profile entries precede the fixed ones.
    if (!menu->isEmpty()) menu->addSeparator();
    menu->addAction(kTwain, this, [this] { startScan(QString(), true); });
    menu->addAction(QStringLiteral("Setup Scanner profiles"), this, &ScanToPdfWindow::setupProfiles);
    return menu;
}

void ScanToPdfWindow::contextMenuEvent(QContextMenuEvent* e) {
    // No menu while a scan is under way, so no second scan can be started from it.
    if (scanning()) return;
    quickScanMenu()->popup(e->globalPos());
}

void ScanToPdfWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // m_asked makes the setup hint appear once per window, not each time it is shown again; the
    // zero-delay timer lets the window appear before the message.
    if (m_asked) return;
    m_asked = true;
    if (m_profiles.active().isEmpty())
        QTimer::singleShot(0, this, [] { Messages::show(kSetupRequired, kSetupRequiredText, Messages::Icon::Information); });
}

void ScanToPdfWindow::refreshSource() {
    // An empty or unknown active name yields no profile and clears the source line.
    const auto p = m_profiles.profile(m_profiles.active());
    m_source->setText(p ? p->source : QString());
}

void ScanToPdfWindow::compressionChosen() {
    const ScanFile::Compression c = chosenCompression();
    // Warns only for a black-and-white-only compression and only when the index changed; choosing
    // the same entry again through the menu gives no second warning.
    if (ScanFile::blackAndWhiteOnly(c) && m_compression->currentIndex() != m_lastCompression)
        Messages::show(QStringLiteral("PDF Compression"), kFaxWarning, Messages::Icon::Warning);
    m_lastCompression = m_compression->currentIndex();
    m_profiles.setCompression(c);
}

ScanFile::Compression ScanToPdfWindow::chosenCompression() const { return ScanFile::Compression(m_compression->currentData().toInt()); }

void ScanToPdfWindow::chooseProfile() {
    const QStringList names = m_profiles.names();
    if (names.isEmpty()) {
        Messages::show(kSetupRequired, kSetupRequiredText, Messages::Icon::Information);
        return;
    }
    bool ok = false;
    const QString name = QInputDialog::getItem(this, QStringLiteral("Active Scanner Profile"), QStringLiteral("Profile:"), names,
                                               std::max<int>(0, int(names.indexOf(m_profiles.active()))), false, &ok);
    if (!ok) return;
    m_profiles.setActive(name);
    refreshSource();
}

void ScanToPdfWindow::chooseCompression() {
    QStringList captions;
    for (ScanFile::Compression c : ScanFile::all()) captions << ScanFile::caption(c);
    bool ok = false;
    const QString chosen = QInputDialog::getItem(this, QStringLiteral("PDF Compression"), QStringLiteral("PDF Compression:"), captions,
                                                 m_compression->currentIndex(), false, &ok);
    if (!ok) return;
    // The captions are built in the same order as the combo's items, so a caption's index is also
    // its combo index.
    m_compression->setCurrentIndex(int(captions.indexOf(chosen)));
    compressionChosen();
}

void ScanToPdfWindow::setupProfiles() {
    ScannerSetup setup(this);
    setup.exec();
    // The setup dialog may have changed or removed the active profile, so the source line is read
    // again.
    refreshSource();
}

void ScanToPdfWindow::resetScanner() {
    if (Status st = Scanner::reset(); !st.ok()) {
        Messages::error(kCaption, st.message());
        return;
    }
    Messages::info(kCaption, kReset);
}

void ScanToPdfWindow::chooseFile() {
    // The entered name is resolved against the scan folder, while an absolute name is kept as it
    // is; calling scanFolder may create that folder.
    const QString start = QFileInfo(QDir(scanFolder()), m_file->text().trimmed()).absoluteFilePath();
    const QString chosen = FileChooser::saveFile(this, QStringLiteral("PDF Filename"), start, QStringLiteral("PDF files (*.pdf *.Pdf)"),
                                                 FileChooser::Overwrite::DontConfirm);
    // Shown with native separators; pdfPath converts them back.
    if (!chosen.isEmpty()) m_file->setText(QDir::toNativeSeparators(chosen));
}

QString ScanToPdfWindow::pdfPath() const {
    const QString name = QDir::fromNativeSeparators(m_file->text().trimmed());
    if (name.isEmpty()) return {};
    // A relative name is placed in the scan folder, e.g. "invoice.pdf" with folder /data/Scans
    // gives /data/Scans/invoice.pdf.
    return QFileInfo(name).isAbsolute() ? name : QDir(scanFolder()).filePath(name);
}

// m_target covers the gap between the thread ending and done() handling its queued result, so no
// new scan starts in between.
bool ScanToPdfWindow::scanning() const { return m_runner->running() || !m_target.isEmpty(); }

void ScanToPdfWindow::startScan(const QString& profileName, bool showInterface) {
    if (scanning()) return;
    const QString name = profileName.isEmpty() ? m_profiles.active() : profileName;
    const std::optional<ScannerProfile> profile = m_profiles.profile(name);
    // A profile without a source is treated the same as no profile at all.
    if (!profile || profile->source.trimmed().isEmpty()) {
        Messages::show(kCaption, kNoSource, Messages::Icon::Warning);
        return;
    }
    QString why;
    const QString folder = scanFolder(&why);
    if (folder.isEmpty()) {
        Messages::error(kPdfManager, kNotCreated + QLatin1Char('|') + why);
        return;
    }
    const QString pdf = pdfPath();
    if (pdf.isEmpty()) {
        Messages::show(kPdfError, QStringLiteral("Please give the PDF file a name."), Messages::Icon::Warning);
        m_file->setFocus();
        return;
    }
    const QString shown = QDir::toNativeSeparators(pdf);
    // The old file is removed only after Yes; the second existence check catches a removal that
    // failed.
    if (QFileInfo::exists(pdf)) {
        if (Messages::show(kPdfError, kExists.arg(shown), Messages::Icon::Question, Messages::Yes | Messages::Cancel, Messages::Cancel) != Messages::Yes)
            return;
        QFile::remove(pdf);
        if (QFileInfo::exists(pdf)) {
            Messages::show(kPdfError, kCannotDelete.arg(shown), Messages::Icon::Error);
            return;
        }
    }
    Scanner::Settings settings = profile->scannerSettings();
    // The device's options are listed only when the profile marks the device as UI-controllable,
    // even when showInterface asks for them.
    if ((showInterface || profile->displayInterface) && profile->uiControllable) {
        Status st;
        const QList<Scanner::Option> options = Scanner::options(settings.device, &st);
        if (!st.ok()) {
            Messages::error(kCaption, QStringLiteral("Unable to set scanner source|") + st.message());
            return;
        }
        ScannerOptionsDialog dialog(options, settings.deviceOptions, this);
        if (dialog.exec() != QDialog::Accepted) {
            // The cancel notice can be turned off through the profile flag.
            if (!m_profiles.flag(ScannerProfiles::kNoScanCanceledMessage)) Messages::info(kCaption, kCanceled);
            return;
        }
        // The dialog's values apply to this scan only; the profile is not saved.
        settings.deviceOptions = dialog.values();
    }
    // The working TIFF is named after its PDF unless the program named one: two windows
    // scanning for two records never share it.
    const QString tiffName = GLO.TIFFFILENAME2.trimmed().isEmpty() ? QFileInfo(pdf).completeBaseName() + QStringLiteral(".tif") : GLO.TIFFFILENAME2.trimmed();
    const QString tiff = QDir(folder).filePath(tiffName);
    // Each TIFF path is recorded once so that closing removes it.
    if (!m_workFiles.contains(tiff)) m_workFiles << tiff;
    // Set before the runner starts, so scanning() is true at once.
    m_target = pdf;
    m_start->setEnabled(false);
    // The progress line is visible only when the profile asks for indicators.
    m_progress->setVisible(profile->progressIndicators);
    m_progress->setText(QStringLiteral("Starting the scanner ..."));
    // The profile's own compression wins; a profile whose level maps to none uses the window's
    // choice.
    m_runner->start(settings, profile->compression().value_or(chosenCompression()), tiff, pdf);
}

// While a scan runs the button only asks it to stop, leaving the window open; done() then reports
// the cancel. Otherwise it closes the window.
void ScanToPdfWindow::cancelOrClose() {
    if (m_runner->running()) {
        m_progress->setText(QStringLiteral("Cancelling ..."));
        m_runner->cancel();
        return;
    }
    close();
}

void ScanToPdfWindow::done(const Scanner::ScanResult& r) {
    // Clears m_target at once, so the window counts as idle from here on.
    const QString pdf = std::exchange(m_target, QString());
    m_start->setEnabled(true);
    m_progress->clear();
    // A cancelled scan emits finished(false) without created.
    if (r.cancelled) {
        if (!m_profiles.flag(ScannerProfiles::kNoScanCanceledMessage)) Messages::info(kCaption, kCanceled);
        emit finished(false);
        return;
    }
    // The clipping warning comes before the status check, so it also appears when the PDF failed.
    if (r.clipped) Messages::show(kCaption, kClipped, Messages::Icon::Warning);
    if (!r.status.ok()) {
        Messages::error(kPdfManager, kNotCreated + QLatin1Char('|') + r.status.message());
        emit finished(false);
        return;
    }
    Messages::info(kPdfManager, kCreated);
    emit created(pdf);
    emit finished(true);
    // The PDF is opened and the window closed only after the signals, so listeners hear of the
    // file before the window goes.
    if (m_view->isChecked()) DocumentOpener::openOrReport(this, pdf);
    if (m_closeWhenDone->isChecked()) close();
}

void ScanToPdfWindow::closeEvent(QCloseEvent* e) {
    // The window waits for a scan it started: the scanner is told to stop and nothing is
    // written under the PDF's name.
    if (m_runner->running()) {
        m_runner->cancel();
        m_runner->wait();
    }
    // The TIFFs go on every close, after successful scans too; clearing the list leaves the
    // destructor nothing to remove.
    for (const QString& f : std::as_const(m_workFiles)) QFile::remove(f);
    m_workFiles.clear();
    QWidget::closeEvent(e);
}

// Both procedure names open the same window, taking the optional "file" argument as the PDF name;
// the name also serves as object name and WindowKeeper key.
VESPERON_PROCEDURE(WnScan2PDF, [](const Procedures::Args& a) { Procedures::show(new ScanToPdfWindow(QStringLiteral("WnScan2PDF"), a.value(QStringLiteral("file")).toString())); })
VESPERON_PROCEDURE(WinscanToPdf_PettyCash, [](const Procedures::Args& a) {
    Procedures::show(new ScanToPdfWindow(QStringLiteral("WinscanToPdf_PettyCash"), a.value(QStringLiteral("file")).toString()));
})
