/*
 * Drives the scanning windows and dialogs through their accessors, with every message captured by
 * MessageRecorder instead of shown. ScannerSetup is exercised for profiles, document types and the
 * general flags, each change checked in the Corvane.ini text and by reading the file back.
 * ScanToPdfWindow is tested from the forms' scan buttons and on its own, for the existing-PDF
 * question, a mid-scan cancel and the missing-profile warning. ScannerOptionsDialog is checked
 * against the options the test device reports. init gives every test a fresh current folder and
 * clears the scan path globals, and cleanup closes any scan window still open.
 */
#include "Gui.h"
#include "TestData.h"
#include "core/Globals.h"
#include "core/IniManager.h"
#include "core/Messages.h"
#include "finance/ScanToPdfWindow.h"
#include "finance/ScannerOptionsDialog.h"
#include "finance/ScannerProfiles.h"
#include "finance/ScannerSetup.h"
#include "finance/UpdAssetRegister.h"
#include "finance/UpdPettyCash.h"
#include "ui/FieldEditors.h"
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

// The scanning windows against SANE's test device: profiles and document types in
// "Corvane.ini", the scan window's files, questions and messages, and the forms it fills.
Q_DECLARE_METATYPE(Messages::Button)

class TestScanning : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void profileRoundTripsThroughTheIniFile();
    void documentTypes_data();
    void documentTypes();
    void factoryTypeKeepsItsSizeAndStays();
    void scanFromTheFormFillsItsScanPath_data();
    void scanFromTheFormFillsItsScanPath();
    void existingPdfQuestion_data();
    void existingPdfQuestion();
    void cancelMidScanLeavesNoPdf();
    void windowAsksForSetupWithoutAProfile();
    void deviceOptionsDialogShowsWhatTheDeviceReports();

private:
    // Replaced in each init; reassigning the pointer destroys the previous QTemporaryDir, which
    // removes its folder.
    std::unique_ptr<QTemporaryDir> m_cwd;
};

