#include "Gui.h"
#include "HostProcess.h"
#include "TestData.h"
#include "ui/BrowseList.h"
#include "ui/BrowseWindow.h"
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <map>
#include <set>
#include <QtTest>

// The browse framework over a register large enough that the list never holds it all: moving,
// paging, jumping, locating and refreshing must show exactly the rows of the full ordered view.
class TestBrowseList : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void walksTheWholeView_data();
    void walksTheWholeView();
    void jumpsAndLocates();
    void refreshKeepsTheHighlight();
    void countsTheView();
    void backgroundCountsStopWhileConnectionsClose();
    void headerClickSortsAndFlips();
    void locatorsStepAndAddUp();

private:
    static BrowseDefinition definition();
    static void fill(Database& db, int n);
    static std::vector<qint64> expected(Database& db, const BrowseView& v);
    static std::vector<qint64> shown(const BrowseList& l);
    QTemporaryDir m_cwd;
};

namespace {
const char* const kSurnames[] = {"adams", "Baker", "cele", "Cronje", "Dube", "dlamini", "Els", "Fourie", "gumede", "Hugo"};
}

void TestBrowseList::initTestCase() { QDir::setCurrent(m_cwd.path()); }

BrowseDefinition TestBrowseList::definition() {
    BrowseDefinition d;
    d.procedure = QStringLiteral("TestBrowse");
    d.title = QStringLiteral("Test Browse");
    d.table = TableId::PARISHN;
    const Cond active = Cond::eq(PAR::Inactive, QString());
    d.tabs = {{QStringLiteral("&By Rec #"), {}, PAR::KEY_NUMBER, active, LocatorKind::Step, PAR::Number},
              {QStringLiteral("&By Surname"), {}, PAR::KEY_SURNAME, active, LocatorKind::Incremental, PAR::Surname},
              {QStringLiteral("&By Town"), {}, PAR::KEY_TOWN, active, LocatorKind::Step, PAR::Town},
              {QStringLiteral("&All"), {}, PAR::KEY_SURNAME, Cond(), LocatorKind::Incremental, PAR::Surname}};
    d.columns = {{PAR::Number, QStringLiteral("No"), QStringLiteral("@n_7")},
                 {PAR::Surname, QStringLiteral("Surname"), QStringLiteral("@s20")},
                 {PAR::FirstName, QStringLiteral("First Name"), QStringLiteral("@s20")},
                 {PAR::Town, QStringLiteral("Town"), QStringLiteral("@s20")}};
    return d;
}

void TestBrowseList::fill(Database& db, int n) {
    Transaction tx(db);
    for (int i = 0; i < n; ++i) {
        Record r(TableId::PARISHN);
        r.set(PAR::Surname, QString::fromLatin1(kSurnames[(i * 7) % 10]));
        r.set(PAR::FirstName, QStringLiteral("F%1").arg((i * 13) % 17));
        r.set(PAR::Town, QStringLiteral("Town%1").arg(i % 4));
        if (i % 5 == 0) r.set(PAR::Inactive, ">");
        QVERIFY(db.insert(r).ok());
    }
    QVERIFY(tx.commit().ok());
}

std::vector<qint64> TestBrowseList::expected(Database& db, const BrowseView& v) {
    std::vector<qint64> out;
    if (!v.query(db).forEach([&](const Record& r) { out.push_back(r.rowId()); return true; }).ok()) qFatal("the view cannot be read");
    return out;
}

std::vector<qint64> TestBrowseList::shown(const BrowseList& l) {
    std::vector<qint64> out;
    for (const Record& r : l.rows()) out.push_back(r.rowId());
    return out;
}

void TestBrowseList::walksTheWholeView_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("sortColumn");   // -1: the tab's key
    QTest::addColumn<bool>("descending");
    QTest::newRow("number, active") << 0 << -1 << false;
    QTest::newRow("surname, active") << 1 << -1 << false;
    QTest::newRow("town then surname") << 2 << -1 << false;
    QTest::newRow("all records") << 3 << -1 << false;
    QTest::newRow("header: first name") << 1 << 2 << false;
    QTest::newRow("header: first name, descending") << 1 << 2 << true;
}

