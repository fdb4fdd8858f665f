#pragma once
#include "DonorMailing.h"
#include <QFutureWatcher>
#include <QWidget>
#include <memory>

class QCheckBox;
class QCloseEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

// "E-mail to Donors": the statement and/or the receipts of the period to every donor with an
// e-mail address, one message each, with the covering text (kept in the setup once saved). The
// log lists each address as sent or failed; "Resend Failed" sends the failed ones again and no
// others; the donors without an address are printed in one batch.
class DonorMailWindow : public QWidget {
    Q_OBJECT
public:
    explicit DonorMailWindow(const Giving::Period& period, QWidget* parent = nullptr);
    ~DonorMailWindow() override;

    void send();            // every donor of the period
    void resendFailed();
    void cancel();          // after the message being sent
    void saveText();
    void printUnaddressed();
    bool sending() const { return m_sending; }
    QTableWidget* log() const { return m_log; }
    const DonorMailing* run() const { return m_run.get(); }

signals:
    void finished();

protected:
    // Closing while a message is with the server stops the run and closes once it is answered.
    void closeEvent(QCloseEvent* e) override;

private:
    void start(bool failedOnly);
    void next();
    void sent();
    void advance();
    void showLetter(size_t i);
    void setSending(bool on);

    Giving::Period m_period;
    QCheckBox* m_statements;
    QCheckBox* m_receipts;
    QLineEdit* m_subject;
    QPlainTextEdit* m_text;
    QProgressBar* m_progress;
    QLabel* m_summary;
    QTableWidget* m_log;
    QPushButton* m_send;
    QPushButton* m_cancel;
    QPushButton* m_resend;
    QPushButton* m_print;
    std::unique_ptr<DonorMailing> m_run;
    Mail::Server m_server;
    std::vector<size_t> m_queue;
    size_t m_at = 0;
    bool m_sending = false;
    bool m_cancelled = false;
    bool m_waiting = false;   // a message is with the server
    bool m_closeWhenDone = false;
    QFutureWatcher<Mail::Result> m_watcher;
};
