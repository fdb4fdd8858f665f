/*
 * Drives LoginWindow, its DefaultPassword notice and the ChangePassword gate through simulated
 * keys and clicks, against a fresh TestData folder for each test. initTestCase points the shared
 * context at a test INI that names the default accounts, and turns restart requests into a
 * counter. init empties the log-in globals before each test. MessageRecorder captures the message
 * boxes, so a test can compare captions and texts and then check which entry holds the focus.
 */
#include "core/Base.h"
#include "admin/Credentials.h"
#include "core/Globals.h"
#include "core/Procedures.h"
#include "core/IniManager.h"
#include "core/Messages.h"
#include "core/Query.h"
#include "TestData.h"
#include "admin/ChangePassword.h"
#include "admin/DefaultPassword.h"
#include "admin/ParishSettings.h"
#include "admin/LoginWindow.h"
#include "admin/UserRights.h"
#include "core/platform/Platform.h"
#include "ui/WindowKeeper.h"
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The log-in window, the default-credentials notice and the administrator's gate, driven
// through their widgets against a fresh data folder.
class TestLogin : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void logIn_data();
    void logIn();
    void rightsReachTheirGlobals();
    void escapeAndCancelEndTheProgram();
    void hintButtonAndNotice();
    void gate_data();
    void gate();

private:
    // Stores a hashed password and sets every right to "No" before the optional callback changes
    // some of them.
    void addUser(const QString& name, const QString& password, const std::function<void(Record&)>& rights = {});
    void addManager(const QString& name, const QString& password);
    // Clearing first makes the typed text replace whatever the entry held.
    static void type(QLineEdit* e, const QString& text) {
        e->clear();
        QTest::keyClicks(e, text);
    }

    QTemporaryDir m_iniDir;
    std::unique_ptr<IniManager> m_ini;
    std::unique_ptr<TestData> m_data;
    // Counts the restart requests made through Platform; reset to zero in init.
    int m_restarts = 0;
};

void TestLogin::initTestCase() {
    // The windows keep their places in an INI file of the test's own.
    m_ini = std::make_unique<IniManager>(m_iniDir.filePath(QStringLiteral("Vesperon.INI")));
    // These four values are what the notice shows: hintButtonAndNotice expects marta with
    // lily-of-the-valley, and warden with bell-rope.
    m_ini->update(QStringLiteral("Installation"), QStringLiteral("DefaultUser"), QStringLiteral("marta"));
    m_ini->update(QStringLiteral("Installation"), QStringLiteral("DefaultUserPassword"), QStringLiteral("lily-of-the-valley"));
    m_ini->update(QStringLiteral("Installation"), QStringLiteral("DefaultManager"), QStringLiteral("warden"));
    m_ini->update(QStringLiteral("Installation"), QStringLiteral("DefaultManagerPassword"), QStringLiteral("bell-rope"));
    BASE::context().adopt(nullptr, m_ini.get());
    // Each restart request only increments m_restarts, so a test can count them.
    Platform::setRestartHandler([this] { ++m_restarts; });
}

void TestLogin::init() {
    m_data = std::make_unique<TestData>();
    m_restarts = 0;
    GLO_SET(INNAME, QString());
    // Each right's global is emptied, so that a value left over from an earlier test cannot pass
    // as one copied at log-in.
    for (const UserRight& r : UserRights::all()) GLO.*r.global = QString();
}

void TestLogin::cleanup() { m_data.reset(); }

void TestLogin::addUser(const QString& name, const QString& password, const std::function<void(Record&)>& rights) {
    Record u(TableId::USERS);
    u.set(USE::USERNAME, name);
    u.set(USE::USERPASSWD, Credentials::hashFor(password));
    UserRights::setAll(u, false);
    if (rights) rights(u);
    QVERIFY(m_data->db().insert(u).ok());
}

void TestLogin::addManager(const QString& name, const QString& password) {
    Record m(TableId::MAINCON);
    m.set(MAI::MANAGER, name);
    m.set(MAI::PASSWD, Credentials::hashFor(password));
    QVERIFY(m_data->db().insert(m).ok());
}

void TestLogin::logIn_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("caption");   // empty: logged in
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("focus");      // entry that has the focus afterwards

    // Unknown, empty and differently cased names share one message, and the focus goes back to the
    // name entry.
    const QString unknown = QStringLiteral("Wrong username or you do not have permission to use this system!");
    QTest::newRow("unknown name") << "nobody" << "secret7" << "Error - Username" << unknown << "INNAME";
    QTest::newRow("empty name") << "" << "secret7" << "Error - Username" << unknown << "INNAME";
    QTest::newRow("name in another case") << "Agnes" << "secret7" << "Error - Username" << unknown << "INNAME";
    QTest::newRow("wrong password") << "agnes" << "secret8" << "Error - Password" << "Wrong password!" << "INPASSWD";
    // Passwords are compared case by case; a wrong one puts the focus on the password entry.
    QTest::newRow("password in another case") << "agnes" << "SECRET7" << "Error - Password" << "Wrong password!" << "INPASSWD";
    QTest::newRow("right password") << "agnes" << "secret7" << "" << "" << "";
    // Trailing blanks in both entries are ignored, so "agnes " with "secret7  " logs in as agnes.
    QTest::newRow("trailing blanks do not count") << "agnes " << "secret7  " << "" << "" << "";
    // A name of 13 to 20 characters and a password beyond 6 both work now.
    QTest::newRow("twenty-character name, long password") << "bartholomew-sexton01" << "a much longer passphrase" << "" << "" << "";
    // The seeded default user logs in with its seeded password.
    QTest::newRow("default user") << "tolvan" << "574" << "" << "" << "";
}

