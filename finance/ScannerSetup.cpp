/*
 * A modal dialog edits scanner profiles, custom document sizes and one general flag, all kept
 * through the program-wide ScannerProfiles manager. The profile being edited is held twice:
 * m_loaded is the copy last read or saved, and m_stored says whether the file has it. edited()
 * lays the widget values over m_loaded, and modified() compares the two to decide whether to offer
 * a save before switching profiles, adding one or pressing Ok. Test scans run through ScanRunner
 * into a TIFF in a temporary folder, and the first page is shown in a scroll area at the chosen
 * zoom.
 */
#include "ScannerSetup.h"
#include "ScanRunner.h"
#include "ScannerOptionsDialog.h"
#include "core/Messages.h"
#include "core/Procedures.h"
#include "ui/WindowKeeper.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {
// Serves as the dialog's object name and as the key handed to WindowKeeper.
const QString kProcedure = QStringLiteral("WnScannerSetup");
const QString kCaption = QStringLiteral("Scanner Setup");
const QString kModified = QStringLiteral("This scanner profile has been modified.|Do you want to save your changes?");
const QString kDeleteProfile = QStringLiteral("Are you sure you want to delete this |scanner profile?");
const QString kMakeDefault = QStringLiteral("Make this the default profile?");
const QString kNoSource = QStringLiteral("No Scanner source was selected");
const QString kCannotSetSource = QStringLiteral("Unable to set scanner source");
const QString kReset = QStringLiteral("The scanner interface has been reset");
const QString kCanceled = QStringLiteral("The scan was canceled");
// Order matters: choose() falls back to index 0, so a stored feeder value not in this list shows
// as "Yes" and is saved back as "Yes".
const QStringList kYesNo{QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Do Not Set")};
const QStringList kUnits{QStringLiteral("Inches"), QStringLiteral("Millimeters"), QStringLiteral("Pixels")};
// Display text paired with the number kept in ScannerProfile::compressionLevel. A stored level
// that is not listed, such as 1, finds no entry and shows as "Program Default Setting", so saving
// writes 99.
const std::pair<const char*, int> kLevels[] = {{"Program Default Setting", 99}, {"NO", 0}, {"LZW", 2}, {"CCITT", 3},
                                               {"GROUP3", 4}, {"GROUP4", 5}, {"JPEG", 6}, {"PACKBITS", 7}};

// Push buttons in a QDialog are auto-default unless told otherwise. Turning that off keeps Enter
// from pressing these buttons; Ok is built without this helper and keeps the behaviour.
QPushButton* button(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    return b;
}

// Range starts at 0, so offsets and sizes entered here can never be negative.
QDoubleSpinBox* measure(QWidget* parent) {
    auto* s = new QDoubleSpinBox(parent);
    s->setDecimals(2);
    s->setRange(0, 99999);
    return s;
}

// findText gives -1 for text that is not listed, and max() turns that into the first item, e.g.
// the empty entry at the top of m_docType.
void choose(QComboBox* box, const QString& text) { box->setCurrentIndex(std::max(0, box->findText(text))); }
}  // namespace

