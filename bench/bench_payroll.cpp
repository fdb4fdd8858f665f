// Two payroll runs at full size.
//  1. The monthly pledge auto-enter over 1,000,000 parishioners against one INSERT ... SELECT of
//     the same rows in the same run (goal: 1.5 or less). Each side runs twice, alternating, on
//     an emptied PLEDGE table; the best of each counts.
//  2. The salary summary by date range over 100,000 salary rows of 500 employees to PDF: pages
//     per second and the ratio to a bare QPdfWriter loop drawing the same pages (goal: 2 or less),
//     best of three each.
// Arguments: parishioners, salary rows (defaults 1000000 and 100000).
#include "core/Globals.h"
#include "core/GroupTotals.h"
#include "finance/PledgeRules.h"
#include "finance/SalaryArithmetic.h"
#include "report/PdfOutput.h"
#include "report/ReportProcess.h"
#include "reports/Scrivel.h"
#include "ReportBench.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using namespace Report;

namespace {

int kParishioners = 1000000;
int kSalaries = 100000;
const int kEmployees = 500;

void check(const Status& st, const char* what) {
    if (!st.ok()) qFatal("%s: %s", what, qPrintable(st.message()));
}

void seedParishioners(Database& db) {
    Transaction tx(db);
    for (int i = 1; i <= kParishioners; ++i) {
        Record p(TableId::PARISHN);
        p.set(PAR::Number, qint64(i));
        p.set(PAR::Surname, QStringLiteral("Surname%1").arg(i % 9973));
        p.set(PAR::FirstName, QStringLiteral("Name%1").arg(i % 613));
        p.set(PAR::PLEDGE, Money::fromCents((i % 50) * 1000));
        p.set(PAR::METHOD, i % 3 ? QStringLiteral("Cash") : QStringLiteral("Debit Order"));
        check(db.insert(p), "seed parishioners");
    }
    check(tx.commit(), "seed parishioners");
}

void seedSalaries(Database& db) {
    Transaction tx(db);
    for (int e = 1; e <= kEmployees; ++e) {
        Record s(TableId::STAFF);
        s.set(STA::Surname, QStringLiteral("Employee%1").arg(e));
        s.set(STA::Names, QStringLiteral("Names%1").arg(e % 37));
        check(db.insert(s), "seed staff");
    }
    const Date first = Date::fromYmd(2010, 1, 25);
    for (int i = 0; i < kSalaries; ++i) {
        Record r(TableId::SALARIES);
        // Numbered here: the storage layer's next number reads the largest so far, and this
        // field has no key to find it by.
        r.set(SAL::UniqueField, qint64(i + 1));
        r.set(SAL::NUMBER, qint64(i % kEmployees + 1));
        r.set(SAL::Date, first.addDays(30 * (i / kEmployees)));
        r.set(SAL::SALARY, Money::fromCents(500000 + (i % 977) * 100));
        r.set(SAL::ALLOWANCES, Money::fromCents(i % 4 ? 0 : 25000));
        r.set(SAL::INSURANCE, Money::fromCents(10000));
        r.set(SAL::TAX, Money::fromCents((i % 7) * 10000));
        SalaryArithmetic::work(r, Money::fromCents(14872));
        check(db.insert(r), "seed salaries");
    }
    check(tx.commit(), "seed salaries");
}

void emptyPledges(Database& db) { check(db.exec(QStringLiteral("DELETE FROM PLEDGE")), "empty PLEDGE"); }

double timeAutoEnter(Database& db, Date day) {
    emptyPledges(db);
    QElapsedTimer t;
    t.start();
    const PledgeRules::Outcome r = PledgeRules::run(db, day);
    check(r.status, "auto enter");
    if (r.written != kParishioners) qFatal("auto enter wrote %lld rows", r.written);
    return t.elapsed() / 1000.0;
}

// The same rows in one statement, as a hand-written SQL script would add them.
double timeInsertSelect(Database& db, Date day) {
    emptyPledges(db);
    QElapsedTimer t;
    t.start();
    Transaction tx(db);
    check(tx.status(), "insert-select");
    check(db.exec(QStringLiteral("INSERT INTO PLEDGE (NUMBER, Date, Amount, _Version) SELECT Number, %1, PLEDGE, 1 FROM PARISHN").arg(day.serial())),
          "insert-select");
    check(tx.commit(), "insert-select");
    return t.elapsed() / 1000.0;
}

void pledgeRun(Database& db) {
    seedParishioners(db);
    const Date day = Date::fromYmd(2026, 11, 1);
    double autoBest = 1e9, sqlBest = 1e9;
    for (int round = 0; round < 2; ++round) {
        // Alternate who goes first, so neither always finds a warm cache.
        if (round % 2 == 0) {
            autoBest = std::min(autoBest, timeAutoEnter(db, day));
            sqlBest = std::min(sqlBest, timeInsertSelect(db, day));
        } else {
            sqlBest = std::min(sqlBest, timeInsertSelect(db, day));
            autoBest = std::min(autoBest, timeAutoEnter(db, day));
        }
    }
    std::printf("monthly pledges, %d parishioners\n", kParishioners);
    std::printf("  auto enter         %8.2f s  %10.0f rows/s\n", autoBest, kParishioners / autoBest);
    std::printf("  INSERT ... SELECT  %8.2f s  %10.0f rows/s\n", sqlBest, kParishioners / sqlBest);
    std::printf("  ratio              %8.2f    (goal <= 1.5) %s\n", autoBest / sqlBest, autoBest / sqlBest <= 1.5 ? "met" : "NOT MET");
    std::fflush(stdout);
    emptyPledges(db);
}

void salarySummary(Database& db, const QTemporaryDir& dir) {
    GLO_SET(PARISHNAME, QStringLiteral("St Anselm Parish"));
    GLO.StartDate = Date::fromYmd(2000, 1, 1);
    GLO.EndDate = Date::fromYmd(2099, 12, 31);
    const ReportDefinition definition = Registry::find(QStringLiteral("PrintSalarySummaryByDateRange"))->make({});
    PageCollector collected;
    check(ReportProcess::run(definition, db, collected), "salary summary");
    const int pages = int(collected.pages().size());
    auto report = [&] {
        QElapsedTimer t;
        t.start();
        PdfOutput out(dir.filePath(QStringLiteral("summary.pdf")));
        check(ReportProcess::run(definition, db, out), "salary summary");
        if (out.pages() != pages) qFatal("the PDF has %d pages, the page model %d", out.pages(), pages);
        return t.elapsed() / 1000.0;
    };
    auto bare = [&] { return Bench::bareLoop(collected.info(), collected.pages(), dir.filePath(QStringLiteral("bare.pdf"))); };
    // Best of three each, alternating, so neither side always finds a warm cache.
    double reportBest = 1e9, bareBest = 1e9;
    for (int round = 0; round < 3; ++round) {
        if (round % 2 == 0) {
            reportBest = std::min(reportBest, report());
            bareBest = std::min(bareBest, bare());
        } else {
            bareBest = std::min(bareBest, bare());
            reportBest = std::min(reportBest, report());
        }
    }
    // For scale: every salary row of the range read one by one, which the summary avoids by
    // reading one record of sums per employee.
    QElapsedTimer t;
    t.start();
    qint64 read = 0;
    check(Query(db, TableId::SALARIES).where(definition.filter).orderBy(*definition.key).forEach([&read](const Record&) { return ++read > 0; }),
          "reading salaries");
    const double reading = t.elapsed() / 1000.0;
    t.restart();
    qint64 groups = 0;
    GroupTotals sums(db, TableId::SALARIES);
    sums.where(definition.filter).groupBy(definition.totalsOnly->groupBy);
    for (const FieldRef& f : definition.totalsOnly->sums) sums.sum(f);
    check(sums.forEach([&groups](const Record&) { return ++groups > 0; }), "summing salaries");
    const double summing = t.elapsed() / 1000.0;
    std::printf("salary summary, %d salary rows of %d employees, %d pages\n", kSalaries, kEmployees, pages);
    std::printf("  report to PDF      %8.3f s  %8.1f pages/s\n", reportBest, pages / reportBest);
    std::printf("  bare QPdfWriter    %8.3f s  %8.1f pages/s\n", bareBest, pages / bareBest);
    std::printf("  ratio              %8.2f    (goal <= 2.0) %s\n", reportBest / bareBest, reportBest / bareBest <= 2.0 ? "met" : "NOT MET");
    std::printf("  every row read     %8.3f s  (%lld rows, no pages)\n", reading, read);
    std::printf("  sums per employee  %8.3f s  (%lld records, what the report reads)\n", summing, groups);
    std::printf("  peak memory        %8.1f MB\n", Bench::peakMb());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // 0 parishioners: the salary summary alone.
    if (argc > 1) kParishioners = atoi(argv[1]) == 0 ? 0 : std::max(1000, atoi(argv[1]));
    if (argc > 2) kSalaries = std::max(kEmployees, atoi(argv[2]));
    Scrivel::INIT(nullptr, nullptr);
    QTemporaryDir dir;
    Database& db = Bench::freshDatabase(dir);

    if (kParishioners > 0) pledgeRun(db);
    seedSalaries(db);
    salarySummary(db, dir);
    return 0;
}

