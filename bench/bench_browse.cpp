// The active parishioner browse over a million parishioners: opening it in every tab, a
// locator jump, jumping to the last row, the memory of the open browse, and the CSV export of
// all active parishioners against "sqlite3 -csv" for the same rows and columns.
// Goals: open <= 100 ms, locate <= 50 ms, last row <= 100 ms, memory <= 150 MB, export <= 2x.
//
//   bench_browse [--records N] [--data DIR]   (DIR is kept and reused when it already holds N)
#include "BrowseBench.h"
#include "core/Database.h"
#include "core/Installation.h"
#include "core/Query.h"
#include "registers/ActiveParishioners.h"
#include "ui/CsvExportWindow.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

double rssMb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

using BrowseBench::ms;
using BrowseBench::line;

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    qint64 records = 1000000;
    QString folder;
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--records")) records = args[i + 1].toLongLong();
        if (args[i] == QLatin1String("--data")) folder = args[i + 1];
    }
    QTemporaryDir temp;
    if (folder.isEmpty()) folder = temp.path() + QStringLiteral("/data");
    QDir::setCurrent(temp.path());   // window positions and the CSV file go here

    Status st;
    {
        QStringList done;
        auto db = Installation::initialise(folder, InstallDefaults(), &done, &st);
        if (!db) qFatal("%s", qPrintable(st.message()));
    }
    Database::setDataFolder(folder);
    if (Query(*Database::current(&st), TableId::PARISHN).count() != records) {
        Database& filling = *Database::current(&st);
        if (!filling.exec(QStringLiteral("DELETE FROM PARISHN")).ok()) qFatal("the old rows cannot be removed");
        const double fillMs = ms([&] { BrowseBench::fillParishioners(filling, records); });
        std::printf("filled %lld parishioners in %.1f s\n", records, fillMs / 1000);
    }
    // What follows is weighed: start from a connection that has not done the filling.
    Database::closeCurrent();
    Database& db = *Database::current(&st);
    const Cond active = Cond::eq(PAR::Inactive, QString());
    const qint64 activeCount = Query(db, TableId::PARISHN).where(active).count();
    std::printf("%lld parishioners, %lld active\n\n", records, activeCount);

    const double rssBefore = rssMb();
    const BrowseDefinition def = ActiveParishioners::definition();
    BrowseBench::Tabs tabs;
    if (!BrowseBench::timeTabs(&tabs)) qFatal("no rows shown");
    line("open the browse, first rows (worst tab)", tabs.worstOpen, "ms", 100);
    line("jump to the last row (worst tab)", tabs.worstLast, "ms", 100);

    ActiveParishioners w;
    w.resize(1000, 700);
    w.show();
    line("locator jump (worst name)", BrowseBench::timeJumps(w), "ms", 50);

    // Scroll about and let the background count finish, then weigh the process.
    for (int i = 0; i < 50; ++i) w.list()->pageBy(1);
    w.list()->last();
    QElapsedTimer wait;
    wait.start();
    while (w.list()->count() < 0 && wait.elapsed() < 30000) app.processEvents(QEventLoop::AllEvents, 50);
    const double rss = rssMb();
    std::printf("  process memory before opening %.1f MB, with the browse open %.1f MB\n", rssBefore, rss);
    line("memory of the open browse", rss - rssBefore, "MB", 150);

    // The export window as the user drives it, over the first tab's view.
    const QString csv = temp.path() + QStringLiteral("/Parishn.CSV");
    qint64 written = 0;
    const double ours = BrowseBench::timeExport(csv, &written);
    if (written != activeCount) qFatal("exported %lld of %lld", written, activeCount);
    QStringList cols;
    for (const FieldRef& f : def.csv.fields) cols << QLatin1Char('"') + f.def().name + QLatin1Char('"');
    const QString sql = QStringLiteral("SELECT %1 FROM PARISHN WHERE Inactive = '' ORDER BY Number;").arg(cols.join(QLatin1Char(',')));
    QProcess sqlite;
    sqlite.setStandardOutputFile(temp.path() + QStringLiteral("/sqlite.csv"));
    QElapsedTimer t;
    t.start();
    sqlite.start(QStringLiteral("sqlite3"), {QStringLiteral("-csv"), folder + QStringLiteral("/vesperon.db"), sql});
    if (!sqlite.waitForFinished(600000) || sqlite.exitCode() != 0) qFatal("sqlite3 -csv failed: %s", sqlite.readAllStandardError().constData());
    const double theirs = double(t.nsecsElapsed()) / 1e6;
    std::printf("  CSV export %.0f ms (%lld records, %.1f MB), sqlite3 -csv %.0f ms\n", ours, written, double(QFileInfo(csv).size()) / 1e6, theirs);
    line("CSV export against sqlite3 -csv (x times)", ours / theirs, "x", 2);
    return 0;
}
