/*
 * Table-driven tests of Picture, which reads a picture code such as "@N12.2b" into a kind, a
 * width, a number of decimal places and a blank-when-zero flag, and then formats and parses dates,
 * times, numbers, money and text in that shape. Each pair of slots works the same way: the _data
 * slot adds named rows, and the slot of the same name fetches the columns and builds a Picture
 * with a given locale. Most rows use QLocale::c(), so the expected strings stay the same on every
 * machine. Times are counts of hundredths of a second plus one, so zero means no time. The
 * read-back tests feed formatted output straight into the parser.
 */
#include "core/Picture.h"

#include <QTest>
#include <QTime>
#include <limits>

namespace {

// Builds a time in Picture's form: hundredths since midnight plus one, which keeps zero free to
// mean no time. For example, hms(9, 7, 3) = ((9*60+7)*60+3)*100 + 1 = 3282301, and midnight is 1,
// not 0.
qint64 hms(int h, int m, int s, int hundredths = 0) {
    return ((h * 60 + m) * 60 + s) * 100 + hundredths + 1;
}

}  // namespace

// Qt's test runner calls each private slot in turn, and each _data slot first for the slot that
// shares its name.
class TestPicture : public QObject {
    Q_OBJECT

private slots:
    void shape_data();
    void shape();

    void formatDate_data();
    void formatDate();
    void formatTime_data();
    void formatTime();
    void localeForms_data();
    void localeForms();
    void formatNumber_data();
    void formatNumber();
    void formatText_data();
    void formatText();

    void parseDate_data();
    void parseDate();
    void parseTime_data();
    void parseTime();
    void parseMoney_data();
    void parseMoney();
    void parseInt_data();
    void parseInt();

    void datesReadBackAsShown_data();
    void datesReadBackAsShown();
    void timesReadBackAsShown_data();
    void timesReadBackAsShown();
};

// The rows show the code's grammar. The leading @, the letter's case and any surrounding blanks
// make no difference, and a trailing b sets blank-when-zero. A fill mark after N (_, -, 0, * or
// none) may come before the width, and .places may come after it.
void TestPicture::shape_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<Picture::Kind>("kind");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("places");
    QTest::addColumn<bool>("blank");

    using K = Picture::Kind;
    QTest::newRow("@D10") << "@D10" << K::Date << 10 << 0 << false;
    QTest::newRow("d10") << "d10" << K::Date << 10 << 0 << false;
    QTest::newRow("d10b") << "d10b" << K::Date << 10 << 0 << true;
    QTest::newRow("@D10B") << "@D10B" << K::Date << 10 << 0 << true;
    // D4 takes width 18 from its longest form, "September 30, 2026": 9 + 1 + 3 + 1 + 4 characters.
    // T6 takes 11 in the same way, from "12:00:00 AM".
    QTest::newRow("D4 fits September") << "D4" << K::Date << 18 << 0 << false;
    QTest::newRow("T6") << "@T6" << K::Time << 11 << 0 << false;
    QTest::newRow("@n_12") << "@n_12" << K::Number << 12 << 0 << false;
    QTest::newRow("@N12") << "@N12" << K::Number << 12 << 0 << false;
    QTest::newRow("@n-13.2") << "@n-13.2" << K::Number << 13 << 2 << false;
    QTest::newRow("N_12.2b") << "N_12.2b" << K::Number << 12 << 2 << true;
    QTest::newRow("n-14.2b") << "n-14.2b" << K::Number << 14 << 2 << true;
    QTest::newRow("@n13b") << "@n13b" << K::Number << 13 << 0 << true;
    QTest::newRow("@N07") << "@N07" << K::Number << 7 << 0 << false;
    QTest::newRow("N012") << "N012" << K::Number << 12 << 0 << false;
    QTest::newRow("n*12") << "n*12" << K::Number << 12 << 0 << false;
    QTest::newRow("@s40") << "@s40" << K::String << 40 << 0 << false;
    QTest::newRow("S4") << "S4" << K::String << 4 << 0 << false;
    QTest::newRow("blanks around") << " @N_4 " << K::Number << 4 << 0 << false;

    // Invalid rows give zeros for width, places and blank, but shape() returns before it compares
    // them, so those values are never checked.
    QTest::newRow("empty") << "" << K::Invalid << 0 << 0 << false;
    QTest::newRow("at alone") << "@" << K::Invalid << 0 << 0 << false;
    QTest::newRow("unknown letter") << "@X10" << K::Invalid << 0 << 0 << false;
    QTest::newRow("unknown date form") << "@D99" << K::Invalid << 0 << 0 << false;
    QTest::newRow("date without form") << "@D" << K::Invalid << 0 << 0 << false;
    QTest::newRow("unknown time form") << "@T3" << K::Invalid << 0 << 0 << false;
    QTest::newRow("number without width") << "@n" << K::Invalid << 0 << 0 << false;
    QTest::newRow("fill without width") << "@n_" << K::Invalid << 0 << 0 << false;
    QTest::newRow("zero width") << "@N0" << K::Invalid << 0 << 0 << false;
    QTest::newRow("point without places") << "@n12." << K::Invalid << 0 << 0 << false;
    QTest::newRow("junk after number") << "@n12x" << K::Invalid << 0 << 0 << false;
    QTest::newRow("string without width") << "@s" << K::Invalid << 0 << 0 << false;
    QTest::newRow("string of width 0") << "@s0" << K::Invalid << 0 << 0 << false;
}