void TestLogin::logIn() {
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(QString, focus);
    // "bartholomew-sexton01" has exactly 20 characters, the longest name the rows use.
    addUser(QStringLiteral("agnes"), QStringLiteral("secret7"));
    addUser(QStringLiteral("bartholomew-sexton01"), QStringLiteral("a much longer passphrase"));

    MessageRecorder messages;
    LoginWindow login;
    QVERIFY(login.loadSettings());
    login.show();
    type(login.nameEntry(), name);
    type(login.passwordEntry(), password);
    QCOMPARE(login.passwordEntry()->echoMode(), QLineEdit::Password);
    QTest::mouseClick(login.acceptButton(), Qt::LeftButton);

    if (caption.isEmpty()) {
        // The success path shows no message. The dialog is accepted and hidden, INNAME holds the
        // name cut to 20, and INPASSWD stays empty.
        QVERIFY2(messages.shown().isEmpty(), qPrintable(messages.lastText()));
        QCOMPARE(login.result(), int(QDialog::Accepted));
        QVERIFY(!login.isVisible());
        QCOMPARE(GLO.INNAME, Record::cutText(name, 20));
        QVERIFY(GLO.INPASSWD.isEmpty());
    } else {
        // A refusal shows exactly one message and the window stays open. The entry named in the
        // focus column has the focus, and neither INNAME nor SETUP is set.
        QCOMPARE(messages.shown().size(), 1);
        QCOMPARE(messages.lastCaption(), caption);
        QCOMPARE(messages.lastText(), text);
        QVERIFY(login.isVisible());
        QCOMPARE(login.focusWidget()->objectName(), focus);
        QVERIFY(GLO.INNAME.isEmpty());
        QVERIFY(GLO.SETUP.isEmpty());
    }
}

void TestLogin::rightsReachTheirGlobals() {
    // Every other right "Yes", so that a right copied into its neighbour's global shows.
    addUser(QStringLiteral("clara"), QStringLiteral("psalm23"), [](Record& u) {
        int i = 0;
        // The counter starts at 0, so the first right gets "No" and every second one after it gets
        // "Yes".
        for (const UserRight& r : UserRights::all()) u.set(r.field, (i++ % 2) ? UserRights::yes() : UserRights::no());
    });
    MessageRecorder messages;
    LoginWindow login;
    QVERIFY(login.loadSettings());
    login.show();
    type(login.nameEntry(), QStringLiteral("clara"));
    type(login.passwordEntry(), QStringLiteral("psalm23"));
    // Return in the password entry accepts the window just as the button does.
    QTest::keyClick(login.passwordEntry(), Qt::Key_Return);
    QCOMPARE(login.result(), int(QDialog::Accepted));

    int i = 0;
    // The globals are read in the same order as the fields were set. A right copied into its
    // neighbour's global would therefore break the alternation here.
    for (const UserRight& r : UserRights::all()) QCOMPARE(GLO.*r.global, (i++ % 2) ? QStringLiteral("Yes") : QStringLiteral("No"));
    // The three globals with older names than their fields.
    QCOMPARE(GLO.CONFIRMATION, QStringLiteral("Yes"));             // USE:CONFIRMATIONS, 6th field
    QCOMPARE(GLO.PARISHIONERSUSERS, QStringLiteral("Yes"));        // USE:PARISHIONERS, 12th
    QCOMPARE(GLO.INACTIVEASSETREGSITER, QStringLiteral("No"));     // USE:INACTIVEASSETREGISTER, 33rd
    QCOMPARE(GLO.ACTIVEASSETREGISTER, QStringLiteral("Yes"));
    // Both lists hold 36 rights; only the size of screenOrder is checked.
    QCOMPARE(int(UserRights::all().size()), 36);
    QCOMPARE(int(UserRights::screenOrder().size()), 36);
}

void TestLogin::escapeAndCancelEndTheProgram() {
    // Each way out gets a fresh window: Escape in the name entry first, then the Cancel button.
    for (const bool viaEscape : {true, false}) {
        LoginWindow login;
        // The zero timer fires only once run() processes events, so the keys reach the window
        // while run() waits. run() then returns false and stores no name.
        QTimer::singleShot(0, &login, [&] {
            type(login.nameEntry(), QStringLiteral("tolvan"));
            if (viaEscape) QTest::keyClick(login.nameEntry(), Qt::Key_Escape);
            else QTest::mouseClick(login.cancelButton(), Qt::LeftButton);
        });
        QVERIFY(!login.run());
        QVERIFY(GLO.INNAME.isEmpty());
    }
}