void TestBrowseList::walksTheWholeView() {
    QFETCH(int, tab);
    QFETCH(int, sortColumn);
    QFETCH(bool, descending);
    TestData data;
    fill(data.db(), 137);
    BrowseWindow w(definition());
    w.resize(600, 380);
    QVERIFY(Gui::showActive(&w));
    w.selectTab(tab);
    if (sortColumn >= 0) {
        w.sortByColumn(sortColumn);
        if (descending) w.sortByColumn(sortColumn);
    }
    BrowseList* l = w.list();
    const std::vector<qint64> all = expected(data.db(), l->view());
    const int cap = l->capacity();
    QVERIFY(cap > 3 && cap < int(all.size()) / 4);
    QCOMPARE(l->count(), qint64(all.size()));
    QCOMPARE(shown(*l), std::vector<qint64>(all.begin(), all.begin() + cap));

    // Down to the end one row at a time, then back up: every record once, in order.
    std::vector<qint64> down{l->current()->rowId()};
    for (size_t i = 1; i < all.size() + 3; ++i) {
        QTest::keyClick(l->table(), Qt::Key_Down);
        if (l->current()->rowId() != down.back()) down.push_back(l->current()->rowId());
    }
    QCOMPARE(down, all);
    QCOMPARE(l->topPosition(), qint64(all.size()) - cap);
    std::vector<qint64> up{l->current()->rowId()};
    for (size_t i = 1; i < all.size() + 3; ++i) {
        QTest::keyClick(l->table(), Qt::Key_Up);
        if (l->current()->rowId() != up.back()) up.push_back(l->current()->rowId());
    }
    std::reverse(up.begin(), up.end());
    QCOMPARE(up, all);

    // A page at a time: each page is the next slice.
    QTest::keyClick(l->table(), Qt::Key_Home);
    for (size_t top = size_t(cap); top + size_t(cap) <= all.size(); top += size_t(cap)) {
        QTest::keyClick(l->table(), Qt::Key_PageDown);
        QCOMPARE(shown(*l), std::vector<qint64>(all.begin() + qsizetype(top), all.begin() + qsizetype(top) + cap));
    }
    QTest::keyClick(l->table(), Qt::Key_End);
    QCOMPARE(shown(*l), std::vector<qint64>(all.end() - cap, all.end()));
    QCOMPARE(l->current()->rowId(), all.back());
}

void TestBrowseList::jumpsAndLocates() {
    TestData data;
    fill(data.db(), 137);
    BrowseWindow w(definition());
    w.resize(600, 380);
    QVERIFY(Gui::showActive(&w));
    w.selectTab(1);
    BrowseList* l = w.list();
    const std::vector<qint64> all = expected(data.db(), l->view());
    const int cap = l->capacity();
    for (qint64 pos : {qint64(1), qint64(40), qint64(all.size() / 2 + 7), qint64(all.size()) - cap - 1}) {
        l->jumpTo(pos);
        QCOMPARE(l->topPosition(), pos);
        QCOMPARE(shown(*l), std::vector<qint64>(all.begin() + pos, all.begin() + pos + cap));
    }
    // The first "Dube" (case-blind), and past the last name the last page.
    QVERIFY(l->locate({QStringLiteral("DUBE")}));
    QCOMPARE(l->current()->get(PAR::Surname), QStringLiteral("Dube"));
    QVERIFY(!l->locate({QStringLiteral("zz")}));
    QCOMPARE(l->current()->rowId(), all.back());
    // Near the end a locate still fills the screen, with the found record highlighted.
    QVERIFY(l->locate({QStringLiteral("Hugo")}));
    QCOMPARE(int(l->rows().size()), cap);
    QCOMPARE(l->current()->get(PAR::Surname), QStringLiteral("Hugo"));
    const qint64 top = std::find(all.begin(), all.end(), l->rows().front().rowId()) - all.begin();
    QCOMPARE(l->topPosition(), top);
    QCOMPARE(shown(*l), std::vector<qint64>(all.begin() + top, all.begin() + top + cap));
}

void TestBrowseList::refreshKeepsTheHighlight() {
    TestData data;
    Database& db = data.db();
    fill(db, 60);
    BrowseWindow w(definition());
    w.resize(600, 380);
    QVERIFY(Gui::showActive(&w));
    BrowseList* l = w.list();
    for (int i = 0; i < 3; ++i) QTest::keyClick(l->table(), Qt::Key_Down);
    const Record target = *l->current();
    const int row = l->currentRow();
    // Another window adds a record before it and deletes the one after it: the highlight stays.
    Record other = l->rows()[size_t(row + 1)];
    QVERIFY(db.remove(other).ok());
    w.refresh();
    QCOMPARE(l->current()->rowId(), target.rowId());
    QCOMPARE(l->currentRow(), row);
    QVERIFY(std::none_of(l->rows().begin(), l->rows().end(), [&](const Record& r) { return r.rowId() == other.rowId(); }));
    // The highlighted record itself goes: the next one takes its place.
    const qint64 next = l->rows()[size_t(row + 1)].rowId();
    QVERIFY(db.remove(target).ok());
    w.refresh();
    QCOMPARE(l->current()->rowId(), next);
}