void TestPicture::shape() {
    QFETCH(QString, code);
    QFETCH(Picture::Kind, kind);
    QFETCH(int, width);
    QFETCH(int, places);
    QFETCH(bool, blank);

    const Picture p(code, QLocale::c());
    QCOMPARE(p.kind(), kind);
    QCOMPARE(p.isValid(), kind != Picture::Kind::Invalid);
    // Width, places and the blank flag are only checked for valid pictures.
    if (kind == Picture::Kind::Invalid) return;
    QCOMPARE(p.width(), width);
    QCOMPARE(p.places(), places);
    QCOMPARE(p.blankWhenZero(), blank);
}

void TestPicture::formatDate_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected");

    // D10 and d10b show year/month/day with zero-padded month and day. D4 spells out the month and
    // leaves the day unpadded. A date fills in the b picture because the date is not empty.
    QTest::newRow("D10") << "@D10" << QDate(2026, 12, 9) << "2026/12/09";
    QTest::newRow("d10 early") << "d10" << QDate(1801, 1, 1) << "1801/01/01";
    QTest::newRow("d10b with a date") << "@D10B" << QDate(2014, 3, 25) << "2014/03/25";
    QTest::newRow("D4") << "D4" << QDate(2026, 12, 9) << "December 9, 2026";
    QTest::newRow("D4 two-digit day") << "@d4" << QDate(2014, 3, 25) << "March 25, 2014";
    QTest::newRow("D4 leap day") << "D4" << QDate(2024, 2, 29) << "February 29, 2024";
    // A picture of another kind still formats a date, in the D10 layout.
    QTest::newRow("number picture shows the plain form") << "@n_12" << QDate(2026, 12, 9) << "2026/12/09";

    // An invalid QDate becomes the empty date, and every date form shows it as an empty string.
    QTest::newRow("empty D10") << "D10" << QDate() << "";
    QTest::newRow("empty d10b") << "d10b" << QDate() << "";
    QTest::newRow("empty D4") << "D4" << QDate() << "";
    QTest::newRow("empty D17") << "D17" << QDate() << "";
}

void TestPicture::formatDate() {
    QFETCH(QString, code);
    QFETCH(QDate, date);
    QFETCH(QString, expected);

    QCOMPARE(Picture(code, QLocale::c()).formatDate(Date::fromQDate(date)), expected);
}

void TestPicture::formatTime_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<qint64>("time");
    QTest::addColumn<QString>("expected");

    // A time of 0 shows empty. Set times use a 12-hour clock with AM or PM, an unpadded hour, and
    // no hundredths.
    QTest::newRow("no time") << "T6" << qint64(0) << "";
    QTest::newRow("midnight") << "@T6" << hms(0, 0, 0) << "12:00:00 AM";
    QTest::newRow("morning") << "T6" << hms(9, 7, 3) << "9:07:03 AM";
    QTest::newRow("noon") << "T6" << hms(12, 0, 0) << "12:00:00 PM";
    QTest::newRow("afternoon") << "t6" << hms(13, 5, 9) << "1:05:09 PM";
    QTest::newRow("hundredths dropped") << "T6" << hms(23, 59, 59, 99) << "11:59:59 PM";
    // hms(24, 0, 0) = 8640001 is past the last moment of a day. It shows empty, as a negative time
    // does.
    QTest::newRow("beyond a day") << "T6" << hms(24, 0, 0) << "";
    QTest::newRow("negative") << "T6" << qint64(-5) << "";
    QTest::newRow("no time in the short form") << "T7" << qint64(0) << "";
}

