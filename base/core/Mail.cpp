/*
 * Sends one plain-text e-mail with attachments over SMTP through libcurl, and reads the mail
 * settings from the INI file. send first runs check, which rejects a bad message or server before
 * any connection is made. It then builds a URL, an envelope, headers and a MIME body on one easy
 * handle and performs the transfer. On failure it turns the error code into a sentence and appends
 * the server's last refusal. parishServer joins the globals (host, log-in, password) with Settings
 * for port, security and CA file, while the helpers in the unnamed namespace shape header values,
 * line ends and addresses.
 */
#include "core/Mail.h"
#include "core/Base.h"
#include "core/Globals.h"
#include "core/IniManager.h"
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace Mail {

namespace {

constexpr int kLoginWidth = 25;   // the log-in name and the password are cut to this

const QString kSection = QStringLiteral("Mail");

// Drops trailing blanks and cuts, as the log-in name and the password are handed over.
QString cut(const QString& text, int width) {
    // Cutting comes first and blanks are dropped after, so a 30-character name is cut to 25 and
    // then loses any blanks at the end of those 25; leading blanks stay.
    QString t = text.left(width);
    while (!t.isEmpty() && t.back().isSpace()) t.chop(1);
    return t;
}

// A header's value never carries a line break of its own: what was typed stays on its line.
QString oneLine(const QString& text) {
    QString t = text;
    // A run of CR and LF becomes one space: "A\r\nB" gives "A B", which keeps a typed subject from
    // starting a new header.
    t.replace(QRegularExpression(QStringLiteral("[\\r\\n]+")), QStringLiteral(" "));
    return t;
}

bool plainAscii(const QString& text) {
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) return false;
    return true;
}

// A header value the way mail readers expect it: plain when it is short printable ASCII,
// otherwise as UTF-8 encoded words, each on its own folded line.
QByteArray headerValue(const QString& text) {
    const QString t = oneLine(text);
    // Short printable ASCII is sent as typed; a subject such as "Grüße" fails the test at ü and is
    // encoded, as is any text over 200 characters, which splits it into folded words.
    if (plainAscii(t) && t.size() <= 200) return t.toLatin1();
    QByteArray out;
    QString chunk;
    auto flush = [&] {
        if (chunk.isEmpty()) return;
        // Each word after the first starts on a folded line: CRLF then a space, which mail readers
        // take as a continuation of the header.
        if (!out.isEmpty()) out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toUtf8().toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < t.size(); ++i) {
        // A surrogate pair stays in one word; 45 bytes of UTF-8 make a word of 75 characters.
        const qsizetype n = (t[i].isHighSurrogate() && i + 1 < t.size()) ? 2 : 1;
        const QString c = t.mid(i, n);
        // The chunk is closed before it would pass 45 bytes: with 44 bytes held, a next character
        // of 2 bytes in UTF-8 starts a new word.
        if ((chunk + c).toUtf8().size() > 45) flush();
        chunk += c;
        i += n - 1;
    }
    flush();
    return out;
}

QByteArray crlf(const QString& text) {
    QString t = text;
    // All line ends are first made single LF, so "a\r\nb\rc" becomes "a\nb\nc"; then each LF
    // becomes CRLF, giving "a\r\nb\r\nc" without doubling an existing CRLF.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t.toUtf8();
}

bool validAddress(const QString& a) {
    // Exactly one "@" with text on both sides and no blanks, angle brackets, commas, semicolons or
    // quotes: "name@host" passes, while "a b@host" and "a@b@c" fail. Dots and the shape of the
    // domain are not checked.
    static const QRegularExpression shape(QStringLiteral("^[^\\s<>,;\"@]+@[^\\s<>,;\"@]+$"));
    return shape.match(a).hasMatch();
}

void globalInit() {
    static std::once_flag once;
    // call_once makes curl_global_init run once per process, even when several threads send at the
    // same time.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Owns the easy handle and everything attached to it for one send; the destructor frees them on
// every return path of send, the MIME tree before the handle that made it.
struct Easy {
    CURL* h = curl_easy_init();
    curl_slist* recipients = nullptr;
    curl_slist* headers = nullptr;
    curl_mime* mime = nullptr;
    ~Easy() {
        if (mime) curl_mime_free(mime);
        curl_slist_free_all(recipients);
        curl_slist_free_all(headers);
        if (h) curl_easy_cleanup(h);
    }
};

// Keeps the server's last refusal (a reply of 400 or more): the most telling part of a failure.
// Only what the server sends is looked at; what the client sends (the log-in among it) never is.
int serverReply(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    // Only lines received from the server are examined; returning 0 is what libcurl expects from a
    // debug callback.
    if (type != CURLINFO_HEADER_IN) return 0;
    const QString line = QString::fromUtf8(data, qsizetype(size)).trimmed();
    // A line starting with 4 or 5 followed by two digits, such as "535 Authentication failed",
    // replaces any earlier one, so the last refusal of the session is what remains.
    if (line.size() >= 3 && line[0] >= QLatin1Char('4') && line[0] <= QLatin1Char('5') && line[1].isDigit() && line[2].isDigit())
        *static_cast<QString*>(user) = line;
    return 0;
}

// Known codes get a sentence that names the server; any other code uses the error buffer's text,
// or libcurl's general text for the code when the buffer is empty.
QString describe(CURLcode code, const Server& server, const char* detail) {
    const QString where = QStringLiteral("%1:%2").arg(server.host).arg(server.port);
    const QString more = QString::fromUtf8(detail).trimmed();
    switch (code) {
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("The mail server %1 offers no encrypted connection (STARTTLS), so the password was not sent. "
                              "Choose TLS for the mail server, or a server that offers STARTTLS.").arg(where);
    case CURLE_COULDNT_RESOLVE_HOST: return QStringLiteral("The mail server \"%1\" was not found.").arg(server.host);
    case CURLE_COULDNT_CONNECT: return QStringLiteral("Could not connect to the mail server %1 (%2).").arg(where, more);
    case CURLE_OPERATION_TIMEDOUT: return QStringLiteral("The mail server %1 did not answer within %2 seconds.").arg(where).arg(server.timeoutSeconds);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("The mail server's certificate could not be verified (%1).").arg(more);
    case CURLE_SSL_CONNECT_ERROR: return QStringLiteral("No encrypted connection could be made with the mail server %1 (%2).").arg(where, more);
    case CURLE_LOGIN_DENIED: return QStringLiteral("The mail server refused the log-in.");
    case CURLE_READ_ERROR: return QStringLiteral("A file to attach could not be read (%1).").arg(more);
    default: break;
    }
    return more.isEmpty() ? QString::fromUtf8(curl_easy_strerror(code)) : more;
}

}  // namespace

Settings Settings::fromIni(const IniManager& ini) {
    Settings s;
    bool ok = false;
    const int port = ini.fetch(kSection, QStringLiteral("Port")).trimmed().toInt(&ok);
    // Only a whole number from 1 to 65535 replaces the default 25; an empty entry, "abc" or
    // "70000" keeps it.
    if (ok && port > 0 && port < 65536) s.port = port;
    Security security;
    if (parseSecurity(ini.fetch(kSection, QStringLiteral("Security")), &security)) s.security = security;
    s.caFile = ini.fetch(kSection, QStringLiteral("CAFile")).trimmed();
    s.supportAddress = ini.fetch(kSection, QStringLiteral("SupportAddress")).trimmed();
    return s;
}

Settings Settings::current() { return fromIni(BASE::context().ini()); }

bool parseSecurity(const QString& text, Security* security) {
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("starttls")) *security = Security::StartTls;
    else if (t == QLatin1String("tls")) *security = Security::Tls;
    else if (t == QLatin1String("none")) *security = Security::None;
    else return false;
    return true;
}

