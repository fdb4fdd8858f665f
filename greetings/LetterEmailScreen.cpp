/*
 * Builds the "Letter Email Window" and its procedure. run constructs the window, makes the letter
 * file, puts the file's name into the read-only attachment entry, and only then shows the window.
 * sendEmail checks recipient and subject and builds the server and message from the entries. The
 * letter file from the global is the only attachment. An event filter on the text box clears its
 * starting prompt when the box takes focus.
 */
#include "LetterEmailScreen.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Procedures.h"
#include "core/platform/DocumentOpener.h"
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
constexpr int kWidth = 255;
const QString kCaption = QStringLiteral("Letter Email Window");
const QString kPrompt = QStringLiteral("You may type a message in this area");
}  // namespace

LetterEmailScreen::LetterEmailScreen(QWidget* parent) : MailWindow(QStringLiteral("LetterEmailScreen"), kCaption, parent) {
    // Capped at the global's own width, so whatever is typed fits GLO:SMTP_SERVER.
    m_server = line(Globals::SMTP_SERVER_width, GLO.SMTP_SERVER);
    // textEdited fires only for the user's edits, not for the seeding above, so opening the window
    // writes nothing back.
    connect(m_server, &QLineEdit::textEdited, this, [](const QString& t) { GLO_SET(SMTP_SERVER, t); });
    m_to = line(kWidth);
    m_from = line(kWidth, GLO.EMAILADDRESS);
    m_subject = line(kWidth);
    // At this point the global may still name an earlier letter's file; run replaces the text once
    // the new file is made.
    m_attachment = line(Globals::LETTERFILENAME_width, GLO.LETTERFILENAME);
    m_attachment->setReadOnly(true);
    m_text = text(kMessageLimit, kPrompt);
    // The filter sits on the text box itself, the widget that receives focus.
    m_text->installEventFilter(this);

    auto* grid = new QGridLayout(this);
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("E-mail the letter as an attached PDF file."), this), row++, 0, 1, 2);
    auto add = [&](const QString& prompt, QWidget* w) { addField(grid, row, prompt, w); };
    add(QStringLiteral("SMTP Server:"), m_server);
    add(QStringLiteral("To:"), m_to);
    add(QStringLiteral("From:"), m_from);
    add(QStringLiteral("Subject:"), m_subject);
    add(QStringLiteral("File to be attached:"), m_attachment);
    add(QStringLiteral("Text:"), m_text);
    grid->setRowStretch(row - 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Go online before sending the email!!"), this), row++, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    m_send = new QPushButton(QStringLiteral("&Send Email"), this);
    m_send->setToolTip(QStringLiteral("First go online before\nyou click here!"));
    connect(m_send, &QPushButton::clicked, this, &LetterEmailScreen::sendEmail);
    auto* view = new QPushButton(QStringLiteral("&View Attched File"), this);
    connect(view, &QPushButton::clicked, this, [this] { DocumentOpener::openOrReport(this, GLO.LETTERFILENAME.trimmed()); });
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    connect(cancel, &QPushButton::clicked, this, &LetterEmailScreen::reject);
    buttons->addWidget(m_send);
    buttons->addWidget(view);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, row, 0, 1, 2);
    resize(600, 480);
}

// Entering the text box clears the prompt it starts with; what the user typed there stays.
bool LetterEmailScreen::eventFilter(QObject* o, QEvent* e) {
    // Only an exact match with the prompt is cleared, so a prompt the user has edited even
    // slightly stays.
    if (o == m_text && e->type() == QEvent::FocusIn && m_text->toPlainText() == kPrompt) m_text->clear();
    return MailWindow::eventFilter(o, e);
}

void LetterEmailScreen::sendEmail() {
    if (busy()) return;
    // Recipient first, then subject; focus goes to the first blank entry.
    if (m_to->text().trimmed().isEmpty()) {
        Messages::info(QStringLiteral("Email To = blank!"), QStringLiteral("Enter a recipient for this email, please!"));
        m_to->setFocus();
        return;
    }
    if (m_subject->text().trimmed().isEmpty()) {
        Messages::info(QStringLiteral("Subject = blank!"), QStringLiteral("An email must contain a subject!"));
        m_subject->setFocus();
        return;
    }
    Mail::Server server = Mail::parishServer(QStringLiteral("Helo"));
    server.host = m_server->text().trimmed();
    // This window sends without a log-in.
    server.user.clear();
    server.password.clear();
    Mail::Message m;
    m.from = m_from->text().trimmed();
    m.to = Mail::addresses(m_to->text());
    m.subject = m_subject->text();
    m.body = m_text->toPlainText();
    // The attachment comes from the global, which after run matches the entry.
    if (!GLO.LETTERFILENAME.trimmed().isEmpty()) m.attachments = {GLO.LETTERFILENAME.trimmed()};
    send(server, m);
}

void LetterEmailScreen::run(QWidget* parent) {
    // Built before the file is made; if that fails the window is destroyed without ever showing.
    LetterEmailScreen w(parent);
    // The letter's file is made as the window opens; the entry shows its name once it is known.
    if (!makeLetterFile(kCaption)) return;
    // Needed because the constructor seeded the entry before makeLetterFile cleared the global and
    // set it anew.
    w.attachmentField()->setText(GLO.LETTERFILENAME);
    w.exec();
}

VESPERON_PROCEDURE(LetterEmailScreen, [](const Procedures::Args&) { LetterEmailScreen::run(); })
