/*
 * Tests the command-line CSV export of the six birthday and anniversary lists. Each test builds a
 * fresh TestData database and puts the same six parishioners into it through parish(). It then
 * runs the command line through CliRun and checks the exit code, the output, the file written and
 * the BIRTDAYS table afterwards. exportsEachList is driven by rows of procedure, options, expected
 * header and expected surnames in file order. monthListFileMatchesGolden compares one whole file
 * byte for byte. refusals expects exit code 2, a prefixed error line and no rows left behind.
 */
#include "CliRun.h"
#include "TableRows.h"
#include "TestData.h"
#include "TestServer.h"
#include "registers/ParishionerDerived.h"
#include <QtTest>

// "vesperon-cli export-csv" over the six birthday and anniversary lists: the fill runs first
// (today from --today, the month from --month), the file is the list's own, and the work table
// is empty afterwards, whether the export worked or was refused.
class TestBirthdaysCli : public QObject {
    Q_OBJECT
private slots:
    void exportsEachList_data();
    void exportsEachList();
    void monthListFileMatchesGolden();
    void refusals_data();
    void refusals();

private:
    static void parish(Database& db);
};

void TestBirthdaysCli::parish(Database& db) {
    // A day of 0 with an empty month gives a parishioner no date. Dube has neither date, and Fox
    // has no wedding date. The expected lists show that such undated rows come first in the "all"
    // lists.
    struct P { const char* surname; int bornDay; const char* bornMonth; int wedDay; const char* wedMonth; bool inactive; };
    // The dates are chosen to test the edges. Baker and Fox are born on 29 Feb. Baker also married
    // on 29 Feb. Cole's dates are 1 Mar, the day after a leap day. Evans falls mid-February, which
    // gives the February lists a second entry to order against the 29th.
    const P people[] = {{"Adams", 7, "Dec", 3, "Feb", false}, {"Baker", 29, "Feb", 29, "Feb", false}, {"Cole", 1, "Mar", 1, "Mar", true},
                        {"Dube", 0, "", 0, "", false},        {"Evans", 15, "Feb", 14, "Feb", false}, {"Fox", 29, "Feb", 0, "", true}};
    for (const P& p : people) {
        Record r(TableId::PARISHN);
        r.set(PAR::Surname, p.surname);
        r.set(PAR::FirstName, "Pat");
        r.set(PAR::BORNDAY, qint64(p.bornDay));
        r.set(PAR::BORNMONTH, p.bornMonth);
        r.set(PAR::WEDANNDAY, qint64(p.wedDay));
        r.set(PAR::WEDANNMONTH, p.wedMonth);
        r.set(PAR::TelNumber, "021 555 0199");
        r.set(PAR::EmailAddress, QString::fromLatin1(p.surname).toLower() + QStringLiteral("@parish.example"));
        // Only Cole and Fox set the Inactive field. The expected rows show that the today lists
        // still include them (Fox on the leap day, Cole on 1 Mar). The month lists and the all
        // lists leave them out.
        if (p.inactive) r.set(PAR::Inactive, ">");
        // apply runs on the finished record, so whatever it derives sees every field set above
        // before the insert.
        ParishionerDerived::apply(r);
        QVERIFY(db.insert(r).ok());
    }
}

