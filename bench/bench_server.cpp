// The storage layer on a database server, on loopback:
//  1. three workstations at once, each adding 10,000 parishioners and changing 1,000 added by
//     the other two (each of those is changed by both others, each from a copy read beforehand,
//     so that a change made from a stale copy is refused): no row lost, no record number twice,
//     every change saved or refused as changed meanwhile, and no saved change written over;
//  2. the active parishioner browse over a million parishioners: first rows <= 100 ms, a
//     locator jump <= 50 ms, the last row <= 100 ms (as bench_browse weighs them on the file);
//  3. the CSV export of all active parishioners <= 2x psql's \copy of the same rows and columns.
// Each measurement has a schema of its own. Without --server a throwaway cluster is started with
// tests/server/test-server.sh and removed at the end.
//
//   bench_server [--records N] [--server ADDRESS] [--browse]   (--browse: 2 and 3 only)
#include "BrowseBench.h"
#include "core/Database.h"
#include "core/Installation.h"
#include "core/Query.h"
#include "core/Statement.h"
#include "registers/ActiveParishioners.h"
#include "ui/CsvExportWindow.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>

namespace {

constexpr int kWorkers = 3;
constexpr int kInsertsPerWorker = 10000;
constexpr int kEditsPerOwner = 500;     // each worker changes 500 of each other worker's parishioners
constexpr int kInsertsBeforeEdits = 1000;

QString g_serverFile;   // set while this run's own cluster is up
QString g_script;
QStringList g_schemas;  // made on a server given with --server, dropped at the end

void stopServer() {
    if (g_serverFile.isEmpty()) return;
    QProcess p;
    p.setWorkingDirectory(QDir::rootPath());
    p.start(QStringLiteral("bash"), {g_script, QStringLiteral("stop"), g_serverFile});
    p.waitForFinished(60000);
    g_serverFile.clear();
}

// Failing leaves no cluster behind.
[[noreturn]] void fail(const QString& why) {
    std::fprintf(stderr, "bench_server: %s\n", qPrintable(why));
    stopServer();
    std::exit(1);
}

using BrowseBench::ms;
using BrowseBench::line;

void check(const QString& what, bool met) {
    std::printf("%-70s %s\n", qPrintable(what), met ? "met" : "NOT MET");
}

QString startServer(const QString& file) {
    const QString bin = QCoreApplication::applicationDirPath();
    for (const QString& rel : {QStringLiteral("/../../tests/server/test-server.sh"), QStringLiteral("/../tests/server/test-server.sh")})
        if (QFileInfo::exists(bin + rel)) g_script = QFileInfo(bin + rel).canonicalFilePath();
    if (g_script.isEmpty()) fail(QStringLiteral("tests/server/test-server.sh is not beside the build folder; give --server ADDRESS"));
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setWorkingDirectory(QDir::rootPath());   // the server's own user may not enter ours
    g_serverFile = file;
    p.start(QStringLiteral("bash"), {g_script, QStringLiteral("start"), file});
    if (!p.waitForFinished(180000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) fail(QStringLiteral("the database server did not start"));
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) fail(QStringLiteral("the database server's address was not written"));
    return QString::fromUtf8(f.readAll()).trimmed();
}

// A server given with --server keeps nothing of the run.
void dropSchemas(const QString& base) {
    PGconn* c = PQconnectdb(base.toUtf8().constData());
    PQclear(PQexec(c, "SET client_min_messages = warning"));   // not the list of every table dropped
    for (const QString& schema : std::as_const(g_schemas)) {
        PGresult* r = PQexec(c, QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema).toUtf8().constData());
        if (PQresultStatus(r) != PGRES_COMMAND_OK) std::fprintf(stderr, "bench_server: schema %s was not dropped: %s\n", qPrintable(schema), PQerrorMessage(c));
        PQclear(r);
    }
    PQfinish(c);
}

