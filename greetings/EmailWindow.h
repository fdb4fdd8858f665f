#pragma once
#include "core/Mail.h"
#include "MailWindow.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Send an Email": the nine windows that differ only in whom "To:" starts with
// (EmailTodaysBirthDays2 ... EmailContact), and EmailLetter, which makes the highlighted
// letter's PDF first and sends it as the attachment. Each sends through the parish's mail
// server from the setup; "SMTP Server:" and "From:" may be changed for the message. The window
// stays open after sending so that more messages can go.
class EmailWindow : public MailWindow {
    Q_OBJECT
public:
    struct Setup {
        QString procedure;       // "EmailTodaysBirthDays2"
        QString to;
        bool letter = false;     // EmailLetter: the letter file is the attachment
    };
    explicit EmailWindow(const Setup& setup, QWidget* parent = nullptr);

    // Runs the window (the caller waits). A letter window makes the letter's PDF first.
    static void run(const Setup& setup, QWidget* parent = nullptr);

    QLineEdit* toField() const { return m_to; }
    QLineEdit* serverField() const { return m_server; }
    QLineEdit* fromField() const { return m_from; }
    QLineEdit* copyField() const { return m_copy; }
    QLineEdit* subjectField() const { return m_subject; }
    QLineEdit* attachmentField() const { return m_attachment; }
    QPlainTextEdit* messageField() const { return m_message; }
    QLabel* portLabel() const { return m_port; }

    // The message as the fields give it, and the server it goes through.
    Mail::Message message() const;
    Mail::Server server() const;

    void sendEmail();

private:
    void chooseFile();

    Setup m_setup;
    QLineEdit* m_to;
    QLineEdit* m_server;
    QLineEdit* m_from;
    QLabel* m_port;
    QLineEdit* m_copy;
    QLineEdit* m_subject;
    QLineEdit* m_attachment;
    QPlainTextEdit* m_message;
};
