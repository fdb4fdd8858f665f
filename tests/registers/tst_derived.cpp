/*
 * Checks ParishionerDerived, which fills in a parishioner record's derived fields, both by calling
 * apply on a Record directly and through a CsvImport into PARISHN. dateOfBirthFromId depends on
 * today, which tests set with Clock::setToday and cleanup resets to an empty Date after each test
 * function. The import cases come from birthdayCases and birthdayToday in BirthdayCases.h.
 */
#include "BirthdayCases.h"
#include "TestData.h"
#include "core/Clock.h"
#include "core/CsvImport.h"
#include "core/Query.h"
#include "registers/ParishionerDerived.h"
#include <QtTest>

// The fields a parishioner's form works out on accept, and the same rules as a file's rows meet
// them on import.
class TestDerived : public QObject {
    Q_OBJECT

private slots:
    void derivedFields_data();
    void derivedFields();
    void dateOfBirthFromIdNumber_data();
    void dateOfBirthFromIdNumber();
    // Rows come from birthdayCases; the test fetches the columns given, id, day, month, refused,
    // dateOfBirth, born and bornNumeric.
    void birthdaysThroughTheImport_data() { birthdayCases(); }
    void birthdaysThroughTheImport();
    // Runs after each test function, so a set today never carries over to the next one.
    void cleanup() { Clock::setToday(Date()); }
};

void TestDerived::derivedFields_data() {
    QTest::addColumn<int>("bornDay");
    QTest::addColumn<QString>("bornMonth");
    QTest::addColumn<int>("wedDay");
    QTest::addColumn<QString>("wedMonth");
    QTest::addColumn<qint64>("idNumber");
    QTest::addColumn<QString>("dateOfBirthBefore");
    QTest::addColumn<QString>("born");
    QTest::addColumn<int>("bornNumeric");
    QTest::addColumn<QString>("wedAnn");
    QTest::addColumn<int>("wedNumeric");
    QTest::addColumn<QString>("dateOfBirth");

    // The ID's first six digits, 650321, give 1965/03/21, because the date of birth starts empty.
    QTest::newRow("full") << 7 << "Dec" << 15 << "Jun" << qint64(6503215800089) << "" << "07-Dec" << 12 << "15-Jun" << 6 << "1965/03/21";
    // Born is built even for day 0, as "00-Mar", while an anniversary day of 0 leaves WedAnn as it
    // was.
    QTest::newRow("day 0 gives 00") << 0 << "Mar" << 0 << "" << qint64(0) << "" << "00-Mar" << 3 << "kept" << 99 << "";
    QTest::newRow("no month") << 12 << "" << 0 << "" << qint64(0) << "" << "12-" << 99 << "kept" << 99 << "";
    // Month names are matched exactly: "mar" goes into Born but gives no number, so 99 stays.
    QTest::newRow("unknown month keeps number") << 3 << "mar" << 0 << "" << qint64(0) << "" << "03-mar" << 99 << "kept" << 99 << "";
    // A date of birth already set is kept even though the ID would give another one.
    QTest::newRow("date of birth never overwritten") << 1 << "Jan" << 0 << "" << qint64(7001015800081) << "1969/12/31" << "01-Jan" << 1 << "kept" << 99 << "1969/12/31";
    // The anniversary month number is set from Apr even though the day is 0 and the text is left
    // alone.
    QTest::newRow("anniversary day 0 leaves text") << 1 << "Feb" << 0 << "Apr" << qint64(0) << "" << "01-Feb" << 2 << "kept" << 4 << "";
}

void TestDerived::derivedFields() {
    QFETCH(int, bornDay);
    QFETCH(QString, bornMonth);
    QFETCH(int, wedDay);
    QFETCH(QString, wedMonth);
    QFETCH(qint64, idNumber);
    QFETCH(QString, dateOfBirthBefore);
    QFETCH(QString, born);
    QFETCH(int, bornNumeric);
    QFETCH(QString, wedAnn);
    QFETCH(int, wedNumeric);
    QFETCH(QString, dateOfBirth);

    Record p(TableId::PARISHN);
    p.set(PAR::BORNDAY, qint64(bornDay));
    p.set(PAR::BORNMONTH, bornMonth);
    p.set(PAR::WEDANNDAY, qint64(wedDay));
    p.set(PAR::WEDANNMONTH, wedMonth);
    p.set(PAR::IDNumber, idNumber);
    p.set(PAR::DATEOFBIRTH, dateOfBirthBefore);
    // Values from before, which the rules must leave alone where they say so.
    p.set(PAR::BORNNUMERICMONTH, qint64(99));
    p.set(PAR::WedAnnNumericMonth, qint64(99));
    p.set(PAR::WedAnn, QStringLiteral("kept"));

    ParishionerDerived::apply(p);
    QCOMPARE(p.get(PAR::Born), born);
    QCOMPARE(p.get(PAR::BORNNUMERICMONTH), qint64(bornNumeric));
    QCOMPARE(p.get(PAR::WedAnn), wedAnn);
    QCOMPARE(p.get(PAR::WedAnnNumericMonth), qint64(wedNumeric));
    QCOMPARE(p.get(PAR::DATEOFBIRTH), dateOfBirth);
}