// The address of a new, empty schema on the server: every measurement starts from nothing.
QString freshSchema(const QString& base) {
    static int made = 0;
    const QString schema = QStringLiteral("bench%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
    PGconn* c = PQconnectdb(base.toUtf8().constData());
    PGresult* r = PQexec(c, QStringLiteral("CREATE SCHEMA %1").arg(schema).toUtf8().constData());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    const QString why = QString::fromUtf8(PQerrorMessage(c)).trimmed();
    PQclear(r);
    PQfinish(c);
    if (!ok) fail(QStringLiteral("the schema cannot be made: %1").arg(why));
    g_schemas << schema;
    if (base.startsWith(QLatin1String("postgres")))
        return base + (base.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + QStringLiteral("options=-c%20search_path%3D") + schema;
    return base + QStringLiteral(" options='-c search_path=%1'").arg(schema);
}

std::unique_ptr<Database> install(const QString& address) {
    QStringList done;
    Status st;
    auto db = Installation::initialise(address, InstallDefaults(), &done, &st);
    if (!db) fail(QStringLiteral("the schema cannot be set up: %1").arg(st.message()));
    return db;
}

QString surname(int worker, int k) { return QStringLiteral("W%1-%2").arg(worker).arg(k, 5, 10, QLatin1Char('0')); }
QString mark(int worker) { return QStringLiteral("W%1").arg(worker); }

// ---- one workstation (a child process) ----

struct WorkerCounts {
    int inserted = 0, insertFailed = 0;   // failed: refused attempts, each tried again
    int saved = 0, conflicts = 0, deleted = 0, editFailed = 0;
};

int worker(const QString& address, int me) {
    Status st;
    auto db = Database::open(address, Database::Open::Existing, &st);
    if (!db) {
        std::fprintf(stderr, "worker %d: %s\n", me, qPrintable(st.message()));
        return 2;
    }
    WorkerCounts n;
    QString firstError;
    auto note = [&](const Status& s) { if (firstError.isEmpty()) firstError = s.message(); };
    Record r(TableId::PARISHN);
    // A refused insert is tried again, as the user would save again: it is counted, and the
    // changes below still find the records they need.
    auto add = [&](int k) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            r.clear();
            r.set(PAR::Title, "Mrs");
            r.set(PAR::Surname, surname(me, k));
            r.set(PAR::FirstName, QStringLiteral("Worker%1").arg(me));
            r.set(PAR::Town, QStringLiteral("Town%1").arg(k % 500));
            r.set(PAR::EmailAddress, QStringLiteral("w%1.%2@example.org").arg(me).arg(k));
            const Status s = db->insert(r);
            if (s.ok()) { ++n.inserted; return; }
            ++n.insertFailed;
            note(s);
        }
    };
    int k = 0;
    for (; k < kInsertsBeforeEdits; ++k) add(k);

    // The parishioners to change, read now and changed later from these copies, as a user
    // changes what was on the screen: the other editor of the same record may be quicker.
    std::vector<Record> targets;
    for (int other = 0; other < kWorkers; ++other) {
        if (other == me) continue;
        const Cond theirs = Cond::startsWith(PAR::Surname, QStringLiteral("W%1-").arg(other));
        QElapsedTimer waited;
        waited.start();
        while (true) {
            const qint64 there = Query(*db, TableId::PARISHN).where(theirs).count(&st);
            if (!st.ok()) { std::fprintf(stderr, "worker %d: %s\n", me, qPrintable(st.message())); return 2; }
            if (there >= kEditsPerOwner) break;
            if (waited.elapsed() > 300000) { std::fprintf(stderr, "worker %d: worker %d added too few\n", me, other); return 2; }
            QThread::msleep(20);
        }
        std::vector<Record> rows = Query(*db, TableId::PARISHN).where(theirs).orderBy(PAR::KEY_SURNAME).limit(kEditsPerOwner).fetch(&st);
        if (!st.ok() || rows.size() != size_t(kEditsPerOwner)) { std::fprintf(stderr, "worker %d: reading worker %d's: %s\n", me, other, qPrintable(st.message())); return 2; }
        targets.insert(targets.end(), rows.begin(), rows.end());
    }
    // The two owners' records taken turn about, so that both editors of a record reach it at
    // about the same moment; the rest of the inserts go on between the changes.
    std::vector<Record> order;
    for (int i = 0; i < kEditsPerOwner; ++i) {
        order.push_back(targets[size_t(i)]);
        order.push_back(targets[size_t(kEditsPerOwner + i)]);
    }
    const int insertsPerEdit = (kInsertsPerWorker - kInsertsBeforeEdits) / int(order.size());
    for (Record& t : order) {
        for (int i = 0; i < insertsPerEdit && k < kInsertsPerWorker; ++i) add(k++);
        // Appending the editor's mark to what was read: a change written over another would
        // lose that other's mark.
        t.set(PAR::ThirdName, t.get(PAR::ThirdName) + mark(me));
        const Status s = db->update(t);
        if (s.ok()) ++n.saved;
        else if (s.code() == Status::Conflict) ++n.conflicts;
        else if (s.code() == Status::Deleted) ++n.deleted;
        else { ++n.editFailed; note(s); }
    }
    while (k < kInsertsPerWorker) add(k++);
    std::printf("%d %d %d %d %d %d\n", n.inserted, n.insertFailed, n.saved, n.conflicts, n.deleted, n.editFailed);
    if (!firstError.isEmpty()) std::fprintf(stderr, "worker %d: %s\n", me, qPrintable(firstError));
    return 0;
}

