#include "CliRun.h"
#include "Gui.h"
#include "TestData.h"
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
#include <sqlite3.h>
#include <unistd.h>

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
    void failedBackupKeepsThePreviousOne_data();
    void failedBackupKeepsThePreviousOne();
    void theWindows();

private:
    QTemporaryDir m_work;
    std::unique_ptr<IniManager> m_ini;
    int m_restarts = 0;
};

namespace {

QString live(const QString& dataFolder) { return QDir(dataFolder).filePath(Database::fileName()); }

QByteArray fileHash(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("missing");
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result().toHex();
}

// Runs one statement on a database file through its own connection.
bool execOn(const QString& file, const QString& sql) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(file).constData(), &db) == SQLITE_OK;
    if (ok) sqlite3_busy_timeout(db, 10000);
    ok = ok && sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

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
    QByteArray digest;
    qint64 rows = 0;
    bool operator==(const TableContent& o) const { return digest == o.digest && rows == o.rows; }
};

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
        sqlite3_prepare_v2(db, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(t).toUtf8().constData(), -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
            ++c.rows;
            for (int i = 0; i < sqlite3_column_count(s); ++i) {
                h.addData(QByteArray::number(sqlite3_column_type(s, i)));
                h.addData(QByteArrayView(reinterpret_cast<const char*>(sqlite3_column_blob(s, i)), sqlite3_column_bytes(s, i)));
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
            if (t.workTable) r.setRunId(Database::newRunId());
            const Status st = db.insert(r);
            QVERIFY2(st.ok(), qPrintable(t.name + QStringLiteral(": ") + st.message()));
        }
    }
}

