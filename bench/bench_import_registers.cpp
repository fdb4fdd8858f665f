// Loading 100,000 parishioners from a CSV file with "import-csv": every row read, checked and
// completed as the parishioner form completes it (birthday and anniversary fields, date of birth
// from the ID number, the ward and family looked up) and inserted in one transaction; against
// inserting the same rows as ready-made records with none of that, in the same run. Also a dry
// run of the same file. Each figure is the median of three runs, the two kinds taking turns.
// Prints the times and the ratio (goal: 2 or less).
#include "Stopwatch.h"
#include "core/CsvImport.h"
#include "FreshData.h"
#include "core/Query.h"
#include "registers/Corvane.h"
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kRows = 100000;
constexpr int kRuns = 3;
constexpr int kWards = 12;
constexpr int kFamilies = 400;
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct Person {
    QString surname, firstName, bornMonth, wedMonth, family, town;
    qint64 bornDay, wedDay, id, ward;
};

Person person(int i) {
    const int month = i % 12, day = 1 + i % 28;
    return {QStringLiteral("Surname%1").arg(i % 5000), QStringLiteral("Name%1").arg(i), QString::fromLatin1(kMonths[month]),
            i % 3 == 0 ? QString::fromLatin1(kMonths[(month + 5) % 12]) : QString(), QStringLiteral("Family %1").arg(i % kFamilies),
            QStringLiteral("Town %1").arg(i % 90), day, i % 3 == 0 ? 1 + (i * 7) % 28 : 0,
            // YYMMDD then seven more digits, all real dates.
            qint64(40 + i % 50) * 100000000000 + qint64(month + 1) * 1000000000 + qint64(day) * 10000000 + 5000087, 1 + i % kWards};
}

// With the wards and families the rows name.
Database& parishDatabase(QTemporaryDir& dir) {
    Database& db = freshDatabase(dir);
    Transaction tx(db);
    for (int w = 1; w <= kWards; ++w) {
        Record r(TableId::WARDS);
        r.set(WAR::NUMBER, w);
        r.set(WAR::DESCRIPTION, QStringLiteral("Ward %1").arg(w));
        if (!db.insert(r).ok()) qFatal("ward");
    }
    for (int f = 0; f < kFamilies; ++f) {
        Record r(TableId::FAMILIES);
        r.set(FAM::FAMILYNAME, QStringLiteral("Family %1").arg(f));
        if (!db.insert(r).ok()) qFatal("family");
    }
    if (!tx.commit().ok()) qFatal("commit");
    return db;
}

QString writeFile(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("parishioners.csv"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    f.write("Surname,FirstName,BORNDAY,BORNMONTH,WEDANNDAY,WEDANNMONTH,IDNumber,WardNo,FAMILYNAME,Town\n");
    QString chunk;
    for (int i = 0; i < kRows; ++i) {
        const Person p = person(i);
        chunk += QStringLiteral("\"%1\",\"%2\",%3,%4,%5,%6,%7,%8,\"%9\",").arg(p.surname, p.firstName).arg(p.bornDay).arg(p.bornMonth).arg(p.wedDay).arg(p.wedMonth).arg(p.id).arg(p.ward).arg(p.family);
        chunk += QStringLiteral("\"%1\"\n").arg(p.town);
        if (chunk.size() > 1 << 20) {
            f.write(chunk.toUtf8());
            chunk.clear();
        }
    }
    f.write(chunk.toUtf8());
    return path;
}

Times plainInserts() {
    QTemporaryDir dir;
    Database& db = parishDatabase(dir);
    Stopwatch clock;
    Transaction tx(db);
    Record r(TableId::PARISHN);
    for (int i = 0; i < kRows; ++i) {
        const Person p = person(i);
        r.clear();
        r.set(PAR::Surname, p.surname);
        r.set(PAR::FirstName, p.firstName);
        r.set(PAR::BORNDAY, p.bornDay);
        r.set(PAR::BORNMONTH, p.bornMonth);
        r.set(PAR::WEDANNDAY, p.wedDay);
        r.set(PAR::WEDANNMONTH, p.wedMonth);
        r.set(PAR::IDNumber, p.id);
        r.set(PAR::WardNo, p.ward);
        r.set(PAR::FAMILYNAME, p.family);
        r.set(PAR::Town, p.town);
        if (!db.insert(r).ok()) qFatal("insert failed");
    }
    if (!tx.commit().ok()) qFatal("commit failed");
    const Times t = clock.elapsed();
    Database::closeCurrent();
    return t;
}

Times importRun(const QString& path, bool dryRun) {
    QTemporaryDir dir;
    Database& db = parishDatabase(dir);
    Stopwatch clock;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(path));
    CsvImport imp(TableId::PARISHN);
    imp.setDryRun(dryRun);
    const Status st = imp.run(db, in);
    const Times t = clock.elapsed();
    if (!st.ok() || imp.loaded() != kRows) qFatal("import: %s %s", qPrintable(st.message()), qPrintable(imp.problems().join(QLatin1Char(' ')).left(300)));
    // Spot check: the rows carry what the form would have worked out.
    if (!dryRun) {
        const auto first = Query(db, TableId::PARISHN).limit(1).fetch();
        if (first.empty() ||  first.front().get(PAR::DATEOFBIRTH).isEmpty() || first.front().get(PAR::WARDDESCRIPTION).isEmpty() ||
            first.front().get(PAR::FamilyNumber) == 0)
            qFatal("derived fields missing");
    }
    Database::closeCurrent();
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Corvane::context();   // the registers' rules join import-csv when their library loads
    if (!CsvImport::allowed(TableId::PARISHN)) qFatal("the parishioners' rules are not loaded");
    QTemporaryDir files;
    const QString path = writeFile(files);
    std::vector<Times> plain, imported, checked;
    for (int run = 0; run < kRuns; ++run) {
        plain.push_back(plainInserts());
        imported.push_back(importRun(path, false));
        checked.push_back(importRun(path, true));
    }
    const double pw = median(plain, &Times::wall), pc = median(plain, &Times::cpu);
    const double iw = median(imported, &Times::wall), ic = median(imported, &Times::cpu);
    const double dw = median(checked, &Times::wall), dc = median(checked, &Times::cpu);
    std::printf("parishioners, %d rows (median of %d runs; elapsed / processor)\n", kRows, kRuns);
    std::printf("  plain inserts of the rows      %9.1f ms / %9.1f ms\n", pw, pc);
    std::printf("  import-csv with the form rules %9.1f ms / %9.1f ms  (%.0f rows/s)\n", iw, ic, kRows / (iw / 1000.0));
    std::printf("  import-csv --dry-run           %9.1f ms / %9.1f ms\n", dw, dc);
    std::printf("  ratio import / plain           %9.2f / %9.2f  (goal <= 2)\n", iw / pw, ic / pc);
    return 0;
}
