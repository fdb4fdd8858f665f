#pragma once
#include "ScannerProfiles.h"
#include <QStringList>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class ScanRunner;

// "Scan to a PDF file": scans with a scanner profile into the PDF the calling form named, in
// the scan folder. The same window serves the asset form and the petty-cash form.
class ScanToPdfWindow : public QWidget {
    Q_OBJECT
public:
    using Created = std::function<void(const QString& pdfPath)>;
    // procedure: "WnScan2PDF" or "WinscanToPdf_PettyCash". fileName: taken over the global PDF
    // name when not empty.
    explicit ScanToPdfWindow(const QString& procedure, const QString& fileName = QString(), QWidget* parent = nullptr);
    ~ScanToPdfWindow() override;
    // Starts the window; created is called with the PDF's full path after a successful scan.
    static ScanToPdfWindow* open(const QString& procedure, Created created);

    // Where scans go: the global scan path, or the data folder's "Scans" folder when that is
    // blank (made when missing). Empty, with the reason, when it cannot be made.
    static QString scanFolder(QString* why = nullptr);

    // Scans with a profile (the active one when empty); with the device's options first when
    // asked or when the profile says so. Returns at once; finished() tells the end.
    void startScan(const QString& profile = QString(), bool showInterface = false);
    bool scanning() const;
    QString pdfPath() const;   // the PDF name as entered, placed in the scan folder
    QMenu* quickScanMenu();

    QLineEdit* fileEntry() const { return m_file; }
    QLineEdit* sourceEntry() const { return m_source; }
    QComboBox* compressionBox() const { return m_compression; }
    QCheckBox* viewAfter() const { return m_view; }
    QCheckBox* closeWhenDone() const { return m_closeWhenDone; }
    QPushButton* startButton() const { return m_start; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* progressLine() const { return m_progress; }

signals:
    void created(const QString& pdfPath);
    void finished(bool created);

protected:
    void closeEvent(QCloseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void buildMenus();
    void refreshSource();
    void compressionChosen();
    void chooseProfile();
    void chooseCompression();
    void setupProfiles();
    void resetScanner();
    void cancelOrClose();
    void done(const Scanner::ScanResult& r);
    void chooseFile();
    ScanFile::Compression chosenCompression() const;

    QString m_procedure;
    ScannerProfiles m_profiles;
    QLineEdit* m_file;
    QLineEdit* m_source;
    QComboBox* m_compression;
    QCheckBox* m_view;
    QCheckBox* m_closeWhenDone;
    QPushButton* m_start;
    QPushButton* m_cancel;
    QLabel* m_progress;
    ScanRunner* m_runner;
    QString m_target;          // the PDF being written
    QStringList m_workFiles;   // working TIFFs to remove on closing
    bool m_asked = false;
    bool m_clipped = false;
    int m_lastCompression = 0;
};
