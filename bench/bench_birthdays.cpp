// Filling the list of all birthdays from 1,000,000 parishioners: the fill as the lists run it
// (one pass, one transaction, progress after every slice) against one INSERT ... SELECT doing the
// same copy through the SQLite C API, on the same data, in the same run.
// Prints both times and their ratio (goal: 1.5 or less), as elapsed time and as the processor
// time the process used: on a machine shared with other work the second is the steadier figure.
#include "greetings/BirthdayFill.h"
#include "Stopwatch.h"
#include "core/Installation.h"
#include "core/Query.h"
#include "core/Schema.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

int kParishioners = 1000000;
constexpr int kRounds = 3;

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

sqlite3* openDirect(const QString& folder) {
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(folder + QStringLiteral("/vesperon.db")).constData(), &db) != SQLITE_OK) qFatal("open failed");
    sqlite3_busy_timeout(db, 10000);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA cache_size=-65536; PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr);
    return db;
}

void exec(sqlite3* db, const QString& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) qFatal("%s: %s", qPrintable(sql), err);
}

// A parish of the size asked: one in ten inactive, one in twenty without a birthday, two in five
// married.
void seed(sqlite3* db) {
    const QByteArray sql = QStringLiteral(
        "INSERT INTO PARISHN (Number,Surname,FirstName,Born,BORNDAY,BORNMONTH,BORNNUMERICMONTH,WedAnn,WEDANNDAY,"
        "WEDANNMONTH,WedAnnNumericMonth,TelNumber,CellNumber,EmailAddress,Inactive,_Version) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,1)").toUtf8();
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) != SQLITE_OK) qFatal("%s", sqlite3_errmsg(db));
    static const char* const surnames[] = {"Naidoo", "Dlamini", "Botha", "van der Merwe", "Smith", "Nkosi", "Pillay", "Jacobs", "Mokoena", "Adams"};
    static const char* const firsts[] = {"Ann", "Thabo", "Pieter", "Zanele", "John", "Fatima", "Lerato", "Johan", "Priya", "Sipho"};
    exec(db, QStringLiteral("BEGIN IMMEDIATE"));
    quint32 x = 2024;
    auto text = [&](int col, const std::string& v) { sqlite3_bind_text(s, col, v.data(), int(v.size()), SQLITE_TRANSIENT); };
    for (int i = 0; i < kParishioners; ++i) {
        x = x * 1103515245u + 12345u;
        const bool noBirthday = (x >> 3) % 20 == 0;
        const int month = int((x >> 7) % 12) + 1;
        const int day = noBirthday ? 0 : int((x >> 11) % 28) + 1;
        const bool married = (x >> 15) % 5 < 2;
        const int wedMonth = int((x >> 17) % 12) + 1;
        const int wedDay = married ? int((x >> 21) % 28) + 1 : 0;
        char born[8], wed[8];
        std::snprintf(born, sizeof born, "%02d-%s", day, noBirthday ? "" : kMonths[month - 1]);
        std::snprintf(wed, sizeof wed, "%02d-%s", wedDay, kMonths[wedMonth - 1]);
        sqlite3_bind_int64(s, 1, i + 1);
        text(2, std::string(surnames[(x >> 9) % 10]) + std::to_string(x % 997));
        text(3, firsts[(x >> 5) % 10]);
        text(4, born);
        sqlite3_bind_int(s, 5, day);
        text(6, noBirthday ? "" : kMonths[month - 1]);
        sqlite3_bind_int(s, 7, noBirthday ? 0 : month);
        text(8, married ? wed : "");
        sqlite3_bind_int(s, 9, wedDay);
        text(10, married ? kMonths[wedMonth - 1] : "");
        sqlite3_bind_int(s, 11, married ? wedMonth : 0);
        text(12, "021 555 " + std::to_string(1000 + i % 9000));
        text(13, "082 " + std::to_string(1000000 + i % 9000000));
        text(14, "member" + std::to_string(i) + "@parish.example");
        text(15, (x >> 25) % 10 == 0 ? ">" : "");
        if (sqlite3_step(s) != SQLITE_DONE) qFatal("seed: %s", sqlite3_errmsg(db));
        sqlite3_reset(s);
    }
    exec(db, QStringLiteral("COMMIT"));
    sqlite3_finalize(s);
}