namespace {
QString iniText() {
    QFile f(ScannerProfiles::fileName());
    // Returns an empty string when the file cannot be opened, so the contains() checks fail rather
    // than read stale text.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A profile for the test device, made the active one.
void activeProfile(const QVariantMap& deviceOptions = {}) {
    // Writes through the shared ini, where the windows opened later look for the active profile.
    ScannerProfiles profiles(ScannerProfiles::sharedIni());
    ScannerProfile p;
    p.name = p.friendlyName = QStringLiteral("Office");
    p.source = QStringLiteral("test:0");
    p.scanMode = QStringLiteral("Grayscale");
    p.deviceOptions = deviceOptions;
    profiles.save(p);
    profiles.setActive(p.name);
}

// Finds the first push button among all descendants whose text equals the argument, & mnemonic
// included; returns null if there is none.
QPushButton* buttonNamed(QWidget* w, const QString& text) {
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// Checks only the five-byte %PDF- header, not that the rest of the file is complete.
bool isPdf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-";
}
}  // namespace

void TestScanning::init() {
    // Each test has its own current folder and with it its own "Corvane.ini".
    m_cwd = std::make_unique<QTemporaryDir>();
    QDir::setCurrent(m_cwd->path());
    // Clears both globals so a value set by an earlier test, as existingPdfQuestion sets
    // PATHFORSCAN, does not carry over.
    GLO_SET(PATHFORSCAN, QString());
    GLO_SET(TIFFFILENAME2, QString());
}

void TestScanning::cleanup() {
    // Closes scan windows a test left open, then lets pending events run so the close is handled
    // before the next init changes the current folder.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<ScanToPdfWindow*>(w)) w->close();
    QApplication::processEvents();
}

void TestScanning::profileRoundTripsThroughTheIniFile() {
    // Stands in for message boxes: answer() sets the reply to the next question, and lastText()
    // returns the last message shown.
    MessageRecorder messages;
    ScannerSetup setup;
    setup.addProfile(QStringLiteral("Invoices"));
    setup.sourceEntry()->setText(QStringLiteral("test:0"));
    setup.xResolutionBox()->setValue(150);
    setup.yResolutionBox()->setValue(200);
    setup.feederBox()->setCurrentText(QStringLiteral("Yes"));
    // The level is chosen by item data rather than index; a stored 5 reads back as Group 4
    // compression.
    setup.compressionLevelBox()->setCurrentIndex(setup.compressionLevelBox()->findData(5));
    setup.scanModeBox()->setCurrentText(QStringLiteral("B&W"));
    setup.documentTypeBox()->setCurrentText(QStringLiteral("A4 - 210x297 MM"));
    // Editing marks the profile modified, and a successful save clears the mark.
    QVERIFY(setup.modified());
    QVERIFY(setup.saveProfile());
    QVERIFY(!setup.modified());

    // The file carries the profile under its own section with the keys other tools read.
    const QString ini = iniText();
    // Each expected line includes its newline, so a key cannot match as the prefix of a longer
    // value.
    for (const char* line : {"[Scanner Profiles]\nProfileList=Invoices\n", "[Invoices]\n", "SProfile:ProfileName=Invoices\n",
                             "SProfile:FriendlyProfileName=Invoices\n", "SProfile:ScannerSource=test:0\n", "SProfile:XResolution=150\n",
                             "SProfile:YResolution=200\n", "SProfile:FLAG:EnableSheetFeeder=Yes\n", "SProfile:CompressionLevel=5\n",
                             "SProfile:ScanMode=B&W\n", "SProfile:DocTypeName=A4 - 210x297 MM\n", "SProfile:DocTypeWidth=210\n", "SProfile:DocUnits=Millimeters\n"})
        QVERIFY2(ini.contains(QString::fromLatin1(line)), line);
    IniManager reread(ScannerProfiles::fileName());
    const std::optional<ScannerProfile> stored = ScannerProfiles(reread).profile(QStringLiteral("Invoices"));
    QVERIFY(stored);
    // Compares the profile read through a separate IniManager with what the form holds, so every
    // field must survive the round trip.
    QCOMPARE(*stored, setup.edited());
    QCOMPARE(stored->compression(), ScanFile::Compression::Group4);

    // Reset puts back what is stored.
    setup.xResolutionBox()->setValue(600);
    QVERIFY(setup.modified());
    // Reset reloads the stored 150 and clears the modified mark.
    setup.resetProfile();
    QCOMPARE(setup.xResolutionBox()->value(), 150);
    QVERIFY(!setup.modified());

    setup.makeDefault();
    // makeDefault writes the profile's name as ActiveScannerProfile under [ProScan].
    QVERIFY(iniText().contains(QStringLiteral("[ProScan]\nActiveScannerProfile=Invoices\n")));

    // A second profile; switching away from unsaved changes asks first.
    setup.addProfile(QStringLiteral("Photos"));
    setup.xResolutionBox()->setValue(300);
    // Answering No to the save question drops the unsaved Photos profile, so no section is
    // written.
    messages.answer(Messages::No);
    setup.selectProfile(QStringLiteral("Invoices"));
    QCOMPARE(messages.lastText(), QStringLiteral("This scanner profile has been modified.\nDo you want to save your changes?"));
    QVERIFY(!iniText().contains(QStringLiteral("[Photos]")));
    // Photos is added again and saved, and is appended to the comma-separated ProfileList.
    setup.addProfile(QStringLiteral("Photos"));
    QVERIFY(setup.saveProfile());
    QVERIFY(iniText().contains(QStringLiteral("ProfileList=Invoices,Photos\n")));

    // Deleting asks; "No" keeps it, "Yes" takes the section, the list entry and the default.
    setup.selectProfile(QStringLiteral("Invoices"));
    // The first delete is answered No, so Invoices stays.
    messages.answer(Messages::No);
    setup.deleteProfile();
    QCOMPARE(messages.lastText(), QStringLiteral("Are you sure you want to delete this \nscanner profile?"));
    QVERIFY(iniText().contains(QStringLiteral("[Invoices]")));
    messages.answer(Messages::Yes);
    setup.deleteProfile();
    QVERIFY(!iniText().contains(QStringLiteral("[Invoices]")));
    QVERIFY(iniText().contains(QStringLiteral("ProfileList=Photos\n")));
    // Deleting the default profile also empties ActiveScannerProfile, and the setup moves on to
    // the remaining profile.
    QVERIFY(iniText().contains(QStringLiteral("ActiveScannerProfile=\n")));
    QCOMPARE(setup.currentProfile(), QStringLiteral("Photos"));
    messages.answer(Messages::Yes);
    setup.deleteProfile();
    // With the last profile gone, the list is written as NONE rather than left empty.
    QVERIFY(iniText().contains(QStringLiteral("ProfileList=NONE\n")));

    // The general flags are kept by "&Ok" only.
    setup.noCanceledMessageCheck()->setChecked(true);
    // reject() discards the ticked flag, and a second setup's accept() writes it as 1.
    setup.reject();
    QVERIFY(!ScannerProfiles(ScannerProfiles::sharedIni()).flag(ScannerProfiles::kNoScanCanceledMessage));
    ScannerSetup again;
    again.noCanceledMessageCheck()->setChecked(true);
    again.accept();
    QVERIFY(iniText().contains(QStringLiteral("FLAG:NoScanCanceledMessage=1\n")));
}

void TestScanning::documentTypes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<QString>("units");
    QTest::addColumn<QString>("message");   // empty: saved
    QTest::newRow("saved") << "Receipt roll" << 80.0 << 200.0 << "Millimeters" << QString();
    // A name made only of spaces counts as missing.
    QTest::newRow("no name") << "  " << 80.0 << 200.0 << "Millimeters" << "The Document Name is a required field.";
    QTest::newRow("no width") << "Receipt roll" << 0.0 << 200.0 << "Millimeters" << "The Document Width is a required field.";
    QTest::newRow("no height") << "Receipt roll" << 80.0 << 0.0 << "Millimeters" << "The Document Height is a required field.";
    // An empty units text is refused as missing.
    QTest::newRow("no units") << "Receipt roll" << 80.0 << 200.0 << "" << "The Document Units is a required field.";
}

