/*
 * Runs the command-line tool in its own process against a seeded test database, then checks the
 * exit code, a piece of the output, and the accounts afterwards. Each row of passwords gives the
 * arguments, standard input, expected code and message. The test then tries old and new passwords
 * through Credentials to show what changed. The init rows start from an empty location and check
 * that nothing is made when the input or the options are refused.
 */
#include "CliRun.h"
#include "TestData.h"
#include "TestServer.h"
#include "admin/Credentials.h"
#include "admin/UserRights.h"
#include <QTemporaryDir>
#include <QTest>

// "vesperon-cli user passwd" and "admin passwd": the way back in from the machine that holds
// the data. Run as a user would, with the password on standard input.
class TestCliPasswords : public QObject {
    Q_OBJECT

private slots:
    void passwords_data();
    void passwords();
    void initTakesDefaultPasswordsFromInput_data();
    void initTakesDefaultPasswordsFromInput();
};

void TestCliPasswords::passwords_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    // In the rows, 0 is success, 1 is a refused password or a name clash, and 2 is a usage error
    // such as a missing or too long name.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");     // part of what it says
    QTest::addColumn<QString>("rights");      // the user's rights afterwards: "Yes", "No", or "" for no user

    QTest::newRow("new user, no rights") << QStringList{"user", "passwd", "anna"} << QByteArray("hymn book 12\n") << 0 << "user \"anna\": added with no rights" << "No";
    QTest::newRow("new user, all rights") << QStringList{"user", "passwd", "anna", "--all-rights"} << QByteArray("hymn book 12\n") << 0 << "added with all rights" << "Yes";
    // The carriage return is not taken as part of the password: the later check accepts "hymn book
    // 12" for tolvan.
    QTest::newRow("default user's password changed") << QStringList{"user", "passwd", "tolvan"} << QByteArray("hymn book 12\r\n") << 0 << "password changed" << "Yes";
    // "Tolvan" differs from the seeded "tolvan" only in case, yet it is refused with code 1 and
    // nothing changes.
    QTest::newRow("name in another case") << QStringList{"user", "passwd", "Tolvan"} << QByteArray("hymn book 12\n") << 1 << "already a user \"tolvan\"" << "";
    QTest::newRow("nothing on standard input") << QStringList{"user", "passwd", "anna"} << QByteArray() << 1 << "no password" << "";
    // A password of blanks alone counts as empty.
    QTest::newRow("empty password") << QStringList{"user", "passwd", "anna"} << QByteArray("   \n") << 1 << "empty password" << "";
    // This name has 21 characters, one over the limit; "sacristans1" below has 11 against the
    // administrator's 10.
    QTest::newRow("name too long") << QStringList{"user", "passwd", "a-name-of-twenty-one1"} << QByteArray("x\n") << 2 << "at most 20 characters" << "";
    QTest::newRow("missing name") << QStringList{"user", "passwd"} << QByteArray("x\n") << 2 << "usage:" << "";
    QTest::newRow("new administrator") << QStringList{"admin", "passwd", "sacristan"} << QByteArray("hymn book 12\n") << 0 << "administrator \"sacristan\": added" << "";
    QTest::newRow("default administrator") << QStringList{"admin", "passwd", "keldran"} << QByteArray("hymn book 12\n") << 0 << "password changed" << "";
    QTest::newRow("administrator name too long") << QStringList{"admin", "passwd", "sacristans1"} << QByteArray("x\n") << 2 << "at most 10 characters" << "";
}

void TestCliPasswords::passwords() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(QString, rights);
    TestData data;
    Database::closeCurrent();   // the command works on the database from its own process

    const CliRun r = CliRun::run(data.cliArgs() + args, input);
    // On failure the message shows the exit code and both output streams.
    QVERIFY2(r.code == code, qPrintable(QStringLiteral("exit %1: %2%3").arg(r.code).arg(r.out, r.err)));
    QVERIFY2((r.out + r.err).contains(message), qPrintable(r.out + r.err));
    // For rows whose input is "x" or empty, this check passes trivially.
    QVERIFY(!(r.out + r.err).contains(QLatin1String("hymn book")));   // the password is never echoed

    Database& db = data.db();
    // For the missing-name row, value(2) gives an empty string, but that row has code 2 and
    // returns before the name is used.
    const QString name = args.value(2);
    const bool isUser = args.first() == QLatin1String("user");
    Status st;
    // Only the seeded accounts are checked here; a refused row's new name is not looked up.
    if (code != 0) {
        // Nothing changed: the seeded accounts still open with their old passwords.
        QCOMPARE(Credentials::checkUser(db, QStringLiteral("tolvan"), QStringLiteral("574"), nullptr, &st), Credentials::Outcome::Accepted);
        QCOMPARE(Credentials::checkManager(db, QStringLiteral("keldran"), QStringLiteral("806"), &st), Credentials::Outcome::Accepted);
        return;
    }
    if (isUser) {
        Record user(TableId::USERS);
        QCOMPARE(Credentials::checkUser(db, name, QStringLiteral("hymn book 12"), &user, &st), Credentials::Outcome::Accepted);
        // Every right field must read the row's value: "No" for a new user without --all-rights,
        // "Yes" with it, and "Yes" for the seeded tolvan after a password change.
        for (const UserRight& right : UserRights::all()) QCOMPARE(user.get(right.field), rights);
        // The seeded password "574" must now be refused for this name, whether the account is new
        // or tolvan's.
        QCOMPARE(Credentials::checkUser(db, name, QStringLiteral("574"), nullptr, &st), Credentials::Outcome::WrongPassword);
    } else {
        // The administrator rows leave the rights column empty, so no rights are checked for them.
        QCOMPARE(Credentials::checkManager(db, name, QStringLiteral("hymn book 12"), &st), Credentials::Outcome::Accepted);
        QCOMPARE(Credentials::checkManager(db, name, QStringLiteral("806"), &st), Credentials::Outcome::WrongPassword);
    }
}

