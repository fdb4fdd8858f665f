// The birthday and anniversary listings. They print the rows their list window put into the
// BIRTDAYS work table for its run (Procedures::Args "run").
#include "core/Clock.h"
#include "core/Picture.h"
#include "ReportParts.h"

namespace Reports {

namespace {
// Five contact columns starting at x. The email column takes what is left up to 8000: x 0 gives it
// 5350 to 8000 (width 2650), and x 500 gives it 5850 to 8000 (width 2150).
std::vector<Column> people(int x) {
    return {
        col(QStringLiteral("Surname"), BDS::Surname, QStringLiteral("@s20"), x, 1450),
        col(QStringLiteral("First Name"), BDS::FirstName, QStringLiteral("@s20"), x + 1500, 1450),
        col(QStringLiteral("Tel Number"), BDS::TelNumber, QStringLiteral("@s20"), x + 3000, 1300),
        col(QStringLiteral("Cell Number"), BDS::CellNumber, QStringLiteral("@s12"), x + 4350, 950),
        col(QStringLiteral("Email Address"), BDS::EmailAddress, QStringLiteral("@s80"), x + 5350, 8000 - x - 5350),
    };
}

// Every listing reads the BIRTDAYS rows of the run named in the arguments. The title lambda runs
// when the report opens, so a dated title shows the day of printing. Only today's birthdays pass
// runOn false; for the rest textPageLength is set to 0.
ReportDefinition birthdays(const QString& name, const Procedures::Args& a, const KeyRef& key, std::function<QString()> title,
                     std::vector<Column> columns, bool runOn) {
    ReportDefinition s = reportOn(name, TableId::BIRTDAYS, key);
    s.runId = a.value(Arg::run()).toLongLong();
    s.open = [title](Database&, ReportContext::Run& run) {
        run.strings[kTitle] = title();
        return Status();
    };
    if (runOn) s.layout.textPageLength = 0;
    listing(s.layout, str(kTitle), 0, columns);
    return s;
}

QString today(const QString& lead) { return lead + Picture(QStringLiteral("@D10")).formatDate(Clock::today()); }

// Takes the vector by value, so the caller's columns are untouched.
std::vector<Column> withAfter(std::vector<Column> c, Column extra) {
    c.push_back(std::move(extra));
    return c;
}

// A day column from 0 to 350, with the people moved to 500 so that it fits in front of them.
std::vector<Column> withDay(const FieldRef& day) {
    std::vector<Column> c = people(500);
    c.insert(c.begin(), num(QStringLiteral("Day:"), day, QStringLiteral("@n2"), 0, 350));
    return c;
}

// Shared shape of the all-year lists: the people, then the day-and-month text.
std::vector<Column> allYear(const QString& heading, const FieldRef& text) {
    std::vector<Column> c = people(0);
    // The email column narrows by 650, from 2650 to 2000, so it ends at 7350, where the
    // day-and-month text takes the last 650 up to 8000.
    c.back().w -= 650;
    return withAfter(c, col(heading, text, QStringLiteral("@s6"), 7350, 650));
}

ReportDefinition PrnTodaysBirthDays(const Procedures::Args& a) {
    return birthdays(QStringLiteral("PrnTodaysBirthDays"), a, BDS::KEY_SURNAME, [] { return today(QStringLiteral("BIRTH DAYS ON : ")); }, people(0), false);
}

ReportDefinition PrintAllBirthDays(const Procedures::Args& a) {
    return birthdays(QStringLiteral("PrintAllBirthDays"), a, BDS::KEY_SURNAME, [] { return QStringLiteral("ALL BIRTH DAYS"); },
                     allYear(QStringLiteral("Birth Day"), BDS::BornString), true);
}

ReportDefinition PrintBirthDaysAfterSelection(const Procedures::Args& a) {
    ReportDefinition s = birthdays(QStringLiteral("PrintBirthDaysAfterSelection"), a, BDS::KEY_BORNDAY,
                             [] { return monthHeading(QStringLiteral("BIRTHDAYS FOR THE MONTH OF : "), GLO.Month, Clock::today()); },
                             withDay(BDS::BORNDAY), true);
    // Rows come in day order from KEY_BORNDAY and are kept only when their month equals GLO.Month,
    // the same month the heading shows.
    s.filter = Cond::eq(BDS::BornMonth, GLO.Month);
    return s;
}

ReportDefinition PrintTodaysAnniversaries(const Procedures::Args& a) {
    return birthdays(QStringLiteral("PrintTodaysAnniversaries"), a, BDS::KEY_SURNAME, [] { return today(QStringLiteral("ANNIVERSARIES ON : ")); },
                     people(0), true);
}

ReportDefinition PrintAllAnniversaries(const Procedures::Args& a) {
    return birthdays(QStringLiteral("PrintAllAnniversaries"), a, BDS::KEY_SURNAME, [] { return QStringLiteral("ALL ANNIVERSARIES"); },
                     allYear(QStringLiteral("Anniversary"), BDS::AnniverString), true);
}

ReportDefinition PrintAnniversariesAfterSelection(const Procedures::Args& a) {
    ReportDefinition s = birthdays(QStringLiteral("PrintAnniversariesAfterSelection"), a, BDS::KEY_ANNIVDAY,
                             [] { return monthHeading(QStringLiteral("ANNIVERSARIES FOR THE MONTH OF : "), GLO.Month, Clock::today()); },
                             withDay(BDS::ANNIVERDAY), true);
    // Same shape as the birthday selection, on the anniversary day key and month.
    s.filter = Cond::eq(BDS::AnniverMonth, GLO.Month);
    return s;
}
}  // namespace

}  // namespace Reports

// Each report is registered with its parameter kind and a Fill; the two month selections share the
// all-year Fill and narrow it with their filters.
VESPERON_REPORT(PrnTodaysBirthDays, Report::NoParam, Report::Fill::TodaysBirthdays, Reports::PrnTodaysBirthDays)
VESPERON_REPORT(PrintAllBirthDays, Report::NoParam, Report::Fill::AllBirthdays, Reports::PrintAllBirthDays)
VESPERON_REPORT(PrintBirthDaysAfterSelection, Report::Month, Report::Fill::AllBirthdays, Reports::PrintBirthDaysAfterSelection)
VESPERON_REPORT(PrintTodaysAnniversaries, Report::NoParam, Report::Fill::TodaysAnniversaries, Reports::PrintTodaysAnniversaries)
VESPERON_REPORT(PrintAllAnniversaries, Report::NoParam, Report::Fill::AllAnniversaries, Reports::PrintAllAnniversaries)
VESPERON_REPORT(PrintAnniversariesAfterSelection, Report::Month, Report::Fill::AllAnniversaries, Reports::PrintAnniversariesAfterSelection)
