/*
 * Gate dialog before user maintenance. The administrator types a name and password, check
 * validates them against MAINCON through Credentials::checkManager, and only an Accepted outcome
 * starts the "MyPassword" procedure and closes the dialog. Every other outcome keeps the dialog
 * open with the faulty entry focused and selected, so it can be retyped.
 */
#include "ChangePassword.h"
#include "core/Base.h"
#include "Credentials.h"
#include "core/ErrorManager.h"
#include "core/Messages.h"
#include "core/Procedures.h"
#include "ui/WindowKeeper.h"
#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kProcedure = QStringLiteral("ChangePassword");
const QString kUnknownCaption = QStringLiteral("Error - Administrator Name");
const QString kUnknownText = QStringLiteral("Wrong Administrator's name!");
const QString kWrongCaption = QStringLiteral("Error - Password");
const QString kWrongText = QStringLiteral("Wrong Password!");
}  // namespace

ChangePassword::ChangePassword(QWidget* parent) : QDialog(parent) {
    setObjectName(kProcedure);
    setWindowTitle(QStringLiteral("System Administrator"));
    new WindowKeeper(this, kProcedure);
    m_name = new QLineEdit(this);
    // Twenty characters, the same width the log-in window allows for names.
    m_name->setMaxLength(20);
    m_password = new QLineEdit(this);
    m_password->setMaxLength(128);
    m_password->setEchoMode(QLineEdit::Password);
    // Sized for about 14 wide characters so typical names fit without scrolling.
    m_name->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 14);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name:"), m_name);
    form->addRow(QStringLiteral("Password:"), m_password);

    m_accept = new QPushButton(QStringLiteral("&Accept"), this);
    m_accept->setToolTip(QStringLiteral("Accept input"));
    m_accept->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setToolTip(QStringLiteral("Cancel operation"));
    // Without this, Enter pressed while Cancel has focus could cancel instead of reaching the
    // default Accept button.
    m_cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_accept);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(m_accept, &QPushButton::clicked, this, &ChangePassword::check);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_name->setFocus();
}

// Runs on Accept: get the open database, check the credentials, then act on the outcome.
void ChangePassword::check() {
    ErrorManager& errors = BASE::context().errors();
    ProcedureScope scope(errors, kProcedure);
    Status st;
    Database* db = Database::current(&st);
    // No database means no check is possible; the status filled by current says why.
    if (!db) {
        errors.report(st);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Credentials::Outcome outcome = Credentials::checkManager(*db, m_name->text(), m_password->text(), &st);
    // Restored before any message box appears, so the box does not show a wait cursor.
    QApplication::restoreOverrideCursor();
    switch (outcome) {
    // Also covers a blank name and a name that differs only in case from the stored one.
    case Credentials::Outcome::UnknownName:
        Messages::show(kUnknownCaption, kUnknownText, Messages::Icon::Error);
        m_name->setFocus();
        m_name->selectAll();
        return;
    case Credentials::Outcome::WrongPassword:
        Messages::show(kWrongCaption, kWrongText, Messages::Icon::Error);
        m_password->setFocus();
        m_password->selectAll();
        return;
    // A database error other than not-found; st holds it.
    case Credentials::Outcome::Failed:
        errors.report(st);
        return;
    case Credentials::Outcome::Accepted:
        break;
    }
    // The typed password is not left in the entry once it has been checked.
    m_password->clear();
    Procedures::start(QStringLiteral("MyPassword"));
    accept();
}

VESPERON_PROCEDURE(ChangePassword, [](const Procedures::Args&) { Procedures::show(new ChangePassword); })
