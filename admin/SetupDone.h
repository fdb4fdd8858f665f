#pragma once
#include "core/Database.h"
#include <QDialog>

class QCheckBox;
class QPushButton;

// The reminder the frame shows at every start until the user ticks " Do not show this window
// again": the parish's settings must be completed before the system works properly.
class SetupDone : public QDialog {
    Q_OBJECT
public:
    explicit SetupDone(QWidget* parent = nullptr);
    // Whether the reminder is still on (DM:SetupReminderOff is not 1).
    static bool wanted(Database& db, Status* st = nullptr);
    // What the frame does when it opens: shows the notice, modal, when it is still wanted.
    static void runIfWanted(QWidget* parent);

    QCheckBox* doNotShow() const { return m_box; }
    QPushButton* closeButton() const { return m_close; }

protected:
    bool event(QEvent* e) override;

private:
    void closeNotice();
    QCheckBox* m_box;
    QPushButton* m_close;
    bool m_wasActive = false;
};
