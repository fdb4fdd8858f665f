/*
 * Drives the user-maintenance windows with QtTest key and mouse events, against a database that
 * init builds afresh for each test and cleanup drops. initTestCase runs once: it makes a temporary
 * folder current, gives the shared context an INI file there, and swaps the platform restart for a
 * counter so a test can see whether a restart was asked for. Users are put straight into the
 * database with a password hash from Credentials. stored() reads a user back by name after a form
 * is accepted, so each test checks both what the screen shows and what was saved. Message-box
 * answers are queued beforehand through MessageRecorder.
 */
#include "core/Base.h"
#include "Gui.h"
#include "core/IniManager.h"
#include "core/Messages.h"
#include "core/Query.h"
#include "TestData.h"
#include "admin/ChangePassword.h"
#include "admin/Credentials.h"
#include "admin/Managers.h"
#include "admin/MyPassword.h"
#include "admin/UpdPassword.h"
#include "admin/UpdateManagers.h"
#include "admin/UserRights.h"
#include "core/platform/Platform.h"
#include "ui/WindowKeeper.h"
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

// User maintenance: the users browse with the highlighted user's rights, the user form's "All
// User Rights", passwords that are stored hashed and never shown, the managers, and the restart
// question on closing.
class TestUsers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void browseShowsRightsAndMasksPasswords();
    void allUserRightsThenOneChanged_data();
    void allUserRightsThenOneChanged();
    void blankRightsOpenAsNo();
    void passwordsTypedInTheForm_data();
    void passwordsTypedInTheForm();
    void managersPasswordOpensTheGate();
    void closingAsksToRestart_data();
    void closingAsksToRestart();

private:
    // Inserts a user with the hash of password and every right set by UserRights::setAll from the
    // one flag. A failed insert ends the whole run through qFatal rather than failing one test,
    // because every later step of the caller needs the user to exist.
    Record addUser(const QString& name, const QString& password, bool rights);
    // Clicks the radio button in the editor's group whose text equals value, near its left edge. A
    // value that matches no button clicks nothing, so only the comparison that follows would show
    // a wrong choice.
    static void choose(OptionEditor* e, const QString& value);
    // Replaces the text as a user would: focus, select all, Backspace, then one key click per
    // character, so the widget gets real key events and not a setText.
    static void type(QLineEdit* e, const QString& text) {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, text);
    }
    // Looks the user up through the username key. When the fetch fails the record is cleared, so
    // the comparisons that follow fail on empty fields instead of passing on whatever the record
    // held.
    static Record stored(Database& db, const QString& name) {
        Record r(TableId::USERS);
        if (!db.fetch(USE::KEYUSERNAME, {name}, r).ok()) r.clear();
        return r;
    }

    // Work folder for the whole run; from initTestCase on it is the current directory and holds
    // the INI file.
    QTemporaryDir m_dir;
    std::unique_ptr<IniManager> m_ini;
    std::unique_ptr<TestData> m_data;
    // Number of times the restart handler has run; init sets it back to zero so each test counts
    // only its own restarts.
    int m_restarts = 0;
};

void TestUsers::initTestCase() {
    QDir::setCurrent(m_dir.path());
    m_ini = std::make_unique<IniManager>(m_dir.filePath(QStringLiteral("Vesperon.INI")));
    BASE::context().adopt(nullptr, m_ini.get());
    // The handler captures this; the test object lives for the whole run, so the capture stays
    // valid.
    Platform::setRestartHandler([this] { ++m_restarts; });
}

void TestUsers::init() {
    // Each test gets its own data, so a user added in one test is never seen by the next.
    m_data = std::make_unique<TestData>();
    m_restarts = 0;
}

void TestUsers::cleanup() { m_data.reset(); }

Record TestUsers::addUser(const QString& name, const QString& password, bool rights) {
    Record u(TableId::USERS);
    u.set(USE::USERNAME, name);
    u.set(USE::USERPASSWD, Credentials::hashFor(password));
    UserRights::setAll(u, rights);
    if (!m_data->db().insert(u).ok()) qFatal("user %s cannot be added", qPrintable(name));
    return u;
}