void TestScanning::documentTypes() {
    QFETCH(QString, name);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(QString, units);
    QFETCH(QString, message);
    MessageRecorder messages;
    ScannerSetup setup;
    setup.addDocumentType();
    setup.typeNameEntry()->setText(name);
    setup.typeDescriptionEntry()->setText(QStringLiteral("Till slips"));
    setup.typeWidthBox()->setValue(width);
    setup.typeHeightBox()->setValue(height);
    setup.typeUnitsBox()->setCurrentText(units);
    // An invalid entry shows the row's message and writes nothing, so the reread finds no type.
    setup.saveDocumentType();
    IniManager reread(ScannerProfiles::fileName());
    const auto stored = ScannerProfiles(reread).documentType(name);
    if (message.isEmpty()) {
        QVERIFY(messages.shown().isEmpty());
        QVERIFY(stored);
        // The type is stored exactly as entered, with the remaining fields at zero and false.
        QCOMPARE(*stored, (DocumentType{name, QStringLiteral("Till slips"), 0, 0, width, height, units, false}));
        QVERIFY(!setup.documentTypeList()->findItems(name, Qt::MatchExactly).isEmpty());
        // A custom type can be deleted.
        setup.selectDocumentType(name);
        setup.deleteDocumentType();
        // Deleting a custom type removes it from the shared ini.
        QVERIFY(!ScannerProfiles(ScannerProfiles::sharedIni()).documentType(name));
    } else {
        QCOMPARE(messages.lastText(), message);
        QVERIFY(!stored);
    }
}

