// Inserting parishioners in one transaction and reading them back in surname order, through the
// storage layer and through the SQLite C API with the same statements, in the same run.
// Prints both times and their ratio (goal: 1.3 or less).
#include "core/Database.h"
#include "core/Installation.h"
#include "core/Query.h"
#include "core/Schema.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <array>
#include <cstdio>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

// One generated parishioner; born is a date serial, wrapped in Date for the storage layer and
// bound as a plain integer on the C API path.
struct Person {
    QString surname, first, town, email, tel;
    qint64 born;
};

// Builds n parishioners from a fixed linear congruential sequence, so every run and both paths
// insert identical rows; each field draws on different bits of the same state, and surnames get a
// numeric suffix below 997 so many rows share a prefix but differ overall.
std::vector<Person> people(int n) {
    static const char* const surnames[] = {"Naidoo", "Dlamini", "Botha", "van der Merwe", "Smith", "Nkosi", "Pillay", "Jacobs", "Mokoena", "Adams", "Fourie", "Khumalo"};
    static const char* const firsts[] = {"Ann", "Thabo", "Pieter", "Zanele", "John", "Fatima", "Lerato", "Johan", "Priya", "Sipho"};
    static const char* const towns[] = {"Durban", "Pretoria", "Cape Town", "Paarl", "Polokwane", "Kimberley", "George"};
    std::vector<Person> out;
    out.reserve(size_t(n));
    quint32 x = 12345;
    for (int i = 0; i < n; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, so the sequence is well defined and repeatable.
        x = x * 1103515245u + 12345u;
        Person p{QString::fromLatin1(surnames[(x >> 8) % 12]) + QString::number(x % 997), QString::fromLatin1(firsts[(x >> 4) % 10]),
                 QString::fromLatin1(towns[(x >> 12) % 7]), QStringLiteral("member%1@parish.example").arg(i), QStringLiteral("021 555 %1").arg(i % 10000, 4, 10, QLatin1Char('0')),
                 qint64(60000 + (x % 20000))};
        out.push_back(std::move(p));
    }
    return out;
}

// Times the storage layer on a folder: every insert inside one Transaction, commit included, then
// a full read in KEY_SURNAME order; returns the insert milliseconds and writes the read
// milliseconds to readMs.
double ours(const QString& folder, const std::vector<Person>& ps, double* readMs) {
    Status st;
    Database::setDataFolder(folder);
    Database& db = *Database::current(&st);
    QElapsedTimer t;
    t.start();
    {
        Transaction tx(db);
        // One Record is reused; clear() stops any field from carrying over from the previous
        // person.
        Record r(TableId::PARISHN);
        for (const Person& p : ps) {
            r.clear();
            r.set(PAR::Surname, p.surname);
            r.set(PAR::FirstName, p.first);
            r.set(PAR::Town, p.town);
            r.set(PAR::EmailAddress, p.email);
            r.set(PAR::TelNumber, p.tel);
            r.set(PAR::DateBaptised, Date(p.born));
            if (!db.insert(r).ok()) qFatal("insert failed");
        }
        if (!tx.commit().ok()) qFatal("commit failed");
    }
    const double insertMs = t.elapsed();
    t.restart();
    qint64 n = 0, check = 0;
    // The callback returns true to keep going, and summing surname lengths proves that values
    // really arrive.
    const Status read = Query(db, TableId::PARISHN).orderBy(PAR::KEY_SURNAME).forEach([&](const Record& r) {
        ++n;
        check += r.get(PAR::Surname).size();
        return true;
    });
    if (!read.ok()) qFatal("read back: %s", qPrintable(read.message()));
    *readMs = t.elapsed();
    // A wrong row count, or no text at all, aborts the run.
    if (n != qint64(ps.size()) || check == 0) qFatal("read back %lld", n);
    Database::closeCurrent();
    return insertMs;
}

