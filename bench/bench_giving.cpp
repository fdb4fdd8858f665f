// Giving statements for 10,000 donors over a year of 120,000 pledge rows, one PDF file each,
// through the same path the command line and the mail run take, against a bare QPdfWriter loop
// that draws the same pages into the same number of files. Prints the ratio (goal: 2 or less)
// and the peak memory after the first tenth of the donors and at the end (goal: flat).
#include "core/Globals.h"
#include "finance/Giving.h"
#include "report/ReportProcess.h"
#include "reports/GivingReports.h"
#include "reports/Scrivel.h"
#include "ReportBench.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>

using namespace Report;

namespace {

// Replaced by the first argument, which is held to at least 100, so a non-numeric argument gives
// 100 donors.
int kDonors = 10000;
// Twelve pledges per donor gives the 120,000 pledge rows of the default run.
constexpr int kGiftsEach = 12;

// Writes every parishioner and pledge in one transaction; any failed insert stops the run.
void seed(Database& db) {
    Transaction tx(db);
    static const char* const modes[] = {"Debit Order", "Cash", "EFT", "Envelope"};
    for (int i = 1; i <= kDonors; ++i) {
        Record p(TableId::PARISHN);
        p.set(PAR::Number, qint64(i));
        p.set(PAR::Surname, QStringLiteral("Surname%1").arg(i % 9973));
        p.set(PAR::FirstName, QStringLiteral("Name%1").arg(i % 613));
        p.set(PAR::HomeAddress1, QStringLiteral("%1 Church Street").arg(i % 400 + 1));
        p.set(PAR::Town, QStringLiteral("Durban"));
        p.set(PAR::PCode, QStringLiteral("4001"));
        if (const Status st = db.insert(p); !st.ok()) qFatal("seed: %s", qPrintable(st.message()));
        for (int m = 0; m < kGiftsEach; ++m) {
            Record g(TableId::PLEDGE);
            g.set(PLE::NUMBER, qint64(i));
            // Month (m+2)%12+1 puts m=0..9 in March to December 2026 and m=10, 11 in January and
            // February 2027. With day 1+i%28 never above 28, all twelve gifts fall inside the
            // statement year.
            g.set(PLE::Date, Date::fromYmd(m < 10 ? 2026 : 2027, (m + 2) % 12 + 1, 1 + i % 28));
            // Amounts run from 5000 to 104999 cents; for example, donor 1's first gift is 5000+37
            // = 5037 cents.
            g.set(PLE::Amount, Money::fromCents(5000 + (i * 37 + m * 101) % 100000));
            g.set(PLE::Mode, QString::fromLatin1(modes[(i + m) % 4]));
            if (const Status st = db.insert(g); !st.ok()) qFatal("seed: %s", qPrintable(st.message()));
        }
    }
    if (const Status st = tx.commit(); !st.ok()) qFatal("seed: %s", qPrintable(st.message()));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // atoi gives 0 for text, so the floor of 100 also covers a bad argument.
    if (argc > 1) kDonors = std::max(100, atoi(argv[1]));
    Scrivel::INIT(nullptr, nullptr);
    QTemporaryDir dir;
    Database& db = Bench::freshDatabase(dir);
    seed(db);
    const Giving::Period year{Date::fromYmd(2026, 3, 1), Date::fromYmd(2027, 2, 28)};
    Status st;
    const std::vector<Giving::Donor> donors = Giving::donors(db, year, 0, &st);
    // Every seeded parishioner gives within the year, so anything other than exactly kDonors
    // donors is a failure.
    if (!st.ok() || int(donors.size()) != kDonors) qFatal("donors: %s", qPrintable(st.message()));
    QDir out(dir.path());
    out.mkdir(QStringLiteral("report"));
    out.mkdir(QStringLiteral("bare"));

    const double before = Bench::peakMb();
    double afterTenth = 0;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kDonors; ++i) {
        const qint64 n = donors[size_t(i)].number;
        if (!(st = Giving::writeStatement(db, year, n, out.filePath(QStringLiteral("report/") + Giving::statementFileName(n)))).ok())
            qFatal("%s", qPrintable(st.message()));
        // kDonors is at least 100, so kDonors/10 is at least 10 and this sample is always taken;
        // with 10,000 donors it is taken after i = 999.
        if (i + 1 == kDonors / 10) afterTenth = Bench::peakMb();
    }
    // Milliseconds turned into seconds for the files/s and ratio lines.
    const double report = t.elapsed() / 1000.0;
    const double peak = Bench::peakMb();

    // The same pages, collected first (not timed), drawn straight into a file per donor.
    double bare = 0;
    // Pages are gathered by ReportProcess into a PageCollector outside any timer. Only bareLoop's
    // returned time is summed into bare, which is then set against the statement seconds.
    const ReportEntry* entry = Registry::find(QStringLiteral("PrintGivingStatements"));
    int pages = 0;
    for (const Giving::Donor& d : donors) {
        const ReportDefinition definition = entry->make({{Report::Arg::number(), d.number}});
        PageCollector collected;
        if (!(st = ReportProcess::run(definition, db, collected)).ok()) qFatal("%s", qPrintable(st.message()));
        pages += int(collected.pages().size());
        bare += Bench::bareLoop(collected.info(), collected.pages(), out.filePath(QStringLiteral("bare/") + Giving::statementFileName(d.number)));
    }

    std::printf("giving statements, %d donors, %d pledge rows, %d pages, one PDF each\n", kDonors, kDonors * kGiftsEach, pages);
    std::printf("  statements to PDF  %8.2f s  %8.1f files/s\n", report, kDonors / report);
    std::printf("  bare QPdfWriter    %8.2f s  %8.1f files/s\n", bare, kDonors / bare);
    std::printf("  ratio              %8.2f    (goal <= 2.0) %s\n", report / bare, report / bare <= 2.0 ? "met" : "NOT MET");
    // Flat means the end peak stays within 10% plus 5 MB of the tenth's peak; for example, 100 MB
    // after a tenth allows 115 MB at the end.
    std::printf("  peak memory        %8.1f MB after a tenth, %.1f MB at the end (before %.1f MB; goal: flat) %s\n", afterTenth, peak, before,
                peak <= afterTenth * 1.1 + 5 ? "met" : "NOT MET");
    return 0;
}