// "init" names the default accounts on the command line and takes their passwords from standard
// input, the user's first; a password on the command line is refused, as other users see it.
void TestCliPasswords::initTakesDefaultPasswordsFromInput_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("code");
    // Each column holds "name:password". The section calls below split it at the first colon, so a
    // password may contain blanks.
    QTest::addColumn<QString>("user");       // account: password that opens it ("" when no folder is made)
    QTest::addColumn<QString>("manager");
    QTest::newRow("both named") << QStringList{"--default-user", "anna", "--default-manager", "sacristan"} << QByteArray("hymn book 12\nvespers 9\n")
                                << 0 << "anna:hymn book 12" << "sacristan:vespers 9";
    // Without --default-manager the administrator comes from the settings, here keldran with 806.
    // Without --default-user the next row keeps tolvan with 574.
    QTest::newRow("user only; the administrator as the settings say") << QStringList{"--default-user", "anna"} << QByteArray("hymn book 12\n") << 0
                                                                       << "anna:hymn book 12" << "keldran:806";
    QTest::newRow("administrator only") << QStringList{"--default-manager", "sacristan"} << QByteArray("vespers 9\n") << 0 << "tolvan:574"
                                        << "sacristan:vespers 9";
    // Two accounts are named but only one line is given, so init fails with code 1 and makes no
    // folder.
    QTest::newRow("second password missing") << QStringList{"--default-user", "anna", "--default-manager", "sacristan"} << QByteArray("hymn book 12\n")
                                             << 1 << "" << "";
    QTest::newRow("empty password") << QStringList{"--default-user", "anna"} << QByteArray("\n") << 1 << "" << "";
    // The password given as an option is refused as a usage error before anything is read from the
    // empty input.
    QTest::newRow("password as an option") << QStringList{"--default-user", "anna", "--default-user-password", "hymn book 12"} << QByteArray() << 2
                                           << "" << "";
}

void TestCliPasswords::initTakesDefaultPasswordsFromInput() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(int, code);
    QFETCH(QString, user);
    QFETCH(QString, manager);
    QTemporaryDir folder;
    // The location is inside the temporary folder and has no database yet. A successful init makes
    // one there.
    const QString where = TestData::emptyLocation(folder.path());
    const CliRun r = CliRun::run(TestData::cliArgs(folder.path(), where) + QStringList{"init"} + args, input);
    QVERIFY2(r.code == code, qPrintable(QStringLiteral("exit %1: %2%3").arg(r.code).arg(r.out, r.err)));
    // Code 2 is let off the echo check: its only row puts the password in the arguments, and the
    // refusal may repeat them.
    QVERIFY(!(r.out + r.err).contains(QLatin1String("hymn book")) || code == 2);
    Status st;
    if (code != 0) {
        // A refusal writes exactly one line to standard error.
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        // Nothing was made: there is still no database there.
        QVERIFY(!Database::open(where, Database::Open::AsIsReadOnly, &st));
        // NotFound, rather than any other failure, shows that init left nothing at the location.
        QCOMPARE(st.code(), Status::NotFound);
        return;
    }
    auto db = Database::open(where, Database::Open::AsIs, &st);
    QVERIFY2(db, qPrintable(st.message()));
    QCOMPARE(Credentials::checkUser(*db, user.section(':', 0, 0), user.section(':', 1), nullptr, &st), Credentials::Outcome::Accepted);
    QCOMPARE(Credentials::checkManager(*db, manager.section(':', 0, 0), manager.section(':', 1), &st), Credentials::Outcome::Accepted);
}

// The class is registered through this macro instead of QTEST_MAIN, so both engines run each test.
VESPERON_TEST_BOTH_ENGINES(TestCliPasswords)
#include "tst_cli_passwords.moc"
