// Loading 50,000 income rows with "import-csv" into a book that already holds 20,000: once
// without record numbers (the import numbers them from one read of the highest) and once with
// the numbers given, in turn. Each figure is the median of three runs. Prints the times per
// 10,000 rows (goal: well under a second) and the ratio of the two (goal: near 1; a search for
// the highest number per row made it grow with the square of the rows).
#include "FreshData.h"
#include "Stopwatch.h"
#include "core/CsvImport.h"
#include "core/Query.h"
#include "registers/Corvane.h"
#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kRows = 50000;
constexpr int kStored = 20000;
constexpr int kRuns = 3;

QString writeFile(const QTemporaryDir& dir, bool numbered) {
    const QString path = dir.filePath(numbered ? QStringLiteral("numbered.csv") : QStringLiteral("plain.csv"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    QByteArray text = numbered ? "NUMBER,Date,Amount,ReceivedFrom,GLCODE\n" : "Date,Amount,ReceivedFrom,GLCODE\n";
    for (int i = 0; i < kRows; ++i) {
        if (numbered) text += QByteArray::number(kStored + 1 + i) + ',';
        text += "2026/" + QByteArray::number(1 + i % 12) + '/' + QByteArray::number(1 + i % 28) + ',' + QByteArray::number(10 + i % 5000) + ".50,Payer " +
                QByteArray::number(i % 700) + ",100\n";
    }
    f.write(text);
    return path;
}

Database& bookDatabase(QTemporaryDir& dir) {
    Database& db = freshDatabase(dir);
    Transaction tx(db);
    Record r(TableId::INCOME);
    for (int i = 0; i < kStored; ++i) {
        r.clear();
        r.set(INK::Date, Date::fromYmd(2025, 1 + i % 12, 1 + i % 28));
        r.set(INK::Amount, Money::fromCents(1000 + i));
        if (!db.insert(r).ok()) qFatal("insert");
    }
    if (!tx.commit().ok()) qFatal("commit");
    return db;
}

Times importRun(const QString& path) {
    QTemporaryDir dir;
    Database& db = bookDatabase(dir);
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(path));
    Stopwatch clock;
    CsvImport imp(TableId::INCOME);
    const Status st = imp.run(db, in);
    const Times t = clock.elapsed();
    if (!st.ok() || imp.loaded() != kRows) qFatal("import: %s %s", qPrintable(st.message()), qPrintable(imp.problems().join(QLatin1Char(' ')).left(300)));
    // Every number once, the new ones following the stored ones.
    QSet<qint64> numbers;
    qint64 highest = 0;
    if (!Query(db, TableId::INCOME).forEach([&](const Record& r) {
            numbers.insert(r.get(INK::NUMBER));
            highest = std::max(highest, r.get(INK::NUMBER));
            return true;
        }).ok() ||
        numbers.size() != kStored + kRows || highest != kStored + kRows)
        qFatal("the numbers are not unique and consecutive");
    Database::closeCurrent();
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Corvane::context();   // the books' rules join import-csv when their library loads
    if (!CsvImport::allowed(TableId::INCOME)) qFatal("the books' rules are not loaded");
    QTemporaryDir files;
    const QString plain = writeFile(files, false), numbered = writeFile(files, true);
    std::vector<Times> without, with;
    for (int run = 0; run < kRuns; ++run) {
        without.push_back(importRun(plain));
        with.push_back(importRun(numbered));
    }
    const double ow = median(without, &Times::wall), oc = median(without, &Times::cpu);
    const double gw = median(with, &Times::wall), gc = median(with, &Times::cpu);
    std::printf("income, %d rows into a book of %d (median of %d runs; elapsed / processor)\n", kRows, kStored, kRuns);
    std::printf("  without record numbers  %9.1f ms / %9.1f ms  (%.0f ms per 10,000 rows)\n", ow, oc, ow / (kRows / 10000.0));
    std::printf("  with the numbers given  %9.1f ms / %9.1f ms  (%.0f ms per 10,000 rows)\n", gw, gc, gw / (kRows / 10000.0));
    std::printf("  ratio without / with    %9.2f / %9.2f  (goal near 1)\n", ow / gw, oc / gc);
    return 0;
}