void TestPicture::formatTime() {
    QFETCH(QString, code);
    QFETCH(qint64, time);
    QFETCH(QString, expected);

    QCOMPARE(Picture(code, QLocale::c()).formatTime(time), expected);
}

// D17 and T7 follow the locale they are given.
void TestPicture::localeForms_data() {
    // dateWidth is compared with width(), not with the length of the shown date. For en_US,
    // "12/9/26" has 7 characters but the expected width is 8.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<int>("dateWidth");

    QTest::newRow("en_US") << "en_US" << "12/9/26" << "1:05 PM" << 8;
    QTest::newRow("de_DE") << "de_DE" << "09.12.26" << "13:05" << 8;
    QTest::newRow("en_ZA") << "en_ZA" << "2026/12/09" << "13:05" << 10;
}

void TestPicture::localeForms() {
    QFETCH(QString, locale);
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(int, dateWidth);

    const QLocale l(locale);
    const Picture d17(QStringLiteral("@D17"), l);
    const Picture t7(QStringLiteral("@T7"), l);
    QCOMPARE(d17.formatDate(Date::fromYmd(2026, 12, 9)), date);
    QCOMPARE(d17.width(), dateWidth);
    QCOMPARE(t7.formatTime(hms(13, 5, 9)), time);
    // The T7 width must equal the length of 22:59:59 as shown: 8 for en_US "10:59 PM", 5 for de_DE
    // "22:59". So a two-digit hour sets the width.
    QCOMPARE(t7.width(), int(t7.formatTime(hms(22, 59, 59)).size()));
}

