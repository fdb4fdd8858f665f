#pragma once
#include "core/Mail.h"
#include <QDialog>
#include <QFutureWatcher>

class QGridLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// What the e-mail windows share: sending one message off the window's thread with the busy
// cursor while it goes, the outcome told to the user ("Email Sent Successfully", or "Message
// was not sent" with the reason), and no closing before that outcome is known. The window
// stays responsive meanwhile, and its send button is off so that one click sends one message.
class MailWindow : public QDialog {
    Q_OBJECT
public:
    MailWindow(const QString& procedure, const QString& caption, QWidget* parent = nullptr);
    ~MailWindow() override;
    bool busy() const { return m_busy; }
    const Mail::Result& lastResult() const { return m_result; }
    QPushButton* sendButton() const { return m_send; }
    void reject() override;   // refused while a message is on its way
    static constexpr int kMessageLimit = 30000;
    // Writes the highlighted letter to its PDF file (PrintLetterPDF, which names the file in
    // GLO:LETTERFILENAME); false, with a word to the user, when no file came of it.
    static bool makeLetterFile(const QString& caption);

signals:
    void sendEnded();   // a send ended and its outcome was shown

protected:
    void send(const Mail::Server& server, const Mail::Message& message);
    void closeEvent(QCloseEvent* e) override;
    // The entries the windows are made of: a line of a given width, and a message box whose
    // text is kept to its limit.
    QLineEdit* line(int width, const QString& value = QString());
    QPlainTextEdit* text(int limit, const QString& value = QString());
    // A prompt and its entry on the next row of the window's grid.
    void addField(QGridLayout* grid, int& row, const QString& prompt, QWidget* entry);
    QPushButton* m_send = nullptr;   // made by the window, switched by the sending

private:
    void reportOutcome();
    bool mayClose();
    QString m_caption;
    QFutureWatcher<Mail::Result> m_watcher;
    Mail::Result m_result;
    bool m_busy = false;
};