void TestBirthdaysCli::exportsEachList_data() {
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QStringList>("surnames");

    // One header is shared by the three anniversary rows. Only the birthday lists vary their
    // column order.
    const QString anniversaries = QStringLiteral(R"("BDS:Surname","BDS:FirstName","BDS:TelNumber","BDS:CellNumber","BDS:EmailAddress","BDS:AnniverString")");
    // On 2024/02/29 both 29 Feb birthdays are due. Fox is listed although inactive, and the file
    // keeps the order Baker, Fox.
    QTest::newRow("today's birthdays on a leap day") << "DisplayTodaysBirthDays" << QStringList{"--today", "2024/02/29"}
        << R"("BDS:Surname","BDS:FirstName","BDS:TelNumber","BDS:CellNumber","BDS:EmailAddress","BDS:BornString")" << QStringList{"Baker", "Fox"};
    // In a common year nobody is listed on 28 Feb. A 29 Feb birthday is not moved to the 28th.
    QTest::newRow("today's birthdays on 28 Feb of a common year") << "DisplayTodaysBirthDays" << QStringList{"--today", "2023/02/28"}
        << R"("BDS:Surname","BDS:FirstName","BDS:TelNumber","BDS:CellNumber","BDS:EmailAddress","BDS:BornString")" << QStringList{};
    // The month is given in lower case here and as "Feb" in the anniversary row, so both spellings
    // must be accepted. This list puts BornString first, which is why the surname is read from
    // column 1 below. Evans (15 Feb) comes before Baker (29 Feb).
    QTest::newRow("a month's birthdays") << "BirtDaysAfterSelection" << QStringList{"--month", "feb"}
        << R"("BDS:BornString","BDS:Surname","BDS:FirstName","BDS:TelNumber","BDS:CellNumber","BDS:EmailAddress")" << QStringList{"Evans", "Baker"};
    QTest::newRow("a month without birthdays") << "BirtDaysAfterSelection" << QStringList{"--month", "Jun"}
        << R"("BDS:BornString","BDS:Surname","BDS:FirstName","BDS:TelNumber","BDS:CellNumber","BDS:EmailAddress")" << QStringList{};
    // The entries are ordered by date with the undated Dube first: Dube, Evans 15 Feb, Baker 29
    // Feb, Adams 7 Dec. Inactive Fox is missing although he shares Baker's date.
    QTest::newRow("all birthdays") << "DisplayAllBirthDays" << QStringList{}
        << R"("BDS:Surname","BDS:FirstName","BDS:BornString","BDS:TelNumber","BDS:CellNumber","BDS:EmailAddress")"
        << QStringList{"Dube", "Evans", "Baker", "Adams"};
    // Cole is inactive but still appears on the day of his anniversary, 1 Mar.
    QTest::newRow("today's anniversaries") << "DisplayTodaysAnniversaries" << QStringList{"--today", "2024/03/01"} << anniversaries
                                           << QStringList{"Cole"};
    // The February anniversaries in date order are Adams on the 3rd, Evans on the 14th and Baker
    // on the 29th.
    QTest::newRow("a month's anniversaries") << "AnniversariesAfterSelection" << QStringList{"--month", "Feb"} << anniversaries
                                             << QStringList{"Adams", "Evans", "Baker"};
    QTest::newRow("all anniversaries") << "DisplayAllAnniversaries" << QStringList{} << anniversaries << QStringList{"Dube", "Adams", "Evans", "Baker"};
}

void TestBirthdaysCli::exportsEachList() {
    QFETCH(QString, procedure);
    QFETCH(QStringList, options);
    QFETCH(QString, header);
    QFETCH(QStringList, surnames);
    TestData data;
    parish(data.db());
    const QString file = data.folder() + QStringLiteral("/list.csv");
    // The common data arguments come first, then the subcommand and list name, then the row's
    // options, and the output path last.
    const CliRun r = CliRun::run(data.cliArgs() + QStringList{"export-csv", procedure} + options + QStringList{"--out", file});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QString());
    // The count in the summary must match the expected rows. For example, the leap-day row must
    // print "2 Records Exported to" followed by the path, and the empty rows must print 0.
    QCOMPARE(r.out.trimmed(), QStringLiteral("%1 Records Exported to %2").arg(surnames.size()).arg(file));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Records end in CRLF. Empty parts are skipped so the final terminator adds no blank row, and
    // a list with no entries yields just the header.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The header line is checked even when the list is empty.
    QCOMPARE(lines.value(0), header);
    // Only the month birthday list puts the surname second; every other list has it first.
    const int surnameColumn = procedure == QLatin1String("BirtDaysAfterSelection") ? 1 : 0;
    QStringList got;
    // The quotes and padding are stripped from the surname cell, so a cell holding "Baker" in
    // quotes compares as Baker.
    for (qsizetype i = 1; i < lines.size(); ++i) got << lines[i].split(QLatin1Char(',')).value(surnameColumn).remove(QLatin1Char('"')).trimmed();
    QCOMPARE(got, surnames);
    // The work table must be empty once the export has finished.
    QCOMPARE(tableRows(data.db(), TableId::BIRTDAYS), qint64(0));
    // No fill run may stay registered after the export.
    QCOMPARE(registeredRuns(data.db()), qint64(0));
}