void TestPicture::formatNumber_data() {
    QTest::addColumn<QString>("code");
    // scaled is an integer with scale digits after the point. For example, 125050 with scale 2 is
    // 1250.50.
    QTest::addColumn<qint64>("scaled");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("expected");

    QTest::newRow("blank fill, no grouping") << "@n_12" << qint64(1234567) << 0 << "     1234567";
    // With no fill mark the number is grouped with commas and padded with blanks. For example,
    // 130000 at scale 2 becomes "1,300.00", 8 characters, with 4 blanks in front to reach width
    // 12. An underscore pads the same way without grouping.
    QTest::newRow("grouped") << "@N12" << qint64(1234567) << 0 << "   1,234,567";
    QTest::newRow("grouped amount") << "N12.2" << qint64(130000) << 2 << "    1,300.00";
    QTest::newRow("grouped, three digits") << "N12.2" << qint64(99999) << 2 << "      999.99";
    QTest::newRow("amount") << "N_12.2" << qint64(125050) << 2 << "     1250.50";
    QTest::newRow("zero amount") << "N_12.2" << qint64(0) << 2 << "        0.00";
    // The - mark gives a grouped, signed number. A negative value still keeps its minus under
    // other marks, and a zero fill puts the minus before the zeros.
    QTest::newRow("signed negative") << "n-14.2" << qint64(-123456) << 2 << "     -1,234.56";
    QTest::newRow("signed positive") << "n-14.2" << qint64(123456) << 2 << "      1,234.56";
    QTest::newRow("minus kept without sign flag") << "N_12.2" << qint64(-5) << 2 << "       -0.05";
    QTest::newRow("zero fill") << "@N07" << qint64(42) << 0 << "0000042";
    QTest::newRow("zero fill, twelve") << "N012" << qint64(42) << 0 << "000000000042";
    QTest::newRow("zero fill, negative") << "@N07" << qint64(-42) << 0 << "-000042";
    QTest::newRow("n02 one digit") << "n02" << qint64(5) << 0 << "05";
    QTest::newRow("n02 two digits") << "n02" << qint64(12) << 0 << "12";
    QTest::newRow("asterisk fill") << "n*12" << qint64(1234) << 0 << "********1234";
    // A value wider than the picture is shown in full. It is not cut or replaced.
    QTest::newRow("too wide shown in full") << "@n_6" << qint64(1234567) << 0 << "1234567";
    QTest::newRow("too wide zero fill") << "n02" << qint64(123) << 0 << "123";
    QTest::newRow("too wide grouped") << "N_4.2" << qint64(123456) << 2 << "1234.56";
    // Blank-when-zero gives an empty string for zero only. A value of 0.01 is still shown in full.
    QTest::newRow("blank when zero") << "@n13b" << qint64(0) << 0 << "";
    QTest::newRow("blank when zero amount") << "N_12.2b" << qint64(0) << 2 << "";
    QTest::newRow("blank picture, non-zero") << "N_12.2b" << qint64(1) << 2 << "        0.01";
    QTest::newRow("signed blank when zero") << "n-14.2b" << qint64(0) << 2 << "";
    // Places missing from the value are filled with zeros: 5 at scale 0 becomes "5.00".
    QTest::newRow("whole value into places") << "N_8.2" << qint64(5) << 0 << "    5.00";
    // Extra places round half away from zero. 12.345 becomes 12.35 and -12.345 becomes -12.35.
    // -0.004 becomes 0.00 with no minus, and counts as zero for the b flag.
    QTest::newRow("rounds half up") << "N_8.2" << qint64(12345) << 3 << "   12.35";
    QTest::newRow("rounds down") << "N_8.2" << qint64(12344) << 3 << "   12.34";
    QTest::newRow("rounds negative away from zero") << "n-8.2" << qint64(-12345) << 3 << "  -12.35";
    QTest::newRow("rounds to zero, no minus") << "n-8.2" << qint64(-4) << 3 << "    0.00";
    QTest::newRow("rounds to zero, blank") << "n-8.2b" << qint64(-4) << 3 << "";
    // 25 at scale 1 is 2.5, which rounds up to 3 with no places shown.
    QTest::newRow("rounds to whole") << "N_6" << qint64(25) << 1 << "     3";
    // The extreme qint64 values must format without overflow. The minimum at scale 2 is 21
    // characters, so 3 blanks are added to reach width 24. The maximum grouped is 19 digits plus 6
    // commas, 25 characters, so 5 blanks reach width 30.
    QTest::newRow("most negative") << "N_24.2" << std::numeric_limits<qint64>::min() << 2 << "   -92233720368547758.08";
    QTest::newRow("largest, grouped") << "N30" << std::numeric_limits<qint64>::max() << 0 << "     9,223,372,036,854,775,807";
    // A non-number picture gives the plain value: no padding and no grouping.
    QTest::newRow("non-number picture is plain") << "s5" << qint64(-123456) << 2 << "-1234.56";
}

void TestPicture::formatNumber() {
    QFETCH(QString, code);
    QFETCH(qint64, scaled);
    QFETCH(int, scale);
    QFETCH(QString, expected);

    const Picture p(code, QLocale::c());
    QCOMPARE(p.formatNumber(scaled, scale), expected);
    // Rows at scale 0 also check formatInt, and rows at scale 2 also check formatMoney with the
    // same amount in cents. Rows at scales 1 and 3 check formatNumber only.
    if (scale == 0) QCOMPARE(p.formatInt(scaled), expected);
    if (scale == 2) QCOMPARE(p.formatMoney(Money::fromCents(scaled)), expected);
}

void TestPicture::formatText_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // A string picture cuts text to its width but never pads shorter text.
    QTest::newRow("cut") << "@s5" << "Hello world" << "Hello";
    QTest::newRow("shorter left unpadded") << "@S40" << "St Mary" << "St Mary";
    QTest::newRow("exact") << "s1" << "*" << "*";
    QTest::newRow("empty") << "s9" << "" << "";
    // The cut to three keeps "Zoë" whole, so the ë is not split.
    QTest::newRow("cut keeps characters whole") << "s3" << QString::fromUtf8("Zoë Ann") << QString::fromUtf8("Zoë");
    // Pictures of other kinds return the text unchanged.
    QTest::newRow("non-string picture keeps all") << "D10" << "Hello world" << "Hello world";
}

