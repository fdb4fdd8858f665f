/*
 * Implements "mail send". runMail checks the subcommand and the required options, and builds the
 * whole message, including a body read from a file, before it touches the database. The database
 * is opened read-only only to copy the parish settings into the globals, which supply the sender
 * address. The server and its log-in come from those settings and from Vesperon.INI in the current
 * directory, with any --server, --port or --security values applied on top.
 */
#include "CliCommand.h"
#include "admin/ParishSettings.h"
#include "core/Globals.h"
#include "core/IniManager.h"
#include "core/Mail.h"
#include <QDir>
#include <QFile>

// vesperon-cli mail send: one message through the parish's mail server, as the e-mail windows
// send it (the setup's server, sender and log-in; port, security and CA file from the INI file),
// with the server, port and security overridable for this message. Exit 0 only when the server
// accepted the message.
namespace {

const char* const kUsage =
    "mail send --to A[;B] [--cc C] --subject S (--body TEXT | --body-file F) [--attach F1;F2] "
    "[--server HOST] [--port N] [--security starttls|tls|none]\n";

int runMail(const CliArgs& a, QTextStream& out, QTextStream& err) {
    // Only "mail send" is accepted; any other word or any extra word is a usage error.
    if (a.positional().size() != 2 || a.positional()[1] != QLatin1String("send")) {
        err << Cli::usagePrefix() << kUsage;
        return 2;
    }
    const auto to = a.option(QStringLiteral("--to"));
    const auto subject = a.option(QStringLiteral("--subject"));
    const auto body = a.option(QStringLiteral("--body"));
    const auto bodyFile = a.option(QStringLiteral("--body-file"));
    // --to and --subject are required, and exactly one of --body and --body-file must be given.
    if (!to || !subject || bool(body) == bool(bodyFile)) {
        err << Cli::usagePrefix() << kUsage;
        return 2;
    }
    Mail::Message m;
    // Addresses are passed as one string, such as "A;B", and split by Mail::addresses. A missing
    // --cc or --attach becomes an empty string.
    m.to = Mail::addresses(*to);
    m.cc = Mail::addresses(a.option(QStringLiteral("--cc")).value_or(QString()));
    m.subject = *subject;
    m.attachments = Mail::attachmentList(a.option(QStringLiteral("--attach")).value_or(QString()));
    if (body) {
        m.body = *body;
    } else {
        QFile f(*bodyFile);
        if (!f.open(QIODevice::ReadOnly)) {
            err << "vesperon-cli: cannot read " << QDir::toNativeSeparators(*bodyFile) << ": " << f.errorString() << "\n";
            return 1;
        }
        // The body file is read whole as UTF-8.
        m.body = QString::fromUtf8(f.readAll());
    }

    Database* db = Cli::open(a, err, Cli::Access::ReadOnly);
    if (!db) return 1;
    if (const Status st = ParishSettings::copyToGlobals(*db); !st.ok()) {
        err << "vesperon-cli: " << st.message() << "\n";
        return 1;
    }
    // The sender comes from GLO, so this must follow copyToGlobals.
    m.from = GLO.EMAILADDRESS.trimmed();
    Mail::Server server = Mail::parishServer(QStringLiteral("Hello"), Mail::Settings::fromIni(IniManager(QDir::current().filePath(QStringLiteral("Vesperon.INI")))));
    if (const auto host = a.option(QStringLiteral("--server"))) server.host = host->trimmed();
    if (const auto port = a.whole(QStringLiteral("--port"))) server.port = int(*port);
    // The registration restricts --security to starttls, tls or none before parseSecurity writes
    // it into server.security; the function's result is not checked.
    if (const auto security = a.option(QStringLiteral("--security"))) Mail::parseSecurity(*security, &server.security);

    const Mail::Result r = Mail::send(server, m);
    // The exit code is 0 only when r.sent is true; otherwise r.error is shown.
    if (!r.sent) {
        err << "vesperon-cli: Message was not sent: " << r.error << "\n";
        return 1;
    }
    out << "Email Sent Successfully\n";
    return 0;
}

}  // namespace

VESPERON_CLI_COMMAND(mail, QStringLiteral("mail"),
                     QStringLiteral("mail send --to A[;B] [--cc C] --subject S (--body TEXT | --body-file F) [--attach F1;F2] [--server HOST] [--port N] "
                                    "[--security starttls|tls|none]   (the setup's server, sender and log-in unless overridden)"),
                     runMail,
                     {Cli::text("--to", "A[;B]"), Cli::text("--cc", "C"), Cli::text("--subject", "S"), Cli::text("--body", "TEXT"),
                      Cli::text("--body-file", "F"), Cli::text("--attach", "F1;F2"), Cli::text("--server", "HOST"), Cli::whole("--port", 1, 65535),
                      Cli::choice("--security", {QStringLiteral("starttls"), QStringLiteral("tls"), QStringLiteral("none")})})
