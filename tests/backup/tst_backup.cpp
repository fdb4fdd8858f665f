/*
 * Tests the backup and restore of a data folder (database and document folders), both through
 * Backup::take, inspect, restore and tidy and through the program's command line (CliRun), and
 * also through BackupWindow and RestoreWindow. Results are read outside the program over separate
 * sqlite3 connections, as table digests, single values and file hashes. A "State" parishioner and
 * the letter files record which state (A, B or C) of the data a folder holds. Runs are cut short
 * either by a forked child that SIGKILLs itself at a chosen progress step or by a signal to a
 * running command-line process. The next backup or "check" must then leave no temporaries, with
 * the database and letters in the same state.
 */
#include "HostProcess.h"
#include "CliRun.h"
#include "Gui.h"
#include "TestData.h"
#include "TestServer.h"
#include "admin/BackupWindow.h"
#include "admin/RestoreWindow.h"
#include "core/Backup.h"
#include "core/Base.h"
#include "core/Clock.h"
#include "core/Globals.h"
#include "core/IniManager.h"
#include "core/Messages.h"
#include "core/Query.h"
#include "core/platform/Platform.h"
#include <QCryptographicHash>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <csignal>
#include <sqlite3.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

// Backup and restore: a snapshot taken while another connection writes, every table and the
// document folders brought back, bad backups refused without touching the data, a failed
// backup that leaves the last good one, and the two windows.
class TestBackup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void snapshotWhileAnotherConnectionWrites();
    void everythingRoundTripsAndTheOldDataStayAside();
    void badBackupIsRefusedAndChangesNothing_data();
    void badBackupIsRefusedAndChangesNothing();
    void olderVersionsBackupRestores();
    void failedBackupKeepsThePreviousOne_data();
    void failedBackupKeepsThePreviousOne();
    void backupChangedDuringRestore_data();
    void backupChangedDuringRestore();
    void killedRunIsSettledByTheNext_data();
    void killedRunIsSettledByTheNext();
    void killedCommandLineIsTidiedByTheNext_data();
    void killedCommandLineIsTidiedByTheNext();
    void killedRestoreToAServerIsSettled_data();
    void killedRestoreToAServerIsSettled();
    void missingDriveIsRefused_data();
    void missingDriveIsRefused();
    void brokenHistoryIsRefusedBeforeAnythingIsReplaced();
    void theWindows();

private:
    QTemporaryDir m_work;
    std::unique_ptr<IniManager> m_ini;
    int m_restarts = 0;
};

namespace {

// Path of the live database file inside a data folder.
QString live(const QString& dataFolder) { return QDir(dataFolder).filePath(Database::fileName()); }

// SHA-256 of the file's bytes in hex. A file that cannot be opened gives "missing", so two missing
// files compare equal while a missing file never equals a present one.
QByteArray fileHash(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("missing");
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result().toHex();
}

// Runs one statement on a database file through its own connection.
bool execOn(const QString& file, const QString& sql) {
    // The 10-second busy timeout lets the statement wait for a lock held by another connection
    // instead of failing at once. The result is false when the open or any statement fails; the
    // handle is closed in both cases.
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(file).constData(), &db) == SQLITE_OK;
    if (ok) sqlite3_busy_timeout(db, 10000);
    ok = ok && sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// Opens read-only and gives the first column of the first row as an integer. It gives -1 when the
// open or prepare fails or the query returns no row.
qint64 valueOn(const QString& file, const QString& sql) {
    sqlite3* db = nullptr;
    qint64 v = -1;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        v = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    sqlite3_close(db);
    return v;
}

// The content of every table of a database file, one digest per table (the backup's own date
// left out), and the number of rows.
struct TableContent {
    // SHA-256 in hex over every row's column types and bytes.
    QByteArray digest;
    qint64 rows = 0;
    bool operator==(const TableContent& o) const { return digest == o.digest && rows == o.rows; }
};

// Gives an empty map when the file cannot be opened, so comparing against a real result then
// fails. Tables are read in rowid order, so the same rows in the same order give the same digest.
QMap<QString, TableContent> contents(const QString& file) {
    QMap<QString, TableContent> out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return out;
    QStringList tables;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table' AND name <> '_BACKUP'", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    for (const QString& t : tables) {
        QCryptographicHash h(QCryptographicHash::Sha256);
        TableContent c;
        // The table name is quoted, so names that are SQL keywords or hold odd characters still
        // work.
        sqlite3_prepare_v2(db, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(t).toUtf8().constData(), -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
            ++c.rows;
            for (int i = 0; i < sqlite3_column_count(s); ++i) {
                // The storage type is read before the bytes: sqlite3_column_blob may convert the
                // value, and after a conversion the reported type is no longer reliable. An
                // integer 7 and the text "7" therefore hash differently.
                h.addData(QByteArray::number(sqlite3_column_type(s, i)));
                h.addData(QByteArrayView(reinterpret_cast<const char*>(sqlite3_column_blob(s, i)), sqlite3_column_bytes(s, i)));
                // The separator keeps neighbouring values apart: "ab","c" and "a","bc" hash
                // differently.
                h.addData("|");
            }
        }
        sqlite3_finalize(s);
        c.digest = h.result().toHex();
        out.insert(t, c);
    }
    sqlite3_close(db);
    return out;
}

// Two rows in every table of the catalogue, each field given a value of its type that no
// row made at setup has (a text starts with its row's digit, so that it stays apart when cut).
void fillEveryTable(Database& db) {
    // For each table, k = 1 and 2 give two rows. For k = 1 a text field named Name of width 4 gets
    // "7Nam" ("7Name" cut to 4); a date gets 80001, money 1234501, a byte int 201 and other ints
    // 30001. A failed insert fails the test but only returns from this helper, so the caller must
    // check currentTestFailed.
    for (const TableDef& t : Catalogue::tables()) {
        for (int k = 1; k <= 2; ++k) {
            Record r(t.id);
            r.clear();
            for (int i = 0; i < int(t.fields.size()); ++i) {
                const FieldDef& f = t.fields[size_t(i)];
                switch (f.type) {
                case FieldType::Text:
                case FieldType::Memo: r.setValue(i, (QString::number(k + 6) + f.name).left(f.width)); break;
                case FieldType::Date: r.setValue(i, qint64(80000 + k)); break;
                case FieldType::Time: r.setValue(i, qint64(360000 + k)); break;
                case FieldType::Money: r.setValue(i, qint64(1234500 + k)); break;
                case FieldType::Int: r.setValue(i, qint64(f.intKind == IntKind::Byte ? 200 + k : 30000 + k)); break;
                }
            }
            // Rows of work tables also need a run id to be inserted.
            if (t.workTable) r.setRunId(Database::newRunId());
            const Status st = db.insert(r);
            QVERIFY2(st.ok(), qPrintable(t.name + QStringLiteral(": ") + st.message()));
        }
    }
}