void TestLogin::hintButtonAndNotice() {
    {
        LoginWindow login;
        QVERIFY(login.loadSettings());
        login.show();
        // The hint button is visible because no settings record marks the hint as hidden yet.
        QVERIFY(login.hintButton()->isVisible());
        QTest::mouseClick(login.hintButton(), Qt::LeftButton);
        auto* notice = login.findChild<DefaultPassword*>();
        QVERIFY(notice);
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->windowTitle(), QStringLiteral("Default Username and Password"));
        QStringList lines;
        for (QLabel* l : notice->findChildren<QLabel*>()) lines << l->text();
        // It shows what this installation was configured with.
        QVERIFY(lines.contains(QStringLiteral("The Default Username is marta and the password is lily-of-the-valley")));
        QVERIFY(lines.contains(QStringLiteral("3. Enter warden as username and bell-rope as password")));

        // Closing without the tick changes nothing.
        QTest::mouseClick(notice->closeButton(), Qt::LeftButton);
        // QTRY_VERIFY polls, because the notice goes away only after the close click's events have
        // been processed.
        QTRY_VERIFY(!login.findChild<DefaultPassword*>());
        QCOMPARE(m_restarts, 0);
        QVERIFY(login.isVisible());

        // A second settings record must be marked too: whichever is read last decides.
        Record extra(TableId::DEFAULTS);
        // The extra record is inserted blank, so only the tick below marks it.
        QVERIFY(m_data->db().insert(extra).ok());

        QTest::mouseClick(login.hintButton(), Qt::LeftButton);
        notice = login.findChild<DefaultPassword*>();
        QVERIFY(notice);
        // Ticking the box marks the records and asks for exactly one restart.
        QTest::mouseClick(notice->doNotDisplay(), Qt::LeftButton);
        QCOMPARE(m_restarts, 1);
    }
    int marked = 0;
    // Every settings record is counted; both the seeded one and the extra one must read "Yes".
    QVERIFY(Query(m_data->db(), TableId::DEFAULTS).forEach([&](const Record& d) {
        marked += d.get(DEF::DONOTDISPLAYPASSWORDHINT) == QLatin1String("Yes");
        return true;
    }).ok());
    QCOMPARE(marked, 2);

    // A new window loads the marked settings and keeps the hint button hidden.
    LoginWindow next;
    QVERIFY(next.loadSettings());
    next.show();
    QVERIFY(!next.hintButton()->isVisible());
}

void TestLogin::gate_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("caption");   // empty: the users browse is started
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("focus");

    // Unknown and differently cased administrator names share one message, with the focus on the
    // name entry.
    const QString unknown = QStringLiteral("Wrong Administrator's name!");
    QTest::newRow("unknown name") << "sexton" << "806" << "Error - Administrator Name" << unknown << "name";
    QTest::newRow("name in another case") << "Keldran" << "806" << "Error - Administrator Name" << unknown << "name";
    QTest::newRow("wrong password") << "keldran" << "807" << "Error - Password" << "Wrong Password!" << "password";
    QTest::newRow("right password") << "keldran" << "806" << "" << "" << "";
    QTest::newRow("long password") << "verger" << "candles and incense" << "" << "" << "";
    // The name is cut to the ten characters an administrator's name has.
    QTest::newRow("name cut to ten") << "choirmaster-general" << "anthem" << "" << "" << "";
}

void TestLogin::gate() {
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(QString, focus);
    addManager(QStringLiteral("verger"), QStringLiteral("candles and incense"));
    // Stored as "choirmaster-general" cut to its first ten characters, for the row that types the
    // long name.
    addManager(QStringLiteral("choirmaste"), QStringLiteral("anthem"));

    QStringList opened;
    // The host records the procedure behind each window the gate opens and schedules that window
    // for deletion, so no screen stays open.
    Procedures::setHost([&](QWidget* w) {
        opened << WindowKeeper::procedureOf(w);
        w->deleteLater();
    });
    MessageRecorder messages;
    ChangePassword gate;
    gate.show();
    QCOMPARE(gate.passwordEntry()->echoMode(), QLineEdit::Password);
    type(gate.nameEntry(), name);
    type(gate.passwordEntry(), password);
    QTest::mouseClick(gate.acceptButton(), Qt::LeftButton);
    // Cleared right after the click, because the host captures opened by reference and opened goes
    // out of scope when the test returns.
    Procedures::setHost({});

    if (caption.isEmpty()) {
        QVERIFY2(messages.shown().isEmpty(), qPrintable(messages.lastText()));
        QVERIFY(!gate.isVisible());
        // A right name and password open exactly one procedure, MyPassword.
        QCOMPARE(opened, QStringList{QStringLiteral("MyPassword")});
    } else {
        QCOMPARE(messages.lastCaption(), caption);
        QCOMPARE(messages.lastText(), text);
        QVERIFY(gate.isVisible());
        QVERIFY(opened.isEmpty());
        // The focus column names which entry keeps the focus after a refusal.
        QCOMPARE(gate.focusWidget(), focus == QLatin1String("name") ? gate.nameEntry() : gate.passwordEntry());
    }
}

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