void TestScanning::factoryTypeKeepsItsSizeAndStays() {
    MessageRecorder messages;
    ScannerSetup setup;
    const QString a4 = QStringLiteral("A4 - 210x297 MM");
    setup.selectDocumentType(a4);
    // A factory type's size boxes are disabled, but its offset stays editable.
    QVERIFY(!setup.typeWidthBox()->isEnabled());
    QVERIFY(setup.typeXOffsetBox()->isEnabled());
    setup.typeXOffsetBox()->setValue(5);
    setup.typeWidthBox()->setValue(100);   // as a stray program might
    // Saving keeps the new offset and ignores the forced width, so the stored width stays the
    // factory 210 mm.
    setup.saveDocumentType();
    const auto stored = ScannerProfiles(ScannerProfiles::sharedIni()).documentType(a4);
    QVERIFY(stored);
    QCOMPARE(stored->xOffset, 5.0);
    QCOMPARE(stored->width, 210.0);

    setup.selectDocumentType(a4);
    setup.deleteDocumentType();
    // A factory type refuses deletion with a message and stays stored.
    QCOMPARE(messages.lastText(), QStringLiteral("A factory default document \ntype can not be deleted"));
    QVERIFY(ScannerProfiles(ScannerProfiles::sharedIni()).documentType(a4));
    QCOMPARE(ScannerProfiles::factoryTypes().size(), 13);
}

void TestScanning::scanFromTheFormFillsItsScanPath_data() {
    QTest::addColumn<bool>("pettyCash");
    QTest::newRow("petty cash") << true;
    QTest::newRow("asset") << false;
}

void TestScanning::scanFromTheFormFillsItsScanPath() {
    QFETCH(bool, pettyCash);
    TestData data;
    MessageRecorder messages;
    // Saves an active profile for the test device before the form opens, so the scan window finds
    // a source.
    activeProfile();
    Record r(pettyCash ? TableId::PETTYCAS : TableId::ASSETREG);
    std::unique_ptr<UpdateForm> form;
    if (pettyCash) form = std::make_unique<UpdPettyCash>(Request::Insert, r);
    else form = std::make_unique<UpdAssetRegister>(Request::Insert, r);
    const QString expectedName = pettyCash ? QStringLiteral("Pcash1.Pdf") : QStringLiteral("Asset1.Pdf");
    // Opening the insert form sets the global PDF name: Pcash1.Pdf for petty cash, Asset1.Pdf for
    // the asset register.
    QCOMPARE(GLO.PDFFILENAME, expectedName);
    const FieldRef scanPath = pettyCash ? static_cast<const FieldRef&>(PET::SCANPATH) : static_cast<const FieldRef&>(ASS::SCANPATH);
    // The program was started from somewhere else: the scan still goes beside the data.
    const QString scans = QDir(data.folder()).filePath(QStringLiteral("Scans"));
    // The Scans folder beside the data must not exist beforehand; the scan creates it.
    QVERIFY(!QFileInfo::exists(scans));
    Gui::runWith(*form, [&] { return form->run(); }, [&] {
        QPushButton* scan = buttonNamed(form.get(), pettyCash ? QStringLiteral("&Scan Invoice to Pdf") : QStringLiteral("&Scan Invoice"));
        QVERIFY(scan && scan->isEnabled());
        QTest::mouseClick(scan, Qt::LeftButton);
        ScanToPdfWindow* window = Gui::visible<ScanToPdfWindow>();
        QVERIFY(window);
        QCOMPARE(window->objectName(), pettyCash ? QStringLiteral("WinscanToPdf_PettyCash") : QStringLiteral("WnScan2PDF"));
        QCOMPARE(window->fileEntry()->text(), expectedName);
        QCOMPARE(window->sourceEntry()->text(), QStringLiteral("test:0"));
        // Closing when done lets the test see the window go away and its working TIFF be removed
        // afterwards.
        window->closeWhenDone()->setChecked(true);
        QSignalSpy finished(window, &ScanToPdfWindow::finished);
        QTest::mouseClick(window->startButton(), Qt::LeftButton);
        // The scan runs while the event loop spins; QTRY waits up to 30 seconds for finished.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        QCOMPARE(messages.lastCaption(), QStringLiteral("PDF Manager"));
        QCOMPARE(messages.lastText(), QStringLiteral("Your PDF file has been created."));
        const QString pdf = QDir(scans).filePath(expectedName);
        QVERIFY(isPdf(pdf));
        // The form's scan path editor receives the PDF's full path with native separators.
        QCOMPARE(static_cast<TextEditor*>(form->editor(scanPath))->edit()->text(), QDir::toNativeSeparators(pdf));
        // The window closed itself, and with it went its working TIFF.
        QTRY_VERIFY(!Gui::visible<ScanToPdfWindow>());
        // Only the PDF remains in Scans, so the working TIFF was deleted.
        QCOMPARE(QDir(scans).entryList(QDir::Files), QStringList{expectedName});
    });
}

