/*
 * Log-in dialog. run loads the parish settings into the globals once, including whether the hint
 * button is shown, then runs the dialog modally. tryLogIn checks the name and password against
 * USERS through Credentials::checkUser; on success it stores the user's name and rights in the
 * globals and accepts. The hint button opens DefaultPassword without closing the log-in. run
 * reports success only when the dialog was accepted and no restart has been requested.
 */
#include "LoginWindow.h"
#include "core/Base.h"
#include "Credentials.h"
#include "DefaultPassword.h"
#include "core/ErrorManager.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "ParishSettings.h"
#include "UserRights.h"
#include "core/platform/Platform.h"
#include "ui/WindowKeeper.h"
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kProcedure = QStringLiteral("Password");
const QString kUnknownCaption = QStringLiteral("Error - Username");
const QString kUnknownText = QStringLiteral("Wrong username or you do not have permission to use this system!");
const QString kWrongCaption = QStringLiteral("Error - Password");
const QString kWrongText = QStringLiteral("Wrong password!");
// Shown as the text of a large icon button beside the entries.
const QString kPrayer = QStringLiteral("Lord, bless Africa and her people,\n"
                                       "keep her children safe from harm,\n"
                                       "give wisdom to those who lead her,\n"
                                       "bring rain to her fields,\n"
                                       "peace to her towns and villages,\n"
                                       "and hope to every home.");
// Names were typed into a 12-character entry although 20 can be stored; a stored name of 13 to
// 20 characters could never log in. The entry now takes what a name may hold.
const int kNameWidth = 20;
// Matches the width of the administrator's password entry in ChangePassword.
const int kPasswordWidth = 128;

// A small flag for the prayer button, drawn rather than shipped as a picture.
QIcon flagIcon() {
    QPixmap pm(48, 32);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(0, 0, 48, 16, QColor(0xde, 0x38, 0x31));
    p.fillRect(0, 16, 48, 16, QColor(0x00, 0x23, 0x95));
    p.setPen(QPen(Qt::white, 10));
    p.drawLine(0, 0, 20, 16);
    p.drawLine(0, 32, 20, 16);
    p.drawLine(20, 16, 48, 16);
    p.setPen(QPen(QColor(0x00, 0x7a, 0x4d), 6));
    p.drawLine(0, 0, 20, 16);
    p.drawLine(0, 32, 20, 16);
    p.drawLine(20, 16, 48, 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xb6, 0x12));
    p.drawPolygon(QPolygon({QPoint(0, 5), QPoint(13, 16), QPoint(0, 27)}));
    p.setBrush(Qt::black);
    p.drawPolygon(QPolygon({QPoint(0, 8), QPoint(10, 16), QPoint(0, 24)}));
    return QIcon(pm);
}
}  // namespace

LoginWindow::LoginWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(kProcedure);
    // The window title is left empty on purpose; the heading label carries the name.
    setWindowTitle(QString());
    new WindowKeeper(this, kProcedure);

    auto* heading = new QLabel(QStringLiteral("VESPERON"), this);
    QFont hf = heading->font();
    // A heading 2.2 times the default point size, with 4 pixels of extra letter spacing.
    hf.setPointSizeF(hf.pointSizeF() * 2.2);
    hf.setBold(true);
    hf.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    heading->setFont(hf);
    heading->setAlignment(Qt::AlignCenter);
    auto* intro = new QLabel(QStringLiteral("Enter your username & password"), this);
    intro->setAlignment(Qt::AlignCenter);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("INNAME"));
    m_name->setMaxLength(kNameWidth);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("INPASSWD"));
    m_password->setMaxLength(kPasswordWidth);
    m_password->setEchoMode(QLineEdit::Password);
    auto* nameLabel = new QLabel(QStringLiteral("Username"), this);
    nameLabel->setBuddy(m_name);
    auto* passwordLabel = new QLabel(QStringLiteral("Password"), this);
    passwordLabel->setBuddy(m_password);

    auto* prayer = new QPushButton(flagIcon(), kPrayer, this);
    prayer->setIconSize(QSize(48, 32));
    prayer->setAutoDefault(false);
    // The prayer button takes no focus and is not auto-default, so Tab skips it and Enter still
    // reaches Accept.
    prayer->setFocusPolicy(Qt::NoFocus);

    m_accept = new QPushButton(QStringLiteral("&Accept"), this);
    m_accept->setToolTip(QStringLiteral("Accept input"));
    m_accept->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setToolTip(QStringLiteral("Cancel"));
    m_cancel->setAutoDefault(false);
    // Hidden by loadSettings once the settings say the hint is no longer wanted.
    m_hint = new QPushButton(QStringLiteral("Current username and password"), this);
    m_hint->setToolTip(QStringLiteral("Click to display the current\nUsername and Password."));
    m_hint->setAutoDefault(false);
    auto* credit = new QLabel(QStringLiteral("Written for the parish office by the Vesperon developers"), this);
    credit->setAlignment(Qt::AlignCenter);
    QFont cf = credit->font();
    cf.setPointSizeF(cf.pointSizeF() * 0.85);
    credit->setFont(cf);
    // Disabled so that the credit line is drawn greyed.
    credit->setEnabled(false);

    auto* entries = new QGridLayout;
    entries->addWidget(nameLabel, 0, 0);
    entries->addWidget(m_name, 0, 1);
    entries->addWidget(passwordLabel, 1, 0);
    entries->addWidget(m_password, 1, 1);
    m_name->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 14);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_accept);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    buttons->addWidget(m_hint);

    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(heading);
    left->addWidget(intro);
    left->addSpacing(8);
    left->addLayout(entries);
    left->addStretch();
    top->addLayout(left, 1);
    top->addWidget(prayer);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->addWidget(credit);

    // The order is set explicitly because widgets were created in a different order from this one:
    // the prayer button comes before Accept.
    setTabOrder(m_name, m_password);
    setTabOrder(m_password, m_accept);
    setTabOrder(m_accept, m_cancel);
    setTabOrder(m_cancel, m_hint);

    connect(m_accept, &QPushButton::clicked, this, &LoginWindow::tryLogIn);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_hint, &QPushButton::clicked, this, &LoginWindow::showHint);
    m_name->setFocus();
}