QString securityName(Security s) {
    switch (s) {
    case Security::StartTls: return QStringLiteral("STARTTLS");
    case Security::Tls: return QStringLiteral("TLS");
    case Security::None: return QStringLiteral("none");
    }
    return {};
}

QStringList addresses(const QString& list) {
    QStringList out;
    // Splits on both separators: "a@x; b@y,,c@z" gives three addresses, with empty pieces and
    // surrounding blanks dropped.
    for (const QString& a : list.split(QRegularExpression(QStringLiteral("[;,]"))))
        if (!a.trimmed().isEmpty()) out << a.trimmed();
    return out;
}

QStringList attachmentList(const QString& list) {
    QStringList out;
    // Only semicolons separate, so a comma in a file name stays part of it.
    for (const QString& f : list.split(QLatin1Char(';')))
        if (!f.trimmed().isEmpty()) out << f.trimmed();
    return out;
}

QString loginName(const QString& address) { return cut(address, kLoginWidth); }

Server parishServer(const QString& helo, const Settings& settings) {
    Server s;
    s.host = GLO.SMTP_SERVER.trimmed();
    s.port = settings.port;
    s.security = settings.security;
    s.caFile = settings.caFile;
    s.user = loginName(GLO.EMAILADDRESS);
    s.password = cut(GLO.EMAILPASSWRD, kLoginWidth);
    s.helo = helo;
    return s;
}

