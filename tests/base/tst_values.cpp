/*
 * Tests two value types, Date and Money. Date is a day count where serial 1 is 29 December 1800,
 * and serial 0 or any negative serial is the null date. Money is an amount held as whole cents.
 * The Date tests convert between year/month/day, QDate and serial in each direction. They check
 * the weekday, the refusal of impossible days, how null carries through addDays, and a sweep over
 * consecutive serials. The Money tests cover parsing under each decimal convention with the reason
 * for a refusal, overflow-checked addition, and toPlain text read back through parse.
 */
#include "core/Date.h"
#include "core/Money.h"

#include <QTest>
#include <limits>

// QtTest runs each private slot as one test; a slot named X_data fills rows, and X then runs once
// per row, reading each column with QFETCH.
class TestValues : public QObject {
    Q_OBJECT

private slots:
    void dateSerial_data();
    void dateSerial();
    void notADate_data();
    void notADate();
    void emptyDate();
    void serialsFollowTheCalendar();
    void addDays_data();
    void addDays();

    void moneyParse_data();
    void moneyParse();
    void moneyConventions_data();
    void moneyConventions();
    void moneySumsNeverWrap();
    void moneyToPlain_data();
    void moneyToPlain();
};

// Serials and weekdays worked out by hand from 28 December 1800, a Sunday.
void TestValues::dateSerial_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<qint64>("serial");
    QTest::addColumn<int>("weekday");
    QTest::addColumn<QString>("weekdayName");

    // Serial 0 is the Sunday 28 December 1800, so serial 1 is the Monday after. Serial 4 is 1
    // January 1801, and 4 % 7 = 4 gives Thursday.
    QTest::newRow("first day") << 1800 << 12 << 29 << qint64(1) << 1 << "Monday";
    QTest::newRow("1801-01-01 is day 4") << 1801 << 1 << 1 << qint64(4) << 4 << "Thursday";
    // 1900 is a century year that is not divisible by 400, so its February has 28 days. Counting
    // it as a leap year would push this serial, 36222, one day off.
    QTest::newRow("1900 not a leap year") << 1900 << 3 << 1 << qint64(36222) << 4 << "Thursday";
    // 2000 is divisible by 400, so it is a leap year. 72746 % 7 = 2, which is Tuesday.
    QTest::newRow("2000 leap day") << 2000 << 2 << 29 << qint64(72746) << 2 << "Tuesday";
    QTest::newRow("2014-03-25") << 2014 << 3 << 25 << qint64(77884) << 2 << "Tuesday";
    QTest::newRow("2024 leap day") << 2024 << 2 << 29 << qint64(81512) << 4 << "Thursday";
    QTest::newRow("2026-12-09 Wednesday") << 2026 << 12 << 9 << qint64(82526) << 3 << "Wednesday";
    QTest::newRow("2099-12-31") << 2099 << 12 << 31 << qint64(109211) << 4 << "Thursday";
}

void TestValues::dateSerial() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(qint64, serial);
    QFETCH(int, weekday);
    QFETCH(QString, weekdayName);

    const Date d = Date::fromYmd(year, month, day);
    QCOMPARE(d.serial(), serial);
    QVERIFY(!d.isNull());
    // The weekday must equal serial % 7 itself, which fixes the numbering at Sunday = 0, the
    // weekday of serial 0.
    QCOMPARE(d.serial() % 7, qint64(weekday));
    QCOMPARE(d.weekday(), weekday);
    QCOMPARE(d.weekdayName(), weekdayName);

    // A Date built straight from the serial must decode to the same year, month and day. This
    // checks fromYmd and the serial constructor against each other on every row.
    const Date back(serial);
    QCOMPARE(back.toQDate(), QDate(year, month, day));
    QCOMPARE(back.year(), year);
    QCOMPARE(back.month(), month);
    QCOMPARE(back.day(), day);
    // fromQDate must give a Date equal to the one from fromYmd, so both entry points share one
    // count.
    QCOMPARE(Date::fromQDate(QDate(year, month, day)), d);
}

void TestValues::notADate_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");

    // 1900 has no 29 February because it is a century year that is not divisible by 400; 2023 has
    // none because it is not divisible by 4.
    QTest::newRow("29 Feb 1900") << 1900 << 2 << 29;
    QTest::newRow("29 Feb 2023") << 2023 << 2 << 29;
    QTest::newRow("31 April") << 2026 << 4 << 31;
    QTest::newRow("month 13") << 2026 << 13 << 1;
    QTest::newRow("day 0") << 2026 << 1 << 0;
    // 28 December 1800 would be serial 0, which is the null value, so it is refused like any day
    // before the count.
    QTest::newRow("day 0 of the count") << 1800 << 12 << 28;
    QTest::newRow("before the count") << 1700 << 6 << 1;
    QTest::newRow("all zero") << 0 << 0 << 0;
}