// The same copy as the fill of all birthdays, as one statement.
Times direct(sqlite3* db, qint64 run, qint64* rows) {
    const QString sql = QStringLiteral(
        "INSERT INTO BIRTDAYS (Surname,FirstName,TelNumber,CellNumber,EmailAddress,BORNDAY,BornString,BornMonth,BORNNUMERICMONTH,_Version,_RunId) "
        "SELECT Surname,FirstName,TelNumber,CellNumber,EmailAddress,BORNDAY,Born,rtrim(substr(Born,4,3),' '),BORNNUMERICMONTH,1,%1 "
        "FROM PARISHN WHERE Inactive = '' ORDER BY _RecId").arg(run);
    const Stopwatch t;
    exec(db, QStringLiteral("BEGIN IMMEDIATE"));
    exec(db, sql);
    *rows = sqlite3_changes(db);
    exec(db, QStringLiteral("COMMIT"));
    return t.elapsed();
}

Times ours(Database& db, qint64 run, qint64* rows, int* reports) {
    const Stopwatch t;
    const BirthdayFill::Result r = BirthdayFill::fill(db, BirthdayFill::Kind::AllBirthDays, run, [&](int) { ++*reports; return true; });
    const Times spent = t.elapsed();
    if (!r.status.ok()) qFatal("fill: %s", qPrintable(r.status.message()));
    *rows = r.added;
    return spent;
}

// Empties the work table through the connection that runs next, so that each side starts with
// its own page cache as warm as the other's.
void clear(sqlite3* db) {
    exec(db, QStringLiteral("DELETE FROM BIRTDAYS"));
    exec(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A smaller parish can be given for a quick look: bench_birthdays 100000
    if (argc > 1) kParishioners = qMax(1, QByteArray(argv[1]).toInt());
    QTemporaryDir dir;
    QStringList done;
    Status st;
    if (!Installation::initialise(dir.path(), InstallDefaults(), &done, &st)) qFatal("init: %s", qPrintable(st.message()));
    Database::setDataFolder(dir.path());

    sqlite3* raw = openDirect(dir.path());
    QElapsedTimer t;
    t.start();
    seed(raw);
    exec(raw, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    std::printf("seeded %d parishioners in %.0f ms\n", kParishioners, double(t.elapsed()));

    Database& db = *Database::current(&st);
    if (!st.ok()) qFatal("open: %s", qPrintable(st.message()));
    std::vector<Times> directTimes, ourTimes;
    qint64 directRows = 0, ourRows = 0;
    int reports = 0;
    // The two take turns at going first, so that neither always meets the warmer cache.
    for (int round = 0; round < kRounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn + round) % 2 == 0) {
                clear(raw);
                directTimes.push_back(direct(raw, Database::newRunId(), &directRows));
            } else {
                clear(db.handle());
                reports = 0;
                ourTimes.push_back(ours(db, Database::newRunId(), &ourRows, &reports));
            }
        }
        std::printf("round %d: INSERT ... SELECT %.0f ms (processor %.0f ms), fill %.0f ms (processor %.0f ms)\n", round + 1,
                    directTimes.back().wall, directTimes.back().cpu, ourTimes.back().wall, ourTimes.back().cpu);
    }
    clear(raw);
    sqlite3_close(raw);
    if (directRows != ourRows) qFatal("the fill copied %lld rows, INSERT ... SELECT %lld", ourRows, directRows);

    std::printf("all birthdays of %d parishioners (%lld listed), median of %d rounds:\n", kParishioners, ourRows, kRounds);
    std::printf("                                      elapsed    processor\n");
    std::printf("  one INSERT ... SELECT in SQLite: %8.0f ms  %8.0f ms\n", median(directTimes, &Times::wall), median(directTimes, &Times::cpu));
    std::printf("  fill (%3d progress reports):     %8.0f ms  %8.0f ms\n", reports, median(ourTimes, &Times::wall), median(ourTimes, &Times::cpu));
    const double wall = median(ourTimes, &Times::wall) / median(directTimes, &Times::wall);
    const double cpu = median(ourTimes, &Times::cpu) / median(directTimes, &Times::cpu);
    std::printf("  ratio fill / INSERT ... SELECT:  %8.2f     %8.2f     (goal <= 1.50) %s\n", wall, cpu,
                wall <= 1.5 && cpu <= 1.5 ? "met" : "NOT MET");
    Database::closeCurrent();
    return 0;
}
