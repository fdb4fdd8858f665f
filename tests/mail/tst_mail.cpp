/*
 * Tests sending mail against the SmtpServer helper on the loopback address. The server uses a
 * self-signed certificate that initTestCase makes with openssl, and the same file serves the
 * client as its CA file. Mail settings come from the test's settings file (Port, Security, CAFile)
 * and from the globals set in init; useServer points them at the port of each test's own server.
 * The tests drive Mail::send directly with a Server from loopback(), the two email windows, the
 * browses' Email buttons, and the "mail send" command line. Each test then checks what the server
 * recorded through messages() and logInTried(), together with what the user or the caller was
 * told.
 */
#include "Gui.h"
#include "CliRun.h"
#include "HostProcess.h"
#include "SmtpServer.h"
#include "TestData.h"
#include "core/Base.h"
#include "core/Clock.h"
#include "core/IniManager.h"
#include "core/Mail.h"
#include "core/Messages.h"
#include "core/Procedures.h"
#include "core/Query.h"
#include "greetings/BirthdayFill.h"
#include "greetings/BirthdayLists.h"
#include "greetings/EmailWindow.h"
#include "greetings/LetterEmailScreen.h"
#include "registers/ActiveParishioners.h"
#include "registers/Contacts.h"
#include "registers/Letters.h"
#include "registers/ParishionerDerived.h"
#include "ui/WindowKeeper.h"
#include "reports/Scrivel.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QHostAddress>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

// Sending mail through a real SMTP server on the loopback address (tests/mail/smtp_server.py,
// run by Debian's python3 with its aiosmtpd), with STARTTLS or TLS on a certificate made here,
// with and without a log-in: what arrives, what is refused before anything is sent, and how the
// windows and the command line report the outcome.
namespace {
// The test server's name. Windows' own TLS (through curl) checks a certificate's DNS names but
// not its addresses, so there the client goes by the name the certificate gives the loopback.
#ifdef Q_OS_WIN
const char* const kMailHost = "localhost";
#else
// The same host name is used both to reach the server and to build the expected "Could not
// connect" text.
const char* const kMailHost = "127.0.0.1";
#endif
// The windows' signal is watched by its name: on Windows a program reaches the functions of the
// library the windows live in through stubs of its own, so their addresses are not the library's.

const QString kPython = SmtpServer::python();

// A port on the loopback address where nothing listens.
int closedPort() {
    // The probe takes a free loopback port and frees it again when it goes out of scope, so the
    // number returned has no listener behind it. The result is 0 if the probe could not listen.
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? int(probe.serverPort()) : 0;
}

// strings returns the array's string elements in order; a value that is not an array gives an
// empty list.
QStringList strings(const QJsonValue& v) {
    QStringList out;
    for (const QJsonValue& e : v.toArray()) out << e.toString();
    return out;
}

// attachments returns a map from file name to content. A QMap keeps its keys sorted, which fixes
// the order of keys compared below.
QMap<QString, QByteArray> attachments(const QJsonObject& m) { return SmtpServer::attachments(m); }

// The parish's log-in: an address longer than the 25 characters the log-in name is cut to.
const QString kParishAddress = QStringLiteral("secretary.stmarys.office@parish.example");
// The 25 characters run up to and including the "@".
const QString kLogin = QStringLiteral("secretary.stmarys.office@");   // its first 25
const QString kPassword = QStringLiteral("Hallelujah-2026");

}  // namespace

// The declaration lets Mail::Security serve as a test data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Mail::Security)

class TestMail : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void greetingFromABirthdayListArrivesIntact();
    void eachSecurityModeDelivers_data();
    void eachSecurityModeDelivers();
    void refusedWithNothingSent_data();
    void refusedWithNothingSent();
    void windowChecksBeforeConnecting_data();
    void windowChecksBeforeConnecting();
    void windowReportsTheFailureAndStaysUsable();
    void letterWindowMakesThePdfAndAttachesIt();
    void browsesOpenTheirWindow_data();
    void browsesOpenTheirWindow();
    void commandLineSendsThroughTheSetup();
    void commandLineFailures_data();
    void commandLineFailures();

private:
    // useServer writes both the port and the security mode, so a test that calls it overrides the
    // values init set.
    void useServer(int port, Mail::Security security = Mail::Security::StartTls);
    // loopback builds a complete Server for Mail::send without going through the settings file.
    // The user is always "office", and an empty password means no log-in.
    Mail::Server loopback(int port, Mail::Security security, const QString& password) const;
    QTemporaryDir m_dir;
    // One certificate file is handed to the server with its key and to the client as its CA file,
    // so the client trusts only this server.
    QString m_cert, m_key;
    std::unique_ptr<IniManager> m_ini;
};

