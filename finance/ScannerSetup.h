/*
 * Declares the scanner setup dialog, which keeps the profile collection in m_profiles beside
 * m_loaded, the stored copy of the profile being edited. showProfile takes a profile and edited()
 * builds one from the entries, and the profile and document-type actions work between those
 * entries and the collection. Four private builders each return one page widget. The public
 * accessors hand out the dialog's entry widgets so other code can read or set them directly.
 */
#pragma once
#include "ScannerProfiles.h"
#include <QDialog>
#include <QImage>
#include <memory>

// Forward declarations are enough because the class holds only pointers to these types, and code
// that uses their members must include their headers.
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class QTemporaryDir;
class ScanRunner;

// "Scanner Setup": the scanner profiles, a test scan with one, the document sizes and the
// general scanning flags, all kept in "Corvane.ini".
class ScannerSetup : public QDialog {
    Q_OBJECT
public:
    explicit ScannerSetup(QWidget* parent = nullptr);
    // Declared out of line because m_testFolder is a unique_ptr to QTemporaryDir, which is
    // incomplete here, so the destructor has to be defined where that type is complete.
    ~ScannerSetup() override;

    // The profile as the entries show it now.
    ScannerProfile edited() const;
    bool modified() const;
    // Reads m_loaded, not the entries, so it gives the stored name even while edits are still
    // unsaved.
    QString currentProfile() const { return m_loaded.name; }
    void selectProfile(const QString& name);   // asks to save changes to the one shown first
    void addProfile(const QString& name);
    bool saveProfile();
    void resetProfile();
    void deleteProfile();
    void makeDefault();
    void selectSource();
    void testScan();
    void selectDocumentType(const QString& name);
    void addDocumentType();
    void saveDocumentType();
    void deleteDocumentType();

    // Each accessor returns a pointer to a member widget. These are the same objects the dialog's
    // own methods read and write, so a value set through them is what edited() sees.
    QTabWidget* tabs() const { return m_tabs; }
    QComboBox* profileBox() const { return m_profileBox; }
    QLineEdit* sourceEntry() const { return m_source; }
    QComboBox* feederBox() const { return m_feeder; }
    QComboBox* autoFeedBox() const { return m_autoFeed; }
    QCheckBox* displayInterfaceCheck() const { return m_displayInterface; }
    QSpinBox* xResolutionBox() const { return m_xRes; }
    QSpinBox* yResolutionBox() const { return m_yRes; }
    QComboBox* compressionLevelBox() const { return m_level; }
    QComboBox* scanModeBox() const { return m_mode; }
    QComboBox* documentTypeBox() const { return m_docType; }
    QListWidget* documentTypeList() const { return m_typeList; }
    QLineEdit* typeNameEntry() const { return m_typeName; }
    QLineEdit* typeDescriptionEntry() const { return m_typeDescription; }
    QDoubleSpinBox* typeXOffsetBox() const { return m_typeX; }
    QDoubleSpinBox* typeYOffsetBox() const { return m_typeY; }
    QDoubleSpinBox* typeWidthBox() const { return m_typeWidth; }
    QDoubleSpinBox* typeHeightBox() const { return m_typeHeight; }
    QComboBox* typeUnitsBox() const { return m_typeUnits; }
    QCheckBox* noCanceledMessageCheck() const { return m_noCanceled; }
    QLabel* testView() const { return m_view; }

    // Overrides QDialog::accept, so any accepting close of the dialog runs this version.
    void accept() override;

private:
    QWidget* profileTab();
    QWidget* testTab();
    QWidget* documentTab();
    QWidget* generalTab();
    void showProfile(const ScannerProfile& p);
    void fillProfiles();
    void fillDocumentTypes();
    void documentTypeChosen();
    void interfaceToggled(bool on);
    void zoom(int how);

    ScannerProfiles m_profiles;
    ScannerProfile m_loaded;       // the profile as stored (or as added, before its first save)
    QVariantMap m_deviceOptions;
    bool m_stored = false;
    QImage m_page;
    QTabWidget* m_tabs;
    QComboBox* m_profileBox;
    QLineEdit* m_source;
    QComboBox* m_feeder;
    QComboBox* m_autoFeed;
    QCheckBox* m_controllable;
    QCheckBox* m_displayInterface;
    QCheckBox* m_progress;
    QSpinBox* m_xRes;
    QSpinBox* m_yRes;
    QComboBox* m_level;
    QComboBox* m_mode;
    QComboBox* m_docType;
    QDoubleSpinBox* m_docX;
    QDoubleSpinBox* m_docY;
    QLabel* m_view;
    QScrollArea* m_viewArea;
    QLabel* m_testProgress;
    ScanRunner* m_runner;
    // Held by the dialog alone. QTemporaryDir deletes its directory when it is destroyed unless
    // auto-remove is turned off, so resetting or destroying this pointer discards whatever the
    // folder holds.
    std::unique_ptr<QTemporaryDir> m_testFolder;
    QListWidget* m_typeList;
    QLineEdit* m_typeName;
    QLineEdit* m_typeDescription;
    QDoubleSpinBox* m_typeX;
    QDoubleSpinBox* m_typeY;
    QDoubleSpinBox* m_typeWidth;
    QDoubleSpinBox* m_typeHeight;
    QComboBox* m_typeUnits;
    QCheckBox* m_noCanceled;
};
