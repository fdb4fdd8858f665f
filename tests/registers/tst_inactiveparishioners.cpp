/*
 * Qt Test cases for the inactive parishioner browse and the parishioner memo window. The browse
 * case fills its own TestData database, tags a row with F6 and returns it to the active side with
 * F8. It then checks the list, the stored record and the active browse's count. The heading case
 * is table-driven and needs no database. The memo case runs the window modally while a second
 * window takes the focus.
 */
#include "Gui.h"
#include "TestData.h"
#include "registers/ActiveParishioners.h"
#include "registers/InactiveParishioners.h"
#include "registers/MemoWindow.h"
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

// The inactive browse (F6, F8 back to the active side, its count line) and the memo windows.
class TestInactiveParishioners : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void f8RestoresToTheActiveSide();
    void memoHeading_data();
    void memoHeading();
    void memoWindowClosesWhenLeft();

private:
    // Working directory for the whole run: initTestCase makes it current, so any files the windows
    // or TestData write land in a directory removed afterwards.
    QTemporaryDir m_cwd;
};

void TestInactiveParishioners::initTestCase() { QDir::setCurrent(m_cwd.path()); }

void TestInactiveParishioners::f8RestoresToTheActiveSide() {
    TestData data;
    Database& db = data.db();
    for (const char* s : {"Adams", "Botha", "Cele"}) {
        Record r(TableId::PARISHN);
        r.set(PAR::Surname, s);
        // Only Cele is left active; Adams and Botha carry ">" in Inactive, so the inactive browse
        // should count two.
        r.set(PAR::Inactive, QString::fromLatin1(s) == QLatin1String("Cele") ? "" : ">");
        QVERIFY(db.insert(r).ok());
    }
    InactiveParishioners w;
    QVERIFY(Gui::showActive(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral("Inactive Parishioners"));
    QCOMPARE(w.countLine()->text(), QStringLiteral("2 Inactive Parishioners"));
    // The browse is look-up only, so w.button() must find no Insert button.
    QVERIFY(!w.button(QStringLiteral("&Insert")));   // no updates in this window
    QTableView* t = w.list()->table();
    QTest::keyClick(t, Qt::Key_F6);
    // F6 tags the highlighted row, and the tag shows as "*" in the first column of row 0.
    QCOMPARE(t->model()->index(0, 0).data().toString(), QStringLiteral("*"));
    // A copy of Adams taken before F8, so that it can be reloaded from the database afterwards.
    const Record adams = *w.current();
    QTest::keyClick(t, Qt::Key_F8);
    // F8 moves Adams to the active side, so it drops out of this list and only Botha remains
    // highlighted.
    QCOMPARE(w.list()->count(), qint64(1));
    QCOMPARE(w.current()->get(PAR::Surname), QStringLiteral("Botha"));
    Record now = adams;
    QVERIFY(db.reload(now).ok());
    // Returning a parishioner to the active side empties the Inactive field.
    QCOMPARE(now.get(PAR::Inactive), QString());
    QCOMPARE(now.get(PAR::Tag), QStringLiteral("*"));   // the tag stays
    ActiveParishioners active;
    QVERIFY(Gui::showActive(&active));
    // Two active now: Cele, who was never inactive, and Adams, who was just restored.
    QCOMPARE(active.countLine()->text(), QStringLiteral("2 Active Parishioners"));
}

// The heading is "Memo for : " then surname, first and second names joined by ", ", and cut to 70
// characters. In the last row that is 11 + 20 + 2 + 20 + 2 = 55 characters before the second name,
// so only 15 of its 20 x's fit.
void TestInactiveParishioners::memoHeading_data() {
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("heading");
    QTest::newRow("all three") << "Adams" << "Ann" << "Beth" << "Memo for : Adams, Ann, Beth";
    // An empty second name still leaves the trailing ", " separator in the heading.
    QTest::newRow("no second name") << "Adams" << "Ann" << "" << "Memo for : Adams, Ann, ";
    QTest::newRow("cut to 70") << QString(20, QLatin1Char('s')) << QString(20, QLatin1Char('f')) << QString(20, QLatin1Char('x'))
                               << (QStringLiteral("Memo for : ") + QString(20, QLatin1Char('s')) + ", " + QString(20, QLatin1Char('f')) + ", " +
                                   QString(15, QLatin1Char('x')));
}

void TestInactiveParishioners::memoHeading() {
    QFETCH(QString, surname);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, heading);
    Record r(TableId::PARISHN);
    r.set(PAR::Surname, surname);
    r.set(PAR::FirstName, first);
    r.set(PAR::SecondName, second);
    QCOMPARE(MemoWindow::heading(r), heading);
}

// The memo window shows the stored memo read-only and closes by itself once another window is made
// active. Its exec() then ends as Rejected.
void TestInactiveParishioners::memoWindowClosesWhenLeft() {
    TestData data;
    Record r(TableId::PARISHN);
    r.set(PAR::Surname, "Adams");
    r.set(PAR::ParishionerMemo, "Moved");
    QVERIFY(data.db().insert(r).ok());
    QWidget other;
    MemoWindow m(QStringLiteral("DisplayInactiveMemo"), r);
    QCOMPARE(m.windowTitle(), QStringLiteral("Memo Window"));
    // runWith runs the first lambda as the modal loop and the second as the interaction inside it;
    // its return value is what exec() returned.
    const int result = Gui::runWith(m, [&] { return m.exec(); }, [&] {
        QVERIFY(m.memo()->isReadOnly());
        QCOMPARE(m.memo()->toPlainText(), QStringLiteral("Moved"));
        QVERIFY(Gui::showActive(&other));   // another window takes the focus
        // QTRY_VERIFY keeps polling the event loop, because the window hides only after the focus
        // change has been processed.
        QTRY_VERIFY(!m.isVisible());
    });
    QCOMPARE(result, int(QDialog::Rejected));
}

QTEST_MAIN(TestInactiveParishioners)
#include "tst_inactiveparishioners.moc"