void TestScanning::existingPdfQuestion_data() {
    QTest::addColumn<Messages::Button>("answer");
    QTest::newRow("delete") << Messages::Yes;
    QTest::newRow("cancel") << Messages::Cancel;
}

void TestScanning::existingPdfQuestion() {
    QFETCH(Messages::Button, answer);
    TestData data;
    MessageRecorder messages;
    activeProfile();
    QTemporaryDir scans;
    // Sends scans to a temporary folder set through PATHFORSCAN instead of beside the data.
    GLO_SET(PATHFORSCAN, scans.path());
    const QString pdf = QDir(scans.path()).filePath(QStringLiteral("Asset7.Pdf"));
    {
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("an older scan");
    }
    ScanToPdfWindow window(QStringLiteral("WnScan2PDF"), QStringLiteral("Asset7.Pdf"));
    // The window lives on the stack, so deletion on close is turned off to avoid deleting it a
    // second time.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QSignalSpy finished(&window, &ScanToPdfWindow::finished);
    // Sets the answer before startScan, which asks straight away because the PDF already exists.
    messages.answer(answer);
    window.startScan();
    QCOMPARE(messages.shown().first().caption, QStringLiteral("PDF File Error"));
    QCOMPARE(messages.shown().first().text,
             QStringLiteral("The PDF file specified already exists.\n[ %1 ]\nDo you want to delete it before creating a new one?").arg(QDir::toNativeSeparators(pdf)));
    if (answer == Messages::Yes) {
        // Answering Yes deletes the older file, and the scan goes on to write a new PDF.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        QCOMPARE(messages.lastText(), QStringLiteral("Your PDF file has been created."));
        QVERIFY(isPdf(pdf));
    } else {
        // After Cancel no scan is running, and 50 ms later there is still no finished signal, no
        // second message and the older bytes are intact.
        QVERIFY(!window.scanning());
        QTest::qWait(50);
        QCOMPARE(finished.size(), 0);
        QCOMPARE(messages.shown().size(), 1);
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("an older scan"));
    }
}

void TestScanning::cancelMidScanLeavesNoPdf() {
    TestData data;
    MessageRecorder messages;
    // The test device sends small blocks slowly, so Cancel comes while the page is arriving.
    activeProfile({{QStringLiteral("read-limit"), true}, {QStringLiteral("read-limit-size"), 500},
                   {QStringLiteral("read-delay"), true}, {QStringLiteral("read-delay-duration"), 20000}});
    // Created on the heap without a parent; it is closed at the end, and cleanup closes it if a
    // check fails first.
    auto* window = new ScanToPdfWindow(QStringLiteral("WinscanToPdf_PettyCash"), QStringLiteral("Pcash3.Pdf"));
    window->show();
    QSignalSpy finished(window, &ScanToPdfWindow::finished);
    QTest::mouseClick(window->startButton(), Qt::LeftButton);
    // The progress line naming page 1 shows data arriving before Cancel is pressed; the start
    // button stays disabled meanwhile.
    QTRY_VERIFY_WITH_TIMEOUT(window->progressLine()->text().startsWith(QStringLiteral("Scanning page 1")), 20000);
    QVERIFY(!window->startButton()->isEnabled());
    QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
    // For a cancelled scan, finished carries false.
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(messages.lastText(), QStringLiteral("The scan was canceled"));
    const QDir scans(QDir(data.folder()).filePath(QStringLiteral("Scans")));
    QVERIFY(!scans.exists(QStringLiteral("Pcash3.Pdf")));
    // Neither the PDF nor any hidden .part file is left in Scans.
    QVERIFY(scans.entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden).isEmpty());
    QVERIFY(window->isVisible());   // Cancel stopped the scan, not the window

    // With the message turned off the scan ends quietly.
    ScannerProfiles(ScannerProfiles::sharedIni()).setFlag(ScannerProfiles::kNoScanCanceledMessage, true);
    messages.clear();
    QTest::mouseClick(window->startButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(window->progressLine()->text().startsWith(QStringLiteral("Scanning page 1")), 20000);
    QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
    // The spy keeps counting across scans, so the second cancel gives the second finished signal.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 20000);
    QVERIFY(messages.shown().isEmpty());
    window->close();
    // Closing the window removed its working TIFF.
    QVERIFY(!scans.exists(QStringLiteral("Pcash3.tif")));
}

