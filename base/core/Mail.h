#pragma once
#include "core/BaseExport.h"
#include <QString>
#include <QStringList>

class IniManager;

// Sending one plain-text e-mail with attachments through an SMTP server. Every window and the
// command line send through here, so the rules on encryption hold for all of them:
// - a password is only ever sent over an encrypted connection: with STARTTLS and a password
//   the upgrade is required (the send fails before any log-in when the server does not offer
//   it), and with no encryption at all a password is refused before connecting;
// - certificates are verified, against the system's store or the CA file of the settings;
// - nothing here logs or traces what is sent to the server, the password least of all.
// send() blocks until the server has answered or the time-out has passed; callers with a
// window run it off their thread.
namespace Mail {

enum class Security { StartTls, Tls, None };

struct Server {
    QString host;
    int port = 25;
    Security security = Security::StartTls;
    QString user;        // log-in; no log-in when the password is empty
    QString password;
    QString caFile;      // certificates of the authorities to trust; empty: the system's store
    QString helo;        // the name the client greets the server with
    int timeoutSeconds = 60;
};

struct Message {
    QString from;
    QStringList to;
    QStringList cc;
    QString subject;
    QString body;
    QStringList attachments;   // file paths
};

struct Result {
    bool sent = false;
    QString error;       // why not, in the user's words, with the server's own reply when it gave one
};

// The settings of the INI file's section "Mail" (the server, sender and log-in are the
// parish's setup, in the globals): port, security, the CA file and the support address.
struct BASE_EXPORT Settings {
    int port = 25;
    Security security = Security::StartTls;
    QString caFile;
    QString supportAddress;   // where "Email the developer" writes to; none by default
    static Settings fromIni(const IniManager& ini);
    static Settings current();   // from the base library's INI file
};

// "starttls", "tls", "none" (any case); false when the text is none of them.
BASE_EXPORT bool parseSecurity(const QString& text, Security* security);
BASE_EXPORT QString securityName(Security s);

// An address list as typed: separated by semicolons or commas, blanks around each dropped.
BASE_EXPORT QStringList addresses(const QString& list);
// An attachment list as typed: file names separated by semicolons.
BASE_EXPORT QStringList attachmentList(const QString& list);

// The parish's server from the globals (server, sender's address as the log-in cut to 25
// characters, password cut to 25) and the settings (port, security, CA file).
BASE_EXPORT Server parishServer(const QString& helo, const Settings& settings = Settings::current());
BASE_EXPORT QString loginName(const QString& address);   // trailing blanks dropped, cut to 25

// What is wrong with a message before any connection is made; empty when it may go.
BASE_EXPORT QString check(const Server& server, const Message& message);
BASE_EXPORT Result send(const Server& server, const Message& message);

}  // namespace Mail