QString check(const Server& server, const Message& m) {
    // Rules are tried in order and the first one that fails is the answer, so the user sees one
    // problem at a time.
    if (server.host.trimmed().isEmpty()) return QStringLiteral("No SMTP server is given: enter one in the setup.");
    if (server.security == Security::None && !server.password.isEmpty())
        return QStringLiteral("A password is never sent over a connection that is not encrypted. "
                              "Choose STARTTLS or TLS for the mail server, or leave the password blank.");
    if (m.from.trimmed().isEmpty()) return QStringLiteral("No sender (From:) is given.");
    if (!validAddress(m.from.trimmed())) return QStringLiteral("The sender's address \"%1\" is not an e-mail address.").arg(m.from.trimmed());
    if (m.to.isEmpty()) return QStringLiteral("No recipient (To:) is given.");
    for (const QString& a : m.to + m.cc)
        if (!validAddress(a)) return QStringLiteral("\"%1\" is not an e-mail address.").arg(a);
    if (m.subject.trimmed().isEmpty()) return QStringLiteral("No subject is given.");
    for (const QString& f : m.attachments) {
        const QFileInfo fi(f);
        // Each attachment's existence and readability are checked here, so a missing file is
        // reported before any connection is made.
        if (!fi.isFile() || !fi.isReadable()) return QStringLiteral("The file to attach \"%1\" was not found.").arg(f);
    }
    return {};
}