void TestValues::notADate() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);

    const Date d = Date::fromYmd(year, month, day);
    QVERIFY(d.isNull());
    // A refused date is not flagged separately; it is simply the null date with serial 0.
    QCOMPARE(d.serial(), qint64(0));
}

void TestValues::emptyDate() {
    const Date empty;
    QVERIFY(empty.isNull());
    QCOMPARE(empty.serial(), qint64(0));
    QVERIFY(!empty.toQDate().isValid());
    QVERIFY(empty.weekdayName().isEmpty());
    // Adding days to a null date keeps it null in both directions. It must not become serial 10,
    // which is a real date.
    QVERIFY(empty.addDays(10).isNull());
    QVERIFY(empty.addDays(-10).isNull());
    // A negative serial counts as null, just as 0 does.
    QVERIFY(Date(-5).isNull());
    QVERIFY(!Date(-5).toQDate().isValid());
    QVERIFY(Date::fromQDate(QDate()).isNull());
    // The null date sorts before the first real day.
    QVERIFY(empty < Date(1));
}

// Every serial maps to the next calendar day, with the weekday advancing in step.
void TestValues::serialsFollowTheCalendar() {
    // The QDate and the serial start at the same day and advance together, one day per pass.
    QDate expected(1800, 12, 29);
    // 120000 serials run about thirty years past the 2099 row, covering every leap-year rule on
    // the way.
    for (qint64 s = 1; s <= 120000; ++s, expected = expected.addDays(1)) {
        const Date d(s);
        // QFAIL with a built message names the serial that broke, so the sweep stops at the first
        // mismatch.
        if (d.toQDate() != expected) QFAIL(qPrintable(QStringLiteral("serial %1 gives %2").arg(s).arg(d.toQDate().toString(Qt::ISODate))));
        if (Date::fromQDate(expected).serial() != s) QFAIL(qPrintable(QStringLiteral("%1 does not give back serial %2").arg(expected.toString(Qt::ISODate)).arg(s)));
        // QDate numbers Monday 1 to Sunday 7; % 7 turns Sunday into 0 to match Date's numbering.
        if (d.weekday() != expected.dayOfWeek() % 7) QFAIL(qPrintable(QStringLiteral("wrong weekday for serial %1").arg(s)));
    }
}

void TestValues::addDays_data() {
    QTest::addColumn<QDate>("from");
    QTest::addColumn<qint64>("days");
    QTest::addColumn<QDate>("to");

    QTest::newRow("into leap day") << QDate(2024, 2, 28) << qint64(1) << QDate(2024, 2, 29);
    QTest::newRow("over leap day") << QDate(2024, 2, 28) << qint64(2) << QDate(2024, 3, 1);
    QTest::newRow("no leap day in 2023") << QDate(2023, 2, 28) << qint64(1) << QDate(2023, 3, 1);
    QTest::newRow("new year") << QDate(2025, 12, 31) << qint64(1) << QDate(2026, 1, 1);
    // Stepping back from 1 March 2026 lands on 28 February, because 2026 is not a leap year.
    QTest::newRow("backwards") << QDate(2026, 3, 1) << qint64(-1) << QDate(2026, 2, 28);
    // 2024 has 366 days, so adding 366 lands exactly on the next New Year.
    QTest::newRow("a year of 366 days") << QDate(2024, 1, 1) << qint64(366) << QDate(2025, 1, 1);
}

void TestValues::addDays() {
    QFETCH(QDate, from);
    QFETCH(qint64, days);
    QFETCH(QDate, to);

    // Goes through Date's own arithmetic and returns to QDate, so the result is judged by QDate's
    // calendar.
    QCOMPARE(Date::fromQDate(from).addDays(days).toQDate(), to);
}

