// A server's address may name a password in many spellings the client library reads: such an
// address is refused (the password belongs in the library's own files), and no message shows
// the password in any form.
#include "CliRun.h"
#include "core/DataFolder.h"
#include "core/Database.h"
#include <QtTest>

class TestServerAddress : public QObject {
    Q_OBJECT

private slots:
    void passwordsAreFoundAndNeverShown_data();
    void passwordsAreFoundAndNeverShown();
    void anEncodedPasswordIsRefusedBeforeAnythingIsShown();
};

void TestServerAddress::passwordsAreFoundAndNeverShown_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a URI without one") << "postgresql://clerk@db.parish/vesperon?sslmode=require" << false
                                       << "postgresql://clerk@db.parish/vesperon?sslmode=require";
    QTest::newRow("a socket folder") << "host=/run/postgresql dbname=vesperon" << false << "host=/run/postgresql dbname=vesperon";
    QTest::newRow("the user's part") << "postgresql://clerk:Sesame-7@db.parish/vesperon" << true << "postgresql://clerk@db.parish/vesperon";
    QTest::newRow("the user's part, encoded") << "postgres://clerk:%53esame-7@db.parish" << true << "postgres://clerk@db.parish";
    QTest::newRow("a parameter") << "postgresql://clerk@db.parish/vesperon?password=Sesame-7" << true
                                 << "postgresql://clerk@db.parish/vesperon?password=...";
    QTest::newRow("a parameter's name partly encoded") << "postgresql://clerk@db.parish/vesperon?pass%77ord=Sesame-7" << true
                                                       << "postgresql://clerk@db.parish/vesperon?pass%77ord=...";
    QTest::newRow("a parameter's name wholly encoded") << "postgresql://h/v?%70%61%73%73%77%6F%72%64=Sesame-7" << true
                                                       << "postgresql://h/v?%70%61%73%73%77%6F%72%64=...";
    QTest::newRow("a parameter among others, in capitals") << "postgresql://h/v?sslmode=require&PassWord=Sesame-7&connect_timeout=5" << true
                                                           << "postgresql://h/v?sslmode=require&PassWord=...&connect_timeout=5";
    QTest::newRow("a parameter with its '=' encoded") << "postgresql://h/v?password%3DSesame-7" << true << "postgresql://h/v?...";
    QTest::newRow("the key's password") << "postgresql://h/v?sslpassword=Sesame-7" << true << "postgresql://h/v?sslpassword=...";
    QTest::newRow("a keyword") << "host=db.parish dbname=vesperon password=Sesame-7" << true << "host=db.parish dbname=vesperon password=...";
    QTest::newRow("a keyword, quoted with blanks") << "host=db.parish password = 'Ses\\'ame 7' dbname=vesperon" << true
                                                   << "host=db.parish password = ... dbname=vesperon";
    QTest::newRow("the key's password keyword") << "host=db.parish sslpassword=Sesame-7" << true << "host=db.parish sslpassword=...";
}

void TestServerAddress::passwordsAreFoundAndNeverShown() {
    QFETCH(QString, address);
    QFETCH(bool, refused);
    QFETCH(QString, shown);
    QCOMPARE(Database::carriesPassword(address), refused);
    QCOMPARE(Database::withoutPassword(address), shown);
    QString problem;
    const QString chosen = DataFolder::server({QString(), QStringLiteral("--db"), address}, nullptr, &problem);
    QCOMPARE(chosen.isEmpty(), refused);
    QCOMPARE(problem.contains(QStringLiteral("password file")), refused);
    QVERIFY(!problem.contains(QStringLiteral("Sesame")));
}

void TestServerAddress::anEncodedPasswordIsRefusedBeforeAnythingIsShown() {
    // The command line refuses it before it connects, and repeats no part of it.
    const CliRun r = CliRun::run({"--db", "postgresql://clerk@127.0.0.1:1/vesperon?pass%77ord=Sesame-7", "check"});
    QVERIFY(r.code != 0);
    QVERIFY2(r.err.contains(QStringLiteral("password file")), qPrintable(r.err));
    QVERIFY2(!(r.out + r.err).contains(QStringLiteral("Sesame")), qPrintable(r.out + r.err));
    // Opened directly, the client library's own complaint about it is shown without it.
    Status st;
    QVERIFY(!Database::open(QStringLiteral("postgresql://clerk@127.0.0.1:1/vesperon?password%3DSesame-7"), Database::Open::Existing, &st));
    QVERIFY(!st.ok());
    QVERIFY2(!st.message().contains(QStringLiteral("Sesame")), qPrintable(st.message()));
}

QTEST_GUILESS_MAIN(TestServerAddress)
#include "tst_serveraddress.moc"