void TestPicture::formatText() {
    QFETCH(QString, code);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    QCOMPARE(Picture(code, QLocale::c()).formatText(text), expected);
}

void TestPicture::parseDate_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QDate>("date");  // an invalid QDate stands for the empty date

    const QDate dec9(2026, 12, 9);
    // D10 accepts dashes, points, blanks or no separators at all. Month and day may have one digit
    // when separators are present. Blanks around the date are ignored.
    QTest::newRow("own form") << "@D10" << "2026/12/09" << true << dec9;
    QTest::newRow("without separators") << "d10" << "20261209" << true << dec9;
    QTest::newRow("blanks between") << "d10" << "2026 12 09" << true << dec9;
    QTest::newRow("dashes, short day") << "d10" << "2026-12-9" << true << dec9;
    QTest::newRow("points, short month") << "d10" << "2014.3.25" << true << QDate(2014, 3, 25);
    QTest::newRow("surrounding blanks") << "d10" << "  2026/12/09 " << true << dec9;
    QTest::newRow("leap day") << "d10" << "20240229" << true << QDate(2024, 2, 29);
    // 1800/12/29 is the earliest date accepted. The day before is refused.
    QTest::newRow("first day of the count") << "d10" << "1800/12/29" << true << QDate(1800, 12, 29);
    // Empty or blank input gives a value, the empty date, not a refusal.
    QTest::newRow("empty") << "d10" << "" << true << QDate();
    QTest::newRow("blanks only") << "d10b" << "   " << true << QDate();
    QTest::newRow("D4 own form") << "D4" << "December 9, 2026" << true << dec9;
    // D4 also accepts the eight-digit year-month-day form.
    QTest::newRow("D4 takes yyyymmdd") << "D4" << "20261209" << true << dec9;
    QTest::newRow("D17 own form") << "D17" << "9 Dec 2026" << true << dec9;

    QTest::newRow("no leap day in 2023") << "d10" << "20230229" << false << QDate();
    QTest::newRow("30 February") << "d10" << "2026/02/30" << false << QDate();
    QTest::newRow("month 13") << "d10" << "2026/13/01" << false << QDate();
    QTest::newRow("day 0") << "d10" << "2026/12/00" << false << QDate();
    QTest::newRow("day 0 of the count") << "d10" << "1800/12/28" << false << QDate();
    // D10 refuses a two-digit year. It needs exactly eight digits when written without separators.
    QTest::newRow("two-digit year") << "d10" << "26/12/09" << false << QDate();
    QTest::newRow("seven digits") << "d10" << "2026129" << false << QDate();
    QTest::newRow("nine digits") << "d10" << "202612091" << false << QDate();
    QTest::newRow("trailing junk") << "d10" << "2026/12/09x" << false << QDate();
    QTest::newRow("words") << "d10" << "tomorrow" << false << QDate();
    // D10 does not accept the spelled-out D4 form.
    QTest::newRow("long form under D10") << "D10" << "December 9, 2026" << false << QDate();
    QTest::newRow("D4 bad day") << "D4" << "February 30, 2026" << false << QDate();
}

void TestPicture::parseDate() {
    QFETCH(QString, code);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QDate, date);

    // nullopt means the text was refused. The empty date comes back as a value that holds an
    // invalid QDate.
    const std::optional<Date> d = Picture(code, QLocale::c()).parseDate(text);
    QCOMPARE(d.has_value(), valid);
    if (valid) QCOMPARE(d->toQDate(), date);
}

