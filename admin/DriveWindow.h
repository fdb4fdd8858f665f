#pragma once
#include "core/Status.h"
#include "ui/SelectionWindow.h"
#include <QList>
#include <functional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// What the backup and restore windows share: the data path, the drive (its letter, or on a
// system without letters a mounted drive by its name or a folder of the user's choosing) and
// Accept / Cancel. The data path and the drive chosen hold for this run of the program only.
class DriveWindow : public SelectionWindow {
    Q_OBJECT
public:
    struct Texts {
        QString procedure;
        QString title;
        QString line;    // what the window does
        QString group;   // the drive group's title
    };

    QLineEdit* dataPathEntry() const { return m_dataPath; }
    QList<QRadioButton*> driveButtons() const { return m_drives; }   // "Other folder…" last where offered
    QLabel* driveShown() const { return m_shown; }
    QPushButton* acceptButton() const { return m_accept; }
    QPushButton* cancelButton() const { return m_cancel; }

    // The data folder the entry names (the one in use when it is empty), and the backup folder
    // on the drive chosen (empty when none is).
    QString dataFolder() const;
    QString backupFolder() const;

protected:
    DriveWindow(const Texts& texts, QWidget* parent);
    // What "&Accept" does once a drive is chosen; the window closes afterwards.
    virtual void proceed() = 0;
    // Runs work on a worker thread while the window waits, so it keeps painting; false when the
    // window went away meanwhile.
    bool runWork(const std::function<Status()>& work, Status* result);

private:
    void chosen(QRadioButton* button);
    void acceptRequest();

    QLineEdit* m_dataPath;
    QButtonGroup* m_group;
    QList<QRadioButton*> m_drives;
    QRadioButton* m_other = nullptr;
    QString m_otherFolder;
    QRadioButton* m_previous = nullptr;
    QLabel* m_shown;
    QPushButton* m_accept;
    QPushButton* m_cancel;
};