void writeFile(const QString& file, const QByteArray& content) {
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

QByteArray readFile(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
}

// Zeroes the first page of a table's tree: the integrity check must find it.
bool damageTable(const QString& file, const QString& table) {
    const qint64 page = valueOn(file, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name='%1'").arg(table));
    const qint64 size = valueOn(file, QStringLiteral("PRAGMA page_size"));
    QFile f(file);
    if (page < 2 || size <= 0 || !f.open(QIODevice::ReadWrite)) return false;
    f.seek((page - 1) * size);
    return f.write(QByteArray(int(size), '\0')) == size;
}

QStringList leftovers(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.part"), QStringLiteral("*-journal"), QStringLiteral("old.*")}, QDir::AllEntries | QDir::Hidden);
}

}  // namespace

void TestBackup::initTestCase() {
    QDir::setCurrent(m_work.path());
    m_ini = std::make_unique<IniManager>(m_work.filePath(QStringLiteral("Vesperon.INI")));
    BASE::context().adopt(nullptr, m_ini.get());
    Platform::setRestartHandler([this] { ++m_restarts; });
}

void TestBackup::snapshotWhileAnotherConnectionWrites() {
    TestData data;
    {
        // Enough rows that the snapshot takes a while.
        Database& db = data.db();
        Transaction tx(db);
        Record r(TableId::PARISHN);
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
        Database* db = Database::current(&st);
        for (int n = 1; db && !stop; ++n) {
            Record r(TableId::PARISHN);
            r.set(PAR::Surname, QStringLiteral("Writer %1").arg(n));
            st = db->insert(r);
            if (!st.ok()) break;
            committed = n;
        }
        if (!st.ok()) writerError = st.message();
        Database::closeCurrent();
    });
    writer->start();
    while (committed < 50 && writer->isRunning()) QThread::msleep(1);
    const int before = committed;
    const QString drive = m_work.filePath(QStringLiteral("stick1"));
    Backup::Info info;
    const Status st = Backup::take(data.folder(), Platform::backupFolderOn(drive), &info);
    const int afterBackup = committed;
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
    QCOMPARE(valueOn(file, QStringLiteral("SELECT max(CAST(substr(Surname, 8) AS INTEGER)) FROM PARISHN WHERE Surname LIKE 'Writer %'")), writers);
    QCOMPARE(valueOn(file, QStringLiteral("SELECT count(*) FROM PARISHN WHERE Surname LIKE 'Resident %'")), qint64(20000));
    QCOMPARE(QFileInfo(file).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
}

void TestBackup::everythingRoundTripsAndTheOldDataStayAside() {
    TestData data;
    fillEveryTable(data.db());
    if (QTest::currentTestFailed()) return;
    const QString letters = data.folder() + QStringLiteral("/Letters/251213.Pdf");
    const QString scan = data.folder() + QStringLiteral("/Scans/2026/slip.pdf");
    writeFile(letters, "letter as sent");
    writeFile(scan, "scanned slip");
    Database::closeCurrent();
    const auto atBackup = contents(live(data.folder()));
    for (const TableDef& t : Catalogue::tables()) QVERIFY2(atBackup.value(t.name).rows >= 2, qPrintable(t.name));

    const QString folder = Platform::backupFolderOn(m_work.filePath(QStringLiteral("stick2")));
    Clock::setNow(QDateTime(QDate(2026, 12, 13), QTime(14, 5, 9)));
    Backup::Info info;
    QVERIFY(Backup::take(data.folder(), folder, &info).ok());
    QCOMPARE(info.taken, QDateTime(QDate(2026, 12, 13), QTime(14, 5, 9)));
    QVERIFY(leftovers(folder).isEmpty());

    // The work after the backup: every book emptied, a letter changed, a scan added.
    for (const QString& t : atBackup.keys()) QVERIFY(execOn(live(data.folder()), QStringLiteral("DELETE FROM \"%1\"").arg(t)));
    writeFile(letters, "letter rewritten");
    writeFile(data.folder() + QStringLiteral("/Scans/new.pdf"), "later scan");
    const auto afterWork = contents(live(data.folder()));

    Clock::setNow(QDateTime(QDate(2026, 12, 20), QTime(9, 30, 0)));
    QString aside;
    Backup::Info checked;
    QVERIFY(Backup::inspect(folder, &checked).ok());
    const Status st = Backup::restore(data.folder(), checked, &aside);
    Clock::setNow(QDateTime());
    QVERIFY2(st.ok(), qPrintable(st.message()));
    QCOMPARE(contents(live(data.folder())), atBackup);
    QCOMPARE(readFile(letters), QByteArray("letter as sent"));
    QCOMPARE(readFile(scan), QByteArray("scanned slip"));

    // What was live before is kept, whole, beside the data.
    QCOMPARE(aside, live(data.folder()) + QStringLiteral(".before-restore-20261220-093000"));
    QCOMPARE(contents(aside), afterWork);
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
    QTest::newRow("good, but nobody confirmed") << "unconfirmed" << "confirmation";
}

void TestBackup::badBackupIsRefusedAndChangesNothing() {
    QFETCH(QString, kind);
    QFETCH(QString, message);
    TestData data;
    Record r(TableId::PARISHN);
    r.set(PAR::Surname, QStringLiteral("Keeps"));
    QVERIFY(data.db().insert(r).ok());
    const QDir drive(m_work.filePath(QStringLiteral("stick-") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'))));
    const QString folder = Platform::backupFolderOn(drive.path());
    const QString file = Backup::databaseIn(folder);
    if (kind != QLatin1String("none") && kind != QLatin1String("text") && kind != QLatin1String("foreign")) {
        QVERIFY(Backup::take(data.folder(), folder).ok());
        if (kind == QLatin1String("newer")) QVERIFY(execOn(file, QStringLiteral("PRAGMA user_version=%1").arg(Database::kSchemaVersion + 1)));
        if (kind == QLatin1String("damaged")) QVERIFY(damageTable(file, QStringLiteral("PARISHN")));
    }
    if (kind == QLatin1String("text")) writeFile(file, QByteArray("Baptism.tps and friends\n").repeated(200));
    if (kind == QLatin1String("foreign")) {
        QDir().mkpath(folder);
        QVERIFY(execOn(file, QStringLiteral("CREATE TABLE PARISHN (Surname TEXT); INSERT INTO PARISHN VALUES ('Other')")));
    }
    Database::closeCurrent();
    const QByteArray before = fileHash(live(data.folder()));
    const QByteArray backupBefore = fileHash(file);

    QStringList args = {QStringLiteral("--data"), data.folder(), QStringLiteral("restore"), QStringLiteral("--from"), drive.path()};
    if (kind != QLatin1String("unconfirmed")) args << QStringLiteral("--yes");
    const CliRun run = CliRun::run(args);
    QVERIFY2(run.code != 0, qPrintable(run.out));
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(fileHash(live(data.folder())), before);
    QCOMPARE(fileHash(file), backupBefore);
    QCOMPARE(QDir(data.folder()).entryList({QStringLiteral("*before-restore*")}, QDir::AllEntries), QStringList());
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
    if (fault == QLatin1String("read-only") && ::geteuid() == 0) QSKIP("the superuser writes into any folder");
    TestData data;
    {
        Database& db = data.db();
        Transaction tx(db);
        Record r(TableId::PARISHN);
        for (int i = 0; i < 3000; ++i) {
            r.clear();
            r.set(PAR::Surname, QStringLiteral("Member %1").arg(i));
            QVERIFY(db.insert(r).ok());
        }
        QVERIFY(tx.commit().ok());
    }
    writeFile(data.folder() + QStringLiteral("/Letters/a.pdf"), "first letter");
    const QString drive = m_work.filePath(QStringLiteral("stick-") + fault);
    const QString folder = Platform::backupFolderOn(drive);
    const CliRun first = CliRun::run({QStringLiteral("--data"), data.folder(), QStringLiteral("backup"), QStringLiteral("--to"), drive});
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
        p.start(QStringLiteral("bash"), QStringList{QStringLiteral("-c"), QStringLiteral("trap '' XFSZ; ulimit -f 40; exec \"$0\" \"$@\""), CliRun::program()} + args);
        QVERIFY(p.waitForFinished(120000));
        run.code = p.exitCode();
        run.out = QString::fromUtf8(p.readAllStandardOutput());
        run.err = QString::fromUtf8(p.readAllStandardError());
    }
    if (fault == QLatin1String("read-only")) {
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        run = CliRun::run(args);
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    if (fault == QLatin1String("damaged")) {
        QVERIFY(damageTable(live(data.folder()), QStringLiteral("PARISHN")));
        run = CliRun::run(args);
    }
    QVERIFY2(run.code == 1, qPrintable(QStringLiteral("exit %1: %2 %3").arg(run.code).arg(run.out, run.err)));
    QVERIFY2(run.err.contains(QStringLiteral("the backup failed")) && run.err.contains(message), qPrintable(run.err));
    QCOMPARE(fileHash(Backup::databaseIn(folder)), previous);
    QCOMPARE(readFile(folder + QStringLiteral("/Letters/a.pdf")), QByteArray("first letter"));
    QVERIFY2(leftovers(folder).isEmpty(), qPrintable(leftovers(folder).join(QLatin1Char(' '))));

    // The last good backup still brings the data back, a damaged database included.
    const CliRun back = CliRun::run({QStringLiteral("--data"), data.folder(), QStringLiteral("restore"), QStringLiteral("--from"), drive, QStringLiteral("--yes")});
    QVERIFY2(back.code == 0, qPrintable(back.err));
    QCOMPARE(valueOn(live(data.folder()), QStringLiteral("SELECT count(*) FROM PARISHN WHERE Surname LIKE 'Member %'")), qint64(3000));
    QCOMPARE(valueOn(live(data.folder()), QStringLiteral("SELECT count(*) FROM PARISHN WHERE Surname = 'After the first backup'")), qint64(0));
    QCOMPARE(readFile(data.folder() + QStringLiteral("/Letters/a.pdf")), QByteArray("first letter"));
}

void TestBackup::theWindows() {
    TestData data;
    Record r(TableId::PARISHN);
    r.set(PAR::Surname, QStringLiteral("Before"));
    QVERIFY(data.db().insert(r).ok());
    const QString stick = m_work.filePath(QStringLiteral("STICK"));
    QVERIFY(QDir().mkpath(stick));
    Platform::setDriveSource([&] { return QList<Platform::RemovableDrive>{{QStringLiteral("STICK"), stick}}; });
    GLO_SET(DATAPATH, data.folder());
    MessageRecorder messages;

    {
        BackupWindow w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Backup Window"));
        QVERIFY(w.findChild<QGroupBox*>()->title() == QStringLiteral("XTernal Flash Drive"));
        QCOMPARE(w.dataPathEntry()->text(), data.folder());
        QCOMPARE(w.driveButtons().size(), 2);   // the drive, and "Other folder…"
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
    messages.answer(Messages::Yes);   // replace the data
    messages.answer(Messages::Ok);
    messages.answer(Messages::No);    // restart later
    {
        RestoreWindow w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Restore Data  Window"));
        QVERIFY(w.findChild<QGroupBox*>()->title() == QStringLiteral("XT ernal Drive"));
        Gui::runWith(w, [&] { return w.exec(); }, [&] { QTest::mouseClick(w.acceptButton(), Qt::LeftButton); });
    }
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
    const int restarts = m_restarts;
    {
        RestoreWindow w;
        Gui::runWith(w, [&] { return w.exec(); }, [&] { QTest::mouseClick(w.acceptButton(), Qt::LeftButton); });
    }
    QCOMPARE(messages.shown().size(), 1);
    QCOMPARE(messages.lastCaption(), QStringLiteral("Restore Unsuccessful"));
    QVERIFY(messages.lastText().startsWith(QStringLiteral("The restore failed!\n")));
    QCOMPARE(m_restarts, restarts);
    QCOMPARE(Query(data.db(), TableId::PARISHN).where(Cond::eq(PAR::Surname, QStringLiteral("Before"))).count(), qint64(1));
    Platform::setDriveSource({});
}

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
