/*
 * Notice for a new installation: it shows the seeded user and administrator names and passwords
 * from the settings, with steps to change them. Ticking its check box stores, through
 * ParishSettings, that the log-in hint button is to be hidden, then requests a restart. A failed
 * save reports the error and unticks the box.
 */
#include "DefaultPassword.h"
#include "core/Base.h"
#include "core/ErrorManager.h"
#include "core/IniManager.h"
#include "core/Installation.h"
#include "ui/WindowKeeper.h"
#include "ParishSettings.h"
#include "core/platform/Platform.h"
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kProcedure = QStringLiteral("DefaultPassword");
}

DefaultPassword::DefaultPassword(QWidget* parent) : QDialog(parent) {
    setObjectName(kProcedure);
    setWindowTitle(QStringLiteral("Default Username and Password"));
    new WindowKeeper(this, kProcedure);
    // The names shown are those the installation was seeded with (its settings), not fixed ones.
    const InstallDefaults d = InstallDefaults::fromIni(BASE::context().ini());

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("HOW TO ENTER THIS SYSTEM AND CHANGE USERNAMES AND PASSWORDS"), this);
    QFont hf = heading->font();
    hf.setBold(true);
    heading->setFont(hf);
    layout->addWidget(heading);
    layout->addSpacing(6);
    // The %1 and %2 placeholders are filled from the installation defaults, so the text follows
    // whatever names were seeded.
    const QStringList lines = {
        QStringLiteral("The Default Username is %1 and the password is %2").arg(d.user, d.userPassword),
        QStringLiteral("FOR SECURITY REASONS Please change the username and password as soon as possible!"),
        QStringLiteral("The system administrator is the only person who can allocate and change usernames and passwords"),
        QStringLiteral("and has his/her own username and password!"),
        QStringLiteral("Change your username and password as follows:"),
        QStringLiteral("1. On the main menu click on Maintenance"),
        QStringLiteral("2. Click then on Setup Users"),
        QStringLiteral("3. Enter %1 as username and %2 as password").arg(d.manager, d.managerPassword),
        QStringLiteral("Then follow the instructions by clicking on the ? for Help."),
        QStringLiteral("Before you click on the box below ensure that you have changed the username/s and password/s"),
        QStringLiteral("as the button current username and password button will NOT be visible on the password window any more!!"),
    };
    for (const QString& line : lines) {
        auto* l = new QLabel(line, this);
        // Plain text, so seeded names or passwords are shown literally and never interpreted as
        // markup.
        l->setTextFormat(Qt::PlainText);
        layout->addWidget(l);
    }
    layout->addSpacing(6);
    m_box = new QCheckBox(QStringLiteral("I have changed the password and recorded it. Do not display the current username and password\n"
                                         "button on the password window again."),
                          this);
    layout->addWidget(m_box);
    m_close = new QPushButton(QStringLiteral("&Close this window"), this);
    m_close->setDefault(true);
    // Close is the default button, so Enter closes the notice rather than toggling the box.
    layout->addWidget(m_close, 0, Qt::AlignRight);

    // clicked rather than toggled: it fires only on user action, so the setChecked(false) in
    // confirmChanged does not call the slot again.
    connect(m_box, &QCheckBox::clicked, this, &DefaultPassword::confirmChanged);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
}

// Unticking does nothing; a hint that has already been hidden stays hidden.
void DefaultPassword::confirmChanged(bool ticked) {
    if (!ticked) return;
    ProcedureScope scope(BASE::context().errors(), kProcedure);
    Status st;
    Database* db = Database::current(&st);
    // When there is no database, st already holds the failure from current and is reported below.
    if (db) st = ParishSettings::hidePasswordHint(*db);
    if (!st.ok()) {
        BASE::context().errors().report(st);
        // The box is unticked again so that it does not claim a change that was not saved.
        m_box->setChecked(false);
        return;
    }
    // A pending restart makes LoginWindow::run return false even when the log-in itself succeeds.
    Platform::requestRestart();
}