// ---- 1. concurrency ----

void concurrency(const QString& address) {
    std::printf("== three workstations at once: each adds %d parishioners and changes %d of the others'\n", kInsertsPerWorker, 2 * kEditsPerOwner);
    auto db = install(address);
    Status st;
    const qint64 before = Query(*db, TableId::PARISHN).count(&st);
    if (!st.ok()) fail(st.message());
    if (before != 0) fail(QStringLiteral("a fresh schema holds %1 parishioners").arg(before));

    std::vector<std::unique_ptr<QProcess>> procs;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kWorkers; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--worker"), address, QString::number(i)});
        procs.push_back(std::move(p));
    }
    WorkerCounts total;
    bool workersOk = true;
    for (int i = 0; i < kWorkers; ++i) {
        QProcess& p = *procs[size_t(i)];
        if (!p.waitForFinished(1800000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) workersOk = false;
        const QByteArray err = p.readAllStandardError().trimmed();
        if (!err.isEmpty()) std::printf("  worker %d said: %s\n", i, err.constData());
        const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
        if (f.size() != 6) { workersOk = false; continue; }
        const WorkerCounts c{f[0].toInt(), f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt(), f[5].toInt()};
        std::printf("  worker %d: %d added (%d attempts refused), %d changes saved, %d refused as changed meanwhile, %d as deleted, %d failed\n", i,
                    c.inserted, c.insertFailed, c.saved, c.conflicts, c.deleted, c.editFailed);
        total.inserted += c.inserted;
        total.insertFailed += c.insertFailed;
        total.saved += c.saved;
        total.conflicts += c.conflicts;
        total.deleted += c.deleted;
        total.editFailed += c.editFailed;
    }
    const double elapsed = double(t.nsecsElapsed()) / 1e6;
    if (!workersOk) fail(QStringLiteral("a worker did not finish its work"));

    const qint64 rows = Query(*db, TableId::PARISHN).count(&st);
    if (!st.ok()) fail(st.message());
    qint64 repeated = -1;
    st = db->step(QStringLiteral("SELECT count(*) - count(DISTINCT \"Number\") FROM \"PARISHN\""), {}, QStringLiteral("Counting numbers"),
                  [&](const Row& row) { repeated = row.integer(0); return false; });
    if (!st.ok()) fail(st.message());
    // Every saved change left its editor's mark; an editor never marks its own records.
    qint64 marks = 0, ownMarks = 0;
    st = Query(*db, TableId::PARISHN).forEach([&](const Record& r) {
        const QString m = r.get(PAR::ThirdName);
        marks += m.size() / 2;
        if (m.contains(r.get(PAR::Surname).left(2))) ++ownMarks;
        return true;
    });
    if (!st.ok()) fail(st.message());

    const int expected = kWorkers * kInsertsPerWorker;
    const int edits = kWorkers * 2 * kEditsPerOwner;
    std::printf("  elapsed %.1f s; %d changes: %d saved, %d conflicts reported, %d deleted reported, %d failed otherwise\n", elapsed / 1000,
                edits, total.saved, total.conflicts, total.deleted, total.editFailed);
    check(QStringLiteral("rows stored %1 of %2 (nothing lost)").arg(rows).arg(expected), rows == expected && total.inserted == expected);
    check(QStringLiteral("inserts refused and tried again: %1").arg(total.insertFailed), total.insertFailed == 0);
    check(QStringLiteral("record numbers given twice: %1").arg(repeated), repeated == 0);
    check(QStringLiteral("every change saved or refused (%1 of %2)").arg(total.saved + total.conflicts + total.deleted).arg(edits),
          total.editFailed == 0 && total.saved + total.conflicts + total.deleted == edits);
    check(QStringLiteral("editors' marks stored %1 for %2 changes saved (none written over)").arg(marks).arg(total.saved),
          marks == total.saved && ownMarks == 0);
    std::printf("\n");
}

