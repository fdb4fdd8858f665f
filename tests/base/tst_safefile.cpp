#include "core/SafeFile.h"
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// Files written whole or not at all, whatever stands at the target's name.
class TestSafeFile : public QObject {
    Q_OBJECT
private slots:
    void init();
    void replacesWhatTheTargetNames_data();
    void replacesWhatTheTargetNames();
    void refusesWhatIsNotAFile_data();
    void refusesWhatIsNotAFile();
    void givenUpLeavesTheOldFile();
    void failedWriteLeavesTheOldFile();

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }
    static QByteArray read(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static void write(const QString& file, const QByteArray& bytes, QFile::Permissions mode) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        QVERIFY(f.setPermissions(mode));
    }
#ifndef _WIN32
    static int mode(const QString& file) {
        struct stat st {};
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    }
#endif
    QStringList leftovers() const { return QDir(m_dir->path()).entryList({"*.part"}, QDir::Files | QDir::Hidden); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSafeFile::init() { m_dir = std::make_unique<QTemporaryDir>(); }

void TestSafeFile::replacesWhatTheTargetNames_data() {
    QTest::addColumn<QString>("setup");      // what stands at "out" before
    QTest::addColumn<QString>("written");    // the file that must hold the new bytes
    QTest::addColumn<int>("expectedMode");   // -1: as a new file
    QTest::newRow("nothing") << "none" << "out" << -1;
    QTest::newRow("private file keeps its mode") << "file0600" << "out" << 0600;
    QTest::newRow("shared file keeps its mode") << "file0664" << "out" << 0664;
    QTest::newRow("link to a private file: the link stays") << "link" << "real" << 0600;
    QTest::newRow("link to a missing file: made at the link's end") << "dangling" << "real" << -1;
    QTest::newRow("relative link into a subfolder") << "relative" << "sub/real" << 0600;
}

void TestSafeFile::replacesWhatTheTargetNames() {
#ifdef Q_OS_WIN
    QSKIP("file modes and symbolic links are the Linux file system's");
#else
    QFETCH(QString, setup);
    QFETCH(QString, written);
    QFETCH(int, expectedMode);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (setup == "file0600") write(path("out"), "old", QFile::ReadOwner | QFile::WriteOwner);
    if (setup == "file0664")
        write(path("out"), "old", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther);
    if (setup == "link" || setup == "dangling") {
        if (setup == "link") write(path("real"), "old", QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(QFile::link(path("real"), path("out")));
    }
    if (setup == "relative") {
        QVERIFY(QDir(m_dir->path()).mkdir("sub"));
        write(path("sub/real"), "old", QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(::symlink("sub/real", QFile::encodeName(path("out")).constData()), 0);
    }

    SafeFile f(path("out"));
    QVERIFY(f.open().ok());
    QVERIFY(f.temporaryPath().endsWith(".part"));
    QCOMPARE(QFileInfo(f.temporaryPath()).absolutePath(), QFileInfo(path(written)).absolutePath());   // same folder: the move is one step
    f.file().write("new");
    QCOMPARE(read(path(written)), setup == "none" || setup == "dangling" ? QByteArray("<missing>") : QByteArray("old"));
    QVERIFY(f.commit().ok());

    QCOMPARE(read(path(written)), QByteArray("new"));
    QCOMPARE(mode(path(written)), expectedMode < 0 ? int(0666 & ~mask) : expectedMode);
    if (written != "out") QVERIFY(QFileInfo(path("out")).isSymLink());
    QCOMPARE(leftovers(), QStringList());
    QCOMPARE(SafeFile::liveTemporaries(), 0);
#endif
}

void TestSafeFile::refusesWhatIsNotAFile_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("reason");
    QTest::newRow("FIFO") << "fifo" << "it is not a regular file";
    QTest::newRow("link to a FIFO") << "fifolink" << "it is not a regular file";
    QTest::newRow("device") << "/dev/null" << "it is not a regular file";
    QTest::newRow("folder") << "sub" << "it is a folder, not a file";
    QTest::newRow("missing folder") << "nowhere/out" << "the folder ";
}

void TestSafeFile::refusesWhatIsNotAFile() {
#ifdef Q_OS_WIN
    QSKIP("FIFOs and symbolic links are the Linux file system's");
#else
    QFETCH(QString, target);
    QFETCH(QString, reason);
    QCOMPARE(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
    QVERIFY(QFile::link(path("fifo"), path("fifolink")));
    QVERIFY(QDir(m_dir->path()).mkdir("sub"));
    SafeFile f(target.startsWith('/') ? target : path(target));
    const Status st = f.open();
    QVERIFY(!st.ok());
    QVERIFY2(st.message().startsWith(reason), qPrintable(st.message()));
    QVERIFY(!f.isOpen());
    // Nothing moved or made.
    QVERIFY(QFileInfo(path("fifo")).exists() && !QFileInfo(path("fifo")).isFile());
    QVERIFY(QFileInfo(path("fifolink")).isSymLink());
    QCOMPARE(leftovers(), QStringList());
#endif
}

// Given up, or gone without a commit (an error, a cancel): the old file is as it was.
void TestSafeFile::givenUpLeavesTheOldFile() {
    write(path("out"), "old", QFile::ReadOwner | QFile::WriteOwner);
    {
        SafeFile f(path("out"));
        QVERIFY(f.open().ok());
        f.file().write("half");
        f.discard();
        QVERIFY(!f.commit().ok());
    }
    {
        SafeFile f(path("out"));
        QVERIFY(f.open().ok());
        f.file().write("half");
        QCOMPARE(SafeFile::liveTemporaries(), 1);
    }
    QCOMPARE(read(path("out")), QByteArray("old"));
    QCOMPARE(leftovers(), QStringList());
    QCOMPARE(SafeFile::liveTemporaries(), 0);
}

// A disk that fills up mid-file (here a file size limit): the commit fails with the reason and
// the old file stays.
void TestSafeFile::failedWriteLeavesTheOldFile() {
#ifdef Q_OS_WIN
    QSKIP("a full disk is imitated with a file size limit, which Windows has not");
#else
    write(path("out"), "old", QFile::ReadOwner | QFile::WriteOwner);
    SafeFile f(path("out"));
    QVERIFY(f.open().ok());
    rlimit before{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 1024;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Small writes stay in the file's buffer: the disk refuses them at the commit.
    for (int i = 0; i < 8; ++i) QCOMPARE(f.file().write(QByteArray(512, 'x')), qint64(512));
    const Status st = f.commit();
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(!st.ok());
    QVERIFY(!st.message().isEmpty());
    QCOMPARE(read(path("out")), QByteArray("old"));
    QCOMPARE(leftovers(), QStringList());
#endif
}

QTEST_GUILESS_MAIN(TestSafeFile)
#include "tst_safefile.moc"
