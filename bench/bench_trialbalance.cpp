// The books at the size of a large parish: 1,000,000 income and expense rows over 200 accounts.
//
// 1. The trial balance of one year as the trial-balance window builds it (the ledger posted
//    into a run of GLEDGER, then TBTPS summed from it) against one INSERT ... SELECT ... GROUP BY
//    over the two source tables through the SQLite C API, on the same data, in the same run;
//    goal 1.5 or less, peak memory 200 MB or less.
// 2. The income browse opening on the million rows, first rows shown; goal 100 ms or less.
//
//   bench_trialbalance [--records N]
#include "core/Database.h"
#include "Stopwatch.h"
#include "core/Installation.h"
#include "core/Query.h"
#include "finance/DayBook.h"
#include "finance/Ledger.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr int kAccounts = 200;
constexpr int kRounds = 3;

void exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) qFatal("%s: %s", sql, err);
}

// Half income, half expenses, dated over thirteen months so that the year's range leaves some
// out; accounts 1000..1099 take income, 2000..2099 expenses.
void seed(sqlite3* db, qint64 rows, Date first) {
    sqlite3_stmt* inc = nullptr;
    sqlite3_stmt* exs = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO INCOME (Date,Amount,ReceivedFrom,GLDESCRIPTION,GLCODE,NUMBER,_Version) VALUES (?,?,?,?,?,?,1)", -1, &inc, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO EXPENCES (Date,Mode,Amount,Reason,NUMBER,GLDESCRIPTION,GLCODE,_Version) VALUES (?,'Cash',?,?,?,?,?,1)", -1, &exs, nullptr);
    exec(db, "BEGIN IMMEDIATE");
    quint32 x = 11;
    for (qint64 i = 0; i < rows; ++i) {
        x = x * 1103515245u + 12345u;
        const bool income = i % 2 == 0;
        const int account = int((x >> 8) % (kAccounts / 2));
        const QByteArray code = QByteArray::number((income ? 1000 : 2000) + account);
        const QByteArray description = (income ? "Income account " : "Expense account ") + QByteArray::number(account);
        const QByteArray who = "Party " + QByteArray::number(int((x >> 4) % 5000));
        const qint64 date = first.serial() + (x >> 12) % 396;
        const qint64 cents = 100 + (x >> 6) % 500000;
        sqlite3_stmt* s = income ? inc : exs;
        sqlite3_bind_int64(s, 1, date);
        if (income) {
            sqlite3_bind_int64(s, 2, cents);
            sqlite3_bind_text(s, 3, who.constData(), int(who.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 4, description.constData(), int(description.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 5, code.constData(), int(code.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(s, 6, i + 1);
        } else {
            sqlite3_bind_int64(s, 2, cents);
            sqlite3_bind_text(s, 3, who.constData(), int(who.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(s, 4, i + 1);
            sqlite3_bind_text(s, 5, description.constData(), int(description.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 6, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        }
        if (sqlite3_step(s) != SQLITE_DONE) qFatal("seed: %s", sqlite3_errmsg(db));
        sqlite3_reset(s);
    }
    exec(db, "COMMIT");
    sqlite3_finalize(inc);
    sqlite3_finalize(exs);
}

// The same sums as one statement: per code, income as credit and expenses as debit.
Times direct(sqlite3* db, qint64 run, Date start, Date end, qint64* rows) {
    char sql[1024];
    std::snprintf(sql, sizeof sql,
                  "INSERT INTO TBTPS (GLCode,GLCodeAndDescription,Debit,Credit,RECNO,_Version,_RunId) "
                  "SELECT c, min(d), sum(dr), sum(cr), row_number() OVER (ORDER BY c), 1, %lld FROM ("
                  "SELECT GLCODE AS c, GLDESCRIPTION AS d, Amount AS dr, 0 AS cr FROM EXPENCES WHERE Date >= %lld AND Date <= %lld "
                  "UNION ALL SELECT GLCODE, GLDESCRIPTION, 0, Amount FROM INCOME WHERE Date >= %lld AND Date <= %lld) GROUP BY c COLLATE NOCASE",
                  run, start.serial(), end.serial(), start.serial(), end.serial());
    const Stopwatch t;
    exec(db, "BEGIN IMMEDIATE");
    exec(db, sql);
    *rows = sqlite3_changes(db);
    exec(db, "COMMIT");
    return t.elapsed();
}

// The sums straight from the two books, with no ledger lines in between.
Times straight(Database& db, qint64 run, Date start, Date end, qint64* rows) {
    const Stopwatch t;
    Status st;
    {
        Transaction tx(db);
        st = Ledger::writeTrialBalanceFromBooks(db, run, start, end, rows);
        if (st.ok()) st = tx.commit();
    }
    if (!st.ok()) qFatal("straight: %s", qPrintable(st.message()));
    return t.elapsed();
}

// The ledger posted into GLEDGER, then TBTPS summed from its lines.
Times ours(Database& db, qint64 run, Date start, Date end, qint64* rows, qint64* lines) {
    const Stopwatch t;
    const Ledger::Result r = Ledger::post(db, run, start, end, Ledger::Order::ExpensesFirst);
    Status st = r.status;
    if (st.ok()) {
        Transaction tx(db);
        st = Ledger::writeTrialBalance(db, run);
        if (st.ok()) st = tx.commit();
    }
    const Times spent = t.elapsed();
    if (!st.ok()) qFatal("trial balance: %s", qPrintable(st.message()));
    *lines = r.lines;
    *rows = Query(db, TableId::TBTPS).run(run).count(&st);
    return spent;
}

void clear(sqlite3* db) {
    exec(db, "DELETE FROM TBTPS");
    exec(db, "DELETE FROM GLEDGER");
    exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qint64 records = 1000000;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); ++i)
        if (args[i] == QLatin1String("--records")) records = args[i + 1].toLongLong();
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());   // window positions go here
    Status st;
    {
        QStringList done;
        if (!Installation::initialise(dir.path(), InstallDefaults(), &done, &st)) qFatal("init: %s", qPrintable(st.message()));
    }
    Database::setDataFolder(dir.path());

    const Date first = Date::fromYmd(2025, 12, 1);
    const Date start = Date::fromYmd(2026, 1, 1), end = Date::fromYmd(2026, 12, 31);
    sqlite3* raw = nullptr;
    if (sqlite3_open(QFile::encodeName(dir.path() + QStringLiteral("/vesperon.db")).constData(), &raw) != SQLITE_OK) qFatal("open failed");
    sqlite3_busy_timeout(raw, 10000);
    exec(raw, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA cache_size=-65536; PRAGMA temp_store=MEMORY");
    QElapsedTimer t;
    t.start();
    seed(raw, records, first);
    exec(raw, "PRAGMA wal_checkpoint(TRUNCATE)");
    std::printf("seeded %lld income and expense rows over %d accounts in %.0f ms\n", records, kAccounts, double(t.elapsed()));

    Database& db = *Database::current(&st);
    if (!st.ok()) qFatal("open: %s", qPrintable(st.message()));
    std::vector<Times> directTimes, ourTimes, straightTimes;
    qint64 directRows = 0, ourRows = 0, straightRows = 0, lines = 0;
    double directPeak = 0, ourPeak = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn + round) % 2 == 0) {
                clear(raw);
                directTimes.push_back(direct(raw, Database::newRunId(), start, end, &directRows));
                if (round == 0) directPeak = peakMb();
            } else {
                clear(db.handle());
                ourTimes.push_back(ours(db, Database::newRunId(), start, end, &ourRows, &lines));
                if (round == 0) ourPeak = peakMb();
            }
        }
        clear(db.handle());
        // What the trial-balance window and vesperon-cli trial-balance do.
        straightTimes.push_back(straight(db, Database::newRunId(), start, end, &straightRows));
        std::printf("round %d: INSERT ... SELECT ... GROUP BY %.0f ms (processor %.0f ms), trial balance %.0f ms (processor %.0f ms), "
                    "straight from the books %.0f ms (processor %.0f ms)\n",
                    round + 1, directTimes.back().wall, directTimes.back().cpu, ourTimes.back().wall, ourTimes.back().cpu, straightTimes.back().wall,
                    straightTimes.back().cpu);
        std::fflush(stdout);
    }
    if (straightRows != directRows) qFatal("straight from the books: %lld accounts, the GROUP BY %lld", straightRows, directRows);
    clear(raw);
    if (directRows != ourRows) qFatal("the trial balance has %lld accounts, the GROUP BY %lld", ourRows, directRows);
    std::printf("trial balance of one year, %lld ledger lines, %lld accounts, median of %d rounds:\n", lines, ourRows, kRounds);
    std::printf("                                         elapsed    processor\n");
    std::printf("  one INSERT ... SELECT ... GROUP BY: %8.0f ms  %8.0f ms\n", median(directTimes, &Times::wall), median(directTimes, &Times::cpu));
    std::printf("  posting + TBTPS:                    %8.0f ms  %8.0f ms\n", median(ourTimes, &Times::wall), median(ourTimes, &Times::cpu));
    const double wall = median(ourTimes, &Times::wall) / median(directTimes, &Times::wall);
    const double cpu = median(ourTimes, &Times::cpu) / median(directTimes, &Times::cpu);
    std::printf("  ratio:                              %8.2f     %8.2f     (goal <= 1.50) %s\n", wall, cpu, wall <= 1.5 ? "met" : "NOT MET");
    std::printf("  straight from the books (no GLEDGER): %6.0f ms  %8.0f ms     ratio %.2f / %.2f\n", median(straightTimes, &Times::wall),
                median(straightTimes, &Times::cpu), median(straightTimes, &Times::wall) / median(directTimes, &Times::wall),
                median(straightTimes, &Times::cpu) / median(directTimes, &Times::cpu));
    // The process holds both connections' page caches; the first figure is after the baseline
    // alone ran (round 1 starts with it), the second after the trial balance also ran.
    std::printf("  peak memory: after GROUP BY %.0f MB, after posting + TBTPS %.0f MB (goal <= 200) %s\n", directPeak, ourPeak,
                ourPeak <= 200 ? "met" : "NOT MET");
    std::fflush(stdout);
    sqlite3_close(raw);

    // The income browse, opened on a connection that has not done the work above.
    Database::closeCurrent();
    Database& fresh = *Database::current(&st);
    std::vector<double> opens;
    for (int round = 0; round < kRounds; ++round) {
        auto* w = new DayBook(DayBook::income());
        w->resize(900, 700);
        QElapsedTimer o;
        o.start();
        w->show();
        opens.push_back(double(o.nsecsElapsed()) / 1e6);
        if (w->list()->isEmpty()) qFatal("no rows shown");
        delete w;
    }
    std::sort(opens.begin(), opens.end());
    std::printf("income browse over %lld rows, first rows shown: %.1f ms median of %d (goal <= 100) %s\n", Query(fresh, TableId::INCOME).count(),
                opens[opens.size() / 2], kRounds, opens[opens.size() / 2] <= 100 ? "met" : "NOT MET");
    Database::closeCurrent();
    return 0;
}