// The first six of the 13 digits are YYMMDD; the century is the latest that does not put the
// year after today's.
void TestDerived::dateOfBirthFromIdNumber_data() {
    QTest::addColumn<QString>("today");
    QTest::addColumn<qint64>("idNumber");
    QTest::addColumn<QString>("dateOfBirth");
    // 301015800082 has 12 digits and is read as 0301015800082, so its first six digits 030101 give
    // 2003/01/01.
    QTest::newRow("leading zero kept") << "2026/12/13" << qint64(301015800082) << "2003/01/01";   // 0301015800082
    QTest::newRow("year 2000") << "2026/12/13" << qint64(12315800082) << "2000/12/31";          // 0012315800082
    QTest::newRow("2001") << "2026/12/13" << qint64(105155800082) << "2001/05/15";              // 0105155800082
    // With today 2026/01/01, 26 still means 2026 even for 31 December, later in that year: only
    // the year is compared.
    QTest::newRow("this year's two digits") << "2026/01/01" << qint64(2612315800082) << "2026/12/31";
    // 27 would make 2027, after 2026, so it falls back to 1927.
    QTest::newRow("next year's two digits are last century") << "2026/12/13" << qint64(2701015800082) << "1927/01/01";
    QTest::newRow("last century") << "2026/12/13" << qint64(6503215800089) << "1965/03/21";
    QTest::newRow("1999") << "2026/12/13" << qint64(9912315800082) << "1999/12/31";
    QTest::newRow("29 February of a leap year") << "2026/12/13" << qint64(8402295800082) << "1984/02/29";
    // The date must exist: 1985 is not a leap year, so no date is given.
    QTest::newRow("29 February of a common year") << "2026/12/13" << qint64(8502295800082) << "";
    QTest::newRow("month 13") << "2026/12/13" << qint64(6513215800089) << "";
    QTest::newRow("month 00") << "2026/12/13" << qint64(6500215800089) << "";
    QTest::newRow("day 32") << "2026/12/13" << qint64(6501325800089) << "";
    QTest::newRow("day 00") << "2026/12/13" << qint64(6501005800089) << "";
    // 14 digits are refused even though the first six would make a date.
    QTest::newRow("more than 13 digits") << "2026/12/13" << qint64(65032158000890) << "";
    QTest::newRow("no number") << "2026/12/13" << qint64(0) << "";
    QTest::newRow("negative") << "2026/12/13" << qint64(-6503215800089) << "";
}

void TestDerived::dateOfBirthFromIdNumber() {
    QFETCH(QString, today);
    QFETCH(qint64, idNumber);
    QFETCH(QString, dateOfBirth);
    const QStringList ymd = today.split(QLatin1Char('/'));
    // Today is taken from the row's YYYY/MM/DD text.
    Clock::setToday(Date::fromYmd(ymd[0].toInt(), ymd[1].toInt(), ymd[2].toInt()));
    QCOMPARE(ParishionerDerived::dateOfBirthFromId(idNumber), dateOfBirth);
    // And as the form's accept fills it in.
    Record p(TableId::PARISHN);
    // apply must give the same result, since this record starts with no date of birth.
    p.set(PAR::IDNumber, idNumber);
    ParishionerDerived::apply(p);
    QCOMPARE(p.get(PAR::DATEOFBIRTH), dateOfBirth);
}

void TestDerived::birthdaysThroughTheImport() {
    QFETCH(QString, given);
    QFETCH(QString, id);
    QFETCH(int, day);
    QFETCH(QString, month);
    QFETCH(bool, refused);
    QFETCH(QString, dateOfBirth);
    QFETCH(QString, born);
    QFETCH(int, bornNumeric);
    Clock::setToday(birthdayToday());
    TestData data;
    CsvImport in(TableId::PARISHN);
    const Status st = in.run(data.db(), QStringLiteral("Surname,DATEOFBIRTH,IDNumber,BORNDAY,BORNMONTH\nDube,%1,%2,%3,%4\n").arg(given, id).arg(day).arg(month));
    // Every PARISHN row is fetched, so the checks expect the fresh folder to have held none before
    // the import.
    const std::vector<Record> stored = Query(data.db(), TableId::PARISHN).fetch();
    if (refused) {
        QVERIFY(!st.ok());
        QVERIFY(stored.empty());
        QCOMPARE(in.problems().size(), 1);
        QVERIFY2(in.problems().first().startsWith(QStringLiteral("line 2: The date of birth")), qPrintable(in.problems().first()));
        return;
    }
    QVERIFY2(st.ok(), qPrintable(st.message() + in.problems().join(QLatin1Char('\n'))));
    QCOMPARE(stored.size(), size_t(1));
    const Record& p = stored.front();
    QCOMPARE(p.get(PAR::DATEOFBIRTH), dateOfBirth);
    QCOMPARE(p.get(PAR::Born), born);
    // BORNDAY and BORNMONTH are read back from Born; e.g. "07-Dec" gives 7 and "Dec".
    QCOMPARE(p.get(PAR::BORNDAY), qint64(born.left(2).toInt()));
    QCOMPARE(p.get(PAR::BORNMONTH), born.mid(3));
    QCOMPARE(p.get(PAR::BORNNUMERICMONTH), qint64(bornNumeric));
}

QTEST_GUILESS_MAIN(TestDerived)
#include "tst_derived.moc"