void TestBrowseList::countsTheView() {
    TestData data;
    fill(data.db(), 50);
    BrowseDefinition d = definition();
    BrowseWindow w(d);
    QLabel* line = w.setCountLine(Cond::eq(PAR::Inactive, QString()), QStringLiteral(" Active Parishioners"));
    QVERIFY(Gui::showActive(&w));
    QCOMPARE(line->text(), QStringLiteral("40 Active Parishioners"));
    QCOMPARE(w.list()->count(), qint64(40));
    w.selectTab(3);
    QCOMPARE(w.list()->count(), qint64(50));
    QCOMPARE(line->text(), QStringLiteral("40 Active Parishioners"));   // composed once, when opened
}

// Counts in the background, most stopped at a random moment, while the workers' connections
// keep closing (the data folder changes under them, so each worker opens one and drops it): a
// stop never reaches a connection that has gone, a count let run gives its folder's number, and
// a stopped count never answers.
void TestBrowseList::backgroundCountsStopWhileConnectionsClose() {
    // Hundreds of short-lived counting threads crash inside Wine's C runtime (its locale data, then
    // its heap); the same run is clean under a memory checker on Linux.
    if (HostProcess::underWine()) QSKIP("Wine's C runtime fails under this many short-lived threads");
    TestData first;
    fill(first.db(), 60);
    TestData second;
    fill(second.db(), 30);
    const QString folders[] = {first.folder(), second.folder()};
    const qint64 active[] = {48, 24};
    const BrowseView view = BrowseView::ofTab(TableId::PARISHN, definition().tabs[0]);
    QObject context;
    std::map<int, qint64> answers;
    std::set<int> stopped;
    QRandomGenerator random(5);
    constexpr int kRounds = 300;
    for (int i = 0; i < kRounds; ++i) {
        Database::setDataFolder(folders[i % 2]);
        // An estimated total sends the count to the background whatever the table's size.
        QObject* handle = BrowseList::countView(&context, view, [&answers, i](qint64 n) { answers[i] = n; }, 1000000, true);
        QVERIFY(handle);
        if (i % 10 == 0) {
            QTRY_VERIFY(answers.count(i));
            QCOMPARE(answers[i], active[i % 2]);
            continue;
        }
        QThread::usleep(random.bounded(3000));
        delete handle;
        stopped.insert(i);
    }
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    for (const auto& [round, n] : answers) QVERIFY2(!stopped.count(round), qPrintable(QString::number(round)));
    QCOMPARE(int(answers.size()), kRounds / 10);
    Database::setDataFolder(second.folder());
}

void TestBrowseList::headerClickSortsAndFlips() {
    TestData data;
    fill(data.db(), 30);
    {
        BrowseWindow w(definition());
        QVERIFY(Gui::showActive(&w));
        w.selectTab(1);
        QHeaderView* h = w.list()->table()->horizontalHeader();
        const int x = h->sectionViewportPosition(3) + 5;
        auto towns = [&] {
            QStringList t;
            for (const Record& r : w.list()->rows()) t << r.get(PAR::Town);
            return t;
        };
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
        QStringList up = towns();
        QVERIFY(std::is_sorted(up.begin(), up.end()));
        QCOMPARE(up.front(), QStringLiteral("Town0"));
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
        QCOMPARE(towns().front(), QStringLiteral("Town3"));
        QVERIFY(w.list()->view().descending);
        // The tab, chosen again, brings back its own order; the filter stayed all along.
        QCOMPARE(w.list()->count(), qint64(24));
        w.selectTab(1);
        QVERIFY(!w.list()->view().column);
        w.sortByColumn(3);
    }
    BrowseWindow again(definition());
    QVERIFY(Gui::showActive(&again));
    QVERIFY(!again.list()->view().column);   // not remembered after the window closed
}

void TestBrowseList::locatorsStepAndAddUp() {
    TestData data;
    fill(data.db(), 40);
    BrowseWindow w(definition());
    QVERIFY(Gui::showActive(&w));
    QTableView* t = w.list()->table();
    w.selectTab(3);   // incremental on the surname, inactive records too
    QTest::keyClicks(t, QStringLiteral("du"));
    QCOMPARE(w.locatorText(), QStringLiteral("du"));
    QCOMPARE(w.current()->get(PAR::Surname), QStringLiteral("Dube"));
    QTest::keyClick(t, Qt::Key_Backspace);
    QCOMPARE(w.current()->get(PAR::Surname), QStringLiteral("dlamini"));
    QTest::keyClick(t, Qt::Key_Down);   // moving by hand starts the locator afresh
    QCOMPARE(w.locatorText(), QString());
    w.selectTab(2);   // step on the town: each key jumps on its own
    QTest::keyClicks(t, QStringLiteral("tx"));
    QCOMPARE(w.locatorText(), QStringLiteral("x"));
    w.selectTab(0);   // a number adds up its digits
    QTest::keyClicks(t, QStringLiteral("12"));
    QCOMPARE(w.current()->get(PAR::Number), qint64(12));
}

QTEST_MAIN(TestBrowseList)
#include "tst_browselist.moc"
