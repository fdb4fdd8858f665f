/*
 * Handles the setup reminder, which is kept in DM record number 2. wanted() reads
 * DM:SetupReminderOff, and runIfWanted shows the modal notice only when the database opens and the
 * reminder is still on. The Close button runs closeNotice. If the box is ticked, it writes the off
 * flag, updating the record or inserting it when missing, and then accepts. event() dismisses the
 * notice when it loses activation after having been active.
 */
#include "SetupDone.h"
#include "core/Base.h"
#include "core/ErrorManager.h"
#include "ui/WindowKeeper.h"
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kProcedure = QStringLiteral("SetupDone");
// The one reminder record.
const qint64 kReminderRecord = 2;

Status fetchReminder(Database& db, Record& dm) {
    // The record is looked up by KEY_MYCOUNT with the single key value kReminderRecord.
    return db.fetch(DM::KEY_MYCOUNT, {kReminderRecord}, dm);
}
}  // namespace

SetupDone::SetupDone(QWidget* parent) : QDialog(parent) {
    setObjectName(kProcedure);
    setWindowTitle(QString());
    new WindowKeeper(this, kProcedure);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("IMPORTANT NOTICE"), this);
    QFont hf = heading->font();
    hf.setBold(true);
    hf.setPointSizeF(hf.pointSizeF() * 1.4);
    heading->setFont(hf);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    layout->addSpacing(6);
    const char* lines[] = {
        "To ensure that the system operates properly, you have to update the system setup.",
        "On the Main Menu click on Maintenance and then click on Setup Basic Settings.",
        "Click on Change and ensure that the data in all the fields are captured with the correct",
        "information. If you do not do it, it will affect the workings of this system!",
        "After you have updated the system setup, click on Accept and restart the system.",
    };
    for (const char* line : lines) layout->addWidget(new QLabel(QString::fromLatin1(line), this));
    layout->addSpacing(6);
    m_box = new QCheckBox(QStringLiteral(" Do not show this window again"), this);
    m_box->setToolTip(QStringLiteral("Click to permanently\nremove this reminder"));
    m_close = new QPushButton(QStringLiteral("&Close"), this);
    m_close->setToolTip(QStringLiteral("Close this\nWindow"));
    m_close->setDefault(true);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_box);
    bottom->addStretch();
    bottom->addWidget(m_close);
    layout->addLayout(bottom);
    connect(m_close, &QPushButton::clicked, this, &SetupDone::closeNotice);
}

bool SetupDone::wanted(Database& db, Status* st) {
    Record dm(TableId::DM);
    const Status s = fetchReminder(db, dm);
    // A missing record counts as still wanted, so a folder without one shows the notice. Any other
    // error is passed back in st and hides it.
    if (s.code() == Status::NotFound) return true;
    if (!s.ok()) {
        if (st) *st = s;
        return false;
    }
    // Any value other than 1, including 0 or an unset field, keeps the reminder on.
    return dm.get(DM::SetupReminderOff) != 1;
}

void SetupDone::runIfWanted(QWidget* parent) {
    ErrorManager& errors = BASE::context().errors();
    Status st;
    Database* db = Database::current(&st);
    // This path is taken both when the database cannot be opened and when the reminder is off. In
    // the second case, st is whatever wanted() left, which is untouched when the flag was simply
    // set.
    if (!db || !wanted(*db, &st)) {
        errors.report(st);
        return;
    }
    SetupDone notice(parent);
    notice.exec();
}

bool SetupDone::event(QEvent* e) {
    // Like the other small notices, it goes away when the user clicks elsewhere, leaving the
    // reminder as it was.
    if (e->type() == QEvent::WindowActivate) m_wasActive = true;
    // m_wasActive ignores deactivations that come before the first activation. isVisible() keeps a
    // hidden dialog from being rejected.
    if (e->type() == QEvent::WindowDeactivate && m_wasActive && isVisible()) reject();
    return QDialog::event(e);
}

void SetupDone::closeNotice() {
    if (m_box->isChecked()) {
        ErrorManager& errors = BASE::context().errors();
        // Names the procedure for errors that are reported while the flag is saved.
        ProcedureScope scope(errors, kProcedure);
        Status st;
        Database* db = Database::current(&st);
        if (db) {
            Record dm(TableId::DM);
            st = fetchReminder(*db, dm);
            // The flag is set before the branch, so both the update and the insert write it.
            dm.set(DM::SetupReminderOff, qint64(1));
            if (st.ok()) {
                st = db->update(dm);
            } else if (st.code() == Status::NotFound) {
                // A folder that lost its reminder record gets it back rather than nagging forever.
                dm.set(DM::MyCount, kReminderRecord);
                st = db->insert(dm);
            }
        }
        // Cleared before any error is reported, so that a deactivation during the report does not
        // make event() reject the notice. The notice stays open so the user can try again.
        m_wasActive = false;
        // When no database is current, st holds current()'s failure and is reported the same way.
        if (!st.ok()) {
            errors.report(st);
            return;
        }
    }
    // With the box unticked, the notice closes without touching the record.
    accept();
}
