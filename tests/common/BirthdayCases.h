#pragma once
#include "core/Clock.h"
#include <QtTest>

// One table of dates of birth and the birthdays they give, run through the parishioner form and
// through the import alike. Today is 13 December 2026 for every row (birthdayToday()).
//
// given: the date of birth typed or in the file; id: the identity number as typed (13 digits);
// day, month: a birthday given with it. Then what is stored, or refused (a message naming the
// date of birth, nothing stored).
inline Date birthdayToday() { return Date::fromYmd(2026, 12, 13); }

inline void birthdayCases() {
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("month");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("dateOfBirth");
    QTest::addColumn<QString>("born");
    QTest::addColumn<int>("bornNumeric");

    QTest::newRow("given date") << "1952/05/04" << "" << 0 << "" << false << "1952/05/04" << "04-May" << 5;
    QTest::newRow("unpadded Y-M-D") << "1952-5-4" << "" << 0 << "" << false << "1952/05/04" << "04-May" << 5;
    QTest::newRow("YYYY-MM-DD") << "1952-12-04" << "" << 0 << "" << false << "1952/12/04" << "04-Dec" << 12;
    QTest::newRow("identity number") << "" << "6512075800089" << 0 << "" << false << "1965/12/07" << "07-Dec" << 12;
    QTest::newRow("identity number with a leading zero, 29 February") << "" << "0402295800082" << 0 << "" << false << "2004/02/29" << "29-Feb" << 2;
    QTest::newRow("29 February given") << "1984/02/29" << "" << 0 << "" << false << "1984/02/29" << "29-Feb" << 2;
    QTest::newRow("a birthday given stays") << "1952/05/04" << "" << 5 << "Mar" << false << "1952/05/04" << "05-Mar" << 3;
    QTest::newRow("blank") << "" << "" << 0 << "" << false << "" << "00-" << 0;
    QTest::newRow("not a date") << "0-0" << "" << 0 << "" << true << "" << "" << 0;
    QTest::newRow("30 February") << "1952-02-30" << "" << 0 << "" << true << "" << "" << 0;
    QTest::newRow("29 February of a common year") << "1900/02/29" << "" << 0 << "" << true << "" << "" << 0;
    QTest::newRow("day first") << "04/05/1952" << "" << 0 << "" << true << "" << "" << 0;
    QTest::newRow("after today") << "2026/12/14" << "" << 0 << "" << true << "" << "" << 0;
}