void TestMail::initTestCase() {
    Scrivel::INIT(nullptr, nullptr);   // the letter's PDF is one of its reports
    // Python is checked for aiosmtpd within 20 seconds, so a missing module fails here with the
    // install hint rather than in every test.
    QVERIFY2(HostProcess::run(kPython, {QStringLiteral("-c"), QStringLiteral("import aiosmtpd")}, 20000).code == 0,
             "Debian's python3 needs python3-aiosmtpd (scripts/install-deps)");
    m_cert = m_dir.filePath(QStringLiteral("cert.pem"));
    m_key = m_dir.filePath(QStringLiteral("key.pem"));
    const QString folder = HostProcess::hostPath(m_dir.path());
    const HostProcess::Result made =
        HostProcess::run(QStringLiteral("openssl"), {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                                                     QStringLiteral("-nodes"), QStringLiteral("-keyout"), folder + QStringLiteral("/key.pem"), QStringLiteral("-out"),
                                                     folder + QStringLiteral("/cert.pem"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                                                     QStringLiteral("/CN=localhost"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")});
    QVERIFY(made.code == 0);
    // The program's settings live in a file of this test; the CA file trusts the certificate.
    m_ini = std::make_unique<IniManager>(m_dir.filePath(QStringLiteral("Vesperon.INI")));
    BASE::context().adopt(nullptr, m_ini.get());
    // Relative file names in the tests, such as the attachments, are resolved in the test folder.
    QDir::setCurrent(m_dir.path());
}

void TestMail::init() {
    // init runs before every test and restores the CA file, the STARTTLS mode and the parish's
    // host, address and password, undoing what useServer or a test changed.
    m_ini->update(QStringLiteral("Mail"), QStringLiteral("CAFile"), m_cert);
    m_ini->update(QStringLiteral("Mail"), QStringLiteral("Security"), QStringLiteral("starttls"));
    GLO_SET(SMTP_SERVER, QString::fromLatin1(kMailHost));
    GLO_SET(EMAILADDRESS, kParishAddress);
    GLO_SET(EMAILPASSWRD, kPassword);
}

void TestMail::cleanup() {
    // Deferred deletions are run straight after the closes, so windows that delete themselves are
    // gone before the next test.
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestMail::useServer(int port, Mail::Security security) {
    m_ini->update(QStringLiteral("Mail"), QStringLiteral("Port"), QString::number(port));
    // The mode is stored in lower case, the same form init writes.
    m_ini->update(QStringLiteral("Mail"), QStringLiteral("Security"), Mail::securityName(security).toLower());
}

Mail::Server TestMail::loopback(int port, Mail::Security security, const QString& password) const {
    Mail::Server s;
    s.host = QString::fromLatin1(kMailHost);
    s.port = port;
    s.security = security;
    s.user = QStringLiteral("office");
    s.password = password;
    s.caFile = m_cert;
    s.helo = QStringLiteral("Hello");
    // The timeout is generous so a slow TLS handshake is not taken for a failure.
    s.timeoutSeconds = 20;
    return s;
}

// The whole road: a birthday list, its "&Email" button, the window, the parish's server with
// STARTTLS and a log-in; everything arrives as typed.
void TestMail::greetingFromABirthdayListArrivesIntact() {
    TestData data;
    Database& db = data.db();
    const QString longAddress = QStringLiteral("margaret.van.der.westhuizen@stpatricks-parish.example");   // longer than the list's global
    // Adams, born on the 1st, has no address and is listed first, so the list opens on a record
    // that cannot be written to. Westhuizen is next.
    for (const auto& [surname, day, email] : {std::tuple{"Adams", 1, QString()}, std::tuple{"Westhuizen", 2, longAddress}}) {
        Record r(TableId::PARISHN);
        r.set(PAR::Surname, QString::fromLatin1(surname));
        r.set(PAR::FirstName, QStringLiteral("Margaret"));
        r.set(PAR::BORNDAY, qint64(day));
        r.set(PAR::BORNMONTH, QStringLiteral("Jan"));
        r.set(PAR::EmailAddress, email);
        ParishionerDerived::apply(r);
        QVERIFY(db.insert(r).ok());
    }
    // The server requires STARTTLS and accepts only the 25-character log-in. Delivery therefore
    // also shows that the client cuts the address to that length.
    SmtpServer server({QStringLiteral("--starttls"), m_cert, m_key, QStringLiteral("--auth"), kLogin, kPassword});
    QVERIFY(server.port() > 0);
    useServer(server.port());
    QFile text(QStringLiteral("programme.txt")), photo(QStringLiteral("photo.bin"));
    QByteArray bytes;
    // The attachment holds every byte value from 0 to 255, repeated 40 times, 10240 bytes in all,
    // so any change in encoding shows up in the comparison.
    for (int i = 0; i < 256; ++i) bytes.append(char(i));
    QVERIFY(text.open(QIODevice::WriteOnly) && text.write("Mass at 9, tea after.\r\n") > 0);
    QVERIFY(photo.open(QIODevice::WriteOnly) && photo.write(bytes.repeated(40)) > 0);
    text.close();
    photo.close();

    const qint64 run = Database::newRunId();
    // The list is filled under a new run id, and the window below is opened for that same run.
    QVERIFY(BirthdayFill::fill(db, BirthdayFill::Kind::AllBirthDays, run).status.ok());
    BirthdayList list(*BirthdayListDefinition::find(QStringLiteral("DisplayAllBirthDays")), run, QString());
    QVERIFY(Gui::showActive(&list));
    QPushButton* email = list.button(QStringLiteral("&Email"));
    QVERIFY(email);
    QCOMPARE(list.current()->get(BDS::Surname), QStringLiteral("Adams"));
    QVERIFY(!email->isEnabled());   // no address to write to
    // Moving down selects Westhuizen, the row with an address.
    QTest::keyClick(list.list()->table(), Qt::Key_Down);
    QVERIFY(email->isEnabled());

    // The subject has non-ASCII characters and a dash, so it tests how the header is encoded.
    const QString subject = QStringLiteral("Happy birthday, Zoë — from St Patrick's");
    const QString body = QStringLiteral("Dear Margaret,\nMany happy returns of the day.\n\nThe parish office\n");
    MessageRecorder messages;
    bool ran = false;
    Gui::whenShown<EmailWindow>([&](EmailWindow* w) {
        // A failed check ends the checks, not the window.
        [&] {
        // ran shows afterwards that the callback ran at all; a window that never opened fails the
        // check after the click.
        ran = true;
        QCOMPARE(w->windowTitle(), QStringLiteral("Send an Email"));
        QCOMPARE(w->toField()->text(), longAddress);
        QCOMPARE(w->serverField()->text(), QString::fromLatin1(kMailHost));
        QCOMPARE(w->fromField()->text(), kParishAddress);
        // The attachment field holds up to 71 characters.
        QCOMPARE(w->attachmentField()->maxLength(), 71);
        QTest::keyClicks(w->copyField(), QStringLiteral("warden@parish.example"));
        w->subjectField()->setText(subject);
        w->messageField()->setPlainText(body);
        // Attachments are typed as one field separated by semicolons.
        QTest::keyClicks(w->attachmentField(), QStringLiteral("programme.txt;photo.bin"));
        QSignalSpy finished(w, SIGNAL(sendEnded()));
        QTest::mouseClick(w->sendButton(), Qt::LeftButton);
        QVERIFY(!w->sendButton()->isEnabled());   // one click, one message
        QVERIFY(finished.wait(30000));
        QVERIFY(w->isVisible());                  // open for the next message
        }();
        // The window is always closed this way, even after a failed check, so the click below
        // returns.
        w->done(QDialog::Rejected);
    });
    email->click();
    QVERIFY(ran);
    QCOMPARE(messages.lastCaption(), QStringLiteral("Email Send"));
    QCOMPARE(messages.lastText(), QStringLiteral("Email Sent Successfully"));

    const QList<QJsonObject> got = server.messages();
    QCOMPARE(got.size(), 1);
    const QJsonObject& m = got.first();
    QCOMPARE(m[QStringLiteral("mail_from")].toString(), kParishAddress);
    // The envelope lists the To address first and then the Cc address.
    QCOMPARE(strings(m[QStringLiteral("rcpt_tos")]), (QStringList{longAddress, QStringLiteral("warden@parish.example")}));
    QCOMPARE(m[QStringLiteral("from")].toString(), kParishAddress);
    QCOMPARE(m[QStringLiteral("to")].toString(), longAddress);
    QCOMPARE(m[QStringLiteral("cc")].toString(), QStringLiteral("warden@parish.example"));
    QCOMPARE(m[QStringLiteral("subject")].toString(), subject);
    QCOMPARE(m[QStringLiteral("body")].toString(), body);
    const QMap<QString, QByteArray> files = attachments(m);
    // The names come back sorted by the map, not in the order they were typed.
    QCOMPARE(files.keys(), (QStringList{QStringLiteral("photo.bin"), QStringLiteral("programme.txt")}));
    QCOMPARE(files.value(QStringLiteral("programme.txt")), QByteArray("Mass at 9, tea after.\r\n"));
    QCOMPARE(files.value(QStringLiteral("photo.bin")), bytes.repeated(40));
    QCOMPARE(m[QStringLiteral("login")].toString(), kLogin);
    QVERIFY(m[QStringLiteral("encrypted")].toBool());
}

void TestMail::eachSecurityModeDelivers_data() {
    QTest::addColumn<QStringList>("serverOptions");
    QTest::addColumn<Mail::Security>("security");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("encrypted");
    const QStringList cert{m_cert, m_key};
    // The test server does not count TLS from the first byte as encryption when it offers AUTH,
    // so it is told to offer it regardless; the connection is encrypted all the same.
    QTest::newRow("TLS on connect, with a log-in")
        << (QStringList{QStringLiteral("--tls")} + cert +
            QStringList{QStringLiteral("--auth"), QStringLiteral("office"), QStringLiteral("pw"), QStringLiteral("--auth-in-clear")})
        << Mail::Security::Tls << "pw" << true;
    // The client upgrades to TLS whenever the server offers it, even with no password to protect.
    QTest::newRow("STARTTLS offered, no log-in: encrypted anyway") << (QStringList{QStringLiteral("--starttls")} + cert) << Mail::Security::StartTls << "" << true;
    // With no options the server offers no STARTTLS. Without a password the client then sends in
    // clear rather than refusing.
    QTest::newRow("STARTTLS not offered, no log-in: sent in clear") << QStringList{} << Mail::Security::StartTls << "" << false;
    // When None is chosen the client stays unencrypted even though the server offers STARTTLS.
    QTest::newRow("no encryption chosen, no log-in") << (QStringList{QStringLiteral("--starttls")} + cert) << Mail::Security::None << "" << false;
}

void TestMail::eachSecurityModeDelivers() {
    QFETCH(QStringList, serverOptions);
    QFETCH(Mail::Security, security);
    QFETCH(QString, password);
    QFETCH(bool, encrypted);
    SmtpServer server(serverOptions);
    QVERIFY(server.port() > 0);
    Mail::Message m{QStringLiteral("office@parish.example"), {QStringLiteral("a@parish.example")}, {}, QStringLiteral("Notice"), QStringLiteral("Choir at 7."), {}};
    const Mail::Result r = Mail::send(loopback(server.port(), security, password), m);
    QVERIFY2(r.sent, qPrintable(r.error));
    const QList<QJsonObject> got = server.messages();
    QCOMPARE(got.size(), 1);
    QCOMPARE(got.first()[QStringLiteral("encrypted")].toBool(), encrypted);
    // A log-in is recorded only when a password was given, and then under the user set in
    // loopback().
    QCOMPARE(got.first()[QStringLiteral("login")].toString(), password.isEmpty() ? QString() : QStringLiteral("office"));
}

void TestMail::refusedWithNothingSent_data() {
    // Empty options together with down mean that no server is started at all.
    QTest::addColumn<QStringList>("serverOptions");   // empty with down: no server at all
    QTest::addColumn<bool>("down");
    QTest::addColumn<Mail::Security>("security");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<QString>("error");
    const QStringList inClear{QStringLiteral("--auth"), QStringLiteral("office"), QStringLiteral("pw"), QStringLiteral("--auth-in-clear")};
    // The server would take the password in clear; the client never offers it.
    QTest::newRow("password, server offers no STARTTLS") << inClear << false << Mail::Security::StartTls << "pw" << true
                                                          << "offers no encrypted connection (STARTTLS), so the password was not sent";
    QTest::newRow("password, no encryption chosen") << inClear << false << Mail::Security::None << "pw" << true
                                                    << "A password is never sent over a connection that is not encrypted";
    // This row clears the CA file, so the self-signed certificate has nothing to chain to.
    QTest::newRow("certificate not trusted") << QStringList{QStringLiteral("--starttls"), m_cert, m_key} << false << Mail::Security::StartTls << "" << false
                                             << "certificate could not be verified";
    // The server's rejection text must reach the error unchanged.
    QTest::newRow("recipient refused: the server's own words")
        << QStringList{QStringLiteral("--refuse-rcpt"), QStringLiteral("550 5.1.1 No such parishioner here")} << false << Mail::Security::StartTls << ""
        << true << "The server said: 550 5.1.1 No such parishioner here";
    // The closed port means the connection itself fails, and the error names the host.
    QTest::newRow("server down") << QStringList{} << true << Mail::Security::StartTls << "" << true << QStringLiteral("Could not connect to the mail server %1:").arg(QLatin1String(kMailHost));
}

void TestMail::refusedWithNothingSent() {
    QFETCH(QStringList, serverOptions);
    QFETCH(bool, down);
    QFETCH(Mail::Security, security);
    QFETCH(QString, password);
    QFETCH(bool, trusted);
    QFETCH(QString, error);
    std::unique_ptr<SmtpServer> server;
    if (!down) {
        server = std::make_unique<SmtpServer>(serverOptions);
        QVERIFY(server->port() > 0);
    }
    // When no server is wanted, a closed port gives a connection that fails straight away.
    Mail::Server s = loopback(down ? closedPort() : server->port(), security, password);
    if (!trusted) {
        // Windows checks the certificate against the machine's own store; Wine's TLS does not.
        if (HostProcess::underWine()) QSKIP("Wine's TLS takes a certificate no authority vouches for");
        s.caFile.clear();
    }
    const Mail::Message m{QStringLiteral("office@parish.example"), {QStringLiteral("a@parish.example")}, {}, QStringLiteral("Notice"), QStringLiteral("Choir."), {}};
    const Mail::Result r = Mail::send(s, m);
    // In every row the send fails with the expected text. The password never appears in the error,
    // and the server records neither a message nor a log-in attempt.
    QVERIFY(!r.sent);
    QVERIFY2(r.error.contains(error), qPrintable(r.error));
    QVERIFY(!r.error.contains(QStringLiteral("pw")));
    if (server) {
        QVERIFY(server->messages().isEmpty());
        QVERIFY(!server->logInTried());
    }
}

// What the windows check themselves, before any connection: the server here would take any
// message, and none arrives.
void TestMail::windowChecksBeforeConnecting_data() {
    QTest::addColumn<bool>("letterScreen");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("cursorOnTo");
    // The family window checks the subject before the recipient. With both empty, it complains
    // about the subject and puts the cursor there.
    QTest::newRow("family: subject of spaces") << false << "a@parish.example" << "   " << "Subject Blank" << "You have to enter a subject for this email!" << false;
    QTest::newRow("family: the recipient is not looked at first") << false << "" << "" << "Subject Blank" << "You have to enter a subject for this email!"
                                                                    << false;
    // The letter screen checks the recipient first, and a single space counts as blank.
    QTest::newRow("letter screen: no recipient") << true << " " << "Notice" << "Email To = blank!" << "Enter a recipient for this email, please!" << true;
    QTest::newRow("letter screen: subject of spaces") << true << "a@parish.example" << "  " << "Subject = blank!" << "An email must contain a subject!"
                                                      << false;
}

void TestMail::windowChecksBeforeConnecting() {
    QFETCH(bool, letterScreen);
    QFETCH(QString, to);
    QFETCH(QString, subject);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(bool, cursorOnTo);
    SmtpServer server({});
    QVERIFY(server.port() > 0);
    useServer(server.port());
    MessageRecorder messages;
    // Both kinds of window are held through their common base, so the same checks drive either
    // one.
    std::unique_ptr<MailWindow> window;
    QLineEdit *toField, *subjectField;
    if (letterScreen) {
        auto* w = new LetterEmailScreen;
        toField = w->toField();
        subjectField = w->subjectField();
        window.reset(w);
    } else {
        auto* w = new EmailWindow({QStringLiteral("EmailParishioner2"), QString(), false});
        toField = w->toField();
        subjectField = w->subjectField();
        window.reset(w);
    }
    QVERIFY(Gui::showActive(window.get()));
    toField->setText(to);
    subjectField->setText(subject);
    QTest::mouseClick(window->sendButton(), Qt::LeftButton);
    // Exactly one message is shown, and the window is not left busy.
    QCOMPARE(messages.shown().size(), 1);
    QCOMPARE(messages.lastCaption(), caption);
    QCOMPARE(messages.lastText(), text);
    QVERIFY(!window->busy());
    // The cursor is placed on the field that failed the check.
    QCOMPARE(QApplication::focusWidget(), cursorOnTo ? toField : subjectField);
    // The short wait gives any send that had started time to reach the server before the server is
    // checked.
    QTest::qWait(200);
    QVERIFY(server.messages().isEmpty());
}

void TestMail::windowReportsTheFailureAndStaysUsable() {
    // The settings point at a port with no listener, so the send must fail on connecting.
    useServer(closedPort());
    MessageRecorder messages;
    // The contact window opens already addressed.
    EmailWindow w({QStringLiteral("EmailContact"), QStringLiteral("undertaker@parish.example"), false});
    QVERIFY(Gui::showActive(&w));
    w.subjectField()->setText(QStringLiteral("Funeral on Friday"));
    QSignalSpy finished(&w, SIGNAL(sendEnded()));
    QTest::mouseClick(w.sendButton(), Qt::LeftButton);
    QVERIFY(finished.wait(30000));
    QCOMPARE(messages.lastCaption(), QStringLiteral("Email Send"));
    // The report has two lines. The first is a fixed "Message was not sent" and the second starts
    // with the connection error for the host.
    const QStringList lines = messages.lastText().split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0), QStringLiteral("Message was not sent"));
    QVERIFY2(lines.value(1).startsWith(QStringLiteral("Could not connect to the mail server %1:").arg(QLatin1String(kMailHost))), qPrintable(messages.lastText()));
    QVERIFY(!messages.lastText().contains(kPassword));
    // After the failure the window stays open and Send is enabled again.
    QVERIFY(w.isVisible());
    QVERIFY(w.sendButton()->isEnabled());
}

void TestMail::letterWindowMakesThePdfAndAttachesIt() {
    TestData data;
    Record letter(TableId::LETTER);
    letter.set(LET::HEADING, QStringLiteral("Church fete"));
    letter.set(LET::LETTERMEMO, QStringLiteral("Dear friends, the fete is on Saturday."));
    QVERIFY(data.db().insert(letter).ok());
    // The letter number is read after the insert, so it is the number the insert assigned.
    GLO.LetterNumber = letter.get(LET::Autonumberfield);
    GLO_SET(DATAPATH, data.folder());
    // The file name is cleared so that whatever the callback reads was set by the procedure.
    GLO.LETTERFILENAME.clear();
    // Today is fixed for the procedure and restored to an empty date once it returns.
    Clock::setToday(Date::fromYmd(2026, 3, 7));
    SmtpServer server({QStringLiteral("--starttls"), m_cert, m_key, QStringLiteral("--auth"), kLogin, kPassword});
    QVERIFY(server.port() > 0);
    useServer(server.port());

    MessageRecorder messages;
    QString pdf;
    Gui::whenShown<EmailWindow>([&](EmailWindow* w) {
        [&] {
        pdf = GLO.LETTERFILENAME;
        QVERIFY(QFile::exists(pdf));   // made before the window opened
        QCOMPARE(w->attachmentField()->text(), pdf);
        QVERIFY(w->attachmentField()->isReadOnly());
        bool view = false;
        for (QPushButton* b : w->findChildren<QPushButton*>()) view = view || b->text() == QLatin1String("&View the created File");
        QVERIFY(view);
        QCOMPARE(w->toField()->text(), QString());
        QCOMPARE(w->messageField()->toPlainText(), QStringLiteral("You may type a message in this area"));
        w->toField()->setText(QStringLiteral("committee@parish.example"));
        w->subjectField()->setText(QStringLiteral("The fete letter"));
        QSignalSpy finished(w, SIGNAL(sendEnded()));
        QTest::mouseClick(w->sendButton(), Qt::LeftButton);
        QVERIFY(finished.wait(30000));
        }();
        w->done(QDialog::Rejected);
    });
    // Starting EmailLetter makes the PDF and opens the window, where the callback takes over.
    QVERIFY(Procedures::start(QStringLiteral("EmailLetter")));
    Clock::setToday(Date());
    QCOMPARE(messages.lastText(), QStringLiteral("Email Sent Successfully"));
    const QList<QJsonObject> got = server.messages();
    QCOMPARE(got.size(), 1);
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QMap<QString, QByteArray> files = attachments(got.first());
    // There is exactly one attachment, named after the PDF. It starts with the PDF marker and
    // matches the file on disk byte for byte.
    QCOMPARE(files.keys(), QStringList{QFileInfo(pdf).fileName()});
    QVERIFY(files.first().startsWith("%PDF"));
    QCOMPARE(files.first(), file.readAll());
}

void TestMail::browsesOpenTheirWindow_data() {
    QTest::addColumn<QString>("browse");
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QString>("to");
    const QString longAddress = QStringLiteral("bartholomew.oosthuizen-van.rensburg@example.org");   // longer than GLO:PARISHIONEREMAILADDRESS
    QTest::newRow("active parishioners") << "ActiveParishioners" << "EmailParishioner2" << longAddress;
    QTest::newRow("contacts") << "Contacts" << "EmailContact" << "bookings@funerals.example";
    // The letter window is opened without a recipient, so it expects an empty To field.
    QTest::newRow("letters") << "Letters" << "EmailLetter" << "";
}

// Each browse's "&Email": off while the highlighted record has no address, and then the window
// of its own kind addressed to that record.
void TestMail::browsesOpenTheirWindow() {
    QFETCH(QString, browse);
    QFETCH(QString, procedure);
    QFETCH(QString, to);
    TestData data;
    GLO_SET(DATAPATH, data.folder());
    std::unique_ptr<BrowseWindow> window;
    // Two records are inserted per browse, first without an address and then with one. The names
    // put the address-less record first alphabetically. For letters, to is empty, so both passes
    // insert a letter.
    for (const QString& address : {QString(), to}) {
        if (browse == QLatin1String("ActiveParishioners")) {
            Record r(TableId::PARISHN);
            r.set(PAR::Surname, address.isEmpty() ? QStringLiteral("Aaron") : QStringLiteral("Botha"));
            r.set(PAR::EmailAddress, address);
            QVERIFY(data.db().insert(r).ok());
        } else if (browse == QLatin1String("Contacts")) {
            Record r(TableId::TNUM);
            r.set(TNU::Name, address.isEmpty() ? QStringLiteral("Acme Hall") : QStringLiteral("Berea Funerals"));
            r.set(TNU::EmailAddress, address);
            QVERIFY(data.db().insert(r).ok());
        } else if (!address.isEmpty() || to.isEmpty()) {
            Record r(TableId::LETTER);
            r.set(LET::HEADING, QStringLiteral("Church fete"));
            QVERIFY(data.db().insert(r).ok());
        }
    }
    if (browse == QLatin1String("ActiveParishioners")) window = std::make_unique<ActiveParishioners>();
    else if (browse == QLatin1String("Contacts")) window = std::make_unique<Contacts>();
    else window = std::make_unique<Letters>();
    QVERIFY(Gui::showActive(window.get()));
    QPushButton* email = window->button(QStringLiteral("&Email"));
    QVERIFY(email);
    // Only browses with an address expect Email to be off on the first record and on after moving
    // down; for letters it is on from the start.
    if (!to.isEmpty()) {
        QVERIFY(!email->isEnabled());
        QTest::keyClick(window->list()->table(), Qt::Key_Down);
    }
    QVERIFY(email->isEnabled());
    MessageRecorder messages;
    bool shown = false;
    Gui::whenShown<EmailWindow>([&](EmailWindow* w) {
        shown = true;
        [&] {
            // The window opened for the record is checked by the procedure it was opened under,
            // not just its type.
            QCOMPARE(WindowKeeper::procedureOf(w), procedure);
            QCOMPARE(w->toField()->text(), to);
        }();
        w->done(QDialog::Rejected);
    });
    email->click();
    QVERIFY(shown);
    // Opening the window shows no message.
    QVERIFY(messages.shown().isEmpty());
}

namespace {
// The setup's server, sender and log-in in DEFAULTS, as the command line reads them.
void setUpParish(Database& db) {
    // Every DEFAULTS record gets the server, sender and password. At least one record must exist,
    // or there is nothing for the command line to read.
    Status st;
    std::vector<Record> all = Query(db, TableId::DEFAULTS).fetch(&st);
    QVERIFY(st.ok() && !all.empty());
    for (Record& d : all) {
        d.set(DEF::SMTP_SERVER, QString::fromLatin1(kMailHost));
        d.set(DEF::EMAILADDRESS, kParishAddress);
        d.set(DEF::EMAILPASSWORD, kPassword);
        QVERIFY(db.update(d).ok());
    }
}
}  // namespace

void TestMail::commandLineSendsThroughTheSetup() {
    TestData data;
    setUpParish(data.db());
    // The test's own database is closed before the command line runs over the same data folder.
    Database::closeCurrent();
    SmtpServer server({QStringLiteral("--starttls"), m_cert, m_key, QStringLiteral("--auth"), kLogin, kPassword});
    QVERIFY(server.port() > 0);
    QTemporaryDir work;
    QFile ini(QDir(work.path()).filePath(QStringLiteral("Vesperon.INI")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // The settings give only the port and CA file. No Security key is written, yet the message
    // still arrives encrypted.
    ini.write(QStringLiteral("[Mail]\nPort=%1\nCAFile=%2\n").arg(server.port()).arg(m_cert).toUtf8());
    ini.close();
    QFile body(QDir(work.path()).filePath(QStringLiteral("body.txt")));
    QVERIFY(body.open(QIODevice::WriteOnly) && body.write("Council meets on Tuesday.\n") > 0);
    body.close();
    const QString a = QDir(work.path()).filePath(QStringLiteral("agenda.txt")), b = QDir(work.path()).filePath(QStringLiteral("minutes.txt"));
    for (const QString& f : {a, b}) {
        QFile file(f);
        // Each file holds its own base name, so minutes.txt contains "minutes".
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(QFileInfo(f).baseName().toUtf8()) > 0);
    }

    // Recipients and attachments are each one argument separated by semicolons. The work folder is
    // passed with the arguments, so the run sees the settings written there.
    const CliRun r = CliRun::run({QStringLiteral("--data"), data.folder(), QStringLiteral("mail"), QStringLiteral("send"), QStringLiteral("--to"),
                                  QStringLiteral("chair@parish.example;clerk@parish.example"), QStringLiteral("--cc"), QStringLiteral("priest@parish.example"),
                                  QStringLiteral("--subject"), QStringLiteral("Council"), QStringLiteral("--body-file"), body.fileName(),
                                  QStringLiteral("--attach"), a + QLatin1Char(';') + b},
                                 {}, work.path());
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QList<QJsonObject> got = server.messages();
    QCOMPARE(got.size(), 1);
    const QJsonObject& m = got.first();
    QCOMPARE(m[QStringLiteral("mail_from")].toString(), kParishAddress);
    QCOMPARE(strings(m[QStringLiteral("rcpt_tos")]),
             (QStringList{QStringLiteral("chair@parish.example"), QStringLiteral("clerk@parish.example"), QStringLiteral("priest@parish.example")}));
    QCOMPARE(m[QStringLiteral("cc")].toString(), QStringLiteral("priest@parish.example"));
    QCOMPARE(m[QStringLiteral("body")].toString(), QStringLiteral("Council meets on Tuesday.\n"));
    QCOMPARE(attachments(m).value(QStringLiteral("minutes.txt")), QByteArray("minutes"));
    QCOMPARE(m[QStringLiteral("login")].toString(), kLogin);
    QVERIFY(m[QStringLiteral("encrypted")].toBool());
}

void TestMail::commandLineFailures_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("error");
    const QStringList message{QStringLiteral("--to"), QStringLiteral("a@parish.example"), QStringLiteral("--subject"), QStringLiteral("Notice"),
                              QStringLiteral("--body"), QStringLiteral("Choir at 7.")};
    // Failed sends exit with 1 and usage errors with 2. The --port option overrides the port in
    // the settings file.
    QTest::newRow("server down") << (message + QStringList{QStringLiteral("--port"), QString::number(closedPort())}) << 1
                                 << "Message was not sent: Could not connect";
    QTest::newRow("password over no encryption") << (message + QStringList{QStringLiteral("--security"), QStringLiteral("none")}) << 1
                                                 << "Message was not sent: A password is never sent";
    QTest::newRow("subject of spaces") << QStringList{QStringLiteral("--to"), QStringLiteral("a@parish.example"), QStringLiteral("--subject"),
                                                      QStringLiteral("  "), QStringLiteral("--body"), QStringLiteral("x")}
                                       << 1 << "Message was not sent: No subject is given.";
    // Giving --body and --body-file together is a usage error, as is giving no recipient.
    QTest::newRow("body twice") << (message + QStringList{QStringLiteral("--body-file"), QStringLiteral("body.txt")}) << 2 << "usage:";
    QTest::newRow("no recipient") << QStringList{QStringLiteral("--subject"), QStringLiteral("Notice"), QStringLiteral("--body"), QStringLiteral("x")} << 2
                                  << "usage:";
}

void TestMail::commandLineFailures() {
    QFETCH(QStringList, options);
    QFETCH(int, code);
    QFETCH(QString, error);
    TestData data;
    setUpParish(data.db());
    Database::closeCurrent();
    // The setup points at a server that would take anything: none of these may reach it.
    SmtpServer server({QStringLiteral("--auth"), kLogin, kPassword, QStringLiteral("--auth-in-clear")});
    QVERIFY(server.port() > 0);
    QTemporaryDir work;
    QFile ini(QDir(work.path()).filePath(QStringLiteral("Vesperon.INI")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // Only the port is written, so the server address and password come from DEFAULTS.
    ini.write(QStringLiteral("[Mail]\nPort=%1\n").arg(server.port()).toUtf8());
    ini.close();
    const CliRun r = CliRun::run(QStringList{QStringLiteral("--data"), data.folder(), QStringLiteral("mail"), QStringLiteral("send")} + options, {}, work.path());
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(error), qPrintable(r.err));
    // The password appears nowhere in the error, and the server sees neither a message nor a
    // log-in attempt.
    QVERIFY(!r.err.contains(kPassword));
    QVERIFY(server.messages().isEmpty());
    QVERIFY(!server.logInTried());
}

QTEST_MAIN(TestMail)
#include "tst_mail.moc"
