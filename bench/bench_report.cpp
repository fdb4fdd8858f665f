// The parishioner listing of 100,000 parishioners written to a PDF file: the whole report (view,
// layout, pages, PDF) against a bare QPdfWriter loop that draws the same strings at the same
// places with the same fonts. Prints pages per second, the ratio (goal: 2 or less) and the peak
// memory of the report run (goal: 300 MB or less).
#include "core/Globals.h"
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

// Default parishioner count, replaced by the first command-line argument when one is given.
int kParishioners = 100000;

// Inserts parishioners numbered 1 to kParishioners in one transaction; any failed insert or commit
// ends the program through qFatal.
void seed(Database& db) {
    Transaction tx(db);
    static const char* const towns[] = {"Durban", "Pietermaritzburg", "Cape Town", "Johannesburg", "Pretoria"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 1; i <= kParishioners; ++i) {
        Record p(TableId::PARISHN);
        p.set(PAR::Number, qint64(i));
        p.set(PAR::Surname, QStringLiteral("Surname%1").arg(i % 9973));
        p.set(PAR::FirstName, QStringLiteral("Name%1").arg(i % 613));
        p.set(PAR::TelNumber, QStringLiteral("031 %1").arg(1000000 + i));
        p.set(PAR::CellNumber, QStringLiteral("082 %1").arg(2000000 + i));
        // Birthday as a zero-padded day and month name: for i = 1, day 1 % 28 + 1 = 2 and
        // months[1] give "02 Feb".
        p.set(PAR::Born, QStringLiteral("%1 %2").arg(i % 28 + 1, 2, 10, QLatin1Char('0')).arg(QLatin1String(months[i % 12])));
        // Only two rows in five get a wedding anniversary: i % 5 of 0 or 1, so i = 5 and 6 do and
        // i = 7 does not.
        if (i % 5 < 2) p.set(PAR::WedAnn, QStringLiteral("%1 %2").arg(i % 27 + 1, 2, 10, QLatin1Char('0')).arg(QLatin1String(months[(i / 7) % 12])));
        p.set(PAR::HomeAddress1, QStringLiteral("%1 Church Street").arg(i % 400 + 1));
        p.set(PAR::HomeAddress2, QStringLiteral("Suburb %1").arg(i % 97));
        p.set(PAR::Town, QString::fromLatin1(towns[i % 5]));
        p.set(PAR::EmailAddress, QStringLiteral("member%1@example.org").arg(i));
        if (const Status st = db.insert(p); !st.ok()) qFatal("seed: %s", qPrintable(st.message()));
    }
    if (const Status st = tx.commit(); !st.ok()) qFatal("seed: %s", qPrintable(st.message()));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The count is at least 100; a non-numeric argument makes atoi return 0, which becomes 100.
    if (argc > 1) kParishioners = std::max(100, atoi(argv[1]));
    Scrivel::INIT(nullptr, nullptr);
    QTemporaryDir dir;
    Database& db = Bench::freshDatabase(dir);
    Status st;
    seed(db);
    GLO_SET(PARISHNAME, QStringLiteral("St Anselm Parish"));
    // Peak memory after seeding, printed beside the report run's peak so the report's own share
    // can be judged.
    const double before = Bench::peakMb();

    const ReportDefinition definition = Registry::find(QStringLiteral("PrintParishionerListing"))->make({});
    const QString reportFile = dir.filePath(QStringLiteral("listing.pdf"));
    QElapsedTimer t;
    t.start();
    int pages = 0;
    {
        PdfOutput out(reportFile);
        if (!(st = ReportProcess::run(definition, db, out)).ok()) qFatal("%s", qPrintable(st.message()));
        pages = out.pages();
    }
    const double report = t.elapsed() / 1000.0;
    // Read before the collector run below, so that run cannot raise the reported peak.
    const double peak = Bench::peakMb();

    // A second, untimed run collects the same pages so the bare loop can draw identical strings
    // and fonts.
    PageCollector collected;
    if (!(st = ReportProcess::run(definition, db, collected)).ok()) qFatal("%s", qPrintable(st.message()));
    const double bare = Bench::bareLoop(collected.info(), collected.pages(), dir.filePath(QStringLiteral("bare.pdf")));

    std::printf("parishioner listing, %d parishioners, %d pages\n", kParishioners, pages);
    std::printf("  report to PDF      %8.2f s  %8.1f pages/s\n", report, pages / report);
    std::printf("  bare QPdfWriter    %8.2f s  %8.1f pages/s\n", bare, pages / bare);
    // Report time over bare time: 30 s against 20 s gives 1.50, which meets the goal.
    std::printf("  ratio              %8.2f    (goal <= 2.0) %s\n", report / bare, report / bare <= 2.0 ? "met" : "NOT MET");
    std::printf("  peak memory        %8.1f MB (before the run %.1f MB; goal <= 300) %s\n", peak, before, peak <= 300 ? "met" : "NOT MET");
    return 0;
}