void TestPicture::parseTime_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("time");

    // T6 reads back its own 12-hour form, a lower-case marker with no blank before it, and 24-hour
    // times with or without seconds. Empty text gives 0.
    QTest::newRow("own form") << "T6" << "1:05:09 PM" << true << hms(13, 5, 9);
    QTest::newRow("midnight") << "T6" << "12:00:00 AM" << true << hms(0, 0, 0);
    QTest::newRow("noon") << "T6" << "12:00:00 PM" << true << hms(12, 0, 0);
    QTest::newRow("lower case marker, no blank") << "T6" << "9:30am" << true << hms(9, 30, 0);
    QTest::newRow("24-hour") << "T6" << "13:05" << true << hms(13, 5, 0);
    QTest::newRow("24-hour with seconds") << "T6" << "23:59:59" << true << hms(23, 59, 59);
    QTest::newRow("empty") << "T6" << "" << true << qint64(0);
    QTest::newRow("T7 own form") << "T7" << "13:05:09" << true << hms(13, 5, 9);

    // An hour outside 0..23, a minute of 60, an AM/PM marker on hour 0 or 13, and a missing minute
    // part are each refused.
    QTest::newRow("hour 24") << "T6" << "24:00" << false << qint64(0);
    QTest::newRow("minute 60") << "T6" << "12:60" << false << qint64(0);
    QTest::newRow("marker on a 24-hour time") << "T6" << "13:00 PM" << false << qint64(0);
    QTest::newRow("hour 0 with marker") << "T6" << "0:30 AM" << false << qint64(0);
    QTest::newRow("no minutes") << "T6" << "13" << false << qint64(0);
    QTest::newRow("words") << "T6" << "noon" << false << qint64(0);
}

void TestPicture::parseTime() {
    QFETCH(QString, code);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint64, time);

    const std::optional<qint64> t = Picture(code, QLocale::c()).parseTime(text);
    QCOMPARE(t.has_value(), valid);
    if (valid) QCOMPARE(*t, time);
}

void TestPicture::parseMoney_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("cents");

    // Grouping commas and leading padding are accepted back, and one decimal is filled out to
    // cents. Empty text gives zero.
    QTest::newRow("grouped") << "N_12.2" << "1,234.56" << true << qint64(123456);
    QTest::newRow("as shown, padded") << "N12.2" << "    1,300.00" << true << qint64(130000);
    QTest::newRow("one decimal") << "N_12.2" << "1234.5" << true << qint64(123450);
    QTest::newRow("empty is zero") << "N_12.2b" << "" << true << qint64(0);
    // A minus, leading or trailing, is only accepted when the picture is signed.
    QTest::newRow("negative where signed") << "n-14.2" << "-5" << true << qint64(-500);
    QTest::newRow("negative refused without sign") << "N_12.2" << "-5" << false << qint64(0);
    QTest::newRow("trailing minus refused without sign") << "N_12.2" << "5.00-" << false << qint64(0);
    // More decimals than the picture's places are refused, not rounded.
    QTest::newRow("three decimals") << "N_12.2" << "12.345" << false << qint64(0);
    QTest::newRow("junk") << "N_12.2" << "12,3x" << false << qint64(0);
    // The picture's width is the most it can show: a wider amount is refused, not stored.
    QTest::newRow("widest that fits") << "N_12.2" << "999999999.99" << true << qint64(99999999999);
    QTest::newRow("one digit too many") << "N_12.2" << "1000000000.00" << false << qint64(0);
    QTest::newRow("grouped widest") << "n-15.2" << "-999,999,999.99" << true << qint64(-99999999999);
    QTest::newRow("grouped too wide") << "n-15.2" << "9999999999999999.99" << false << qint64(0);
    // Under the C locale only the point separates decimals. A comma before two digits is refused.
    QTest::newRow("decimal comma refused") << "N_12.2" << "1234,56" << false << qint64(0);
}

void TestPicture::parseMoney() {
    QFETCH(QString, code);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint64, cents);

    const std::optional<Money> m = Picture(code, QLocale::c()).parseMoney(text);
    QCOMPARE(m.has_value(), valid);
    if (valid) QCOMPARE(m->cents(), cents);
}