// ---- 2. the browse, 3. the export ----

void fill(Database& db, qint64 n) {
    // bench_browse's rows, made on the server in one statement.
    const QString sql = QStringLiteral(
        "INSERT INTO \"PARISHN\" (\"Number\", \"Title\", \"Surname\", \"FirstName\", \"Born\", \"BORNDAY\", \"BORNMONTH\", \"BORNNUMERICMONTH\", "
        "\"TelNumber\", \"CellNumber\", \"HomeAddress1\", \"Town\", \"PCode\", \"NickName\", \"SecondName\", \"IDNumber\", \"Gender\", "
        "\"DATEOFBIRTH\", \"EmailAddress\", \"DateBaptised\", \"WhereBaptised\", \"Inactive\", \"Tag\", \"ParishionerMemo\", _Version) "
        "SELECT i, 'Mr', 'Surname' || ((i * 7919) % 50000), 'First' || ((i * 104729) % 3000), lpad((i % 28 + 1)::text, 2, '0') || '-Mar', "
        "i % 28 + 1, 'Mar', (i % 12) + 1, '021 555 ' || (i % 10000), '082' || (i % 1000000), (i % 300) || ' Long Street', "
        "'Town' || ((i * 31) % 500), '7700', 'Nick', 'Second', 6503215000000 + i, 'Male', '1965/03/21', 'person' || i || '@example.org', "
        "70000 + i % 20000, 'St Mary', CASE WHEN i % 10 = 0 THEN '>' ELSE '' END, '', 'A memo for parishioner ' || i, 1 "
        "FROM generate_series(1::bigint, %1) AS i")
                            .arg(n);
    {
        Transaction tx(db);
        if (!tx.status().ok()) fail(tx.status().message());
        const Status st = db.exec(sql);
        if (!st.ok()) fail(QStringLiteral("fill: %1").arg(st.message()));
        const Status done = tx.commit();
        if (!done.ok()) fail(QStringLiteral("fill: %1").arg(done.message()));
    }
    // What the server's own autovacuum does a little later: statistics and the visibility map.
    const Status st = db.exec(QStringLiteral("VACUUM ANALYZE \"PARISHN\""));
    if (!st.ok()) fail(QStringLiteral("vacuum: %1").arg(st.message()));
}

