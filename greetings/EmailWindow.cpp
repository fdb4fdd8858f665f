/*
 * Builds the "Send an Email" dialog on top of MailWindow, and the procedures that open it. The
 * constructor seeds the entries from the setup and the globals. message() and server() read them
 * back when "Send Email" is pressed, and MailWindow::send does the sending. In letter mode, run
 * makes the letter file first, the attachment entry is read-only, and message() attaches
 * GLO:LETTERFILENAME instead of the typed entry.
 */
#include "EmailWindow.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Procedures.h"
#include "core/platform/DocumentOpener.h"
#include "core/FileChooser.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

namespace {
constexpr int kWidth = 255;            // every address, server and subject entry
// chooseFile refuses longer paths, and line() caps typed text at the same length.
constexpr int kAttachmentWidth = 71;   // the typed attachment list
constexpr int kLetterFileWidth = 80;
const QString kCaption = QStringLiteral("Send an Email");
const QString kLetterMessage = QStringLiteral("You may type a message in this area");
}  // namespace

EmailWindow::EmailWindow(const Setup& setup, QWidget* parent) : MailWindow(setup.procedure, kCaption, parent), m_setup(setup) {
    m_to = line(kWidth, setup.to);
    m_server = line(kWidth, GLO.SMTP_SERVER);
    m_from = line(kWidth, GLO.EMAILADDRESS);
    const Mail::Settings settings = Mail::Settings::current();
    // Only a display of the current settings, e.g. "587 (" followed by the security name and ")";
    // the port actually used comes from parishServer in server().
    m_port = new QLabel(QStringLiteral("%1 (%2)").arg(settings.port).arg(Mail::securityName(settings.security)), this);
    m_copy = line(kWidth);
    m_subject = line(kWidth);
    // Letter windows get the letter-file width seeded from GLO:LETTERFILENAME; the others start
    // with an empty attachment entry.
    m_attachment = setup.letter ? line(kLetterFileWidth, GLO.LETTERFILENAME) : line(kAttachmentWidth);
    m_message = text(kMessageLimit, setup.letter ? kLetterMessage : QString());

    auto* grid = new QGridLayout(this);
    int row = 0;
    // Each call advances row through addField's reference, so the fields stack in the order added.
    auto add = [&](const QString& prompt, QWidget* w) { addField(grid, row, prompt, w); };
    add(QStringLiteral("To:"), m_to);
    add(QStringLiteral("SMTP Server:"), m_server);
    add(QStringLiteral("From:"), m_from);
    add(QStringLiteral("Port:"), m_port);
    add(QStringLiteral("Copy To:"), m_copy);
    add(QStringLiteral("Subject:"), m_subject);
    auto* attachRow = new QWidget(this);
    auto* attachLay = new QHBoxLayout(attachRow);
    attachLay->setContentsMargins(0, 0, 0, 0);
    attachLay->addWidget(m_attachment, 1);
    if (setup.letter) {
        m_attachment->setReadOnly(true);
    } else {
        auto* choose = new QPushButton(QStringLiteral("..."), attachRow);
        choose->setToolTip(QStringLiteral("Select a file to attach"));
        connect(choose, &QPushButton::clicked, this, &EmailWindow::chooseFile);
        attachLay->addWidget(choose);
    }
    add(QStringLiteral("File to Attatch:"), attachRow);
    add(QStringLiteral("Message:"), m_message);
    // row - 1 is the message row, the last one added, so it takes the spare height.
    grid->setRowStretch(row - 1, 1);

    auto* buttons = new QHBoxLayout;
    m_send = new QPushButton(QStringLiteral("Send Email"), this);
    connect(m_send, &QPushButton::clicked, this, &EmailWindow::sendEmail);
    buttons->addWidget(m_send);
    if (setup.letter) {
        auto* view = new QPushButton(QStringLiteral("&View the created File"), this);
        // View opens the file named by the global, not by the entry's text.
        connect(view, &QPushButton::clicked, this, [this] { DocumentOpener::openOrReport(this, GLO.LETTERFILENAME.trimmed()); });
        buttons->addWidget(view);
    }
    auto* help = new QPushButton(style()->standardIcon(QStyle::SP_DialogHelpButton), QString(), this);
    help->setObjectName(QStringLiteral("help"));
    help->setToolTip(QStringLiteral("Help"));
    // Help is enabled only when a HelpEmailWindow procedure is registered.
    help->setEnabled(Procedures::exists(QStringLiteral("HelpEmailWindow")));
    connect(help, &QPushButton::clicked, this, [] { Procedures::start(QStringLiteral("HelpEmailWindow")); });
    buttons->addWidget(help);
    buttons->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    // Close goes through MailWindow::reject, which refuses while a message is being sent.
    connect(close, &QPushButton::clicked, this, &EmailWindow::reject);
    buttons->addWidget(close);
    grid->addLayout(buttons, row, 0, 1, 2);
    resize(640, 520);
}

