// A file chooser shown on the data folder, as the program shows one for a CSV import, a scan,
// an invoice, a report's PDF or the parish picture: it lists the database's files without
// opening them (closing any descriptor of them would drop the database's locks), hides them
// and refuses them when typed in. The command line writes meanwhile; every row is kept.
#include "CodeRows.h"
#include "CliRun.h"
#include "Gui.h"
#include "TestData.h"
#include "core/Database.h"
#include "core/FileChooser.h"
#include "core/History.h"
#include "core/Messages.h"
#include "core/Statement.h"
#include <QFileSystemModel>
#include <QLineEdit>
#include <QtTest>
#ifndef _WIN32
#include <sys/inotify.h>
#include <unistd.h>
#endif

namespace {

void writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

#ifndef _WIN32
// Every file of a folder opened while it is watched, by name.
class OpenWatch {
public:
    explicit OpenWatch(const QString& folder) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (m_fd >= 0) inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN);
    }
    ~OpenWatch() {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool watching() const { return m_fd >= 0; }
    QStringList opened() {
        QStringList names;
        alignas(inotify_event) char buffer[8192];
        ssize_t n;
        while ((n = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (char* p = buffer; p < buffer + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                if (e->len) names << QFile::decodeName(e->name);
                p += sizeof(inotify_event) + e->len;
            }
        }
        return names;
    }

private:
    int m_fd;
};
#endif

// Waits until the chooser has listed the folder and typed each file in it.
void waitForTheListing(QFileDialog* dialog, const QString& folder) {
    auto* files = dialog->findChild<QFileSystemModel*>();
    QVERIFY(files);
    const QModelIndex root = files->index(folder);
    const int entries = int(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
    QTRY_COMPARE(files->rowCount(root), entries);
    for (int row = 0; row < entries; ++row) QTRY_VERIFY(!files->type(files->index(row, 0, root)).isEmpty());
}

}  // namespace

class TestFileChooser : public QObject {
    Q_OBJECT

private slots:
    void aChooserOnTheDataFolderKeepsTheDatabasesHold();
    void theDatabasesFilesAreNeitherShownNorTaken();
};

void TestFileChooser::aChooserOnTheDataFolderKeepsTheDatabasesHold() {
#ifdef Q_OS_WIN
    QSKIP("the holds on the database's files are the Linux file system's locks");
#else
    TestData data;
    const QString folder = data.folder();
    Database& db = data.db();
    QVERIFY(addCode(db, QStringLiteral("Z1")).ok());
    writeFile(QDir(folder).filePath(QStringLiteral("codes.csv")), "CODE,WHERE\nZ2,Town Z2\n");
    writeFile(QDir(folder).filePath(QStringLiteral("more.csv")), "CODE,WHERE\nZ4,Town Z4\n");
    writeFile(QDir(folder).filePath(QStringLiteral("notes")), "a name that says nothing of its type");
    OpenWatch watch(folder);
    QVERIFY(watch.watching());

    // Shown twice: the second is made after the toolkit has remembered the data folder.
    for (int shown = 0; shown < 2; ++shown) {
        Gui::whenShown<QFileDialog>([&](QFileDialog* dialog) {
            dialog->setViewMode(QFileDialog::Detail);
            waitForTheListing(dialog, folder);
            dialog->reject();
        });
        QVERIFY(FileChooser::openFile(nullptr, QStringLiteral("Import from CSV"), folder, QStringLiteral("All files (*)")).isEmpty());
    }
    const QStringList opened = watch.opened();
    for (const QString& name : opened) QVERIFY2(!Database::isDatabaseFile(name), qPrintable(opened.join(QLatin1Char(' '))));

    // The command line and this program write in turn, and this program closes: every row of
    // both is kept. (With the locks gone, the first run takes the database for unused and
    // removes its -wal and -shm; this program goes on in the removed ones, the second run in
    // new ones, and this program's close folds its stale pages over the second run's rows.)
    for (const auto& [csv, code] : {std::pair{"codes.csv", "Z3"}, std::pair{"more.csv", "Z5"}}) {
        const CliRun other = CliRun::run({"--data", folder, "import-csv", "PCODES", QDir(folder).filePath(QString::fromLatin1(csv))});
        QVERIFY2(other.code == 0, qPrintable(other.err));
        const Status mine = addCode(db, QString::fromLatin1(code));
        QVERIFY2(mine.ok(), qPrintable(mine.message()));
    }
    Database::closeCurrent();
    QCOMPARE(codes(data.db()), (QStringList{QStringLiteral("Z1"), QStringLiteral("Z2"), QStringLiteral("Z3"), QStringLiteral("Z4"), QStringLiteral("Z5")}));
    QVERIFY(History::verify(data.db()).ok());
    Database::closeCurrent();
    const CliRun check = CliRun::run({"--data", folder, "check"});
    QVERIFY2(check.code == 0 && check.out.contains(QStringLiteral("sound")), qPrintable(check.out + check.err));
#endif
}

void TestFileChooser::theDatabasesFilesAreNeitherShownNorTaken() {
    TestData data;
    const QString folder = data.folder();
    QVERIFY(addCode(data.db(), QStringLiteral("Z1")).ok());
    writeFile(QDir(folder).filePath(QStringLiteral("codes.csv")), "CODE,WHERE\n");
    MessageRecorder messages;
    FileChooser chooser(nullptr, QStringLiteral("Select a File"), folder, QStringLiteral("All Files (*)"));
    chooser.setFileMode(QFileDialog::ExistingFile);
    const int result = Gui::runWith(chooser, [&] { return chooser.exec(); }, [&] {
        waitForTheListing(&chooser, folder);
        auto* files = chooser.findChild<QFileSystemModel*>();
        const QModelIndex root = chooser.proxyModel()->mapFromSource(files->index(folder));
        QStringList shown;
        for (int row = 0; row < chooser.proxyModel()->rowCount(root); ++row) shown << chooser.proxyModel()->index(row, 0, root).data().toString();
        QVERIFY2(shown.contains(QStringLiteral("codes.csv")), qPrintable(shown.join(QLatin1Char(' '))));
        for (const QString& name : shown) QVERIFY2(!Database::isDatabaseFile(name), qPrintable(name));

        auto* name = chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        for (const char* typed : {"vesperon.db", "vesperon.db-wal"}) {
            name->clear();
            QTest::keyClicks(name, QString::fromLatin1(typed));
            QTest::keyClick(name, Qt::Key_Return);
            QVERIFY(chooser.isVisible());
            QVERIFY2(messages.lastText().contains(QStringLiteral("holds the parish's data")), qPrintable(messages.lastText()));
        }
        name->clear();
        QTest::keyClicks(name, QStringLiteral("codes.csv"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(chooser.selectedFiles(), QStringList{QDir(folder).filePath(QStringLiteral("codes.csv"))});
}

QTEST_MAIN(TestFileChooser)
#include "tst_filechooser.moc"