void TestPicture::parseInt_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("value");

    // Each fill mark's padding is accepted back: blanks, zeros and asterisks.
    QTest::newRow("plain") << "@N_12" << "42" << true << qint64(42);
    QTest::newRow("grouped") << "@N12" << "   1,234" << true << qint64(1234);
    QTest::newRow("zero filled") << "N012" << "000000000042" << true << qint64(42);
    QTest::newRow("asterisk filled") << "n*12" << "********1234" << true << qint64(1234);
    QTest::newRow("empty is zero") << "@N_12" << "" << true << qint64(0);
    QTest::newRow("negative where signed") << "@n-7" << "-3" << true << qint64(-3);
    // Eighteen nines fit in a qint64. Twenty nines go past its maximum of 9223372036854775807, so
    // they are refused even though they fit width 20.
    QTest::newRow("eighteen digits") << "@N_20" << "999999999999999999" << true << qint64(999999999999999999);

    QTest::newRow("negative refused without sign") << "@N_12" << "-3" << false << qint64(0);
    QTest::newRow("fraction") << "@N_12" << "12.5" << false << qint64(0);
    QTest::newRow("trailing point") << "@N_12" << "12." << false << qint64(0);
    QTest::newRow("letters") << "@N_12" << "4x" << false << qint64(0);
    // A plus sign and a lone minus are refused even under a signed picture.
    QTest::newRow("plus sign") << "@n-7" << "+3" << false << qint64(0);
    QTest::newRow("minus alone") << "@n-7" << "-" << false << qint64(0);
    QTest::newRow("too many digits") << "@N_20" << "99999999999999999999" << false << qint64(0);
    // Only ASCII digits count. These Arabic-Indic digits are refused.
    QTest::newRow("non-ASCII digits") << "@N_12" << QString::fromUtf8("\u0661\u0662") << false << qint64(0);
}

void TestPicture::parseInt() {
    QFETCH(QString, code);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint64, value);

    const std::optional<qint64> v = Picture(code, QLocale::c()).parseInt(text);
    QCOMPARE(v.has_value(), valid);
    if (valid) QCOMPARE(*v, value);
}

// What a picture shows, typed back, gives the same date; a two-digit year lands in 1950..2049.
void TestPicture::datesReadBackAsShown_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("locale");

    QTest::newRow("D10") << "D10" << "C";
    QTest::newRow("d10b") << "d10b" << "C";
    QTest::newRow("D4") << "D4" << "C";
    QTest::newRow("D17 C") << "D17" << "C";
    QTest::newRow("D17 en_US") << "D17" << "en_US";
    QTest::newRow("D17 de_DE") << "D17" << "de_DE";
    QTest::newRow("D17 en_ZA") << "D17" << "en_ZA";
}

void TestPicture::datesReadBackAsShown() {
    QFETCH(QString, code);
    QFETCH(QString, locale);

    const Picture p(code, QLocale(locale));
    // The dates include 1950-01-01 and 2049-12-31, the two ends of the two-digit-year window. So
    // the D17 forms that show a two-digit year, such as en_US "12/9/26", must read back into the
    // right century. 2024-02-29 covers a leap day.
    const QList<QDate> dates{QDate(1950, 1, 1), QDate(1969, 7, 20), QDate(1999, 12, 31), QDate(2024, 2, 29), QDate(2026, 12, 9), QDate(2049, 12, 31)};
    for (const QDate& q : dates) {
        const Date d = Date::fromQDate(q);
        const std::optional<Date> back = p.parseDate(p.formatDate(d));
        QVERIFY2(back.has_value(), qPrintable(p.formatDate(d)));
        QCOMPARE(back->toQDate(), q);
    }
}

void TestPicture::timesReadBackAsShown_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("step");  // seconds; the short forms show minutes only

    QTest::newRow("T6") << "T6" << "C" << 1;
    QTest::newRow("T7 en_US") << "T7" << "en_US" << 60;
    QTest::newRow("T7 de_DE") << "T7" << "de_DE" << 60;
}

void TestPicture::timesReadBackAsShown() {
    QFETCH(QString, code);
    QFETCH(QString, locale);
    QFETCH(int, step);

    const Picture p(code, QLocale(locale));
    // Walks through every second of a day for T6 (86400 times) or every minute for T7 (1440
    // times), since T7 shows no seconds.
    for (int s = 0; s < 24 * 60 * 60; s += step) {
        // The same encoding as hms with no hundredths: s*100 + 1.
        const qint64 t = qint64(s) * 100 + 1;
        const std::optional<qint64> back = p.parseTime(p.formatTime(t));
        // The comparison with an optional fails on a refusal (nullopt) as well as on a wrong time.
        if (back != t) QFAIL(qPrintable(QStringLiteral("%1 read back wrongly").arg(p.formatTime(t))));
    }
}

QTEST_APPLESS_MAIN(TestPicture)
#include "tst_picture.moc"