void EmailWindow::chooseFile() {
    const QString file = FileChooser::openFile(this, QStringLiteral("Select File"), QString(), QStringLiteral("All Files (*.*)"));
    // An empty name means the chooser was cancelled; the entry keeps what it had.
    if (file.isEmpty()) return;
    // A cut path would name another file, or none: say so rather than attach the wrong one.
    if (file.size() > kAttachmentWidth) {
        Messages::error(kCaption, QStringLiteral("The name of this file is longer than %1 characters:|%2||Move it to a folder with a shorter name to attach it.")
                                      .arg(kAttachmentWidth)
                                      .arg(file));
        return;
    }
    m_attachment->setText(file);
}

Mail::Message EmailWindow::message() const {
    Mail::Message m;
    m.from = m_from->text().trimmed();
    m.to = Mail::addresses(m_to->text());
    m.cc = Mail::addresses(m_copy->text());
    m.subject = m_subject->text();
    m.body = m_message->toPlainText();
    if (m_setup.letter) {
        // A blank global gives a message with no attachment.
        if (!GLO.LETTERFILENAME.trimmed().isEmpty()) m.attachments = {GLO.LETTERFILENAME.trimmed()};
    } else {
        // The typed entry may name several files; attachmentList splits it.
        m.attachments = Mail::attachmentList(m_attachment->text());
    }
    return m;
}

Mail::Server EmailWindow::server() const {
    // The greeting is "Helo" for letters and "Hello" otherwise; of the parish server's settings
    // only the host is replaced, by the entry's text.
    Mail::Server s = Mail::parishServer(m_setup.letter ? QStringLiteral("Helo") : QStringLiteral("Hello"));
    s.host = m_server->text().trimmed();
    return s;
}

void EmailWindow::sendEmail() {
    // A press while a message is on its way does nothing.
    if (busy()) return;
    // Only the subject is checked here; an empty "To:" still goes to send.
    if (m_subject->text().trimmed().isEmpty()) {
        Messages::info(QStringLiteral("Subject Blank"), QStringLiteral("You have to enter a subject for this email!"));
        m_subject->setFocus();
        return;
    }
    send(server(), message());
}

void EmailWindow::run(const Setup& setup, QWidget* parent) {
    // The letter's file is made (and GLO:LETTERFILENAME set) before the window shows it.
    if (setup.letter && !makeLetterFile(kCaption)) return;
    EmailWindow(setup, parent).exec();
}

namespace {
// A window of the family: "To:" starts with the address the caller hands over (a list's or a
// browse's highlighted record), else with the global the window is named after.
void family(const char* procedure, const Procedures::Args& a, const QString& global) {
    // A given "address" wins even when it is empty; the global is used only when the key is
    // absent.
    const QString to = a.contains(QStringLiteral("address")) ? a.value(QStringLiteral("address")).toString() : global;
    EmailWindow::run({QString::fromLatin1(procedure), to, false});
}
}  // namespace

VESPERON_PROCEDURE(EmailTodaysBirthDays2, [](const Procedures::Args& a) { family("EmailTodaysBirthDays2", a, GLO.EMAILTODAYSBIRTDAYS); })
VESPERON_PROCEDURE(EmailAllBirthDays2, [](const Procedures::Args& a) { family("EmailAllBirthDays2", a, GLO.EMAILADDFORALLBIRTHDAYS); })
VESPERON_PROCEDURE(EmailBirthdaysSpecMonth2, [](const Procedures::Args& a) { family("EmailBirthdaysSpecMonth2", a, GLO.EMAILSPECIFIC); })
VESPERON_PROCEDURE(EmailTodaysAnniversaries2, [](const Procedures::Args& a) { family("EmailTodaysAnniversaries2", a, GLO.EMAILTODAYSBIRTDAYS); })
VESPERON_PROCEDURE(EmailAnniversaries2, [](const Procedures::Args& a) { family("EmailAnniversaries2", a, GLO.EMAILADDFORALLBIRTHDAYS); })
VESPERON_PROCEDURE(EmailAnniversarySpecMonth2, [](const Procedures::Args& a) { family("EmailAnniversarySpecMonth2", a, GLO.EMAILSPECIFIC); })
VESPERON_PROCEDURE(EmailParishioner2, [](const Procedures::Args& a) { family("EmailParishioner2", a, GLO.PARISHIONEREMAILADDRESS); })
VESPERON_PROCEDURE(EmailDeveloper2, [](const Procedures::Args&) { family("EmailDeveloper2", {}, Mail::Settings::current().supportAddress); })
// The contact's address is the window's parameter.
VESPERON_PROCEDURE(EmailContact, [](const Procedures::Args& a) { family("EmailContact", a, QString()); })
VESPERON_PROCEDURE(EmailLetter, [](const Procedures::Args&) { EmailWindow::run({QStringLiteral("EmailLetter"), QString(), true}); })
