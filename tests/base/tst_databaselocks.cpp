// The embedded database's hold on its files: SQLite's locks are the process's and go when any
// descriptor of the file is closed anywhere in the program; then another program takes the
// database for unused. The storage layer keeps locks of its own, and once it cannot be sure of
// its files it writes nothing more and never folds its stale -wal back into the database.
#include "CodeRows.h"
#include "CliRun.h"
#include "TestData.h"
#include "TableRows.h"
#include "core/Database.h"
#include "core/History.h"
#include "core/Statement.h"
#include <QFile>
#include <QProcess>
#include <optional>
#include <QtTest>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Another program's write: a code loaded from a file by the command line.
CliRun cliAddsCode(const QString& folder, const QString& code) {
    QTemporaryDir files;
    const QString csv = files.filePath(QStringLiteral("codes.csv"));
    QFile f(csv);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write("CODE,WHERE\n" + code.toUtf8() + ",Town " + code.toUtf8() + "\n");
    f.close();
    return CliRun::run({"--data", folder, "import-csv", "PCODES", csv});
}

// Another program with the database open meanwhile (its locks stand beside this program's):
// it reads once and keeps the connection until told to end.
class Reader {
public:
    explicit Reader(const QString& file) {
        m_process.start(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral("import sqlite3, sys\n"
                                                                                          "c = sqlite3.connect(sys.argv[1])\n"
                                                                                          "c.execute('SELECT count(*) FROM sqlite_master').fetchall()\n"
                                                                                          "print('ready', flush=True)\n"
                                                                                          "sys.stdin.read()\n"),
                                                     file});
    }
    ~Reader() {
        m_process.closeWriteChannel();
        m_process.waitForFinished(10000);
    }
    bool ready() { return m_process.waitForReadyRead(10000) && m_process.readAll().startsWith("ready"); }

private:
    QProcess m_process;
};

// What a file dialog or a type lookup did: the file opened, a byte read, and closed again.
void openAndClose(const QString& file) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    QVERIFY(fd >= 0);
    char first[16];
    QVERIFY(::read(fd, first, sizeof first) >= 0);
    ::close(fd);
}

}  // namespace

class TestDatabaseLocks : public QObject {
    Q_OBJECT

private slots:
    void aLostHoldStopsTheWritesAndLosesNothing_data();
    void aLostHoldStopsTheWritesAndLosesNothing();
    void theLastConnectionStillTidiesUp();
};

void TestDatabaseLocks::aLostHoldStopsTheWritesAndLosesNothing_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("reader");   // another program has the database open throughout
    QTest::newRow("nothing lost, another program reading") << "none" << true;
    QTest::newRow("the database read and closed") << "database" << false;
    QTest::newRow("the database read and closed, another program reading") << "database" << true;
    QTest::newRow("the -shm read and closed") << "shm" << false;
    QTest::newRow("the -shm read and closed, another program reading") << "shm" << true;
    QTest::newRow("every file read and closed") << "all" << false;
    QTest::newRow("the -wal and -shm removed") << "removed" << false;
}

void TestDatabaseLocks::aLostHoldStopsTheWritesAndLosesNothing() {
    QFETCH(QString, fault);
    QFETCH(bool, reader);
    TestData data;
    const QString folder = data.folder();
    Database& db = data.db();
    QVERIFY(addCode(db, QStringLiteral("Z1")).ok());
    const QString file = QDir(folder).filePath(Database::fileName());
    std::optional<Reader> other;
    if (reader) QVERIFY(other.emplace(file).ready());
    if (fault == QLatin1String("database") || fault == QLatin1String("all")) openAndClose(file);
    if (fault == QLatin1String("shm") || fault == QLatin1String("all")) openAndClose(file + QStringLiteral("-shm"));
    if (fault == QLatin1String("all")) openAndClose(file + QStringLiteral("-wal"));
    if (fault == QLatin1String("removed")) {
        QVERIFY(db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")).ok());
        QVERIFY(QFile::remove(file + QStringLiteral("-wal")));
        QVERIFY(QFile::remove(file + QStringLiteral("-shm")));
    }

    // The command line's write is kept whole.
    const CliRun cli = cliAddsCode(folder, QStringLiteral("Z2"));
    QVERIFY2(cli.code == 0, qPrintable(cli.err));

    // With its hold intact this program writes on; else it writes nothing more, and says why in
    // plain words.
    const Status mine = addCode(db, QStringLiteral("Z3"));
    QStringList kept{QStringLiteral("Z1"), QStringLiteral("Z2")};
    if (fault == QLatin1String("none")) {
        QVERIFY2(mine.ok(), qPrintable(mine.message()));
        kept << QStringLiteral("Z3");
    } else {
        QVERIFY(!mine.ok());
        QVERIFY2(mine.message().contains(QStringLiteral("Close Vesperon and start it again")), qPrintable(mine.message()));
        Transaction tx(db);
        QVERIFY(!tx.status().ok());
    }
    other.reset();

    // Closing folds nothing stale back; the program started again finds every row kept.
    Database::closeCurrent();
    Database& again = data.db();
    QCOMPARE(codes(again), kept);
    QString detail;
    QVERIFY2(again.integrityCheck(&detail).ok(), qPrintable(detail));
    QVERIFY(History::verify(again).ok());
    QVERIFY(addCode(again, QStringLiteral("Z4")).ok());
    Database::closeCurrent();
    const CliRun check = CliRun::run({"--data", folder, "check"});
    QVERIFY2(check.code == 0 && check.out.contains(QStringLiteral("sound")), qPrintable(check.out + check.err));
}

// The storage layer's own locks go before the last connection closes: SQLite then folds the
// -wal into the database and removes it and the -shm, as without them.
void TestDatabaseLocks::theLastConnectionStillTidiesUp() {
    TestData data;
    Status st;
    auto second = Database::open(data.folder(), Database::Open::Existing, &st);
    QVERIFY2(second, qPrintable(st.message()));
    QVERIFY(addCode(data.db(), QStringLiteral("Z1")).ok());
    QVERIFY(addCode(*second, QStringLiteral("Z2")).ok());
    const QString file = QDir(data.folder()).filePath(Database::fileName());
    QVERIFY(QFile::exists(file + QStringLiteral("-wal")));
    Database::closeCurrent();
    QVERIFY(QFile::exists(file + QStringLiteral("-wal")));   // the other connection still has it open
    QVERIFY(addCode(*second, QStringLiteral("Z3")).ok());
    second.reset();
    QVERIFY(!QFile::exists(file + QStringLiteral("-wal")));
    QVERIFY(!QFile::exists(file + QStringLiteral("-shm")));
    QCOMPARE(codes(data.db()), (QStringList{QStringLiteral("Z1"), QStringLiteral("Z2"), QStringLiteral("Z3")}));
}

QTEST_GUILESS_MAIN(TestDatabaseLocks)
#include "tst_databaselocks.moc"
