/*
 * Checks the program's start-up and shutdown in three areas. The first is the libraries' INIT and
 * KILL calls, which the test expects to be recorded once each in a fixed order in ModuleRegistry's
 * trail. The second is the preserved globals, which Corvane writes into a [Preserved] section of
 * an INI file and reads back. The third is NetTrace's reading of command-line switches and the
 * lines it gives at start and close. Each test makes its own QTemporaryDir, so its files go with
 * it, but the GLO globals and the registry trail belong to the process and carry from one test to
 * the next.
 */
#include "core/Base.h"
#include "core/ErrorManager.h"
#include "core/Globals.h"
#include "core/IniManager.h"
#include "core/NetTrace.h"
#include "help/Aidrune.h"
#include "registers/Corvane.h"
#include "reports/Scrivel.h"
#include <QTemporaryDir>
#include <QtTest>

// Start-up and shutdown of the libraries, the preserved globals and the trace switches.
class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void initAndKillRunOnceInTheirOrder();
    void preservedGlobalsSurviveARestart();
    void missingPreservedEntriesLeaveGlobalsAlone();
    void traceSwitches_data();
    void traceSwitches();
    void traceLines();
};

// One process, one start and one stop: the library calls come in an order unlike the
// effective one, and twice, to show that neither changes what is done.
void TestStartup::initAndKillRunOnceInTheirOrder() {
    QTemporaryDir dir;
    ErrorManager errors;
    IniManager ini(dir.filePath(QStringLiteral("Vesperon.INI")));
    Corvane::INIT(&errors, &ini);
    // Scrivel is given null pointers, yet the checks below expect it to hold the same errors
    // object as the libraries given real ones.
    Scrivel::INIT(nullptr, nullptr);
    BASE::INIT(&errors, &ini);
    Aidrune::INIT(&errors, &ini);
    // A second INIT of Corvane: the trail below expects no second entry for it.
    Corvane::INIT(&errors, &ini);
    // Every library now works with the program's objects, not its own fallback.
    QCOMPARE(&Corvane::context().ini(), &ini);
    QCOMPARE(&Scrivel::context().errors(), &errors);
    QCOMPARE(&Aidrune::context().ini(), &ini);
    QCOMPARE(&BASE::context().ini(), &ini);

    Scrivel::KILL();
    Aidrune::KILL();
    Corvane::KILL();
    BASE::KILL();
    // The trail belongs to the process, so this holds only while no other test in the same run
    // starts or stops a library. The KILL entries keep their own order, not the order of the calls
    // above.
    QCOMPARE(ModuleRegistry::instance().trail(),
             (QStringList{"INIT Aidrune", "INIT BASE", "INIT Corvane", "INIT Scrivel",
                          "KILL Aidrune", "KILL BASE", "KILL Scrivel", "KILL Corvane"}));
}

void TestStartup::preservedGlobalsSurviveARestart() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Vesperon.INI"));
    {
        // The inner scope destroys this IniManager before the raw read below, so that read sees
        // only what reached the file by then.
        IniManager ini(file);
        GLO_SET(DYear, QStringLiteral("2027"));
        GLO_SET(Bank, QStringLiteral("First Parish Bank of the Cape"));  // 29 characters, kept to 20
        GLO_SET(TypeAcc, QStringLiteral("Cheque"));
        GLO_SET(AccNo, QStringLiteral("62001234567"));
        GLO_SET(BCode, QStringLiteral("250655"));
        Corvane::writePreserved(ini);
    }
    // Clearing the globals after writing makes readPreserved below the only way for the values to
    // come back.
    GLO.DYear.clear();
    GLO.Bank.clear();
    GLO.TypeAcc.clear();
    GLO.AccNo.clear();
    GLO.BCode.clear();
    // Read as plain text, the file must show the section name and each key written as "GLO:" plus
    // the field name.
    QFile raw(file);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(raw.readAll());
    QVERIFY(text.contains(QLatin1String("[Preserved]")));
    QVERIFY(text.contains(QLatin1String("GLO:DYear=2027")));

    IniManager again(file);
    Corvane::readPreserved(again);
    QCOMPARE(GLO.DYear, QStringLiteral("2027"));
    // The 20 characters kept end on "of"; the blank after it would be the 21st.
    QCOMPARE(GLO.Bank, QStringLiteral("First Parish Bank of"));
    QCOMPARE(GLO.TypeAcc, QStringLiteral("Cheque"));
    QCOMPARE(GLO.AccNo, QStringLiteral("62001234567"));
    QCOMPARE(GLO.BCode, QStringLiteral("250655"));
}

void TestStartup::missingPreservedEntriesLeaveGlobalsAlone() {
    QTemporaryDir dir;
    // Set here by hand, because GLO still holds whatever the test before left in it.
    GLO.DYear = QStringLiteral("1999");
    IniManager ini(dir.filePath(QStringLiteral("absent.INI")));
    Corvane::readPreserved(ini);
    QCOMPARE(GLO.DYear, QStringLiteral("1999"));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("absent.INI"))));  // reading creates no file
}

void TestStartup::traceSwitches_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("wanted");
    // Each of the four /net switches turns tracing on alone, /netnolog turns it off whichever side
    // of another switch it stands, and switches NetTrace does not know count for nothing.
    QTest::newRow("none") << QStringList{"vesperon"} << false;
    QTest::newRow("/neterrors") << QStringList{"vesperon", "/neterrors"} << true;
    QTest::newRow("/nettalklog") << QStringList{"vesperon", "/nettalklog"} << true;
    QTest::newRow("/nettalklogerrors") << QStringList{"vesperon", "/nettalklogerrors"} << true;
    QTest::newRow("/netall") << QStringList{"vesperon", "/netall"} << true;
    QTest::newRow("/netall with /netnolog") << QStringList{"vesperon", "/netall", "/netnolog"} << false;
    QTest::newRow("/netnolog first") << QStringList{"vesperon", "/netnolog", "/neterrors"} << false;
    QTest::newRow("other switch") << QStringList{"vesperon", "--data", "/x"} << false;
}

void TestStartup::traceSwitches() {
    QFETCH(QStringList, args);
    QFETCH(bool, wanted);
    QCOMPARE(NetTrace::wanted(args), wanted);
}

void TestStartup::traceLines() {
    // The surrounding blanks, the folders and the upper case are all dropped, so "
    // /opt/Vesperon/bin/VESPERON  " gives "vesperon".
    const QString program = NetTrace::programName({QStringLiteral("  /opt/Vesperon/bin/VESPERON  ")});
    QCOMPARE(program, QStringLiteral("vesperon"));
    const QStringList start = NetTrace::startLines(program);
    QCOMPARE(start.size(), 4);
    QCOMPARE(start[0], QStringLiteral("[Nettalk Template] NetTalk Template version 5.00"));
    // Only the start of this line is fixed by the test; the rest is not compared.
    QVERIFY(start[1].startsWith(QLatin1String("[Nettalk Template] NetTalk Template using ")));
    QCOMPARE(start[2], QStringLiteral("[Nettalk Template] NetTalk Object version 5.00 in application vesperon"));
    QCOMPARE(start[3], QStringLiteral("[Nettalk Template] ABC Template Chain"));
    const QStringList close = NetTrace::closeLines(program);
    QCOMPARE(close.size(), 3);
    QCOMPARE(close[2], QStringLiteral("[Nettalk Template] Closing Down NetTalk (Object) version 5.00 in application vesperon"));
    QCOMPARE(NetTrace::runtimeVersion(6300), QStringLiteral("6.3"));
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
