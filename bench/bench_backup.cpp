// Backing up a data folder of 1,000,000 parishioners while another program keeps inserting rows:
// the program's backup (one snapshot, checked, moved over the previous one) against the sqlite3
// command line's ".backup" of the same file, in the same run, taking turns.
// Prints both times, their ratio (goal: 1.2 or less) and how many rows the other program wrote
// meanwhile, to show it was never held up.
#include "Stopwatch.h"
#include "core/Backup.h"
#include "core/Installation.h"
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <optional>
#include <sqlite3.h>

namespace {

int kParishioners = 1000000;
constexpr int kRounds = 3;
constexpr int kCommandTimeoutMs = 600000;

sqlite3* openFile(const QString& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(file).constData(), &db) != SQLITE_OK) qFatal("open %s failed", qPrintable(file));
    sqlite3_busy_timeout(db, 10000);
    return db;
}

void exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) qFatal("%s: %s", sql, err);
}

qint64 lastRow(sqlite3* db) {
    sqlite3_stmt* s = nullptr;
    qint64 v = 0;
    if (sqlite3_prepare_v2(db, "SELECT max(_RecId) FROM PARISHN", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) v = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return v;
}

// The other program: one parishioner per transaction, as fast as it may, until it is ended.
[[noreturn]] void keepInserting(const QString& file) {
    sqlite3* db = openFile(file);
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT INTO PARISHN (Number, Surname, FirstName, Town, _Version) VALUES (?, 'Latecomer', 'Ann', 'George', 1)", -1, &s, nullptr) != SQLITE_OK)
        qFatal("%s", sqlite3_errmsg(db));
    for (qint64 number = qint64(kParishioners) * 10;; ++number) {
        sqlite3_bind_int64(s, 1, number);
        const int rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc != SQLITE_DONE && rc != SQLITE_BUSY) qFatal("insert: %s", sqlite3_errmsg(db));
    }
}

// A parish of the size asked, in one statement.
void seed(sqlite3* db) {
    const QByteArray sql = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO PARISHN (Number, Surname, FirstName, Town, HomeAddress1, TelNumber, EmailAddress, Born, _Version) "
        "SELECT i, 'Surname' || (i * 7919 % 9973), 'First' || (i % 97), 'Town' || (i % 41), i || ' Church Street', "
        "'021 555 ' || (1000 + i % 9000), 'member' || i || '@parish.example', '12-Mar', 1 FROM n")
                               .arg(kParishioners)
                               .toUtf8();
    exec(db, "BEGIN IMMEDIATE");
    exec(db, sql.constData());
    exec(db, "COMMIT");
    exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc > 2 && qstrcmp(argv[1], "--insert") == 0) keepInserting(QString::fromLocal8Bit(argv[2]));
    // A smaller parish can be given for a quick look: bench_backup 100000
    if (argc > 1) kParishioners = qMax(1, QByteArray(argv[1]).toInt());

    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    QStringList done;
    Status st;
    if (!Installation::initialise(data, InstallDefaults(), &done, &st)) qFatal("init: %s", qPrintable(st.message()));
    const QString file = QDir(data).filePath(Database::fileName());
    sqlite3* watch = openFile(file);
    Stopwatch seeding;
    seed(watch);
    std::printf("seeded %d parishioners in %.0f ms; the database is %.0f MB\n", kParishioners, seeding.elapsed().wall,
                double(QFileInfo(file).size()) / 1e6);

    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedChannels);
    writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--insert"), file});
    if (!writer.waitForStarted()) qFatal("the inserting process did not start");
    const pid_t writerPid = pid_t(writer.processId());
    QThread::msleep(300);

    const QString plain = dir.filePath(QStringLiteral("plain.db"));
    // The command line's .backup copies a hundred pages at a time, and a write by another program
    // between two steps starts it again: with that program inserting it may never finish.
    auto theirBackup = [&](int timeoutMs) -> std::optional<Times> {
        QFile::remove(plain);
        Stopwatch t;
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {file, QStringLiteral(".backup '%1'").arg(plain)});
        if (!p.waitForFinished(timeoutMs)) {
            p.kill();
            p.waitForFinished();
            return std::nullopt;
        }
        if (p.exitCode() != 0) qFatal("sqlite3 .backup failed: %s", p.readAllStandardError().constData());
        Times spent = t.elapsed();
        spent.cpu = spent.wall;   // the child's time: this process's processor time does not see it
        return spent;
    };

    std::vector<Times> theirs, ours;
    qint64 ourRows = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn + round) % 2 == 0) {
                // Given the quiet it needs: the other program is held while it copies.
                ::kill(writerPid, SIGSTOP);
                const auto spent = theirBackup(kCommandTimeoutMs);
                ::kill(writerPid, SIGCONT);
                if (!spent) qFatal("sqlite3 .backup did not finish even with no writer");
                theirs.push_back(*spent);
            } else {
                const qint64 before = lastRow(watch);
                Stopwatch t;
                st = Backup::take(data, dir.filePath(QStringLiteral("drive/Backup")));
                if (!st.ok()) qFatal("backup: %s", qPrintable(st.message()));
                ours.push_back(t.elapsed());
                ourRows += lastRow(watch) - before;
            }
        }
        std::printf("round %d: sqlite3 .backup (writer held) %.0f ms, backup (writer going) %.0f ms (processor %.0f ms)\n", round + 1,
                    theirs.back().wall, ours.back().wall, ours.back().cpu);
    }
    // And the command line's .backup while the other program goes on, given ten times as long.
    const int patience = int(std::max(10.0 * median(theirs, &Times::wall), 5000.0));
    const qint64 before = lastRow(watch);
    const auto busy = theirBackup(patience);
    const qint64 busyRows = lastRow(watch) - before;
    writer.kill();
    writer.waitForFinished();
    sqlite3_close(watch);

    std::printf("backup of %d parishioners, median of %d rounds:\n", kParishioners, kRounds);
    std::printf("  sqlite3 .backup, writer held:        %8.0f ms\n", median(theirs, &Times::wall));
    if (busy) std::printf("  sqlite3 .backup, writer going:       %8.0f ms   (%lld rows inserted meanwhile)\n", busy->wall, busyRows);
    else std::printf("  sqlite3 .backup, writer going:       not done after %d ms (%lld rows inserted meanwhile)\n", patience, busyRows);
    std::printf("  backup (snapshot + check), writer going: %5.0f ms   (%lld rows inserted meanwhile)\n", median(ours, &Times::wall), ourRows);
    const double ratio = median(ours, &Times::wall) / median(theirs, &Times::wall);
    std::printf("  ratio backup / sqlite3 .backup:      %8.2f      (goal <= 1.20) %s\n", ratio, ratio <= 1.2 ? "met" : "NOT MET");
    return 0;
}