// Creates the parent folders first and truncates any earlier content, so a shorter text leaves no
// tail of the old one.
void writeFile(const QString& file, const QByteArray& content) {
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// Gives "missing" when the file cannot be opened, which keeps comparisons total.
QByteArray readFile(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
}

// Zeroes the first page of a table's tree: the integrity check must find it.
bool damageTable(const QString& file, const QString& table) {
    // Page numbers start at 1, and page 1 holds the file header and schema, so only root pages
    // from 2 on are written over. With root 5 and 4096-byte pages the zeros go at offset 16384.
    const qint64 page = valueOn(file, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name='%1'").arg(table));
    const qint64 size = valueOn(file, QStringLiteral("PRAGMA page_size"));
    QFile f(file);
    // A failed lookup gives -1, which this check turns into false.
    if (page < 2 || size <= 0 || !f.open(QIODevice::ReadWrite)) return false;
    f.seek((page - 1) * size);
    return f.write(QByteArray(int(size), '\0')) == size;
}

QStringList leftovers(const QString& folder) {
    // Names used by temporaries and by data set aside, hidden entries included; a finished run
    // must leave none of them.
    return QDir(folder).entryList({QStringLiteral("*.part"), QStringLiteral("*-journal"), QStringLiteral("old.*")}, QDir::AllEntries | QDir::Hidden);
}

// Parishioners enough for a database of several megabytes (read in several pieces), and a few
// letters, each saying which state of the data it belongs to.
void fillLarge(Database& db, const QByteArray& state, const QString& folder) {
    Transaction tx(db);
    Record r(TableId::PARISHN);
    for (int i = 0; i < 30000; ++i) {
        r.clear();
        r.set(PAR::Surname, QStringLiteral("Resident %1 of a parish with a long name").arg(i));
        r.set(PAR::Town, QStringLiteral("Paarl"));
        QVERIFY(db.insert(r).ok());
    }
    QVERIFY(tx.commit().ok());
    for (int i = 0; i < 3; ++i) writeFile(QStringLiteral("%1/Letters/%2.pdf").arg(folder).arg(i), state + " letter");
}

// Which state the data folder is in: the name of the state its one "State" parishioner has,
// and the state its letters say; "none" where there is none.
QString stateOfData(const QString& folder) {
    sqlite3* db = nullptr;
    sqlite3_stmt* s = nullptr;
    QString state = QStringLiteral("none");
    if (sqlite3_open_v2(QFile::encodeName(live(folder)).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT Town FROM PARISHN WHERE Surname = 'State'", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        state = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return state;
}

QString stateOfLetters(const QString& folder) {
    const QByteArray letter = readFile(folder + QStringLiteral("/Letters/0.pdf"));
    // The text before the first space: "B letter" gives "B".
    return letter == "missing" ? QStringLiteral("none") : QString::fromUtf8(letter.left(letter.indexOf(' ')));
}

// Marks the data as being in state (the "State" parishioner and the letters).
void setState(Database& db, const QString& folder, const QString& state) {
    Record r(TableId::PARISHN);
    if (db.fetch(PAR::KEY_SURNAME, {QStringLiteral("State")}, r).ok()) {
        r.set(PAR::Town, state);
        QVERIFY(db.update(r).ok());
    } else {
        r.clear();
        r.set(PAR::Surname, QStringLiteral("State"));
        r.set(PAR::Town, state);
        QVERIFY(db.insert(r).ok());
    }
    for (int i = 0; i < 3; ++i) writeFile(QStringLiteral("%1/Letters/%2.pdf").arg(folder).arg(i), state.toUtf8() + " letter");
}

#ifndef _WIN32
// Runs work in a child process that is killed (SIGKILL) when progress reaches the step given
// (the n-th time, counting from 1); false when the child ended otherwise.
bool killedAt(const std::function<Status(const Backup::Progress&)>& work, Backup::Step step, int n) {
    const pid_t child = fork();
    if (child == 0) {
        int seen = 0;
        const Status st = work([&](Backup::Step s, const QString&) {
            if (s == step && ++seen == n) ::kill(::getpid(), SIGKILL);
        });
        _exit(st.ok() ? 3 : 4);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}
#endif

// A restore's temporaries in the data folder.
QStringList stagingIn(const QString& folder) { return QDir(folder).entryList({QStringLiteral("restore.*")}, QDir::AllEntries | QDir::Hidden); }

}  // namespace

void TestBackup::initTestCase() {
    QDir::setCurrent(m_work.path());
    m_ini = std::make_unique<IniManager>(m_work.filePath(QStringLiteral("Vesperon.INI")));
    BASE::context().adopt(nullptr, m_ini.get());
    // As in the user tests: a restart only bumps the counter, so restores that ask for one do not
    // end the run.
    Platform::setRestartHandler([this] { ++m_restarts; });
}

void TestBackup::snapshotWhileAnotherConnectionWrites() {
    // Under Wine the writing thread and the snapshot never finish (not yet traced); the snapshot's
    // other cases run there.
    if (HostProcess::underWine()) QSKIP("a writer beside the snapshot does not finish under Wine");
    TestData data;
    {
        // Enough rows that the snapshot takes a while.
        Database& db = data.db();
        Transaction tx(db);
        Record r(TableId::PARISHN);
        // 20000 rows in one transaction, so the snapshot that follows reads for long enough for
        // the writer to commit during it.
        for (int i = 0; i < 20000; ++i) {
            r.clear();
            r.set(PAR::Surname, QStringLiteral("Resident %1").arg(i));
            r.set(PAR::Town, QStringLiteral("Paarl"));
            QVERIFY(db.insert(r).ok());
        }
        QVERIFY(tx.commit().ok());
    }
    // The colleague who keeps typing: one parishioner per transaction, numbered from 1.
    std::atomic<int> committed{0};
    std::atomic<bool> stop{false};
    QString writerError;
    QThread* writer = QThread::create([&] {
        Status st;
        // The thread writes through the connection Database::current gives it and closes that
        // connection before it ends.
        Database* db = Database::current(&st);
        for (int n = 1; db && !stop; ++n) {
            Record r(TableId::PARISHN);
            r.set(PAR::Surname, QStringLiteral("Writer %1").arg(n));
            st = db->insert(r);
            if (!st.ok()) break;
            // committed is the last number known to be in the database; rows 1 to committed are
            // all committed.
            committed = n;
        }
        if (!st.ok()) writerError = st.message();
        Database::closeCurrent();
    });
    writer->start();
    while (committed < 50 && writer->isRunning()) QThread::msleep(1);
    const int before = committed;
    const QString drive = m_work.filePath(QStringLiteral("stick1"));
    QVERIFY(QDir().mkpath(drive));
    Backup::Info info;
    const Status st = Backup::take(data.folder(), Platform::backupFolderOn(drive), &info);
    // When this is greater than before, the writer kept committing while the snapshot was being
    // taken.
    const int afterBackup = committed;
    // Lets the writer commit a little more after the backup before it is stopped.
    QThread::msleep(20);
    stop = true;
    writer->wait();
    delete writer;
    QVERIFY2(st.ok(), qPrintable(st.message()));
    QVERIFY2(writerError.isEmpty(), qPrintable(writerError));
    QVERIFY2(afterBackup > before, "the writer was held up by the backup");

    // Restored on another machine: sound, and holding every row committed before the snapshot
    // with no gap (a torn copy would lose some or keep a later one without an earlier).
    QTemporaryDir other;
    QString aside;
    Backup::Info checked;
    QVERIFY(Backup::inspect(Platform::backupFolderOn(drive), &checked).ok());
    // An empty data folder has nothing live to keep, so aside stays empty.
    QVERIFY2(Backup::restore(other.path(), checked, &aside).ok(), "restore onto an empty data folder");
    QVERIFY(aside.isEmpty());
    Status opened;
    auto restored = Database::open(other.path(), Database::Open::Existing, &opened);
    QVERIFY2(restored, qPrintable(opened.message()));
    QString detail;
    QVERIFY2(restored->integrityCheck(&detail).ok(), qPrintable(detail));
    restored.reset();
    const QString file = live(other.path());
    const qint64 writers = valueOn(file, QStringLiteral("SELECT count(*) FROM PARISHN WHERE Surname LIKE 'Writer %'"));
    QVERIFY2(writers >= before, qPrintable(QStringLiteral("%1 of %2 rows").arg(writers).arg(before)));
    // The writer's rows are numbered from 1 with no gap only when the highest number equals the
    // count. For example rows 1 to 57 give count 57 and max 57, while rows 1 to 40 plus 58 give
    // count 41 and max 58. substr from 8 skips "Writer ", which is 7 characters.
    QCOMPARE(valueOn(file, QStringLiteral("SELECT max(CAST(substr(Surname, 8) AS INTEGER)) FROM PARISHN WHERE Surname LIKE 'Writer %'")), writers);
    QCOMPARE(valueOn(file, QStringLiteral("SELECT count(*) FROM PARISHN WHERE Surname LIKE 'Resident %'")), qint64(20000));
    // The restored file must not be readable by group or other users.
    QCOMPARE(QFileInfo(file).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
}

void TestBackup::everythingRoundTripsAndTheOldDataStayAside() {
    TestData data;
    fillEveryTable(data.db());
    // fillEveryTable's QVERIFY2 returns only from that helper, so a failed insert is caught here.
    if (QTest::currentTestFailed()) return;
    const QString letters = data.folder() + QStringLiteral("/Letters/251213.Pdf");
    const QString scan = data.folder() + QStringLiteral("/Scans/2026/slip.pdf");
    writeFile(letters, "letter as sent");
    writeFile(scan, "scanned slip");
    // Closed first, so that the file read by contents is complete on disk.
    Database::closeCurrent();
    const auto atBackup = contents(live(data.folder()));
    // Every table of the catalogue holds at least the two rows just added.
    for (const TableDef& t : Catalogue::tables()) QVERIFY2(atBackup.value(t.name).rows >= 2, qPrintable(t.name));

    QVERIFY(QDir().mkpath(m_work.filePath(QStringLiteral("stick2"))));
    const QString folder = Platform::backupFolderOn(m_work.filePath(QStringLiteral("stick2")));
    // The backup's taken time comes from Clock and is checked against it next.
    Clock::setNow(QDateTime(QDate(2026, 12, 13), QTime(14, 5, 9)));
    Backup::Info info;
    QVERIFY(Backup::take(data.folder(), folder, &info).ok());
    QCOMPARE(info.taken, QDateTime(QDate(2026, 12, 13), QTime(14, 5, 9)));
    QVERIFY(leftovers(folder).isEmpty());

    // The work after the backup: every book emptied, a letter changed, a scan added.
    for (const QString& t : atBackup.keys()) QVERIFY(execOn(live(data.folder()), QStringLiteral("DELETE FROM \"%1\"").arg(t)));
    writeFile(letters, "letter rewritten");
    writeFile(data.folder() + QStringLiteral("/Scans/new.pdf"), "later scan");
    // The state that the restore must move aside whole.
    const auto afterWork = contents(live(data.folder()));

    Clock::setNow(QDateTime(QDate(2026, 12, 20), QTime(9, 30, 0)));
    QString aside;
    Backup::Info checked;
    QVERIFY(Backup::inspect(folder, &checked).ok());
    const Status st = Backup::restore(data.folder(), checked, &aside);
    // The clock is reset before any check, so a failure does not leave a fixed time for later
    // tests.
    Clock::setNow(QDateTime());
    QVERIFY2(st.ok(), qPrintable(st.message()));
    QCOMPARE(contents(live(data.folder())), atBackup);
    QCOMPARE(readFile(letters), QByteArray("letter as sent"));
    QCOMPARE(readFile(scan), QByteArray("scanned slip"));

    // What was live before is kept, whole, beside the data.
    QCOMPARE(aside, live(data.folder()) + QStringLiteral(".before-restore-20261220-093000"));
    QCOMPARE(contents(aside), afterWork);
    // The document folders are kept aside under the same suffix as the database.
    QCOMPARE(readFile(data.folder() + QStringLiteral("/Letters.before-restore-20261220-093000/251213.Pdf")), QByteArray("letter rewritten"));
    QCOMPARE(readFile(data.folder() + QStringLiteral("/Scans.before-restore-20261220-093000/new.pdf")), QByteArray("later scan"));
    // And the program opens the restored data as its own.
    Status opened;
    QVERIFY2(Database::open(data.folder(), Database::Open::Existing, &opened), qPrintable(opened.message()));
}

void TestBackup::badBackupIsRefusedAndChangesNothing_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");   // part of what the user is told
    QTest::newRow("no backup") << "none" << "There is no backup";
    QTest::newRow("not a database") << "text" << "is not a Vesperon backup";
    QTest::newRow("another program's database") << "foreign" << "is not a Vesperon backup";
    QTest::newRow("newer schema") << "newer" << "newer Vesperon";
    QTest::newRow("damaged") << "damaged" << "is damaged";
    // Ours (its database carries the run), but the mark that it was finished is gone.
    QTest::newRow("no completion mark") << "unmarked" << "is incomplete";
    QTest::newRow("good, but nobody confirmed") << "unconfirmed" << "confirmation";
}

void TestBackup::badBackupIsRefusedAndChangesNothing() {
    QFETCH(QString, kind);
    QFETCH(QString, message);
    TestData data;
    Record r(TableId::PARISHN);
    r.set(PAR::Surname, QStringLiteral("Keeps"));
    QVERIFY(data.db().insert(r).ok());
    // Each row gets its own drive folder named from its data tag, for example "stick-no-backup",
    // so no row sees another row's backup.
    const QDir drive(m_work.filePath(QStringLiteral("stick-") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'))));
    QVERIFY(QDir().mkpath(drive.path()));
    const QString folder = Platform::backupFolderOn(drive.path());
    const QString file = Backup::databaseIn(folder);
    // Only the kinds that start from a real backup take one; each then spoils it in its own way.
    if (kind != QLatin1String("none") && kind != QLatin1String("text") && kind != QLatin1String("foreign")) {
        QVERIFY(Backup::take(data.folder(), folder).ok());
        // One past the newest schema version this program knows.
        if (kind == QLatin1String("newer")) QVERIFY(execOn(file, QStringLiteral("PRAGMA user_version=%1").arg(Database::newestSchemaVersion() + 1)));
        if (kind == QLatin1String("damaged")) QVERIFY(damageTable(file, QStringLiteral("PARISHN")));
        // The manifest is the mark of a finished backup; without it the backup counts as
        // incomplete.
        if (kind == QLatin1String("unmarked")) QVERIFY(QFile::remove(QDir(folder).filePath(QStringLiteral("backup-manifest.txt"))));
    }
    // 200 copies of one line, written where the backup database is expected.
    if (kind == QLatin1String("text")) writeFile(file, QByteArray("Baptism.tps and friends\n").repeated(200));
    if (kind == QLatin1String("foreign")) {
        QDir().mkpath(folder);
        // A real SQLite database, but one holding only a PARISHN table of its own.
        QVERIFY(execOn(file, QStringLiteral("CREATE TABLE PARISHN (Surname TEXT); INSERT INTO PARISHN VALUES ('Other')")));
    }
    Database::closeCurrent();
    // Hashes taken with the live database closed, so that after the refused restore both files can
    // be shown to be byte for byte the same.
    const QByteArray before = fileHash(live(data.folder()));
    const QByteArray backupBefore = fileHash(file);

    QStringList args = {QStringLiteral("--data"), data.folder(), QStringLiteral("restore"), QStringLiteral("--from"), drive.path()};
    // Without --yes the restore needs a confirmation that the command line does not get.
    if (kind != QLatin1String("unconfirmed")) args << QStringLiteral("--yes");
    const CliRun run = CliRun::run(args);
    QVERIFY2(run.code != 0, qPrintable(run.out));
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(fileHash(live(data.folder())), before);
    QCOMPARE(fileHash(file), backupBefore);
    // A refused restore moves nothing aside.
    QCOMPARE(QDir(data.folder()).entryList({QStringLiteral("*before-restore*")}, QDir::AllEntries), QStringList());
}

// A backup as the version before completion marks took it: the database with its date but no
// run, the letters beside it, no mark. It restores, through the same checks, and says what it is.
void TestBackup::olderVersionsBackupRestores() {
    TestData data;
    setState(data.db(), data.folder(), QStringLiteral("A"));
    const QString stick = m_work.filePath(QStringLiteral("stick-older"));
    const QString folder = Platform::backupFolderOn(stick);
    QVERIFY(QDir().mkpath(folder));
    const QString file = Backup::databaseIn(folder);
    // VACUUM INTO writes a copy of the live database of state A into the backup folder.
    QVERIFY(execOn(live(data.folder()), QStringLiteral("VACUUM INTO '%1'").arg(file)));
    // The copy gets a _BACKUP table with a date and host but no run, and there is no manifest
    // beside it.
    QVERIFY(execOn(file, QStringLiteral("PRAGMA journal_mode=DELETE; CREATE TABLE _BACKUP (Taken INTEGER NOT NULL, Host TEXT NOT NULL); "
                                        "INSERT INTO _BACKUP VALUES (%1, 'office')")
                             .arg(QDateTime(QDate(2026, 12, 6), QTime(17, 0)).toMSecsSinceEpoch())));
    for (int i = 0; i < 3; ++i) writeFile(QStringLiteral("%1/Letters/%2.pdf").arg(folder).arg(i), readFile(QStringLiteral("%1/Letters/%2.pdf").arg(data.folder()).arg(i)));
    // The live data move on to C, so a restore that did nothing would show C.
    setState(data.db(), data.folder(), QStringLiteral("C"));
    Database::closeCurrent();

    const CliRun run = CliRun::run({QStringLiteral("--data"), data.folder(), QStringLiteral("restore"), QStringLiteral("--from"), stick, QStringLiteral("--yes")});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    QVERIFY2(run.out.contains(QStringLiteral("older version")), qPrintable(run.out));
    QCOMPARE(stateOfData(data.folder()), QStringLiteral("A"));
    QCOMPARE(stateOfLetters(data.folder()), QStringLiteral("A"));
    // Neither the backup's table nor a _RESTORE table is left in the restored database.
    QCOMPARE(valueOn(live(data.folder()), QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN ('_RESTORE', '_BACKUP')")), qint64(0));
    QVERIFY2(leftovers(data.folder()).isEmpty() && stagingIn(data.folder()).isEmpty(), qPrintable(leftovers(data.folder()).join(QLatin1Char(' '))));
    const CliRun check = CliRun::run({QStringLiteral("--data"), data.folder(), QStringLiteral("check")});
    QVERIFY2(check.code == 0 && check.out.contains(QStringLiteral("sound")), qPrintable(check.out + check.err));
}

void TestBackup::failedBackupKeepsThePreviousOne_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("drive full") << "full" << "could not be copied";
    QTest::newRow("backup folder read-only") << "read-only" << "cannot be written";
    QTest::newRow("data damaged") << "damaged" << "failed its check";
}

void TestBackup::failedBackupKeepsThePreviousOne() {
    QFETCH(QString, fault);
    QFETCH(QString, message);
#ifdef Q_OS_WIN
    // A folder's read-only mark does not stop files being written in it on Windows, and there is
    // no file size limit to imitate a full disk with.
    if (fault == QLatin1String("read-only") || fault == QLatin1String("full")) QSKIP("a Linux file system's fault");
#else
    if (fault == QLatin1String("read-only") && ::geteuid() == 0) QSKIP("the superuser writes into any folder");
#endif
    TestData data;
    {
        Database& db = data.db();
        Transaction tx(db);
        Record r(TableId::PARISHN);
        // 3000 rows, so the database is larger than the 40 KiB file limit used for the full drive.
        for (int i = 0; i < 3000; ++i) {
            r.clear();
            r.set(PAR::Surname, QStringLiteral("Member %1").arg(i));
            QVERIFY(db.insert(r).ok());
        }
        QVERIFY(tx.commit().ok());
    }
    writeFile(data.folder() + QStringLiteral("/Letters/a.pdf"), "first letter");
    const QString drive = m_work.filePath(QStringLiteral("stick-") + fault);
    QVERIFY(QDir().mkpath(drive));
    const QString folder = Platform::backupFolderOn(drive);
    const CliRun first = CliRun::run({QStringLiteral("--data"), data.folder(), QStringLiteral("backup"), QStringLiteral("--to"), drive});
    // The first backup must succeed; its database hash is the one that must survive the failed
    // second one.
    QVERIFY2(first.code == 0 && first.out.startsWith(QStringLiteral("backed up to ")), qPrintable(first.err));
    const QByteArray previous = fileHash(Backup::databaseIn(folder));

    Record r(TableId::PARISHN);
    r.set(PAR::Surname, QStringLiteral("After the first backup"));
    QVERIFY(data.db().insert(r).ok());
    writeFile(data.folder() + QStringLiteral("/Letters/a.pdf"), "second letter");
    Database::closeCurrent();
    QStringList args = {QStringLiteral("--data"), data.folder(), QStringLiteral("backup"), QStringLiteral("--to"), drive};
    CliRun run;
    if (fault == QLatin1String("full")) {
        // Files may grow to 40 KiB, well short of the database; the signal that would end the
        // program instead of failing the write is ignored.
        QProcess p;
        // bash runs the program with a 40-block file limit (40 KiB in bash's 1024-byte blocks) and
        // ignores SIGXFSZ, so a write past the limit fails instead of killing the process. exec
        // passes $0, the program, and the arguments after it.
        p.start(QStringLiteral("bash"), QStringList{QStringLiteral("-c"), QStringLiteral("trap '' XFSZ; ulimit -f 40; exec \"$0\" \"$@\""), CliRun::program()} + args);
        QVERIFY(p.waitForFinished(120000));
        run.code = p.exitCode();
        run.out = QString::fromUtf8(p.readAllStandardOutput());
        run.err = QString::fromUtf8(p.readAllStandardError());
    }
    if (fault == QLatin1String("read-only")) {
        // Read and enter only for the owner; write is given back afterwards so the folder can
        // still be written and removed.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        run = CliRun::run(args);
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    if (fault == QLatin1String("damaged")) {
        // The live database is damaged, so its check before copying fails.
        QVERIFY(damageTable(live(data.folder()), QStringLiteral("PARISHN")));
        run = CliRun::run(args);
    }
    // Exit code 1 is the failed backup; the out and err texts are shown when it is not.
    QVERIFY2(run.code == 1, qPrintable(QStringLiteral("exit %1: %2 %3").arg(run.code).arg(run.out, run.err)));
    QVERIFY2(run.err.contains(QStringLiteral("the backup failed")) && run.err.contains(message), qPrintable(run.err));
    // The failed run left the previous backup database and letter as they were.
    QCOMPARE(fileHash(Backup::databaseIn(folder)), previous);
    QCOMPARE(readFile(folder + QStringLiteral("/Letters/a.pdf")), QByteArray("first letter"));
    QVERIFY2(leftovers(folder).isEmpty(), qPrintable(leftovers(folder).join(QLatin1Char(' '))));

    // The last good backup still brings the data back, a damaged database included.
    const CliRun back = CliRun::run({QStringLiteral("--data"), data.folder(), QStringLiteral("restore"), QStringLiteral("--from"), drive, QStringLiteral("--yes")});
    QVERIFY2(back.code == 0, qPrintable(back.err));
    // The last good backup restores even over a damaged live database: its 3000 rows, without the
    // later one.
    QCOMPARE(valueOn(live(data.folder()), QStringLiteral("SELECT count(*) FROM PARISHN WHERE Surname LIKE 'Member %'")), qint64(3000));
    QCOMPARE(valueOn(live(data.folder()), QStringLiteral("SELECT count(*) FROM PARISHN WHERE Surname = 'After the first backup'")), qint64(0));
    QCOMPARE(readFile(data.folder() + QStringLiteral("/Letters/a.pdf")), QByteArray("first letter"));
}

void TestBackup::backupChangedDuringRestore_data() {
    QTest::addColumn<QString>("how");          // "in place": the bytes written over; "copied over": another whole backup put there
    QTest::addColumn<int>("step");             // when: the step of the restore
    QTest::addColumn<QString>("what");         // ... on the file named (empty: any)
    QTest::addColumn<int>("nth");              // ... the n-th time
    QTest::addColumn<bool>("refused");
    QTest::newRow("in place, as the database is begun") << "in place" << int(Backup::Step::Reading) << "vesperon.db" << 1 << true;
    QTest::newRow("in place, half-way through the database") << "in place" << int(Backup::Step::Reading) << "vesperon.db" << 3 << true;
    QTest::newRow("in place, while the letters are read") << "in place" << int(Backup::Step::Reading) << "Letters/1.pdf" << 1 << true;
#ifndef Q_OS_WIN
    // (Windows refuses to remove a file another program is reading.)
    QTest::newRow("copied over, half-way through the database") << "copied over" << int(Backup::Step::Reading) << "vesperon.db" << 3 << true;
    QTest::newRow("copied over, while the letters are read") << "copied over" << int(Backup::Step::Reading) << "Letters/1.pdf" << 1 << true;
#endif
    // Once copied and checked, the drive's files are no longer read: the backup checked goes in.
    QTest::newRow("copied over, once all was read") << "copied over" << int(Backup::Step::Staged) << "" << 1 << false;
}

// Backup a holds state A and b state B, and the live data are C. During the restore of a, the
// progress callback writes b's files over a's at the chosen step, file and count. A restore
// refused for the change must leave C alone; one that had already read everything must put A in.
void TestBackup::backupChangedDuringRestore() {
    QFETCH(QString, how);
    QFETCH(int, step);
    QFETCH(QString, what);
    QFETCH(int, nth);
    QFETCH(bool, refused);
    TestData data;
    fillLarge(data.db(), "A", data.folder());
    setState(data.db(), data.folder(), QStringLiteral("A"));
    const QString a = Platform::backupFolderOn(m_work.filePath(QStringLiteral("changed-a")));
    const QString b = Platform::backupFolderOn(m_work.filePath(QStringLiteral("changed-b")));
    QVERIFY(QDir().mkpath(QFileInfo(a).absolutePath()) && QDir().mkpath(QFileInfo(b).absolutePath()));
    QVERIFY(Backup::take(data.folder(), a).ok());
    setState(data.db(), data.folder(), QStringLiteral("B"));
    QVERIFY(Backup::take(data.folder(), b).ok());
    setState(data.db(), data.folder(), QStringLiteral("C"));
    Database::closeCurrent();
    // Shift binds tighter than >, so this requires the database to be over 3 MiB (3145728 bytes),
    // large enough to be read in several pieces.
    QVERIFY(QFileInfo(Backup::databaseIn(a)).size() > 3 << 20);
    // Hash of the live C database, which a refused restore must leave as it is.
    const QByteArray liveBefore = fileHash(live(data.folder()));

    Backup::Info checked;
    QVERIFY(Backup::inspect(a, &checked).ok());
    int seen = 0;
    bool replaced = false;
    const auto overwrite = [&] {
        // The other backup written over this one: into the same files, or as new files.
        const QStringList names = {Database::fileName(), QStringLiteral("Letters/0.pdf"), QStringLiteral("Letters/1.pdf"), QStringLiteral("Letters/2.pdf"),
                                   QStringLiteral("backup-manifest.txt")};
        for (const QString& n : names) {
            const QString target = a + QLatin1Char('/') + n;
            if (how == QLatin1String("in place")) {
                // Written into the file a already has, so the file stays the same while its bytes
                // change.
                QFile f(target);
                QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(readFile(b + QLatin1Char('/') + n));
            } else {
                // Removes a's file and copies b's in its place, so a new file appears under the
                // same name.
                QVERIFY(QFile::remove(target));
                QVERIFY(QFile::copy(b + QLatin1Char('/') + n, target));
            }
        }
        replaced = true;
    };
    QString aside;
    const Status st = Backup::restore(data.folder(), checked, &aside, [&](Backup::Step s, const QString& file) {
        // Counts only reports of the chosen step and file (any file when what is empty) and
        // overwrites on the nth of them.
        if (int(s) == step && (what.isEmpty() || file == what) && ++seen == nth) overwrite();
    });
    // Each row reaches its point, so the overwrite really happened during the restore.
    QVERIFY(replaced);
    if (refused) {
        QVERIFY(!st.ok());
        QVERIFY2(st.message().contains(QStringLiteral("changed after it was checked")) && st.message().contains(QStringLiteral("nothing was restored")),
                 qPrintable(st.message()));
        QCOMPARE(fileHash(live(data.folder())), liveBefore);
        QCOMPARE(stateOfLetters(data.folder()), QStringLiteral("C"));
        QVERIFY(aside.isEmpty());
    } else {
        QVERIFY2(st.ok(), qPrintable(st.message()));
        QCOMPARE(stateOfData(data.folder()), QStringLiteral("A"));
        QCOMPARE(stateOfLetters(data.folder()), QStringLiteral("A"));
        // A restore that went ahead moved the live database aside, so aside names a file.
        QVERIFY(QFileInfo(aside).isFile());
    }
    QCOMPARE(stagingIn(data.folder()), QStringList());
    QVERIFY2(leftovers(data.folder()).isEmpty(), qPrintable(leftovers(data.folder()).join(QLatin1Char(' '))));
    // The other backup, whole on the drive now, is one that restores.
    QVERIFY(Backup::inspect(a, &checked).ok());
}

void TestBackup::killedRunIsSettledByTheNext_data() {
    QTest::addColumn<QString>("run");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("nth");
    QTest::addColumn<QString>("after");   // the state of the data after the next start: the backup's "B", or the "C" of before
    QTest::addColumn<QString>("drive");   // the backup on the drive after the kill: "A" the previous, "incomplete"
    // after is empty for backup rows, since the data folder is not touched by a backup.
    QTest::newRow("backup, copying the letters") << "backup" << int(Backup::Step::Reading) << 2 << "" << "A";
    QTest::newRow("backup, all copied") << "backup" << int(Backup::Step::Staged) << 1 << "" << "A";
    QTest::newRow("backup, database in place") << "backup" << int(Backup::Step::DatabaseInPlace) << 1 << "" << "incomplete";
    QTest::newRow("backup, letters in place") << "backup" << int(Backup::Step::FolderInPlace) << 1 << "" << "incomplete";
    QTest::newRow("restore, reading the database") << "restore" << int(Backup::Step::Reading) << 2 << "C" << "B";
    QTest::newRow("restore, all copied and checked") << "restore" << int(Backup::Step::Staged) << 1 << "C" << "B";
    QTest::newRow("restore, data kept aside") << "restore" << int(Backup::Step::KeptAside) << 1 << "C" << "B";
    QTest::newRow("restore, database in") << "restore" << int(Backup::Step::DatabaseInPlace) << 1 << "B" << "B";
    QTest::newRow("restore, letters in") << "restore" << int(Backup::Step::FolderInPlace) << 1 << "B" << "B";
}

// A backup or restore killed at each step: the next run (the next backup, or "check" as the next
// start does) removes what it left and leaves database and letters in step.
void TestBackup::killedRunIsSettledByTheNext() {
#ifdef Q_OS_WIN
    QSKIP("a run killed midway is made with fork(), which Windows has not; the command line's killed runs cover it");
#else
    QFETCH(QString, run);
    QFETCH(int, step);
    QFETCH(int, nth);
    QFETCH(QString, after);
    QFETCH(QString, drive);
    TestData data;
    fillLarge(data.db(), "A", data.folder());
    setState(data.db(), data.folder(), QStringLiteral("A"));
    // Each row gets its own drive folder from its data tag, so the killed runs of different rows
    // never meet.
    const QString stick = m_work.filePath(QStringLiteral("killed-") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    QVERIFY(QDir().mkpath(stick));
    const QString folder = Platform::backupFolderOn(stick);
    // The first backup holds A. For a restore, a second backup of B is taken into the same folder
    // and the live data move on to C.
    QVERIFY(Backup::take(data.folder(), folder).ok());
    setState(data.db(), data.folder(), QStringLiteral("B"));
    if (run == QLatin1String("restore")) {
        QVERIFY(Backup::take(data.folder(), folder).ok());
        setState(data.db(), data.folder(), QStringLiteral("C"));
    }
    Database::closeCurrent();
    const QString dataFolder = data.folder();

    if (run == QLatin1String("backup")) {
        QVERIFY(killedAt([&](const Backup::Progress& p) { return Backup::take(dataFolder, folder, nullptr, p); }, Backup::Step(step), nth));
        // The kill must come before the run cleans up, or the next run would have nothing to
        // settle.
        QVERIFY2(!leftovers(folder).isEmpty(), "the kill came after the run had tidied up");
        Backup::Info info;
        const Status st = Backup::inspect(folder, &info);
        // Killed once files were being put in place, the drive's backup counts as incomplete, and
        // the command line will not restore from it.
        if (drive == QLatin1String("incomplete")) {
            QVERIFY(!st.ok());
            QVERIFY2(st.message().contains(QStringLiteral("is incomplete")), qPrintable(st.message()));
            const CliRun refused = CliRun::run({QStringLiteral("--data"), dataFolder, QStringLiteral("restore"), QStringLiteral("--from"), stick, QStringLiteral("--yes")});
            QVERIFY2(refused.code == 1 && refused.err.contains(QStringLiteral("is incomplete")), qPrintable(refused.err));
            // The refused restore left the live data at B.
            QCOMPARE(stateOfData(dataFolder), QStringLiteral("B"));
        } else {
            // The previous backup stays whole and restores.
            QVERIFY2(st.ok(), qPrintable(st.message()));
            QTemporaryDir elsewhere;
            QVERIFY(Backup::restore(elsewhere.path(), info).ok());
            QCOMPARE(stateOfData(elsewhere.path()), QStringLiteral("A"));
            QCOMPARE(stateOfLetters(elsewhere.path()), QStringLiteral("A"));
        }
        // The next backup sweeps up and is whole.
        const CliRun next = CliRun::run({QStringLiteral("--data"), dataFolder, QStringLiteral("backup"), QStringLiteral("--to"), stick});
        QVERIFY2(next.code == 0, qPrintable(next.err));
        QVERIFY2(leftovers(folder).isEmpty(), qPrintable(leftovers(folder).join(QLatin1Char(' '))));
        QVERIFY(Backup::inspect(folder, &info).ok());
        QTemporaryDir elsewhere;
        QVERIFY(Backup::restore(elsewhere.path(), info).ok());
        QCOMPARE(stateOfData(elsewhere.path()), QStringLiteral("B"));
        QCOMPARE(stateOfLetters(elsewhere.path()), QStringLiteral("B"));
        return;
    }

    Backup::Info checked;
    QVERIFY(Backup::inspect(folder, &checked).ok());
    // Killed after inspect, with the staging of the restore in the data folder.
    QVERIFY(killedAt([&](const Backup::Progress& p) { return Backup::restore(dataFolder, checked, nullptr, p); }, Backup::Step(step), nth));
    // Exactly one staging entry is left for the next start to find.
    QCOMPARE(stagingIn(dataFolder).size(), 1);
    // The next start (here "check") finishes the restore or undoes it: never the database of one
    // state with the letters of another.
    const CliRun check = CliRun::run({QStringLiteral("--data"), dataFolder, QStringLiteral("check")});
    QVERIFY2(check.code == 0 && check.out.contains(QStringLiteral("sound")), qPrintable(check.out + check.err));
    // "finished a restore" when the kill came after the database was in place (state B), otherwise
    // "interrupted" with C kept.
    QVERIFY2(check.out.contains(after == QLatin1String("B") ? QStringLiteral("finished a restore") : QStringLiteral("interrupted")), qPrintable(check.out));
    QCOMPARE(stagingIn(dataFolder), QStringList());
    QVERIFY2(leftovers(dataFolder).isEmpty(), qPrintable(leftovers(dataFolder).join(QLatin1Char(' '))));
    QCOMPARE(stateOfData(dataFolder), after);
    QCOMPARE(stateOfLetters(dataFolder), after);
    QCOMPARE(valueOn(live(dataFolder), QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN ('_RESTORE', '_BACKUP')")), qint64(0));
    const QStringList aside = QDir(dataFolder).entryList({QStringLiteral("*before-restore*")}, QDir::AllEntries);
    if (after == QLatin1String("B")) {
        // What was there is kept, database and letters together.
        QCOMPARE(aside.size(), 2);
        QVERIFY(QFileInfo(dataFolder + QLatin1Char('/') + aside.filter(QStringLiteral("vesperon.db")).value(0)).isFile());
        QCOMPARE(readFile(dataFolder + QLatin1Char('/') + aside.filter(QStringLiteral("Letters")).value(0) + QStringLiteral("/0.pdf")), QByteArray("C letter"));
    } else {
        QCOMPARE(aside, QStringList());
    }
#endif
}

void TestBackup::killedCommandLineIsTidiedByTheNext_data() {
    QTest::addColumn<QString>("run");
    QTest::addColumn<int>("signal");
    QTest::newRow("backup, SIGKILL") << "backup" << int(SIGKILL);
    QTest::newRow("backup, SIGTERM") << "backup" << int(SIGTERM);
    QTest::newRow("restore, SIGKILL") << "restore" << int(SIGKILL);
    // Not killed: a run still going keeps its temporaries while others tidy, and ends whole.
    QTest::newRow("backup, still running") << "backup" << 0;
    QTest::newRow("restore, still running") << "restore" << 0;
}

// The command line killed while it copies a large Letters folder; the next backup, or "check",
// leaves nothing behind, and the data are whole.
void TestBackup::killedCommandLineIsTidiedByTheNext() {
#ifdef Q_OS_WIN
    QSKIP("the run is paused with a signal to be caught mid-copy; Windows has no signals to send");
#else
    QFETCH(QString, run);
    QFETCH(int, signal);
    TestData data;
    setState(data.db(), data.folder(), QStringLiteral("A"));
    const QByteArray page(64 * 1024, 'x');
    // 400 files of 64 KiB (26214400 bytes) make the Letters copy long enough to be caught under
    // way. With setState's three letters the folder holds 403 files.
    for (int i = 0; i < 400; ++i) writeFile(QStringLiteral("%1/Letters/big%2.pdf").arg(data.folder()).arg(i), page);
    Database::closeCurrent();
    // Spaces become dashes and commas are dropped, so the tag gives a plain folder name.
    const QString stick = m_work.filePath(QStringLiteral("cli-killed-") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')).remove(QLatin1Char(',')));
    QVERIFY(QDir().mkpath(stick));
    const QString folder = Platform::backupFolderOn(stick);
    const QStringList backup = {QStringLiteral("--data"), data.folder(), QStringLiteral("backup"), QStringLiteral("--to"), stick};
    // A restore row needs a backup on the drive first.
    if (run == QLatin1String("restore")) QVERIFY(CliRun::run(backup).code == 0);
    // Stopped as soon as its Letters copy is begun, then sent the signal.
    const QString watched = run == QLatin1String("backup") ? folder : data.folder();
    const auto begun = [&] {
        QDir dir(watched);
        // The Letters copy has begun once a .part folder is named from Letters or holds a Letters
        // folder.
        for (const QString& n : dir.entryList({QStringLiteral("*.part")}, QDir::Dirs | QDir::NoDotAndDotDot))
            if (n.startsWith(QStringLiteral("Letters.")) || QDir(dir.filePath(n)).exists(QStringLiteral("Letters"))) return true;
        return false;
    };
    QProcess p;
    p.start(CliRun::program(), run == QLatin1String("backup") ? backup
                                                               : QStringList{QStringLiteral("--data"), data.folder(), QStringLiteral("restore"),
                                                                             QStringLiteral("--from"), stick, QStringLiteral("--yes")});
    QVERIFY(p.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    while (!begun() && p.state() == QProcess::Running && waited.elapsed() < 60000) QThread::usleep(200);
    QVERIFY2(p.state() == QProcess::Running, "the run ended before its Letters copy was seen");
    if (signal == 0) {
        ::kill(pid_t(p.processId()), SIGSTOP);
        const QStringList going = leftovers(watched);
        QStringList done;
        QVERIFY(Backup::tidy(watched, QString(), &done).ok());
        QVERIFY(Backup::tidy(folder, QString(), &done).ok());
        QCOMPARE(done, QStringList());
        QCOMPARE(leftovers(watched), going);
        ::kill(pid_t(p.processId()), SIGCONT);
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, p.readAllStandardError().constData());
        QVERIFY2(leftovers(watched).isEmpty(), qPrintable(leftovers(watched).join(QLatin1Char(' '))));
        QVERIFY(Backup::inspect(folder, nullptr).ok());
        return;
    }
    ::kill(pid_t(p.processId()), signal);
    QVERIFY(p.waitForFinished(60000));
    // Both SIGKILL and SIGTERM end the process before it can finish, so QProcess reports a crash.
    QCOMPARE(p.exitStatus(), QProcess::CrashExit);
    QVERIFY(!leftovers(watched).isEmpty());

    // A killed backup is settled by the next backup, a killed restore by "check".
    const CliRun next = run == QLatin1String("backup") ? CliRun::run(backup) : CliRun::run({QStringLiteral("--data"), data.folder(), QStringLiteral("check")});
    QVERIFY2(next.code == 0, qPrintable(next.err));
    QVERIFY2(leftovers(watched).isEmpty(), qPrintable(leftovers(watched).join(QLatin1Char(' '))));
    QVERIFY2(leftovers(folder).isEmpty(), qPrintable(leftovers(folder).join(QLatin1Char(' '))));
    QCOMPARE(stateOfData(data.folder()), QStringLiteral("A"));
    // All 403 letters are there: none lost or left half-copied.
    QCOMPARE(QDir(data.folder() + QStringLiteral("/Letters")).entryList(QDir::Files).size(), 403);
    QVERIFY(Backup::inspect(folder, nullptr).ok());
#endif
}

void TestBackup::killedRestoreToAServerIsSettled_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("after");
    QTest::newRow("all copied and checked") << int(Backup::Step::Staged) << "C";
    QTest::newRow("data kept aside, journal written") << int(Backup::Step::KeptAside) << "C";
    QTest::newRow("server's data replaced") << int(Backup::Step::DatabaseInPlace) << "B";
}

// A workstation's restore to a server, killed: "check" on the workstation finishes or undoes it
// by what the server holds.
void TestBackup::killedRestoreToAServerIsSettled() {
#ifdef Q_OS_WIN
    QSKIP("a run killed midway is made with fork(), which Windows has not");
#else
    QFETCH(int, step);
    QFETCH(QString, after);
    // The test needs the test server and fails, rather than skips, without it.
    QVERIFY2(TestServer::available(), "no test server");
    const QString server = TestServer::freshDatabase();
    QTemporaryDir station;
    QVERIFY(CliRun::run({QStringLiteral("--db"), server, QStringLiteral("init")}).code == 0);
    const auto stateOnServer = [&] {
        Status st;
        auto db = Database::open(server, Database::Open::Existing, &st);
        Record r(TableId::PARISHN);
        // The Town of the server's "State" parishioner, or "none" when the database cannot be
        // opened or has no such row.
        return db && db->fetch(PAR::KEY_SURNAME, {QStringLiteral("State")}, r).ok() ? r.get(PAR::Town) : QStringLiteral("none");
    };
    const auto setStateOnServer = [&](const QString& state) {
        Status st;
        auto db = Database::open(server, Database::Open::Existing, &st);
        QVERIFY2(db, qPrintable(st.message()));
        // The database is the server's, while the letters go to the workstation's folder.
        setState(*db, station.path(), state);
    };
    const QString stick = m_work.filePath(QStringLiteral("server-") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')).remove(QLatin1Char(',')));
    QVERIFY(QDir().mkpath(stick));
    const QString folder = Platform::backupFolderOn(stick);
    setStateOnServer(QStringLiteral("B"));
    // While this is set, take and restore use the server's database together with the
    // workstation's letters.
    Database::setServer(server);
    const Status taken = Backup::take(station.path(), folder);
    QVERIFY2(taken.ok(), qPrintable(taken.message()));
    setStateOnServer(QStringLiteral("C"));
    Backup::Info checked;
    QVERIFY(Backup::inspect(folder, &checked).ok());
    const QString dataFolder = station.path();
    const bool killed = killedAt([&](const Backup::Progress& p) { return Backup::restore(dataFolder, checked, nullptr, p); }, Backup::Step(step), 1);
    // Unset before any check, so a failure does not leave later tests on the server.
    Database::setServer(QString());
    QVERIFY(killed);
    QCOMPARE(stagingIn(dataFolder).size(), 1);

    // check is given both the workstation folder and the server, and settles the restore by what
    // the server holds.
    const CliRun check = CliRun::run({QStringLiteral("--data"), dataFolder, QStringLiteral("--db"), server, QStringLiteral("check")});
    QVERIFY2(check.code == 0 && check.out.contains(QStringLiteral("sound")), qPrintable(check.out + check.err));
    QCOMPARE(stagingIn(dataFolder), QStringList());
    QCOMPARE(stateOnServer(), after);
    QCOMPARE(stateOfLetters(dataFolder), after);
    // Two entries aside (database and Letters) only when the restore was finished.
    QCOMPARE(QDir(dataFolder).entryList({QStringLiteral("*before-restore*")}, QDir::AllEntries).size(), after == QLatin1String("B") ? 2 : 0);
#endif
}

void TestBackup::missingDriveIsRefused_data() {
    QTest::addColumn<QString>("drive");
    QTest::newRow("a drive letter with no drive") << "E";
    QTest::newRow("a folder that is not there") << m_work.filePath(QStringLiteral("unplugged/STICK"));
}

void TestBackup::missingDriveIsRefused() {
    QFETCH(QString, drive);
    TestData data;
    // Run from the work folder, so a drive path taken as relative would resolve there; the checks
    // below look for exactly that.
    const CliRun run = CliRun::run({QStringLiteral("--data"), data.folder(), QStringLiteral("backup"), QStringLiteral("--to"), drive}, {}, m_work.path());
    QVERIFY2(run.code == 1, qPrintable(run.out));
    QVERIFY2(run.err.contains(QStringLiteral("the backup failed")) && run.err.contains(QStringLiteral("is not there")), qPrintable(run.err));
    // Nothing made on the local disk in place of the drive.
    QVERIFY(!QFileInfo::exists(QDir(m_work.path()).filePath(drive)));
    QVERIFY(!QFileInfo::exists(m_work.filePath(QStringLiteral("unplugged"))));
}

void TestBackup::brokenHistoryIsRefusedBeforeAnythingIsReplaced() {
    TestData data;
    setState(data.db(), data.folder(), QStringLiteral("A"));
    Database::closeCurrent();
    // A history edited behind the program's back travels into the backup.
    QVERIFY(execOn(live(data.folder()), QStringLiteral("UPDATE _HISTORY SET UserName = 'someone else' WHERE Seq = (SELECT min(Seq) FROM _HISTORY)")));
    const QString stick = m_work.filePath(QStringLiteral("stick-history"));
    QVERIFY(QDir().mkpath(stick));
    // The backup itself succeeds and carries the edited history.
    QVERIFY(CliRun::run({QStringLiteral("--data"), data.folder(), QStringLiteral("backup"), QStringLiteral("--to"), stick}).code == 0);
    TestData other;
    setState(other.db(), other.folder(), QStringLiteral("C"));
    Database::closeCurrent();
    const QByteArray before = fileHash(live(other.folder()));
    const CliRun run = CliRun::run({QStringLiteral("--data"), other.folder(), QStringLiteral("restore"), QStringLiteral("--from"), stick, QStringLiteral("--yes")});
    // The restore into the other data folder is refused because of the history, and says that
    // nothing was restored.
    QVERIFY2(run.code == 1 && run.err.contains(QStringLiteral("history")) && run.err.contains(QStringLiteral("nothing was restored")), qPrintable(run.err));
    QCOMPARE(fileHash(live(other.folder())), before);
    QCOMPARE(stateOfLetters(other.folder()), QStringLiteral("C"));
    // Neither an aside nor a staging entry was left.
    QCOMPARE(QDir(other.folder()).entryList({QStringLiteral("*before-restore*"), QStringLiteral("restore.*")}, QDir::AllEntries), QStringList());
}

void TestBackup::theWindows() {
    TestData data;
    Record r(TableId::PARISHN);
    r.set(PAR::Surname, QStringLiteral("Before"));
    QVERIFY(data.db().insert(r).ok());
    const QString stick = m_work.filePath(QStringLiteral("STICK"));
    QVERIFY(QDir().mkpath(stick));
    // Drive detection is replaced by one removable drive named STICK at the stick folder.
    Platform::setDriveSource([&] { return QList<Platform::RemovableDrive>{{QStringLiteral("STICK"), stick}}; });
    // The windows take the data folder from this global.
    GLO_SET(DATAPATH, data.folder());
    MessageRecorder messages;

    {
        BackupWindow w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Backup Window"));
        QVERIFY(w.findChild<QGroupBox*>()->title() == QStringLiteral("XTernal Flash Drive"));
        QCOMPARE(w.dataPathEntry()->text(), data.folder());
        // The drive, and "Other folder…" where drives are not letters.
        QCOMPARE(w.driveButtons().size(), Platform::drivesOfferOtherFolder() ? 2 : 1);
        QVERIFY(w.driveButtons().first()->isChecked());
        QCOMPARE(w.driveShown()->text(), QDir::toNativeSeparators(stick));
        Gui::runWith(w, [&] { return w.exec(); }, [&] { QTest::mouseClick(w.acceptButton(), Qt::LeftButton); });
    }
    QCOMPARE(messages.lastCaption(), QStringLiteral("Backup Successful"));
    QVERIFY2(messages.lastText().startsWith(QStringLiteral("The backup was successfully done!\n")), qPrintable(messages.lastText()));
    QVERIFY(Backup::inspect(Platform::backupFolderOn(stick), nullptr).ok());

    r.clear();
    r.set(PAR::Surname, QStringLiteral("After"));
    QVERIFY(data.db().insert(r).ok());
    messages.clear();
    // Three answers in the order the restore asks: replace the data, the success notice, then the
    // restart question.
    messages.answer(Messages::Yes);   // replace the data
    messages.answer(Messages::Ok);
    messages.answer(Messages::No);    // restart later
    {
        RestoreWindow w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Restore Data  Window"));
        QVERIFY(w.findChild<QGroupBox*>()->title() == QStringLiteral("XT ernal Drive"));
        Gui::runWith(w, [&] { return w.exec(); }, [&] { QTest::mouseClick(w.acceptButton(), Qt::LeftButton); });
    }
    // Exactly the three questions queued for, in that order.
    QCOMPARE(messages.shown().size(), 3);
    QVERIFY2(messages.shown()[0].text.contains(QStringLiteral("with the backup of")), qPrintable(messages.shown()[0].text));
    QCOMPARE(messages.shown()[1].caption, QStringLiteral("Restore Successful"));
    QVERIFY(messages.shown()[1].text.startsWith(QStringLiteral("The files were copied successfully!")));
    QCOMPARE(messages.shown()[2].caption, QStringLiteral("Restart System"));
    // The window's own connection reads the restored data.
    QCOMPARE(Query(data.db(), TableId::PARISHN).where(Cond::eq(PAR::Surname, QStringLiteral("After"))).count(), qint64(0));
    QCOMPARE(Query(data.db(), TableId::PARISHN).where(Cond::eq(PAR::Surname, QStringLiteral("Before"))).count(), qint64(1));

    // A damaged backup: refused, nothing asked, nothing changed.
    QVERIFY(damageTable(Backup::databaseIn(Platform::backupFolderOn(stick)), QStringLiteral("PARISHN")));
    messages.clear();
    // A refused restore must not ask for a restart, so the count before it is kept.
    const int restarts = m_restarts;
    {
        RestoreWindow w;
        Gui::runWith(w, [&] { return w.exec(); }, [&] { QTest::mouseClick(w.acceptButton(), Qt::LeftButton); });
    }
    // Only the failure notice is shown; the damaged backup is refused before any question.
    QCOMPARE(messages.shown().size(), 1);
    QCOMPARE(messages.lastCaption(), QStringLiteral("Restore Unsuccessful"));
    QVERIFY(messages.lastText().startsWith(QStringLiteral("The restore failed!\n")));
    QCOMPARE(m_restarts, restarts);
    QCOMPARE(Query(data.db(), TableId::PARISHN).where(Cond::eq(PAR::Surname, QStringLiteral("Before"))).count(), qint64(1));
    // Detection is reset to the platform's own, so later tests do not see the test drive.
    Platform::setDriveSource({});
}

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