ScannerSetup::ScannerSetup(QWidget* parent) : QDialog(parent), m_profiles(ScannerProfiles::sharedIni()) {
    setObjectName(kProcedure);
    setWindowTitle(kCaption);
    new WindowKeeper(this, kProcedure);
    m_runner = new ScanRunner(this);
    m_tabs = new QTabWidget(this);
    m_tabs->addTab(profileTab(), QStringLiteral("Scanner Profile Settings"));
    m_tabs->addTab(testTab(), QStringLiteral("Test Scanner Settings"));
    m_tabs->addTab(documentTab(), QStringLiteral("Setup Scanned Document Sizes"));
    m_tabs->addTab(generalTab(), QStringLiteral("General Scanner Options and Misc Settings"));
    auto* ok = new QPushButton(QStringLiteral("&Ok"), this);
    ok->setToolTip(QStringLiteral("Save settings and exit"));
    auto* cancel = button(QStringLiteral("&Cancel"), this);
    cancel->setToolTip(QStringLiteral("Exit without saving"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &ScannerSetup::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Document types are filled before any profile is shown, because showProfile picks the
    // profile's type by its text in m_docType. In the other order that lookup would fail and fall
    // back to the empty entry.
    fillDocumentTypes();
    fillProfiles();
    const QString active = m_profiles.active();
    const QStringList names = m_profiles.names();
    // With no active profile the first name is shown. With no profiles at all a blank profile with
    // an empty name is shown, so modified() stays false and Save does nothing until a profile is
    // added.
    if (!names.isEmpty()) selectProfile(active.isEmpty() ? names.first() : active);
    else showProfile(ScannerProfile{});
}

ScannerSetup::~ScannerSetup() = default;

QWidget* ScannerSetup::profileTab() {
    auto* tab = new QWidget;
    auto* step1 = new QGroupBox(QStringLiteral("Step 1: choose a profile"), tab);
    m_profileBox = new QComboBox(step1);
    auto* add = button(QStringLiteral("Add Profile"), step1);
    auto* row1 = new QFormLayout(step1);
    auto* pick = new QHBoxLayout;
    pick->addWidget(m_profileBox, 1);
    pick->addWidget(add);
    row1->addRow(QStringLiteral("Friendly Name"), pick);

    auto* step2 = new QGroupBox(QStringLiteral("Step 2: the scanner's settings"), tab);
    auto* selectSource = button(QStringLiteral("Select Scanner Source"), step2);
    m_source = new QLineEdit(step2);
    m_source->setReadOnly(true);
    m_feeder = new QComboBox(step2);
    m_feeder->addItems(kYesNo);
    m_autoFeed = new QComboBox(step2);
    m_autoFeed->addItems(kYesNo);
    m_controllable = new QCheckBox(QStringLiteral("Scanner Interface is Controllable"), step2);
    m_displayInterface = new QCheckBox(QStringLiteral("Display Scanner Interface"), step2);
    m_progress = new QCheckBox(QStringLiteral("Display Progress Indicators"), step2);
    m_xRes = new QSpinBox(step2);
    m_xRes->setRange(1, 9600);
    m_yRes = new QSpinBox(step2);
    m_yRes->setRange(1, 9600);
    m_level = new QComboBox(step2);
    for (const auto& [text, value] : kLevels) m_level->addItem(QString::fromLatin1(text), value);
    m_mode = new QComboBox(step2);
    m_mode->addItems({QStringLiteral("Color"), QStringLiteral("Grayscale"), QStringLiteral("B&W")});
    m_docType = new QComboBox(step2);
    m_docX = measure(step2);
    m_docY = measure(step2);
    auto* form = new QFormLayout(step2);
    auto* sourceRow = new QHBoxLayout;
    sourceRow->addWidget(selectSource);
    sourceRow->addWidget(m_source, 1);
    form->addRow(sourceRow);
    form->addRow(QStringLiteral("Enable Sheet Feeder"), m_feeder);
    form->addRow(QStringLiteral("Enable Auto Feed"), m_autoFeed);
    form->addRow(m_controllable);
    form->addRow(m_displayInterface);
    form->addRow(m_progress);
    form->addRow(QStringLiteral("X Resolution"), m_xRes);
    form->addRow(QStringLiteral("Y Resolution"), m_yRes);
    form->addRow(QStringLiteral("Profile Specific Compression Level"), m_level);
    form->addRow(QStringLiteral("Scan Mode"), m_mode);
    form->addRow(QStringLiteral("Scanned Document Type"), m_docType);
    form->addRow(QStringLiteral("X Offset"), m_docX);
    form->addRow(QStringLiteral("Y Offset"), m_docY);

    auto* step3 = new QGroupBox(QStringLiteral("Step 3: keep the profile"), tab);
    auto* save = button(QStringLiteral("Save Profile"), step3);
    auto* reset = button(QStringLiteral("Reset Profile"), step3);
    auto* remove = button(QStringLiteral("Delete Profile"), step3);
    auto* makeDefault = button(QStringLiteral("Make Default"), step3);
    auto* row3 = new QHBoxLayout(step3);
    for (QPushButton* b : {save, reset, remove, makeDefault}) row3->addWidget(b);
    auto* step4 = new QLabel(QStringLiteral("Step 4: test the settings on the \"Test Scanner Settings\" tab."), tab);

    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(step1);
    layout->addWidget(step2);
    layout->addWidget(step3);
    layout->addWidget(step4);
    layout->addStretch();

    // activated fires only on the user's choice, not when fillProfiles sets the index, so
    // refilling the box does not re-enter selectProfile. The item data is the section name, while
    // the text is the friendly name.
    connect(m_profileBox, &QComboBox::activated, this, [this] { selectProfile(m_profileBox->currentData().toString()); });
    connect(add, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const QString name = QInputDialog::getText(this, QStringLiteral("Add Profile"), QStringLiteral("Friendly Name"), QLineEdit::Normal, QString(), &ok);
        if (ok) addProfile(name);
    });
    connect(selectSource, &QPushButton::clicked, this, &ScannerSetup::selectSource);
    // clicked rather than toggled, so setChecked from showProfile never opens the device options.
    connect(m_displayInterface, &QCheckBox::clicked, this, &ScannerSetup::interfaceToggled);
    connect(save, &QPushButton::clicked, this, [this] { (void)saveProfile(); });
    connect(reset, &QPushButton::clicked, this, &ScannerSetup::resetProfile);
    connect(remove, &QPushButton::clicked, this, &ScannerSetup::deleteProfile);
    connect(makeDefault, &QPushButton::clicked, this, &ScannerSetup::makeDefault);
    // Copies the chosen type's offsets into the profile's offset boxes, but only when a type by
    // that name is returned.
    connect(m_docType, &QComboBox::activated, this, [this] {
        if (const auto t = m_profiles.documentType(m_docType->currentText())) {
            m_docX->setValue(t->xOffset);
            m_docY->setValue(t->yOffset);
        }
    });
    return tab;
}

QWidget* ScannerSetup::testTab() {
    auto* tab = new QWidget;
    auto* scan = button(QStringLiteral("Scan with selected profile"), tab);
    auto* width = button(QStringLiteral("Zoom to Width"), tab);
    auto* height = button(QStringLiteral("Zoom to Height"), tab);
    auto* full = button(QStringLiteral("100 %"), tab);
    auto* reset = button(QStringLiteral("Reset Scanner"), tab);
    m_testProgress = new QLabel(tab);
    m_view = new QLabel(tab);
    m_view->setAlignment(Qt::AlignCenter);
    m_viewArea = new QScrollArea(tab);
    m_viewArea->setWidget(m_view);
    m_viewArea->setWidgetResizable(false);
    auto* row = new QHBoxLayout;
    for (QPushButton* b : {scan, width, height, full, reset}) row->addWidget(b);
    auto* layout = new QVBoxLayout(tab);
    layout->addLayout(row);
    layout->addWidget(m_testProgress);
    layout->addWidget(m_viewArea, 1);
    connect(scan, &QPushButton::clicked, this, &ScannerSetup::testScan);
    connect(width, &QPushButton::clicked, this, [this] { zoom(0); });
    connect(height, &QPushButton::clicked, this, [this] { zoom(1); });
    connect(full, &QPushButton::clicked, this, [this] { zoom(2); });
    // Resets the scanner interface as a whole, whatever profile is shown.
    connect(reset, &QPushButton::clicked, this, [] {
        if (Status st = Scanner::reset(); !st.ok()) Messages::error(kCaption, st.message());
        else Messages::info(kCaption, kReset);
    });
    connect(m_runner, &ScanRunner::progress, this, [this](int page, int percent) {
        m_testProgress->setText(QStringLiteral("Scanning page %1 ... %2%").arg(page).arg(percent));
    });
    connect(m_runner, &ScanRunner::finished, this, [this](const Scanner::ScanResult& r) {
        m_testProgress->clear();
        if (r.cancelled) {
            // Reads the stored flag, not the General tab's checkbox, so a change to that box takes
            // effect only after Ok.
            if (!m_profiles.flag(ScannerProfiles::kNoScanCanceledMessage)) Messages::info(kCaption, kCanceled);
            return;
        }
        if (!r.status.ok()) {
            Messages::error(kCaption, r.status.message());
            return;
        }
        Status st;
        // Reads the file testScan told the runner to write. m_testFolder lives until the next test
        // replaces it.
        const QList<Scanner::Page> pages = ScanFile::readTiff(m_testFolder->filePath(QStringLiteral("test.tif")), &st);
        if (!st.ok() || pages.isEmpty()) {
            Messages::error(kCaption, st.message());
            return;
        }
        m_page = pages.first().image;
        // The first page is kept and fitted to the viewport's width.
        zoom(0);
    });
    return tab;
}

QWidget* ScannerSetup::documentTab() {
    auto* tab = new QWidget;
    m_typeList = new QListWidget(tab);
    auto* add = button(QStringLiteral("&Add Custom Document Type"), tab);
    m_typeName = new QLineEdit(tab);
    m_typeName->setMaxLength(20);
    m_typeDescription = new QLineEdit(tab);
    m_typeDescription->setMaxLength(50);
    m_typeX = measure(tab);
    m_typeY = measure(tab);
    m_typeWidth = measure(tab);
    m_typeHeight = measure(tab);
    m_typeUnits = new QComboBox(tab);
    // An empty first unit lets a new type start with no unit; choose() lands here for units it
    // does not know.
    m_typeUnits->addItem(QString());
    m_typeUnits->addItems(kUnits);
    auto* zero = button(QStringLiteral("&Reset Offsets to zero"), tab);
    auto* save = button(QStringLiteral("&Save Document Type"), tab);
    auto* remove = button(QStringLiteral("&Delete Document Type"), tab);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name"), m_typeName);
    form->addRow(QStringLiteral("Description"), m_typeDescription);
    form->addRow(QStringLiteral("X Offset"), m_typeX);
    form->addRow(QStringLiteral("Y Offset"), m_typeY);
    form->addRow(QStringLiteral("Width"), m_typeWidth);
    form->addRow(QStringLiteral("Height"), m_typeHeight);
    form->addRow(QStringLiteral("Units"), m_typeUnits);
    auto* right = new QVBoxLayout;
    right->addWidget(add);
    right->addLayout(form);
    right->addWidget(zero);
    right->addWidget(save);
    right->addWidget(remove);
    right->addStretch();
    auto* layout = new QHBoxLayout(tab);
    layout->addWidget(m_typeList, 1);
    layout->addLayout(right, 1);
    // Also fires while fillDocumentTypes clears and refills the list; selectDocumentType ignores
    // names it cannot find.
    connect(m_typeList, &QListWidget::currentTextChanged, this, [this](const QString& name) { selectDocumentType(name); });
    connect(add, &QPushButton::clicked, this, &ScannerSetup::addDocumentType);
    connect(zero, &QPushButton::clicked, this, [this] {
        m_typeX->setValue(0);
        m_typeY->setValue(0);
    });
    connect(save, &QPushButton::clicked, this, &ScannerSetup::saveDocumentType);
    connect(remove, &QPushButton::clicked, this, &ScannerSetup::deleteDocumentType);
    return tab;
}

QWidget* ScannerSetup::generalTab() {
    auto* tab = new QWidget;
    m_noCanceled = new QCheckBox(QStringLiteral("Disable Scan Canceled Message"), tab);
    // Starts from the stored flag; it is written back only in accept().
    m_noCanceled->setChecked(m_profiles.flag(ScannerProfiles::kNoScanCanceledMessage));
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(m_noCanceled);
    layout->addStretch();
    return tab;
}

// Rebuilds the profile box from the file. A profile added but not yet saved is missing from
// names(), so it is added from m_loaded. findData gives -1 when nothing is loaded, which leaves
// the box blank.
void ScannerSetup::fillProfiles() {
    m_profileBox->clear();
    for (const QString& name : m_profiles.names()) {
        // A missing or unnamed profile shows its section name instead.
        const QString friendly = m_profiles.profile(name).value_or(ScannerProfile{}).friendlyName;
        m_profileBox->addItem(friendly.isEmpty() ? name : friendly, name);
    }
    if (!m_stored && !m_loaded.name.isEmpty()) m_profileBox->addItem(m_loaded.friendlyName, m_loaded.name);
    m_profileBox->setCurrentIndex(m_profileBox->findData(m_loaded.name));
}

// Keeps both current selections by text across the rebuild. The combo goes through choose(), so a
// type that was deleted drops to the empty entry. Restoring the list item refills the form through
// currentTextChanged.
void ScannerSetup::fillDocumentTypes() {
    const QString docType = m_docType->currentText();
    const QString listed = m_typeList->currentItem() ? m_typeList->currentItem()->text() : QString();
    m_docType->clear();
    m_docType->addItem(QString());
    m_typeList->clear();
    for (const DocumentType& t : m_profiles.documentTypes()) {
        m_docType->addItem(t.name);
        m_typeList->addItem(t.name);
    }
    choose(m_docType, docType);
    const auto found = m_typeList->findItems(listed, Qt::MatchExactly);
    if (!found.isEmpty()) m_typeList->setCurrentItem(found.first());
}

// Writes every profile field into the widgets and leaves m_loaded alone. Device options have no
// widget, so they are kept in m_deviceOptions.
void ScannerSetup::showProfile(const ScannerProfile& p) {
    m_source->setText(p.source);
    choose(m_feeder, p.sheetFeeder);
    choose(m_autoFeed, p.autoFeed);
    m_controllable->setChecked(p.uiControllable);
    m_displayInterface->setChecked(p.displayInterface);
    m_progress->setChecked(p.progressIndicators);
    m_xRes->setValue(p.xResolution);
    m_yRes->setValue(p.yResolution);
    // An unlisted level falls back to index 0, the program default (99).
    m_level->setCurrentIndex(std::max(0, m_level->findData(p.compressionLevel)));
    choose(m_mode, p.scanMode);
    choose(m_docType, p.docTypeName);
    m_docX->setValue(p.docXOffset);
    m_docY->setValue(p.docYOffset);
    m_deviceOptions = p.deviceOptions;
}

// Starts from m_loaded, so name and friendlyName, which no widget shows, carry over. Width, height
// and units are not edited here; they come from the named document type as it is now. With no type
// chosen they are 0, 0 and empty.
ScannerProfile ScannerSetup::edited() const {
    ScannerProfile p = m_loaded;
    p.source = m_source->text();
    p.sheetFeeder = m_feeder->currentText();
    p.autoFeed = m_autoFeed->currentText();
    p.uiControllable = m_controllable->isChecked();
    p.displayInterface = m_displayInterface->isChecked();
    p.progressIndicators = m_progress->isChecked();
    p.xResolution = m_xRes->value();
    p.yResolution = m_yRes->value();
    p.compressionLevel = m_level->currentData().toInt();
    p.scanMode = m_mode->currentText();
    p.docTypeName = m_docType->currentText();
    p.docXOffset = m_docX->value();
    p.docYOffset = m_docY->value();
    const std::optional<DocumentType> t = p.docTypeName.isEmpty() ? std::nullopt : m_profiles.documentType(p.docTypeName);
    p.docWidth = t ? t->width : 0;
    p.docHeight = t ? t->height : 0;
    p.docUnits = t ? t->units : QString();
    p.deviceOptions = m_deviceOptions;
    return p;
}

// False when nothing is loaded. True for a new unsaved profile even if untouched. Otherwise it
// compares every field, including the document size taken from the current type. So resizing the
// type a stored profile uses, e.g. from 8.5 to 9 wide, makes that profile count as modified.
bool ScannerSetup::modified() const { return !m_loaded.name.isEmpty() && (!m_stored || !(edited() == m_loaded)); }

void ScannerSetup::selectProfile(const QString& name) {
    // Case-insensitive, like addProfile's duplicate check.
    if (name.compare(m_loaded.name, Qt::CaseInsensitive) == 0) return;   // already shown (a new one is not stored yet)
    // Answering No drops the edits; the switch goes ahead either way.
    if (modified() && Messages::askYesNo(kCaption, kModified)) (void)saveProfile();
    const std::optional<ScannerProfile> p = m_profiles.profile(name);
    // A name the file does not have gives a blank profile with an empty name and m_stored false.
    m_loaded = p.value_or(ScannerProfile{});
    m_stored = p.has_value();
    showProfile(m_loaded);
    // Refilling drops the entry of a new profile that was never saved, since it is no longer
    // m_loaded.
    fillProfiles();
}

void ScannerSetup::addProfile(const QString& text) {
    // The name heads the profile's own section and stands in a comma-separated list.
    QString name = text.simplified();
    // For example " My [Scan], A " becomes "My Scan A".
    name.remove(QLatin1Char(',')).remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    if (name.isEmpty()) return;
    // An existing name, in any case, just switches to that profile instead of making a second one.
    if (m_profiles.names().contains(name, Qt::CaseInsensitive)) {
        selectProfile(name);
        return;
    }
    if (modified() && Messages::askYesNo(kCaption, kModified)) (void)saveProfile();
    ScannerProfile p;
    p.name = p.friendlyName = name;
    // Nothing is written until Save; until then the widgets show the defaults.
    m_loaded = p;
    m_stored = false;
    showProfile(p);
    fillProfiles();
}

// Returns false only when no profile is loaded. Otherwise the saved copy becomes the new baseline,
// so modified() turns false, and the box is rebuilt so a new profile's entry now comes from the
// file.
bool ScannerSetup::saveProfile() {
    if (m_loaded.name.isEmpty()) return false;
    const ScannerProfile p = edited();
    m_profiles.save(p);
    m_loaded = p;
    m_stored = true;
    fillProfiles();
    return true;
}

// Reloads the stored copy. When the file has no such profile, as for a new unsaved one, m_loaded
// itself is shown again, undoing the widget edits.
void ScannerSetup::resetProfile() {
    const std::optional<ScannerProfile> p = m_profiles.profile(m_loaded.name);
    if (p) m_loaded = *p;
    showProfile(m_loaded);
}

void ScannerSetup::deleteProfile() {
    // The question's default answer is No.
    if (m_loaded.name.isEmpty() || !Messages::askYesNo(kCaption, kDeleteProfile, Messages::No)) return;
    m_profiles.remove(m_loaded.name);
    // Clearing m_loaded before switching keeps selectProfile from offering to save the profile
    // just deleted.
    m_loaded = ScannerProfile{};
    m_stored = false;
    const QStringList names = m_profiles.names();
    if (!names.isEmpty()) {
        selectProfile(names.first());
    } else {
        showProfile(m_loaded);
        fillProfiles();
    }
}

void ScannerSetup::makeDefault() {
    if (m_loaded.name.isEmpty() || !Messages::askYesNo(kCaption, kMakeDefault)) return;
    // Pending edits are saved without asking, so a new profile is in the file before it is made
    // active.
    if (modified()) (void)saveProfile();
    m_profiles.setActive(m_loaded.name);
}

void ScannerSetup::selectSource() {
    Status st;
    const QList<Scanner::Device> devices = Scanner::devices(&st);
    if (!st.ok()) {
        Messages::error(kCaption, kCannotSetSource + QLatin1Char('|') + st.message());
        return;
    }
    if (devices.isEmpty()) {
        Messages::show(kCaption, kNoSource, Messages::Icon::Warning);
        return;
    }
    QStringList items;
    // Built in the same order as devices, so an item's index maps back to its device.
    for (const Scanner::Device& d : devices) items << QStringLiteral("%1  (%2)").arg(d.name, d.description);
    bool ok = false;
    // The list is not editable, so when ok is true the choice is one of items.
    const QString chosen = QInputDialog::getItem(this, QStringLiteral("Select Scanner Source"), QStringLiteral("Scanner:"), items, 0, false, &ok);
    if (!ok) {
        Messages::show(kCaption, kNoSource, Messages::Icon::Warning);
        return;
    }
    const QString name = devices.at(items.indexOf(chosen)).name;
    if (name != m_source->text()) m_deviceOptions.clear();   // another device has other options
    m_source->setText(name);
}

void ScannerSetup::interfaceToggled(bool on) {
    // Unchecking leaves the stored device options as they are.
    if (!on) return;
    if (m_source->text().isEmpty()) {
        Messages::show(kCaption, kNoSource, Messages::Icon::Warning);
        return;
    }
    Status st;
    const QList<Scanner::Option> options = Scanner::options(m_source->text(), &st);
    if (!st.ok()) {
        Messages::error(kCaption, kCannotSetSource + QLatin1Char('|') + st.message());
        return;
    }
    // The dialog starts from the current options; they are replaced only when it is accepted.
    ScannerOptionsDialog dialog(options, m_deviceOptions, this);
    if (dialog.exec() == QDialog::Accepted) m_deviceOptions = dialog.values();
}

void ScannerSetup::testScan() {
    // Uses the widgets' values, so settings can be tried before they are saved.
    const ScannerProfile p = edited();
    if (p.source.isEmpty()) {
        Messages::show(kCaption, kNoSource, Messages::Icon::Warning);
        return;
    }
    // One test scan at a time; further clicks are ignored while one runs.
    if (m_runner->running()) return;
    // Replacing the folder removes the previous test and its TIFF.
    m_testFolder = std::make_unique<QTemporaryDir>();
    Scanner::Settings s = p.scannerSettings();
    s.maxPages = 1;   // a test needs one page
    m_testProgress->setText(QStringLiteral("Starting the scanner ..."));
    // The test TIFF is written without compression, whatever level the profile asks for.
    m_runner->start(s, ScanFile::Compression::None, m_testFolder->filePath(QStringLiteral("test.tif")), QString());
}

// how is 0 for the width, 1 for the height and anything else for the image's own size. max(1, …)
// keeps a zero-sized viewport from asking for a zero scale. The label is resized by hand because
// the scroll area does not resize its widget.
void ScannerSetup::zoom(int how) {
    if (m_page.isNull()) return;
    const QSize room = m_viewArea->viewport()->size();
    QPixmap pixmap = QPixmap::fromImage(m_page);
    if (how == 0) pixmap = pixmap.scaledToWidth(std::max(1, room.width()), Qt::SmoothTransformation);
    else if (how == 1) pixmap = pixmap.scaledToHeight(std::max(1, room.height()), Qt::SmoothTransformation);
    m_view->setPixmap(pixmap);
    m_view->resize(pixmap.size());
}

void ScannerSetup::selectDocumentType(const QString& name) {
    const std::optional<DocumentType> t = m_profiles.documentType(name);
    if (!t) return;
    m_typeName->setText(t->name);
    m_typeDescription->setText(t->description);
    m_typeX->setValue(t->xOffset);
    m_typeY->setValue(t->yOffset);
    m_typeWidth->setValue(t->width);
    m_typeHeight->setValue(t->height);
    choose(m_typeUnits, t->units);
    // A factory size is fixed but for where it sits on the glass.
    for (QWidget* w : std::initializer_list<QWidget*>{m_typeName, m_typeDescription, m_typeWidth, m_typeHeight, m_typeUnits}) w->setEnabled(!t->factory);
}

void ScannerSetup::addDocumentType() {
    // Clearing the selection first lets deleteDocumentType fall back to the typed name.
    m_typeList->setCurrentItem(nullptr);
    for (QWidget* w : std::initializer_list<QWidget*>{m_typeName, m_typeDescription, m_typeWidth, m_typeHeight, m_typeUnits}) w->setEnabled(true);
    m_typeName->clear();
    m_typeDescription->clear();
    for (QDoubleSpinBox* s : {m_typeX, m_typeY, m_typeWidth, m_typeHeight}) s->setValue(0);
    m_typeUnits->setCurrentIndex(0);
    m_typeName->setFocus();
}

void ScannerSetup::saveDocumentType() {
    // Always saved as a custom type, so factory stays false. Checks on the name and size are left
    // to ScannerProfiles, whose status is shown on failure.
    const DocumentType t{m_typeName->text(), m_typeDescription->text(), m_typeX->value(), m_typeY->value(),
                         m_typeWidth->value(), m_typeHeight->value(), m_typeUnits->currentText(), false};
    if (Status st = m_profiles.saveDocumentType(t); !st.ok()) {
        Messages::show(kCaption, st.message(), Messages::Icon::Warning);
        return;
    }
    fillDocumentTypes();
    // The lookup uses the name trimmed and cut to 20 characters, and MatchFixedString compares
    // without case.
    const auto found = m_typeList->findItems(t.name.trimmed().left(20), Qt::MatchFixedString);
    if (!found.isEmpty()) m_typeList->setCurrentItem(found.first());
}

void ScannerSetup::deleteDocumentType() {
    // Uses the listed selection, or the typed name when nothing is selected.
    const QString name = m_typeList->currentItem() ? m_typeList->currentItem()->text() : m_typeName->text();
    if (Status st = m_profiles.removeDocumentType(name); !st.ok()) {
        Messages::show(kCaption, st.message(), Messages::Icon::Warning);
        return;
    }
    fillDocumentTypes();
    // Leaves the form empty, ready for a new type.
    addDocumentType();
}

void ScannerSetup::accept() {
    // The flag is written only here, so Cancel keeps its stored value along with any unsaved
    // profile edits.
    if (modified() && Messages::askYesNo(kCaption, kModified)) (void)saveProfile();
    m_profiles.setFlag(ScannerProfiles::kNoScanCanceledMessage, m_noCanceled->isChecked());
    QDialog::accept();
}

// Runs the dialog modally on the stack; nothing is read back after it closes.
VESPERON_PROCEDURE(WnScannerSetup, [](const Procedures::Args&) {
    ScannerSetup setup;
    setup.exec();
})