void browseAndExport(QApplication& app, const QString& address, qint64 records, const QString& workDir) {
    std::printf("== the active parishioner browse and its CSV export over %lld parishioners\n", records);
    {
        auto db = install(address);
        const double fillMs = ms([&] { fill(*db, records); });
        std::printf("  filled in %.1f s\n", fillMs / 1000);
    }
    Database::setServer(address);
    Database::setDataFolder(workDir);
    Database::closeCurrent();
    Status st;
    Database* current = Database::current(&st);
    if (!current) fail(st.message());
    Database& db = *current;
    const Cond active = Cond::eq(PAR::Inactive, QString());
    const qint64 activeCount = Query(db, TableId::PARISHN).where(active).count(&st);
    if (!st.ok()) fail(st.message());
    std::printf("  %lld parishioners, %lld active\n", records, activeCount);

    const BrowseDefinition def = ActiveParishioners::definition();
    BrowseBench::Tabs tabs;
    if (!BrowseBench::timeTabs(&tabs)) fail(QStringLiteral("the browse shows no rows"));
    line("open the browse, first rows (worst tab)", tabs.worstOpen, "ms", 100);
    line("jump to the last row (worst tab)", tabs.worstLast, "ms", 100);

    ActiveParishioners w;
    w.resize(1000, 700);
    w.show();
    line("locator jump (worst name)", BrowseBench::timeJumps(w), "ms", 50);

    // The count of the filtered list comes in the background; the scroll bar waits for it.
    QElapsedTimer wait;
    wait.start();
    while (w.list()->count() < 0 && wait.elapsed() < 20000) app.processEvents(QEventLoop::AllEvents, 50);
    if (w.list()->count() >= 0) std::printf("  the browse's count (%lld) was in %.0f ms after the jumps\n", w.list()->count(), double(wait.elapsed()));
    else std::printf("  the browse's count had not come in 20 s after the jumps\n");

    const QString csv = workDir + QStringLiteral("/Parishn.CSV");
    QStringList cols;
    for (const FieldRef& f : def.csv.fields) cols << QLatin1Char('"') + f.def().name + QLatin1Char('"');
    const QString copied = workDir + QStringLiteral("/psql.csv");
    const QString copy = QStringLiteral("\\copy (SELECT %1 FROM \"PARISHN\" WHERE \"Inactive\" = '' ORDER BY \"Number\") TO '%2' CSV")
                             .arg(cols.join(QLatin1Char(',')), copied);
    const auto theirRun = [&] {
        QProcess psql;
        QElapsedTimer t;
        t.start();
        psql.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-d"), address, QStringLiteral("-c"), copy});
        if (!psql.waitForFinished(600000) || psql.exitStatus() != QProcess::NormalExit || psql.exitCode() != 0)
            fail(QStringLiteral("psql \\copy failed: %1").arg(QString::fromUtf8(psql.readAllStandardError())));
        return double(t.nsecsElapsed()) / 1e6;
    };
    qint64 written = 0;
    const auto ourRun = [&] {
        const double took = BrowseBench::timeExport(csv, &written);
        if (written != activeCount) fail(QStringLiteral("exported %1 of %2").arg(written).arg(activeCount));
        return took;
    };
    // Each twice, in turn (theirs, ours, ours, theirs), the best of each: the server's cache and
    // a busy moment of the machine favour neither.
    double theirs = theirRun();
    double ours = ourRun();
    ours = std::min(ours, ourRun());
    theirs = std::min(theirs, theirRun());
    std::printf("  CSV export %.0f ms (%lld records, %.1f MB), psql \\copy %.0f ms (%.1f MB), best of two each\n", ours, written,
                double(QFileInfo(csv).size()) / 1e6, theirs, double(QFileInfo(copied).size()) / 1e6);
    line("CSV export against psql \\copy (x times)", ours / theirs, "x", 2);
}

}  // namespace

int main(int argc, char** argv) {
    // A workstation of the concurrency measurement: this program started again by itself.
    if (argc == 4 && qstrcmp(argv[1], "--worker") == 0) {
        QCoreApplication app(argc, argv);
        return worker(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);   // the figures in order with any failure
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    qint64 records = 1000000;
    QString server;
    const bool browseOnly = args.contains(QStringLiteral("--browse"));
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--records")) records = args[i + 1].toLongLong();
        if (args[i] == QLatin1String("--server")) server = args[i + 1];
    }
    if (records <= 0) fail(QStringLiteral("--records wants a positive number"));
    QTemporaryDir temp;
    if (!temp.isValid()) fail(QStringLiteral("no temporary folder"));
    QDir::setCurrent(temp.path());   // window positions and the CSV files go here
    if (server.isEmpty()) server = startServer(temp.path() + QStringLiteral("/server.address"));
    if (!Database::isServerAddress(server)) fail(QStringLiteral("not a server's address: %1").arg(server));

    if (!browseOnly) concurrency(freshSchema(server));
    browseAndExport(app, freshSchema(server), records, temp.path());

    Database::closeCurrent();
    if (g_serverFile.isEmpty()) dropSchemas(server);
    stopServer();
    return 0;
}
