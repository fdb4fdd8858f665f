// Loading postal codes from a CSV file with "import-csv" (parse, check every row, insert in one
// transaction) against inserting the same rows as ready-made records, in the same run; and a
// file whose last row is bad, which must cost no more than a load and leave nothing behind.
// Prints the times and the ratio (goal: 1.5 or less). Then the memory an import from a file
// needs: the peak resident size after a file of 100,000 rows and again after one ten times that
// size (goal: the larger file adds less than 16 MB to the peak; the rows are read a piece at a time).
#include "FreshData.h"
#include "core/Query.h"
#include "core/CsvImport.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kRows = 100000;

QString csvText(int n, bool badLast) {
    static const char* const areas[] = {"Gauteng", "Western Cape", "KwaZulu-Natal", "Eastern Cape", "Free State", "Limpopo"};
    QString s = QStringLiteral("TOWN,SCODE,BCODE,AREA\n");
    s.reserve(n * 40);
    for (int i = 0; i < n; ++i) {
        const QString code = QStringLiteral("%1").arg(i % 10000, 4, 10, QLatin1Char('0'));
        const bool bad = badLast && i == n - 1;
        s += QStringLiteral("\"Town %1\",%2,%3,%4\n").arg(i).arg(bad ? QStringLiteral("12345") : code, code, QString::fromLatin1(areas[i % 6]));
    }
    return s;
}

double importMs(const QString& text, bool expectOk, qint64* rowsAfter) {
    QTemporaryDir dir;
    Database& db = freshDatabase(dir);
    const qint64 before = Query(db, TableId::PSCODES).count();
    CsvImport imp(TableId::PSCODES);
    QElapsedTimer t;
    t.start();
    const Status st = imp.run(db, text);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (st.ok() != expectOk) qFatal("import: unexpected outcome: %s", qPrintable(st.message()));
    *rowsAfter = Query(db, TableId::PSCODES).count() - before;
    Database::closeCurrent();
    return ms;
}

double recordsMs(int n) {
    QTemporaryDir dir;
    Database& db = freshDatabase(dir);
    QElapsedTimer t;
    t.start();
    Transaction tx(db);
    Record r(TableId::PSCODES);
    for (int i = 0; i < n; ++i) {
        r.clear();
        const QString code = QStringLiteral("%1").arg(i % 10000, 4, 10, QLatin1Char('0'));
        r.set(PSC::TOWN, QStringLiteral("Town %1").arg(i));
        r.set(PSC::SCODE, code);
        r.set(PSC::BCODE, code);
        r.set(PSC::AREA, QStringLiteral("Gauteng"));
        if (!db.insert(r).ok()) qFatal("insert failed");
    }
    if (!tx.commit().ok()) qFatal("commit failed");
    const double ms = double(t.nsecsElapsed()) / 1e6;
    Database::closeCurrent();
    return ms;
}

// The peak resident size of this process so far, in kB (Linux; 0 elsewhere).
qint64 peakKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

// Imports a file of n rows, written a piece at a time so that the text never sits in memory.
void importFile(int n) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("codes.csv"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
        f.write("TOWN,SCODE,BCODE,AREA\n");
        for (int i = 0; i < n; i += 10000) f.write(csvText(10000, false).section(QLatin1Char('\n'), 1).toUtf8());
    }
    Database& db = freshDatabase(dir);
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(path));
    CsvImport imp(TableId::PSCODES);
    const Status st = imp.run(db, in);
    if (!st.ok()) qFatal("import: %s", qPrintable(st.message() + imp.problems().join(QLatin1Char(' ')).left(200)));
    Database::closeCurrent();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString good = csvText(kRows, false);
    const QString bad = csvText(kRows, true);
    qint64 loaded = 0, leftBehind = 0;
    const double base = recordsMs(kRows);
    const double imported = importMs(good, true, &loaded);
    const double refused = importMs(bad, false, &leftBehind);
    std::printf("postal codes, %d rows\n", kRows);
    std::printf("  records inserted directly     %9.1f ms\n", base);
    std::printf("  import-csv, all good          %9.1f ms  (%lld rows loaded, %.0f rows/s)\n", imported, loaded, kRows / (imported / 1000.0));
    std::printf("  import-csv, last row bad      %9.1f ms  (%lld rows left behind)\n", refused, leftBehind);
    std::printf("  ratio import / direct         %9.2f  (goal <= 1.5)\n", imported / base);

    importFile(kRows);
    const qint64 small = peakKb();
    importFile(kRows * 10);
    const qint64 large = peakKb();
    std::printf("import from a file: peak resident size\n");
    std::printf("  after %7d rows             %9.1f MB\n", kRows, small / 1024.0);
    std::printf("  after %7d rows             %9.1f MB  (+%.1f MB; goal < 16)\n", kRows * 10, large / 1024.0, (large - small) / 1024.0);
    return 0;
}
