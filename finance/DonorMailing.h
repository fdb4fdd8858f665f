#pragma once
#include "Giving.h"
#include "core/Mail.h"
#include <QTemporaryDir>
#include <memory>

// Statements and receipts sent to each donor as PDF attachments through the parish's mail
// server, with the covering text of the setup. Donors without an e-mail address are gathered
// for one printed batch instead. The window steps through the donors one at a time (sending
// off its thread); the command line runs them all.
class DonorMailing {
public:
    struct Options {
        Giving::Period period;
        qint64 number = 0;          // one parishioner; 0: every donor of the period
        bool statements = true;
        bool receipts = false;      // the donor's receipts of the period (issued beforehand)
        std::vector<qint64> onlyReceipts;   // not empty: of those, only these (a run just issued)
        QString subject;
        QString text;               // the covering text
    };
    // One donor's message, and how its sending went.
    struct Letter {
        Giving::Donor donor;
        std::vector<qint64> receipts;
        enum class State { Waiting, Sent, Failed } state = State::Waiting;
        QString error;
    };

    DonorMailing(Database& db, Options options);
    ~DonorMailing();
    // Finds the donors: those with an address get a letter, the others go to unaddressed().
    // A donor with nothing to send (no receipt where only receipts are sent) is left out.
    Status prepare();
    std::vector<Letter>& letters() { return m_letters; }
    const std::vector<Giving::Donor>& unaddressed() const { return m_unaddressed; }

    // The letter's attachments made now, and the message that carries them.
    Status message(const Letter& letter, Mail::Message* out);
    // Makes and sends one letter and notes how it went; blocks until the server answered.
    void send(const Mail::Server& server, Letter& letter);
    void noteResult(Letter& letter, const Mail::Result& r);
    int failed() const;
    int sent() const;

    static QString defaultSubject(const QString& parish);

private:
    Database& m_db;
    Options m_options;
    std::vector<Letter> m_letters;
    std::vector<Giving::Donor> m_unaddressed;
    std::unique_ptr<QTemporaryDir> m_folder;
};
