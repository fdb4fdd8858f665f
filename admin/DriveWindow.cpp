/*
 * Base dialog for drive-based work such as backup. The constructor lists removable drives, plus an
 * "Other folder…" choice where the platform offers one, as radio buttons that store their root
 * path in a property. chosen keeps the shown path and the last good choice in step. Accept checks
 * that a drive is chosen, stores the data path and drive in the globals for this run, calls the
 * subclass's proceed, then closes. runWork lets proceed run slow work on a thread without freezing
 * the window.
 */
#include "DriveWindow.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/platform/Platform.h"
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QEventLoop>
#include "core/FileChooser.h"
#include <QFormLayout>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {
// Name of the dynamic property on each radio button that holds its root path.
const char* const kRoot = "driveRoot";
const QString kOtherFolder = QStringLiteral("Other folder…");
}  // namespace

DriveWindow::DriveWindow(const Texts& texts, QWidget* parent) : SelectionWindow(texts.procedure, parent) {
    setObjectName(texts.procedure);
    setWindowTitle(texts.title);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(texts.line, this));

    // The folder in use when the settings name none.
    m_dataPath = new QLineEdit(GLO.DATAPATH.trimmed().isEmpty() ? QDir::toNativeSeparators(Database::dataFolder()) : GLO.DATAPATH.trimmed(), this);
    m_dataPath->setMaxLength(80);
    m_dataPath->setToolTip(QStringLiteral("Where the system is installed"));
    m_dataPath->setMinimumWidth(m_dataPath->fontMetrics().averageCharWidth() * 48);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Data Path:"), m_dataPath);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("(Where this system is installed on the hard drive - normally C:\\Vesperon\\)"), this));

    auto* box = new QGroupBox(texts.group, this);
    box->setToolTip(QStringLiteral("External drive to back up to"));
    auto* grid = new QGridLayout(box);
    m_group = new QButtonGroup(this);
    const QList<Platform::RemovableDrive> drives = Platform::removableDrives();
    for (const Platform::RemovableDrive& d : drives) {
        auto* b = new QRadioButton(d.name, box);
        // The root is kept on the button because the label is only the drive's display name.
        b->setProperty(kRoot, d.root);
        m_drives << b;
    }
    if (Platform::drivesOfferOtherFolder()) {
        m_other = new QRadioButton(kOtherFolder, box);
        // Added last so it sorts after the real drives in the list and the grid.
        m_drives << m_other;
    }
    // Three columns, filled downwards (A, B, C, D in the first).
    const int rows = int((m_drives.size() + 2) / 3);
    for (int i = 0; i < m_drives.size(); ++i) {
        m_group->addButton(m_drives[i]);
        grid->addWidget(m_drives[i], i % qMax(rows, 1), i / qMax(rows, 1));
    }
    layout->addWidget(box);

    m_shown = new QLabel(this);
    auto* shown = new QFormLayout;
    shown->addRow(QStringLiteral("Flash Drive:"), m_shown);
    layout->addLayout(shown);

    m_accept = new QPushButton(QStringLiteral("&Accept"), this);
    m_accept->setToolTip(QStringLiteral("Accept above request\nand proceed with the\nBackup"));
    m_accept->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setToolTip(QStringLiteral("Cancel Backup"));
    m_cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_accept);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);

    // The drive of the settings where drives have letters; else the first drive mounted.
    QRadioButton* initial = nullptr;
    for (QRadioButton* b : std::as_const(m_drives))
        if (b != m_other && b->text().compare(GLO.XTERNALDRIVE.trimmed(), Qt::CaseInsensitive) == 0) initial = b;
    // Only real drives qualify as a fallback, so with no drives mounted the folder choice is not
    // preselected.
    if (!initial && !drives.isEmpty()) initial = m_drives.first();
    if (initial) initial->setChecked(true);
    // Also runs with a null button, which sets the shown path to empty.
    chosen(initial);

    connect(m_group, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* b) { chosen(static_cast<QRadioButton*>(b)); });
    connect(m_accept, &QPushButton::clicked, this, &DriveWindow::acceptRequest);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Reacts to a click on a drive button: the folder choice first asks for a folder, then the shown
// path and m_previous are updated.
void DriveWindow::chosen(QRadioButton* button) {
    if (button && button == m_other) {
        // Opens in the last folder chosen, or in the home folder the first time.
        const QString folder = FileChooser::folder(this, kOtherFolder, m_otherFolder.isEmpty() ? QDir::homePath() : m_otherFolder);
        if (folder.isEmpty()) {
            // Nothing chosen: the drive chosen before stays.
            if (m_previous) m_previous->setChecked(true);
            else {
                // An exclusive group will not let its checked button be unchecked, so exclusivity
                // is switched off briefly to leave no choice at all.
                m_group->setExclusive(false);
                m_other->setChecked(false);
                m_group->setExclusive(true);
            }
            return;
        }
        m_otherFolder = folder;
        // The root is set only once a folder is picked, so the folder button never carries an
        // empty root while checked.
        m_other->setProperty(kRoot, folder);
        m_other->setText(QStringLiteral("%1 (%2)").arg(kOtherFolder, QDir::toNativeSeparators(folder)));
    }
    m_previous = button;
    m_shown->setText(button ? QDir::toNativeSeparators(button->property(kRoot).toString()) : QString());
}

// Falls back to the database's folder when the entry is blank.
QString DriveWindow::dataFolder() const {
    const QString typed = m_dataPath->text().trimmed();
    return typed.isEmpty() ? Database::dataFolder() : typed;
}

QString DriveWindow::backupFolder() const {
    QAbstractButton* b = m_group->checkedButton();
    // Which subfolder is used on the drive is up to Platform::backupFolderOn.
    return b ? Platform::backupFolderOn(b->property(kRoot).toString()) : QString();
}

void DriveWindow::acceptRequest() {
    if (backupFolder().isEmpty()) {
        Messages::show(windowTitle(), QStringLiteral("Choose the drive first."), Messages::Icon::Warning);
        return;
    }
    // For this run only: the next log-in reads the settings again.
    GLO_SET(DATAPATH, m_dataPath->text());
    // The label is stored only where drives have letters; the constructor later matches a label
    // against this setting.
    if (!Platform::drivesOfferOtherFolder() && m_group->checkedButton()) GLO_SET(XTERNALDRIVE, m_group->checkedButton()->text());
    proceed();
    accept();
}

// Blocks its caller but not the event loop. The window is disabled and shows a wait cursor while
// work runs through QtConcurrent, and a nested event loop spins until the watcher reports the end.
bool DriveWindow::runWork(const std::function<Status()>& work, Status* result) {
    // The nested loop can deliver events that destroy this window, and the QPointer detects that
    // afterwards.
    QPointer<DriveWindow> self(this);
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QFutureWatcher<Status> watcher;
    QEventLoop loop;
    connect(&watcher, &QFutureWatcher<Status>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run(work));
    // No nested loop is entered when the work has already ended.
    if (!watcher.isFinished()) loop.exec();
    QApplication::restoreOverrideCursor();
    *result = watcher.result();
    // result is written even when the window is gone; enabling the window again is skipped only
    // then.
    if (!self) return false;
    setEnabled(true);
    return true;
}