void TestScanning::windowAsksForSetupWithoutAProfile() {
    TestData data;
    MessageRecorder messages;
    // No profile exists in this test's fresh folder, so the window warns once it is shown; QTRY
    // waits for that.
    auto* window = new ScanToPdfWindow(QStringLiteral("WnScan2PDF"));
    window->show();
    QTRY_COMPARE(messages.shown().size(), 1);
    QCOMPARE(messages.lastCaption(), QStringLiteral("Scanner Setup Required"));
    QCOMPARE(messages.lastText(), QStringLiteral("Please use the Options Menu to select a scanner source\nand set the desired level of compression for your PDF file."));
    // Starting anyway stops at the missing source with its own message.
    window->startScan();
    QCOMPARE(messages.lastText(), QStringLiteral("No Scanner source was selected"));

    // GROUP3 and GROUP4 warn that the page becomes black and white; the choice is kept.
    window->compressionBox()->setCurrentIndex(window->compressionBox()->findText(QStringLiteral("GROUP4 Compression")));
    // setCurrentIndex does not emit activated, the signal the window reacts to, so the test emits
    // it as a user's pick would.
    emit window->compressionBox()->activated(window->compressionBox()->currentIndex());
    QVERIFY(messages.lastText().startsWith(QStringLiteral("This type of compression will result in color\nbeing reset to B&W")));
    // The warning does not undo the choice: Group 4 is written to the shared ini.
    QCOMPARE(ScannerProfiles(ScannerProfiles::sharedIni()).compression(), ScanFile::Compression::Group4);
    window->close();
}

void TestScanning::deviceOptionsDialogShowsWhatTheDeviceReports() {
    Status st;
    // Reads the option list straight from the test device.
    const QList<Scanner::Option> options = Scanner::options(QStringLiteral("test:0"), &st);
    QVERIFY2(st.ok(), qPrintable(st.message()));
    // A kept value shows over the device's own; the rest show as the device has them.
    ScannerOptionsDialog dialog(options, {{QStringLiteral("resolution"), 150}});
    auto* picture = qobject_cast<QComboBox*>(dialog.editor(QStringLiteral("test-picture")));
    QVERIFY(picture);
    // test-picture shows the device's current value, Grid, and offers its other choices.
    QCOMPARE(picture->currentText(), QStringLiteral("Grid"));
    QVERIFY(picture->findText(QStringLiteral("Solid white")) >= 0);
    auto* resolution = qobject_cast<QDoubleSpinBox*>(dialog.editor(QStringLiteral("resolution")));
    QVERIFY(resolution);
    QCOMPARE(resolution->value(), 150.0);
    QVERIFY(resolution->maximum() > resolution->minimum());
    // values() returns only kept or changed options, so there is one entry at first.
    QVERIFY(dialog.values().size() == 1);
    picture->setCurrentText(QStringLiteral("Solid white"));
    const QVariantMap chosen = dialog.values();
    // After the picture changes, both options appear, with keys in sorted order since QVariantMap
    // is a QMap.
    QCOMPARE(chosen.keys(), (QStringList{QStringLiteral("resolution"), QStringLiteral("test-picture")}));
    QCOMPARE(chosen.value(QStringLiteral("test-picture")).toString(), QStringLiteral("Solid white"));
    QCOMPARE(chosen.value(QStringLiteral("resolution")).toDouble(), 150.0);
}

QTEST_MAIN(TestScanning)
#include "tst_scanning.moc"
