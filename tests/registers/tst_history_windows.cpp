/*
 * Drives the history window and the deleted-records procedure through the user interface, against
 * a fresh database that TestData builds for each test. Each test stores records as a named history
 * user, then opens a browse or a procedure and reads the window's tree list through row(), which
 * joins the text of every column of one top-level item. The history user and USERRIGHTS are
 * process-wide, so cleanup() puts both back after every test.
 */
#include "Gui.h"
#include "TestData.h"
#include "core/Globals.h"
#include "core/History.h"
#include "core/Messages.h"
#include "core/Procedures.h"
#include "core/Query.h"
#include "registers/Corvane.h"
#include "registers/Marriage.h"
#include "ui/HistoryWindow.h"
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

// The history of changes as a user reaches it: "History…" on a browse's right-click menu and the
// deleted records of the Maintenance menu, both for administrators only.
class TestHistoryWindows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Corvane::INIT(nullptr, nullptr); }
    // Runs after each test, so that a test setting USERRIGHTS to "No" or naming a history user
    // does not carry that setting into the next test.
    void cleanup() {
        History::setUser(QString());
        GLO.USERRIGHTS = QStringLiteral("Yes");
    }
    void anAuditorFindsWhoChangedAMarriagesDate();
    void historyIsOnTheMenuOfAdministratorsOnly();
    void aDeletedRecordIsPutBackOnce();

private:
    // Joins the text of every column of top-level item i, in column order; i must be below
    // topLevelItemCount().
    static QStringList row(QTreeWidget* list, int i) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c) cells << list->topLevelItem(i)->text(c);
        return cells;
    }
    // The handler is armed before the signal is emitted, because the menu only exists while it is
    // shown. It reads the captions and then closes the menu. Separators have no caption, so they
    // are skipped and only real actions are compared.
    static QStringList contextMenu(Marriage& m) {
        QStringList captions;
        Gui::whenShown<QMenu>([&](QMenu* menu) {
            for (QAction* a : menu->actions())
                if (!a->isSeparator()) captions << a->text();
            menu->close();
        });
        // Emitting the signal directly, at a point inside the table, opens the menu as a right
        // click there would, without moving the mouse.
        emit m.list()->table()->customContextMenuRequested(QPoint(5, 5));
        return captions;
    }
};

// The insert by one user and the update by another give two history entries. The window lists them
// newest first. Column 0 is not compared; columns 1 to 3 hold the user, the kind of change and its
// details.
void TestHistoryWindows::anAuditorFindsWhoChangedAMarriagesDate() {
    TestData data;
    Database& db = data.db();
    History::setUser(QStringLiteral("secretary"));
    Record r(TableId::MARRIAGE);
    r.set(MAR::Date, Date::fromYmd(2026, 4, 11));
    r.set(MAR::GroomSurname, QStringLiteral("Mokoena"));
    r.set(MAR::BrideSurname, QStringLiteral("Jacobs"));
    QVERIFY(db.insert(r).ok());
    // Changing the history user before the update makes the two entries differ in who made them.
    History::setUser(QStringLiteral("clerk"));
    r.set(MAR::Date, Date::fromYmd(2026, 4, 18));
    QVERIFY(db.update(r).ok());

    GLO.USERRIGHTS = QStringLiteral("Yes");
    Marriage m;
    QVERIFY(Gui::showActive(&m));
    // The browse must have a current record, because the history asked for is that record's.
    QVERIFY(m.hasRecord());
    HistoryWindow* h = m.showHistory();
    QVERIFY(h);
    QVERIFY(h->windowTitle().contains(QStringLiteral("Marriages")));
    QCOMPARE(h->list()->topLevelItemCount(), 2);
    const QStringList change = row(h->list(), 0), insert = row(h->list(), 1);   // newest first
    QCOMPARE(change.mid(1, 2), (QStringList{QStringLiteral("clerk"), QStringLiteral("Changed")}));
    // A change entry shows only the field that changed, written as old value -> new value.
    QCOMPARE(change[3], QStringLiteral("Date: 2026/04/11 -> 2026/04/18"));
    QCOMPARE(insert.mid(1, 2), (QStringList{QStringLiteral("secretary"), QStringLiteral("Added")}));
    // An added entry lists several stored fields, so only one of them is looked for rather than
    // matching the whole text.
    QVERIFY(insert[3].contains(QStringLiteral("GroomSurname: Mokoena")));
    h->close();
}

// The same browse and record are used for both reads. Only USERRIGHTS changes between them, so the
// menu has to be built afresh on each request for the two results to differ.
void TestHistoryWindows::historyIsOnTheMenuOfAdministratorsOnly() {
    TestData data;
    Record r(TableId::MARRIAGE);
    r.set(MAR::GroomSurname, QStringLiteral("Naidoo"));
    QVERIFY(data.db().insert(r).ok());
    Marriage m;
    QVERIFY(Gui::showActive(&m));
    GLO.USERRIGHTS = QStringLiteral("Yes");
    QVERIFY(contextMenu(m).contains(QStringLiteral("&History\u2026")));
    GLO.USERRIGHTS = QStringLiteral("No");
    QVERIFY(!contextMenu(m).contains(QStringLiteral("&History\u2026")));
}

// A removed parishioner is listed under Deleted Records. Putting it back stores it again, reports
// this in a message, drops it from the list and disables the button.
void TestHistoryWindows::aDeletedRecordIsPutBackOnce() {
    TestData data;
    Database& db = data.db();
    Record r(TableId::PARISHN);
    r.set(PAR::Surname, QStringLiteral("Khumalo"));
    r.set(PAR::FirstName, QStringLiteral("Sipho"));
    QVERIFY(db.insert(r).ok());
    QVERIFY(db.remove(r).ok());
    QCOMPARE(Query(db, TableId::PARISHN).count(), qint64(0));

    // Created before the procedure starts, so the message sent when the record is put back is
    // recorded.
    MessageRecorder messages;
    QVERIFY(Procedures::start(QStringLiteral("DeletedRecords")));
    // The procedure does not return its window, so the window is found among the visible ones.
    HistoryWindow* w = Gui::visible<HistoryWindow>();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Deleted Records"));
    QCOMPARE(w->list()->topLevelItemCount(), 1);
    const QStringList deleted = row(w->list(), 0);
    // Column 2 holds the table's caption and column 3 the record's details, with the surname
    // before the first name.
    QCOMPARE(deleted[2], QStringLiteral("Parishioners"));
    QVERIFY2(deleted[3].contains(QStringLiteral("Khumalo, Sipho")), qPrintable(deleted[3]));

    QTest::mouseClick(w->putBackButton(), Qt::LeftButton);
    QCOMPARE(messages.lastText(), QStringLiteral("The record was put back in Parishioners."));
    QCOMPARE(Query(db, TableId::PARISHN).count(), qint64(1));
    // Gone from the list, so it cannot be put back twice.
    QCOMPARE(w->list()->topLevelItemCount(), 0);
    QVERIFY(!w->putBackButton()->isEnabled());
    // Checks that the history still agrees with the stored records after the record was removed
    // and put back.
    QVERIFY(History::verify(db).ok());
    w->close();
}

QTEST_MAIN(TestHistoryWindows)
#include "tst_history_windows.moc"