// Does the same work as ours through the SQLite C API on the same database file, binding every
// catalogue column so the rows match those of a full record.
double direct(const QString& folder, const std::vector<Person>& ps, double* readMs) {
    const TableDef& t = Catalogue::table(TableId::PARISHN);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(folder + QStringLiteral("/vesperon.db")).constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA cache_size=-65536; PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr);
    QStringList cols, marks;
    // One placeholder per catalogue field in field order, so bind position = field index + 1.
    for (const FieldDef& f : t.fields) { cols << Schema::quoted(f.name); marks << QStringLiteral("?"); }
    const QByteArray insert = QStringLiteral("INSERT INTO PARISHN (%1,_Version) VALUES (%2,1)").arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))).toUtf8();
    sqlite3_stmt* ins = nullptr;
    sqlite3_stmt* next = nullptr;
    sqlite3_prepare_v2(db, insert.constData(), -1, &ins, nullptr);
    // Number is fetched as MAX+1 before each insert; on the empty table COALESCE(NULL,0)+1 gives
    // 1, then 2, and so on.
    sqlite3_prepare_v2(db, "SELECT COALESCE(MAX(\"Number\"),0)+1 FROM \"PARISHN\"", -1, &next, nullptr);
    // The same values, already in the encoding SQLite takes.
    std::vector<std::array<std::string, 5>> texts;
    texts.reserve(ps.size());
    for (const Person& p : ps)
        texts.push_back({p.surname.toStdString(), p.first.toStdString(), p.town.toStdString(), p.email.toStdString(), p.tel.toStdString()});
    // Catalogue field indices start at 0, SQLite bind positions at 1.
    const int iSurname = PAR::i_Surname + 1, iFirst = PAR::i_FirstName + 1, iTown = PAR::i_Town + 1, iEmail = PAR::i_EmailAddress + 1,
              iTel = PAR::i_TelNumber + 1, iBapt = PAR::i_DateBaptised + 1, iNumber = PAR::i_Number + 1;
    QElapsedTimer timer;
    timer.start();
    // IMMEDIATE takes the write lock at once rather than at the first insert.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (size_t i = 0; i < ps.size(); ++i) {
        sqlite3_step(next);
        const sqlite3_int64 number = sqlite3_column_int64(next, 0);
        // Resetting lets the next step see the row just inserted.
        sqlite3_reset(next);
        for (int c = 1; c <= int(t.fields.size()); ++c) {
            const FieldDef& f = t.fields[size_t(c - 1)];
            // Unset columns get an empty string or 0 first; the bindings below then overwrite the
            // seven fields that carry data.
            if (Schema::isText(f)) sqlite3_bind_text(ins, c, "", 0, SQLITE_STATIC);
            else sqlite3_bind_int64(ins, c, 0);
        }
        sqlite3_bind_int64(ins, iNumber, number);
        const auto& tx = texts[i];
        // SQLITE_TRANSIENT makes SQLite copy the bytes before bind returns.
        sqlite3_bind_text(ins, iSurname, tx[0].data(), int(tx[0].size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, iFirst, tx[1].data(), int(tx[1].size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, iTown, tx[2].data(), int(tx[2].size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, iEmail, tx[3].data(), int(tx[3].size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, iTel, tx[4].data(), int(tx[4].size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(ins, iBapt, ps[i].born);
        if (sqlite3_step(ins) != SQLITE_DONE) qFatal("direct insert failed: %s", sqlite3_errmsg(db));
        sqlite3_reset(ins);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double insertMs = timer.elapsed();
    timer.restart();
    // Surname, then first name, both case-insensitive, with _RecId breaking ties so the order is
    // fully fixed.
    const QByteArray select = QStringLiteral("SELECT %1 FROM \"PARISHN\" ORDER BY \"Surname\" COLLATE NOCASE,\"FirstName\" COLLATE NOCASE,_RecId").arg(Schema::columnList(t)).toUtf8();
    sqlite3_stmt* sel = nullptr;
    sqlite3_prepare_v2(db, select.constData(), -1, &sel, nullptr);
    qint64 n = 0, check = 0;
    const int ncols = sqlite3_column_count(sel);
    while (sqlite3_step(sel) == SQLITE_ROW) {
        ++n;
        for (int c = 0; c < ncols; ++c) {
            // Every column is read, so the timing covers fetching values and not just stepping
            // rows.
            if (sqlite3_column_type(sel, c) == SQLITE_TEXT) check += sqlite3_column_bytes(sel, c) > 0 ? 1 : 0;
            else check += sqlite3_column_int64(sel, c) & 1;
        }
    }
    *readMs = timer.elapsed();
    if (n != qint64(ps.size()) || check == 0) qFatal("direct read back %lld", n);
    // Statements are finalized before the connection is closed.
    sqlite3_finalize(sel);
    sqlite3_finalize(ins);
    sqlite3_finalize(next);
    sqlite3_close(db);
    return insertMs;
}

// Gives each measurement its own freshly initialised installation under the temporary folder, so
// neither run sees the other's rows.
QString freshFolder(const QTemporaryDir& dir, const char* name) {
    const QString folder = dir.filePath(QString::fromLatin1(name));
    QStringList done;
    Status st;
    if (!Installation::initialise(folder, InstallDefaults(), &done, &st)) qFatal("%s", qPrintable(st.message()));
    return folder;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // atoi yields 0 for a non-numeric argument; with no rows, check stays 0 and direct aborts.
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const std::vector<Person> ps = people(n);
    QTemporaryDir dir;
    double oursRead = 0, directRead = 0;
    // The C API run goes first, then the storage layer, each in its own folder.
    const double directInsert = direct(freshFolder(dir, "direct"), ps, &directRead);
    const double oursInsert = ours(freshFolder(dir, "ours"), ps, &oursRead);
    std::printf("%d PARISHN records\n", n);
    std::printf("insert, one transaction: storage layer %8.0f ms   C API %8.0f ms   ratio %.2f\n", oursInsert, directInsert, oursInsert / directInsert);
    std::printf("read in KEY_SURNAME order: storage layer %6.0f ms   C API %8.0f ms   ratio %.2f\n", oursRead, directRead, oursRead / directRead);
    // The goal is judged on summed times: 1300 + 200 against 1000 + 200 gives 1500 / 1200 = 1.25,
    // which is met.
    const double ratio = (oursInsert + oursRead) / (directInsert + directRead);
    std::printf("total: ratio %.2f (goal <= 1.30) %s\n", ratio, ratio <= 1.3 ? "met" : "NOT MET");
    return 0;
}