void TestValues::moneyParse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("cents");

    // Amounts come out in cents, so "1234" gives 123400. A missing fraction means .00 and a single
    // decimal means tens of cents.
    QTest::newRow("whole") << "1234" << true << qint64(123400);
    QTest::newRow("one decimal") << "1234.5" << true << qint64(123450);
    QTest::newRow("grouped") << "1,234.56" << true << qint64(123456);
    QTest::newRow("leading minus") << "-12.30" << true << qint64(-1230);
    // A minus sign may trail as well as lead.
    QTest::newRow("trailing minus") << "12.30-" << true << qint64(-1230);
    // The "R" currency sign is skipped whether or not a blank follows it.
    QTest::newRow("currency sign") << "R 12.30" << true << qint64(1230);
    QTest::newRow("currency sign, no blank") << "R12.30" << true << qint64(1230);
    QTest::newRow("surrounding blanks") << "  7  " << true << qint64(700);
    QTest::newRow("fraction only") << ".5" << true << qint64(50);
    QTest::newRow("trailing point") << "5." << true << qint64(500);
    QTest::newRow("one cent") << "0.01" << true << qint64(1);
    // "-0" is accepted and gives plain 0 cents.
    QTest::newRow("minus zero") << "-0" << true << qint64(0);
    // 16 integer digits plus 2 decimals is 999999999999999999 cents, just under 10^18, the largest
    // value accepted.
    QTest::newRow("sixteen digits") << "9999999999999999.99" << true << qint64(999999999999999999);

    QTest::newRow("empty") << "" << false << qint64(0);
    QTest::newRow("blanks") << "   " << false << qint64(0);
    QTest::newRow("minus alone") << "-" << false << qint64(0);
    QTest::newRow("currency alone") << "R" << false << qint64(0);
    QTest::newRow("point alone") << "." << false << qint64(0);
    // A third decimal is refused, not rounded.
    QTest::newRow("three decimals") << "12.345" << false << qint64(0);
    QTest::newRow("two points") << "1.2.3" << false << qint64(0);
    QTest::newRow("letters") << "abc" << false << qint64(0);
    QTest::newRow("trailing letter") << "12a" << false << qint64(0);
    // Only the minus sign is accepted; a plus sign refuses the text.
    QTest::newRow("plus sign") << "+5" << false << qint64(0);
    QTest::newRow("double minus") << "--5" << false << qint64(0);
    QTest::newRow("minus both ends") << "-5-" << false << qint64(0);
    QTest::newRow("exponent") << "1e3" << false << qint64(0);
    // Digits outside ASCII are refused even though Unicode classes them as digits.
    QTest::newRow("non-ASCII digits") << QString::fromUtf8("\u0661\u0662") << false << qint64(0);
    // 17 integer digits are refused even though 1234567890123456700 cents would fit in qint64, so
    // the limit is a digit count.
    QTest::newRow("seventeen digits") << "12345678901234567" << false << qint64(0);
}

void TestValues::moneyParse() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint64, cents);

    const std::optional<Money> m = Money::parse(text);
    QCOMPARE(m.has_value(), valid);
    // The cents column of a refused row is never read, because m is empty.
    if (valid) QCOMPARE(m->cents(), cents);
}

// What a spreadsheet in another locale writes must never be read as a different amount: each text
// is read under the program's own convention, under the decimal comma, and with the convention
// unknown. "!" marks a refusal; the refusal's reason must name what is wrong.
void TestValues::moneyConventions_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("point");
    QTest::addColumn<QString>("comma");
    // Each of point, comma and unclear holds either the expected toPlain text or "!" followed by
    // words that the refusal reason must contain.
    QTest::addColumn<QString>("unclear");

    // Under the point convention, a comma followed by two digits is refused as a decimal comma
    // rather than read as grouping, which would give 123456.
    QTest::newRow("decimal comma") << "1234,56" << "!decimal comma" << "1234.56" << "!decimal comma";
    QTest::newRow("cents with comma") << "0,99" << "!decimal comma" << "0.99" << "!decimal comma";
    QTest::newRow("rand, blank groups, comma") << "R1 234,56" << "!decimal comma" << "1234.56" << "!decimal comma";
    QTest::newRow("no-break space groups") << QString::fromUtf8("1\u00a0234\u00a0567,50") << "!decimal comma" << "1234567.50" << "!decimal comma";
    QTest::newRow("dot groups, comma decimals") << "1.234,56" << "!decimal comma" << "1234.56" << "!decimal comma";
    // "1,234" is grouping under the point convention, three decimals under the comma convention,
    // and refused when the convention is unclear because either reading could be meant.
    QTest::newRow("lone comma before three") << "1,234" << "1234.00" << "!more than two decimals" << "!decimal point or a decimal comma";
    QTest::newRow("lone point before three") << "1.234" << "!more than two decimals" << "1234.00" << "!decimal point or a decimal comma";
    // With both marks present, the last one is the decimal mark, so the unclear convention still
    // reads 1234.56.
    QTest::newRow("grouped with point") << "1,234.56" << "1234.56" << "!decimal point" << "1234.56";
    QTest::newRow("two comma groups") << "1,234,567" << "1234567.00" << "!more than one decimal comma" << "1234567.00";
    QTest::newRow("blank groups, point") << "1 234.56" << "1234.56" << "!decimal point" << "1234.56";
    QTest::newRow("plain") << "1234.5" << "1234.50" << "!decimal point" << "1234.50";
    QTest::newRow("whole") << "250" << "250.00" << "250.00" << "250.00";
    // Groups after the first must hold three digits, so Indian-style 12,34,567 is refused.
    QTest::newRow("groups of two") << "12,34,567.00" << "!groups of three" << "!more than one decimal comma" << "!groups of three";
    QTest::newRow("mixed group marks") << "1,234 567.00" << "!groups of three" << "!not an amount" << "!groups of three";
    QTest::newRow("trailing group mark") << "1,234,.00" << "!groups of three" << "!more than one decimal comma" << "!groups of three";
    QTest::newRow("negative comma") << "-12,50" << "!decimal comma" << "-12.50" << "!decimal comma";
    // The 16-digit limit holds under every convention.
    QTest::newRow("seventeen digits") << "12345678901234567" << "!too large" << "!too large" << "!too large";
}