// Copies the parish settings from the open database into the globals and reads whether the hint is
// hidden. On any failure it reports the error and leaves m_settingsLoaded false, so a later run
// tries again.
bool LoginWindow::loadSettings() {
    ErrorManager& errors = BASE::context().errors();
    Status st;
    Database* db = Database::current(&st);
    ParishSettings::Loaded loaded;
    // When there is no database, st already holds the reason for the failure.
    if (db) st = ParishSettings::copyToGlobals(*db, &loaded);
    if (!st.ok()) {
        errors.report(st);
        return false;
    }
    m_hideHint = loaded.hidePasswordHint;
    m_hint->setVisible(!m_hideHint);
    m_settingsLoaded = true;
    return true;
}

bool LoginWindow::run() {
    ProcedureScope scope(BASE::context().errors(), kProcedure);
    // The settings are loaded at most once per window, so a repeated run does not reload them.
    if (!m_settingsLoaded && !loadSettings()) return false;
    const int r = exec();
    // A restart requested meanwhile by the DefaultPassword box counts as a failed log-in, so the
    // caller does not continue.
    return r == QDialog::Accepted && !Platform::restartRequested();
}

// Accept handler; it closes the dialog only on a valid name and password.
void LoginWindow::tryLogIn() {
    ErrorManager& errors = BASE::context().errors();
    Status st;
    Database* db = Database::current(&st);
    if (!db) {
        errors.report(st);
        return;
    }
    Record user(TableId::USERS);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Credentials::Outcome outcome = Credentials::checkUser(*db, m_name->text(), m_password->text(), &user, &st);
    QApplication::restoreOverrideCursor();
    switch (outcome) {
    case Credentials::Outcome::UnknownName:
        // An unknown name uses a question icon, and the same text covers a name that was not found
        // and a name that differs in case.
        Messages::show(kUnknownCaption, kUnknownText, Messages::Icon::Question);
        m_name->setFocus();
        m_name->selectAll();
        return;
    case Credentials::Outcome::WrongPassword:
        Messages::show(kWrongCaption, kWrongText, Messages::Icon::Error);
        m_password->setFocus();
        m_password->selectAll();
        return;
    case Credentials::Outcome::Failed:
        errors.report(st);
        return;
    case Credentials::Outcome::Accepted:
        break;
    }
    // Takes the name from the record, which the case-exact check has already matched to the typed
    // name once it is cut to width.
    GLO_SET(INNAME, user.get(USE::USERNAME));
    // The typed password has served its purpose; it is not kept for the rest of the run.
    GLO.INPASSWD.clear();
    // Clears the entry so the password is not kept in the dialog.
    m_password->clear();
    // Copies the user's rights into the globals before accept, so they are in place when run
    // returns.
    UserRights::copyToGlobals(user);
    accept();
}

void LoginWindow::showHint() {
    // A window of the log-in window's own, so that the modal log-in does not block it.
    auto* notice = new DefaultPassword(this);
    // Deleted once closed; because it is not run with exec, each click opens a new notice.
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->show();
}