void TestUsers::choose(OptionEditor* e, const QString& value) {
    for (QRadioButton* b : e->group()->findChildren<QRadioButton*>())
        if (b->text() == value) QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
}

void TestUsers::browseShowsRightsAndMasksPasswords() {
    // Two users without rights. ann is then given exactly two rights, so the side panel has both
    // Yes and No to show.
    addUser(QStringLiteral("zelda"), QStringLiteral("organ"), false);
    Record ann = addUser(QStringLiteral("ann"), QStringLiteral("pews"), false);
    ann.set(USE::CONFIRMATIONS, QStringLiteral("Yes"));
    ann.set(USE::PRINTTRIALBALANCE, QStringLiteral("Yes"));
    QVERIFY(m_data->db().update(ann).ok());

    MyPassword w;
    QVERIFY(Gui::showActive(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral("Users & User Rights"));
    QTableView* t = w.list()->table();
    // Reads the text of column c for every row of the browse, top to bottom.
    auto column = [&](int c) {
        QStringList out;
        for (int r = 0; r < t->model()->rowCount(); ++r) out << t->model()->index(r, c).data().toString();
        return out;
    };
    // The browse is sorted by name. tolvan is not added by this test, so it is there in the data
    // every test starts with.
    QCOMPARE(column(0), (QStringList{"ann", "tolvan", "zelda"}));
    QCOMPARE(column(1), (QStringList{"******", "******", "******"}));   // never what is stored
    // The highlighted user's rights beside the list, each under its label.
    auto shown = [&](const char* label) {
        for (QLabel* l : w.findChildren<QLabel*>())
            if (l->text() == QLatin1String(label) && l->buddy()) return qobject_cast<QLineEdit*>(l->buddy())->text();
        return QStringLiteral("?");
    };
    // On opening, the first row (ann) is the highlighted user.
    QCOMPARE(w.current()->get(USE::USERNAME), QStringLiteral("ann"));
    QCOMPARE(shown("Confirmation"), QStringLiteral("Yes"));
    QCOMPARE(shown("Print Trial Balance"), QStringLiteral("Yes"));
    QCOMPARE(shown("Banking"), QStringLiteral("No"));
    // Down moves the highlight to tolvan, and the fields beside the list follow it.
    QTest::keyClick(t, Qt::Key_Down);
    QCOMPARE(shown("Confirmation"), QStringLiteral("Yes"));   // tolvan may do everything
    QCOMPARE(shown("User Rigts"), QStringLiteral("Yes"));

    // "Passwords" lists the users in the order they were added.
    w.selectTab(1);
    // Here the first user in the order of adding is tolvan, ahead of zelda and then ann, unlike
    // the sorted first tab.
    QCOMPARE(column(0), (QStringList{"tolvan", "zelda", "ann"}));
    QVERIFY(w.button(QStringLiteral("&Edit Managers"))->isEnabled());
    // w lives on the stack, so it must not delete itself on close. Closing asks the restart
    // question, and the queued No closes without a restart.
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    MessageRecorder messages;
    messages.answer(Messages::No);
    w.close();
}

void TestUsers::allUserRightsThenOneChanged_data() {
    QTest::addColumn<QString>("all");
    QTest::addColumn<QString>("other");
    QTest::newRow("all Yes, then Backup No") << "Yes" << "No";
    QTest::newRow("all No, then Backup Yes") << "No" << "Yes";
}

// Each row types a new user and sets "All User Rights" to all, then checks that every right
// follows, then changes Backup alone to other. For row 1 the saved record must hold Yes in every
// right field except Backup, which holds No.
void TestUsers::allUserRightsThenOneChanged() {
    QFETCH(QString, all);
    QFETCH(QString, other);
    Record r(TableId::USERS);
    UpdPassword f(Request::Insert, r);
    QCOMPARE(f.windowTitle(), QStringLiteral("Add a record"));
    // Gui::runWith receives the form's run() and the steps to perform on the form; resp is what
    // run() returned.
    const Response resp = Gui::runWith(f, [&] { return f.run(); }, [&] {
        type(qobject_cast<QLineEdit*>(f.editor(USE::USERNAME)->widget()), QStringLiteral("verger"));
        type(qobject_cast<QLineEdit*>(f.editor(USE::USERPASSWD)->widget()), QStringLiteral("long enough password"));
        choose(f.right(USE::ALLRIGHTS), all);
        for (const UserRight& right : UserRights::all()) QCOMPARE(f.right(right.field)->valueOrNull().toString(), all);
        choose(f.right(USE::BACKUP), other);
        QTest::mouseClick(f.acceptButton(), Qt::LeftButton);
    });
    QCOMPARE(resp, Response::Completed);
    const Record s = stored(m_data->db(), QStringLiteral("verger"));
    for (const UserRight& right : UserRights::all())
        QCOMPARE(s.get(right.field), right.field.index == USE::i_BACKUP ? other : all);
    Status st;
    // The password typed in the form was saved so that Credentials accepts the name with it.
    QCOMPARE(Credentials::checkUser(m_data->db(), QStringLiteral("verger"), QStringLiteral("long enough password"), nullptr, &st), Credentials::Outcome::Accepted);
}

void TestUsers::blankRightsOpenAsNo() {
    // A user written straight into the table with Baptism as its only right, so every other right
    // field is left blank.
    Record r(TableId::USERS);
    r.set(USE::USERNAME, QStringLiteral("imported"));
    r.set(USE::USERPASSWD, Credentials::hashFor(QStringLiteral("x")));
    r.set(USE::BAPTISM, QStringLiteral("Yes"));
    QVERIFY(m_data->db().insert(r).ok());
    UpdPassword f(Request::Change, r);
    QCOMPARE(f.windowTitle(), QStringLiteral("Change record"));
    Gui::runWith(f, [&] { return f.run(); }, [&] {
        for (const UserRight& right : UserRights::all())
            QCOMPARE(f.right(right.field)->valueOrNull().toString(), right.field.index == USE::i_BAPTISM ? QStringLiteral("Yes") : QStringLiteral("No"));
        QTest::mouseClick(f.acceptButton(), Qt::LeftButton);
    });
    // Accepting the form writes No into the fields that were blank, checked here on Petty Cash.
    QCOMPARE(stored(m_data->db(), QStringLiteral("imported")).get(USE::PETTYCASH), QStringLiteral("No"));
}

void TestUsers::passwordsTypedInTheForm_data() {
    QTest::addColumn<QString>("typed");      // in the change form; empty: left alone
    QTest::addColumn<QString>("works");
    QTest::addColumn<QString>("fails");
    QTest::newRow("left empty keeps the old one") << "" << "psalm 23" << "";
    QTest::newRow("a new one replaces it") << "Magnificat 1" << "Magnificat 1" << "psalm 23";
}

void TestUsers::passwordsTypedInTheForm() {
    QFETCH(QString, typed);
    QFETCH(QString, works);
    QFETCH(QString, fails);
    // deacon starts with "psalm 23" and every right. The saved hash is kept to tell whether
    // accepting the form rewrote it.
    Record r = addUser(QStringLiteral("deacon"), QStringLiteral("psalm 23"), true);
    const QString hash = r.get(USE::USERPASSWD);
    UpdPassword f(Request::Change, r);
    Gui::runWith(f, [&] { return f.run(); }, [&] {
        auto* entry = qobject_cast<QLineEdit*>(f.editor(USE::USERPASSWD)->widget());
        QCOMPARE(entry->echoMode(), QLineEdit::Password);
        QCOMPARE(entry->text(), QString());   // the stored hash never reaches the screen
        if (!typed.isEmpty()) type(entry, typed);
        QTest::mouseClick(f.acceptButton(), Qt::LeftButton);
    });
    const Record s = stored(m_data->db(), QStringLiteral("deacon"));
    // In both rows the stored value carries the argon2id prefix and is never the typed text.
    QVERIFY(s.get(USE::USERPASSWD).startsWith(QLatin1String("$argon2id$")));
    // The hash is unchanged exactly when nothing was typed. Row 1 keeps the old hash; row 2 stores
    // a new one.
    QCOMPARE(s.get(USE::USERPASSWD) == hash, typed.isEmpty());
    Status st;
    QCOMPARE(Credentials::checkUser(m_data->db(), QStringLiteral("deacon"), works, nullptr, &st), Credentials::Outcome::Accepted);
    // Only row 2 has an old password that must now be refused as wrong.
    if (!fails.isEmpty()) QCOMPARE(Credentials::checkUser(m_data->db(), QStringLiteral("deacon"), fails, nullptr, &st), Credentials::Outcome::WrongPassword);
}

void TestUsers::managersPasswordOpensTheGate() {
    Managers w;
    QVERIFY(Gui::showActive(&w));
    QTableView* t = w.list()->table();
    // The first manager row shows keldran with the password column masked.
    QCOMPARE(t->model()->index(0, 0).data().toString(), QStringLiteral("keldran"));
    QCOMPARE(t->model()->index(0, 1).data().toString(), QStringLiteral("******"));
    // The handler is registered before the click that opens the form, so the form is filled and
    // accepted while the click is being handled.
    Gui::whenShown<UpdateManagers>([&](UpdateManagers* f) {
        QCOMPARE(f->windowTitle(), QStringLiteral("Change record"));
        type(qobject_cast<QLineEdit*>(f->editor(MAI::PASSWD)->widget()), QStringLiteral("new vestry key"));
        QTest::mouseClick(f->acceptButton(), Qt::LeftButton);
    });
    QTest::mouseClick(w.button(QStringLiteral("&Change")), Qt::LeftButton);
    // After the change the column is still masked, not showing the new value or its hash.
    QCOMPARE(t->model()->index(0, 1).data().toString(), QStringLiteral("******"));

    MessageRecorder messages;
    QStringList opened;
    // Windows the gate would open go to this host, which records each window's procedure and
    // deletes it later instead of showing it.
    Procedures::setHost([&](QWidget* win) {
        opened << WindowKeeper::procedureOf(win);
        win->deleteLater();
    });
    // The first password is not the one just set, so it gives one "Wrong Password!" and opens
    // nothing. The new one opens MyPassword.
    for (const QString& pw : {QStringLiteral("806"), QStringLiteral("new vestry key")}) {
        ChangePassword gate;
        gate.show();
        type(gate.nameEntry(), QStringLiteral("keldran"));
        type(gate.passwordEntry(), pw);
        QTest::mouseClick(gate.acceptButton(), Qt::LeftButton);
    }
    // Clears the host so that later windows are opened in the usual way.
    Procedures::setHost({});
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Wrong Password!")});
    QCOMPARE(opened, QStringList{QStringLiteral("MyPassword")});
}

void TestUsers::closingAsksToRestart_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes restarts") << true;
    QTest::newRow("No only closes") << false;
}

void TestUsers::closingAsksToRestart() {
    QFETCH(bool, yes);
    MessageRecorder messages;
    // The answer is queued before the window opens, so the restart question is answered when Close
    // is clicked.
    messages.answer(yes ? Messages::Yes : Messages::No);
    auto* w = new MyPassword;
    QVERIFY(Gui::showActive(w));
    QTest::mouseClick(w->button(QStringLiteral("&Close")), Qt::LeftButton);
    QCOMPARE(messages.lastCaption(), QStringLiteral("Restart System"));
    QCOMPARE(messages.lastText(), QStringLiteral("After you have updated the User Settings you have to restart \nthe system before the new Settings will take effect. \n"
                                                  "Do you wish to exit and restart the system now?"));
    // A restart is requested only when the answer was Yes: one call to the handler for Yes and
    // none for No.
    QCOMPARE(m_restarts, yes ? 1 : 0);
    delete w;
}

QTEST_MAIN(TestUsers)
#include "tst_users.moc"