Result send(const Server& server, const Message& m) {
    Result r;
    r.error = check(server, m);
    if (!r.error.isEmpty()) return r;
    globalInit();
    Easy e;
    if (!e.h) {
        r.error = QStringLiteral("The mail client could not start.");
        return r;
    }
    const bool tls = server.security == Security::Tls;
    QUrl url;
    url.setScheme(tls ? QStringLiteral("smtps") : QStringLiteral("smtp"));
    url.setHost(server.host.trimmed());
    url.setPort(server.port);
    // The path of an SMTP address is the name the client greets the server with.
    url.setPath(QLatin1Char('/') + (server.helo.trimmed().isEmpty() ? QStringLiteral("localhost") : server.helo.trimmed()));
    // A host that QUrl does not accept is reported in the user's words before libcurl sees it.
    if (!url.isValid()) {
        r.error = QStringLiteral("\"%1\" is not a mail server's name.").arg(server.host);
        return r;
    }
    const QByteArray urlText = url.toEncoded();
    const QByteArray from = "<" + m.from.trimmed().toUtf8() + ">";
    const bool login = !server.password.isEmpty();
    const QByteArray user = server.user.toUtf8(), password = server.password.toUtf8();
    const QByteArray caFile = QFile::encodeName(server.caFile);
    // The error buffer and lastRefusal are written during curl_easy_perform, so both are locals
    // that live until the transfer ends.
    char errors[CURL_ERROR_SIZE] = {};
    QString lastRefusal;

    curl_easy_setopt(e.h, CURLOPT_URL, urlText.constData());
    curl_easy_setopt(e.h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(e.h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e.h, CURLOPT_ERRORBUFFER, errors);
    // The connect phase is capped at 30 seconds inside the whole time-out: with the default 60,
    // connecting may take 30 seconds and the full send 60.
    curl_easy_setopt(e.h, CURLOPT_CONNECTTIMEOUT, long(std::min(server.timeoutSeconds, 30)));
    curl_easy_setopt(e.h, CURLOPT_TIMEOUT, long(server.timeoutSeconds));
    // Opportunistic STARTTLS without a password; with one, encryption is a must before the
    // log-in, so a server that does not offer it ends the send there.
    long useSsl = CURLUSESSL_NONE;
    // Worked cases: TLS gives ALL (implicit, on smtps); STARTTLS with a password gives ALL;
    // STARTTLS without one gives TRY, which falls back to plain text; None gives NONE, and check
    // has already refused a password there.
    if (tls || (server.security == Security::StartTls && login)) useSsl = CURLUSESSL_ALL;
    else if (server.security == Security::StartTls) useSsl = CURLUSESSL_TRY;
    curl_easy_setopt(e.h, CURLOPT_USE_SSL, useSsl);
    curl_easy_setopt(e.h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e.h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!server.caFile.isEmpty()) curl_easy_setopt(e.h, CURLOPT_CAINFO, caFile.constData());
    if (login) {
        curl_easy_setopt(e.h, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(e.h, CURLOPT_PASSWORD, password.constData());
    }
    // The server's replies are read for its own error text; nothing is printed.
    curl_easy_setopt(e.h, CURLOPT_DEBUGFUNCTION, serverReply);
    curl_easy_setopt(e.h, CURLOPT_DEBUGDATA, &lastRefusal);
    // Verbose mode is needed for libcurl to call the debug function, and with the callback
    // installed nothing is printed.
    curl_easy_setopt(e.h, CURLOPT_VERBOSE, 1L);

    curl_easy_setopt(e.h, CURLOPT_MAIL_FROM, from.constData());
    // Cc recipients go into the envelope beside To, so the server delivers to both; the headers
    // below only show them.
    for (const QString& a : m.to + m.cc) e.recipients = curl_slist_append(e.recipients, ("<" + a.toUtf8() + ">").constData());
    curl_easy_setopt(e.h, CURLOPT_MAIL_RCPT, e.recipients);

    const QString domain = m.from.trimmed().section(QLatin1Char('@'), 1);
    QList<QByteArray> headers{"Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1(),
                              "From: " + m.from.trimmed().toUtf8(),
                              "To: " + m.to.join(QStringLiteral(", ")).toUtf8()};
    if (!m.cc.isEmpty()) headers << "Cc: " + m.cc.join(QStringLiteral(", ")).toUtf8();
    headers << "Subject: " + headerValue(m.subject)
            << "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@" + domain.toUtf8() + ">";
    for (const QByteArray& h : headers) e.headers = curl_slist_append(e.headers, h.constData());
    // For SMTP, libcurl sends these as the message's top-level headers.
    curl_easy_setopt(e.h, CURLOPT_HTTPHEADER, e.headers);

    e.mime = curl_mime_init(e.h);
    const QByteArray body = crlf(m.body);
    curl_mimepart* text = curl_mime_addpart(e.mime);
    curl_mime_data(text, body.constData(), size_t(body.size()));
    curl_mime_type(text, "text/plain; charset=UTF-8");
    curl_mime_encoder(text, "quoted-printable");
    for (const QString& f : m.attachments) {
        curl_mimepart* part = curl_mime_addpart(e.mime);
        // A file that cannot be opened ends the send before connecting; Easy frees what was built
        // so far.
        if (curl_mime_filedata(part, QFile::encodeName(f).constData()) != CURLE_OK) {
            r.error = QStringLiteral("The file to attach \"%1\" could not be read.").arg(f);
            return r;
        }
        curl_mime_filename(part, QFileInfo(f).fileName().toUtf8().constData());
        curl_mime_type(part, "application/octet-stream");
        curl_mime_encoder(part, "base64");
    }
    curl_easy_setopt(e.h, CURLOPT_MIMEPOST, e.mime);

    const CURLcode code = curl_easy_perform(e.h);
    if (code == CURLE_OK) {
        r.sent = true;
        return r;
    }
    r.error = describe(code, server, errors);
    // The server's own refusal, when one was seen, is appended after the sentence from describe.
    if (!lastRefusal.isEmpty()) r.error += QStringLiteral(" The server said: ") + lastRefusal;
    return r;
}

}  // namespace Mail