// A whole file, padding and all, against a checked-in copy. VESPERON_UPDATE_GOLDEN=1 rewrites it.
void TestBirthdaysCli::monthListFileMatchesGolden() {
    TestData data;
    parish(data.db());
    // This file name is the one the program gives this list.
    const QString file = data.folder() + QStringLiteral("/BirtdaysByMonth.CSV");
    QCOMPARE(CliRun::run(data.cliArgs() + QStringList{"export-csv", "BirtDaysAfterSelection", "--month", "Feb", "--out", file}).code, 0);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray got = f.readAll();
    // The path to the checked-in copy is fixed when the test is compiled, from
    // VESPERON_TEST_SOURCE_DIR.
    const QString path = QStringLiteral(VESPERON_TEST_SOURCE_DIR "/greetings/golden/birthdays_feb.csv");
    QFile golden(path);
    // When the variable is set to a non-zero number, the new output replaces the golden copy and
    // the test returns before comparing, so an updating run always passes.
    if (qEnvironmentVariableIntValue("VESPERON_UPDATE_GOLDEN")) {
        QVERIFY(golden.open(QIODevice::WriteOnly));
        golden.write(got);
        return;
    }
    // The message names the golden path, so a missing copy shows where it was expected.
    QVERIFY2(golden.open(QIODevice::ReadOnly), qPrintable(path));
    QCOMPARE(got, golden.readAll());
}

void TestBirthdaysCli::refusals_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("says");
    // The month names appear in the expected messages exactly as this comma-separated list.
    const QString months = QStringLiteral("Jan, Feb, Mar, Apr, May, Jun, Jul, Aug, Sep, Oct, Nov, Dec");
    // A month list without --month is refused before anything is filled.
    QTest::newRow("month list without a month") << QStringList{"export-csv", "BirtDaysAfterSelection", "--out", "x.csv"}
                                                << "BirtDaysAfterSelection needs --month with one of " + months;
    // "Febr" is not taken as a prefix of Feb; only the listed names are accepted.
    QTest::newRow("no such month") << QStringList{"export-csv", "AnniversariesAfterSelection", "--month", "Febr", "--out", "x.csv"}
                                   << "--month is one of " + months + ", not \"Febr\"";
    // The reverse case: a list of all entries refuses a month.
    QTest::newRow("month for a list of all") << QStringList{"export-csv", "DisplayAllBirthDays", "--month", "Feb", "--out", "x.csv"}
                                             << "DisplayAllBirthDays takes no --month";
}

void TestBirthdaysCli::refusals() {
    QFETCH(QStringList, args);
    QFETCH(QString, says);
    TestData data;
    parish(data.db());
    const CliRun r = CliRun::run(data.cliArgs() + args);
    // Exit code 2 marks a refused command, as distinct from the 0 of a finished export.
    QCOMPARE(r.code, 2);
    // Each refusal is a single line on stderr, prefixed with the program name and a colon.
    QCOMPARE(r.err.trimmed(), QStringLiteral("vesperon-cli: ") + says);
    // Even a refused run leaves the work table empty.
    QCOMPARE(tableRows(data.db(), TableId::BIRTDAYS), qint64(0));
}

VESPERON_TEST_BOTH_ENGINES(TestBirthdaysCli)
#include "tst_birthdays_cli.moc"
