// The spreadsheet export of the active parishioners against their CSV export, both through the
// export window as the user drives it, over the same 900,000 rows (a million parishioners, every
// tenth inactive). Goals: the workbook in at most twice the CSV's time, the process's memory at
// most 100 MB while it is written (the rows go to the worksheet's temporary file, not memory).
//
//   bench_xlsx [--records N] [--data DIR]   (DIR is kept and reused when it already holds N)
//
// The weighing runs in a process of its own that never filled the database, so that its peak
// memory is the export's.
#include "BrowseBench.h"
#include "Stopwatch.h"
#include <cstring>
#include "core/Installation.h"
#include "core/Query.h"
#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <cstdio>

namespace {

// A figure of the process's memory from /proc/self/status: "VmRSS:" now, "VmHWM:" its peak (this
// process image's own: the peak getrusage() gives carries the filling parent's over exec).
double statusMb(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}
double rssMb() { return statusMb("VmRSS:"); }

int weigh(const QString& folder, const QString& work) {
    Database::setDataFolder(folder);
    Status st;
    Database& db = *Database::current(&st);
    const qint64 active = Query(db, TableId::PARISHN).where(Cond::eq(PAR::Inactive, QString())).count();
    std::printf("%lld active parishioners\n", active);
    const double before = rssMb();
    // Sampled from a thread of its own, so that the workbook's packing at the end is seen too.
    std::atomic<bool> done{false};
    double highest = before;
    std::thread sampler([&] {
        while (!done) {
            highest = std::max(highest, rssMb());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });

    qint64 written = 0;
    const QString xlsx = work + QStringLiteral("/Parishn.xlsx");
    Stopwatch xs;
    BrowseBench::timeExport(xlsx, &written, ExportFormat::Spreadsheet);
    const Times xt = xs.elapsed();
    done = true;
    sampler.join();
    if (written != active) qFatal("the workbook has %lld of %lld", written, active);
    const double peak = statusMb("VmHWM:");
    std::printf("  spreadsheet: %.1f s (processor %.1f s), %.1f MB; process memory before %.1f MB, highest while writing %.1f MB, peak %.1f MB\n",
                xt.wall / 1000, xt.cpu / 1000, double(QFileInfo(xlsx).size()) / 1e6, before, highest, peak);

    const QString csv = work + QStringLiteral("/Parishn.CSV");
    Stopwatch cs;
    BrowseBench::timeExport(csv, &written, ExportFormat::Csv);
    const Times ct = cs.elapsed();
    if (written != active) qFatal("the CSV file has %lld of %lld", written, active);
    std::printf("  CSV: %.1f s (processor %.1f s), %.1f MB\n", ct.wall / 1000, ct.cpu / 1000, double(QFileInfo(csv).size()) / 1e6);

    BrowseBench::line("spreadsheet against CSV, elapsed (x times)", xt.wall / ct.wall, "x", 2);
    BrowseBench::line("spreadsheet against CSV, processor (x times)", xt.cpu / ct.cpu, "x", 2);
    BrowseBench::line("memory the workbook's export added", highest - before, "MB", 100);
    BrowseBench::line("process memory at its peak", peak, "MB", 100);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    qint64 records = 1000000;
    QString folder, weighIn;
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--records")) records = args[i + 1].toLongLong();
        if (args[i] == QLatin1String("--data")) folder = args[i + 1];
        if (args[i] == QLatin1String("--weigh-in")) weighIn = args[i + 1];
    }
    if (!weighIn.isEmpty()) {
        QDir::setCurrent(weighIn);   // window positions go here
        return weigh(folder, weighIn);
    }

    QTemporaryDir temp;
    if (folder.isEmpty()) folder = temp.path() + QStringLiteral("/data");
    Status st;
    {
        QStringList done;
        auto db = Installation::initialise(folder, InstallDefaults(), &done, &st);
        if (!db) qFatal("%s", qPrintable(st.message()));
    }
    Database::setDataFolder(folder);
    Database& db = *Database::current(&st);
    if (Query(db, TableId::PARISHN).count() != records) {
        if (!db.exec(QStringLiteral("DELETE FROM PARISHN")).ok()) qFatal("the old rows cannot be removed");
        const double fillMs = BrowseBench::ms([&] { BrowseBench::fillParishioners(db, records); });
        std::printf("filled %lld parishioners in %.1f s\n", records, fillMs / 1000);
    }
    Database::closeCurrent();
    std::fflush(stdout);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--data"), folder, QStringLiteral("--weigh-in"), temp.path()});
    if (!child.waitForFinished(-1)) qFatal("the weighing did not finish");
    return child.exitCode();
}
