#include "core/Procedures.h"
#include "help/Aidrune.h"
#include "registers/Corvane.h"
#include "reports/Scrivel.h"
#include <QTemporaryDir>
#include <QtTest>

// The registry of procedures: menus, buttons and the command line find a screen or report by
// its name, so a name stands for one procedure only, whatever its case.
class TestProcedures : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void theLibrariesRegisterEachNameOnce();
    void aSecondRegistrationIsRefused();
    void aStandInReplacesAndIsPutBack();

private:
    QTemporaryDir m_cwd;
};

void TestProcedures::initTestCase() {
    QDir::setCurrent(m_cwd.path());
    // Loaded and started as the program starts them: every library's procedures registered.
    Aidrune::INIT(nullptr, nullptr);
    Scrivel::INIT(nullptr, nullptr);
    Corvane::INIT(nullptr, nullptr);
}

void TestProcedures::theLibrariesRegisterEachNameOnce() {
    QVERIFY(Procedures::exists(QStringLiteral("Wards")));   // the libraries are loaded
    QVERIFY(Procedures::exists(QStringLiteral("PrintTrialBalancexx")));
    QVERIFY2(Procedures::refused().isEmpty(), qPrintable(Procedures::refused().join(QStringLiteral(", "))));
}

void TestProcedures::aSecondRegistrationIsRefused() {
    QStringList started;
    QVERIFY(Procedures::add(QStringLiteral("TestOnlyWindow"), [&](const Procedures::Args&) { started << QStringLiteral("first"); }));
    QTest::ignoreMessage(QtWarningMsg, "The procedure TESTONLYWINDOW is registered already (as TestOnlyWindow); the second registration is refused");
    QVERIFY(!Procedures::add(QStringLiteral("TESTONLYWINDOW"), [&](const Procedures::Args&) { started << QStringLiteral("second"); }));
    QVERIFY(Procedures::start(QStringLiteral("testonlywindow")));
    QCOMPARE(started, QStringList{QStringLiteral("first")});
    QCOMPARE(Procedures::refused(), QStringList{QStringLiteral("TESTONLYWINDOW")});
    QCOMPARE(Procedures::names().count(QStringLiteral("TestOnlyWindow")), 1);
    QVERIFY(!Procedures::names().contains(QStringLiteral("TESTONLYWINDOW")));
    (void)Procedures::replace(QStringLiteral("TestOnlyWindow"), nullptr);
}

void TestProcedures::aStandInReplacesAndIsPutBack() {
    QStringList started;
    QVERIFY(Procedures::add(QStringLiteral("TestOnlyReport"), [&](const Procedures::Args&) { started << QStringLiteral("report"); }));
    const Procedures::Start report =
        Procedures::replace(QStringLiteral("TestOnlyReport"), [&](const Procedures::Args&) { started << QStringLiteral("stand-in"); });
    QVERIFY(report);
    QVERIFY(Procedures::start(QStringLiteral("TestOnlyReport")));
    // Withdrawn: the name is free, and a button over it is disabled.
    QVERIFY(Procedures::replace(QStringLiteral("TestOnlyReport"), nullptr));
    QVERIFY(!Procedures::exists(QStringLiteral("TestOnlyReport")));
    QVERIFY(!Procedures::start(QStringLiteral("TestOnlyReport")));
    QVERIFY(!Procedures::replace(QStringLiteral("TestOnlyReport"), report));   // put back where nothing stood
    QVERIFY(Procedures::start(QStringLiteral("TestOnlyReport")));
    QCOMPARE(started, (QStringList{QStringLiteral("stand-in"), QStringLiteral("report")}));
    (void)Procedures::replace(QStringLiteral("TestOnlyReport"), nullptr);
}

QTEST_MAIN(TestProcedures)
#include "tst_procedures.moc"