void TestValues::moneyConventions() {
    QFETCH(QString, text);
    QFETCH(QString, point);
    QFETCH(QString, comma);
    QFETCH(QString, unclear);
    // Each entry pairs a convention with a column name for failure messages and the expected
    // result from that column.
    const std::tuple<Money::DecimalMark, const char*, QString> marks[] = {
        {Money::DecimalMark::Point, "point", point}, {Money::DecimalMark::Comma, "comma", comma}, {Money::DecimalMark::Unclear, "unclear", unclear}};
    for (const auto& [mark, column, expected] : marks) {
        QString why;
        const std::optional<Money> m = Money::parse(text, mark, &why);
        if (expected.startsWith(QLatin1Char('!'))) {
            // On an unexpected acceptance, the message shows the amount that was read.
            QVERIFY2(!m, qPrintable(QStringLiteral("%1 read as %2").arg(QLatin1String(column), m ? m->toPlain() : QString())));
            // mid(1) drops the "!", so the reason only has to contain the remaining words.
            QVERIFY2(why.contains(expected.mid(1)), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(column), why)));
        } else {
            // On an unexpected refusal, the message prints the reason that parse gave.
            QVERIFY2(m, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(column), why)));
            QCOMPARE(m->toPlain(), expected);
        }
    }
}

void TestValues::moneySumsNeverWrap() {
    // big is qint64 max minus 5 cents.
    const Money big = Money::fromCents(std::numeric_limits<qint64>::max() - 5);
    // (max − 5) + 6 would be max + 1, so the sum is refused rather than wrapping.
    QVERIFY(!Money::checkedAdd(big, Money::fromCents(6)));
    // −big is min + 6, and adding −8 would give min − 2, which is refused as well.
    QVERIFY(!Money::checkedAdd(-big, Money::fromCents(-8)));
    // A sum landing exactly on max is still accepted.
    QCOMPARE(Money::checkedAdd(big, Money::fromCents(5))->cents(), std::numeric_limits<qint64>::max());
}

void TestValues::moneyToPlain_data() {
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("plain");

    // toPlain always writes two decimals, never groups digits, and keeps the minus sign even when
    // the whole part is zero.
    QTest::newRow("zero") << qint64(0) << "0.00";
    QTest::newRow("cents only") << qint64(5) << "0.05";
    QTest::newRow("negative cents only") << qint64(-5) << "-0.05";
    QTest::newRow("no grouping") << qint64(123456) << "1234.56";
    QTest::newRow("negative whole") << qint64(-100) << "-1.00";
    QTest::newRow("large") << qint64(100000000) << "1000000.00";
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "92233720368547758.07";
    // The magnitude, 9223372036854775808 cents, has no positive qint64, yet the text must still be
    // exact.
    QTest::newRow("most negative") << std::numeric_limits<qint64>::min() << "-92233720368547758.08";
}

void TestValues::moneyToPlain() {
    QFETCH(qint64, cents);
    QFETCH(QString, plain);

    const Money m = Money::fromCents(cents);
    QCOMPARE(m.toPlain(), plain);
    // Only values below 10^18 in magnitude are read back, matching parse's 16-digit limit. The
    // largest and most negative rows are formatted only, while "1000000.00" returns 100000000
    // cents.
    if (cents > -1000000000000000000 && cents < 1000000000000000000) {  // what parse can hold
        const std::optional<Money> back = Money::parse(plain);
        QVERIFY(back);
        QCOMPARE(back->cents(), cents);
    }
}

// No QApplication is created, since these value tests need none.
QTEST_APPLESS_MAIN(TestValues)
#include "tst_values.moc"
