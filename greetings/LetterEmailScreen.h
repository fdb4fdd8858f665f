#pragma once
#include "core/Mail.h"
#include "MailWindow.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Letter Email Window": the highlighted letter, made into a PDF as the window opens, sent as
// an attachment without a log-in. "SMTP Server:" edits the parish's server setting itself, and
// the message goes through the server the entry shows when "&Send Email" is pressed.
class LetterEmailScreen : public MailWindow {
    Q_OBJECT
public:
    explicit LetterEmailScreen(QWidget* parent = nullptr);
    static void run(QWidget* parent = nullptr);

    QLineEdit* serverField() const { return m_server; }
    QLineEdit* toField() const { return m_to; }
    QLineEdit* fromField() const { return m_from; }
    QLineEdit* subjectField() const { return m_subject; }
    QLineEdit* attachmentField() const { return m_attachment; }
    QPlainTextEdit* textField() const { return m_text; }

    void sendEmail();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QLineEdit* m_server;
    QLineEdit* m_to;
    QLineEdit* m_from;
    QLineEdit* m_subject;
    QLineEdit* m_attachment;
    QPlainTextEdit* m_text;
};
