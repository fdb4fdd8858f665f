/*
 * Qt Test suite that drives the active parishioner browse window and its tel-number sibling
 * against a database built fresh in each test function by TestData. A test inserts parishioners
 * through add, opens the window with Gui::showActive, then acts through key presses, button clicks
 * or dialog callbacks. Each dialog callback is registered with Gui::whenShown before the action
 * that brings that dialog up. Results are checked in the window (count line, list cells, colours,
 * highlighted record, published GLO values) and in the database, by rereading records with stored
 * or counting with Query. initTestCase moves the working directory into a temporary directory that
 * lives as long as the test object.
 */
#include "Gui.h"
#include "core/Messages.h"
#include "TestData.h"
#include "registers/ActiveParishioners.h"
#include "registers/MemoWindow.h"
#include "registers/TelNrsActive.h"
#include "registers/UpdateParishn.h"
#include "ui/ProcessWindow.h"
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QtTest>

// The active parishioner browse: what it shows, F6 and F8, Tag All and UnTag All, Insert + Copy,
// the globals it publishes and the telephone list.
class TestActiveParishioners : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void opensOnTheFirstTabWithCountAndDetails();
    void f6TwiceLeavesUntagged();
    void f8MakesInactive_data();
    void f8MakesInactive();
    void tagAllAndUnTagAll();
    void cancellingTagAllKeepsWhatWasDone();
    void insertAndCopyCarriesTheHousehold();
    void insertAndCopyNeedsARecord();
    void rightClickMenu();
    void telNumbersListInactiveToo();
    void memoWindowShowsTheHighlightedMemo();
    void countLineFollowsEveryChange();
    void tabClickLetsTheLocatorWorkAtOnce();
    void listShowsWholeValuesAndGrowsWithTheWindow();

private:
    static Record add(Database& db, const QString& surname, const QString& first, const QString& inactive = QString(), const QString& tag = QString());
    // Returns a fresh copy of r reread from the database, leaving the caller's record, and its
    // version, as it was.
    static Record stored(Database& db, const Record& r);
    // Kept for the whole run so the window's working files land in a throwaway directory.
    QTemporaryDir m_cwd;
};

// Runs once before the first test; every test after it works inside m_cwd.
void TestActiveParishioners::initTestCase() { QDir::setCurrent(m_cwd.path()); }

Record TestActiveParishioners::add(Database& db, const QString& surname, const QString& first, const QString& inactive, const QString& tag) {
    Record r(TableId::PARISHN);
    r.set(PAR::Surname, surname);
    r.set(PAR::FirstName, first);
    r.set(PAR::Inactive, inactive);
    r.set(PAR::Tag, tag);
    // Makes each email predictable so the published GLO.PARISHIONEREMAILADDRESS can be compared
    // exactly.
    r.set(PAR::EmailAddress, first.toLower() + QStringLiteral("@example.org"));
    if (!db.insert(r).ok()) qFatal("%s cannot be added", qPrintable(surname));
    return r;
}

Record TestActiveParishioners::stored(Database& db, const Record& r) {
    Record s = r;
    if (!db.reload(s).ok()) qFatal("the record cannot be read again");
    return s;
}

void TestActiveParishioners::opensOnTheFirstTabWithCountAndDetails() {
    TestData data;
    Database& db = data.db();
    add(db, "Zulu", "Ann");
    const Record b = add(db, "Abrahams", "Ben");
    add(db, "Moss", "Cyril", ">");
    // Set before the window is constructed, to prove that the constructor itself clears it.
    GLO_SET(PARISHIONEREMAILADDRESS, QStringLiteral("stale@example.org"));
    ActiveParishioners w;
    QCOMPARE(GLO.PARISHIONEREMAILADDRESS, QString());   // cleared when the window starts
    QVERIFY(Gui::showActive(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral("Active Parishioners"));
    QCOMPARE(w.currentTab(), 0);
    // Moss is inactive (">"), so only two of the three parishioners are counted and listed.
    QCOMPARE(w.countLine()->text(), QStringLiteral("2 Active Parishioners"));
    QCOMPARE(w.list()->count(), qint64(2));
    // On tab 0 Ann, inserted first with Number 1, is highlighted first, although Zulu would sort
    // last by surname.
    QCOMPARE(GLO.PARISHIONERS, QStringLiteral("1"));
    QCOMPARE(GLO.PARISHIONEREMAILADDRESS, QStringLiteral("ann@example.org"));
    // Moving the highlight republishes both globals for the new record.
    QTest::keyClick(w.list()->table(), Qt::Key_Down);
    QCOMPARE(GLO.PARISHIONERS, QString::number(b.get(PAR::Number)));
    QCOMPARE(GLO.PARISHIONEREMAILADDRESS, QStringLiteral("ben@example.org"));
    // The highlighted parishioner's pledges can be opened.
    QVERIFY(w.button(QStringLiteral("&Pledges"))->isEnabled());
    QVERIFY(w.button(QStringLiteral("&Tel Numbers"))->isEnabled());
}

void TestActiveParishioners::f6TwiceLeavesUntagged() {
    TestData data;
    Database& db = data.db();
    const Record a = add(db, "Adams", "Ann");
    ActiveParishioners w;
    QVERIFY(Gui::showActive(&w));
    QTableView* t = w.list()->table();
    // The first F6 tags the highlighted record, writing "*" both to the database and to column 0
    // of the list.
    QTest::keyClick(t, Qt::Key_F6);
    QCOMPARE(stored(db, a).get(PAR::Tag), QStringLiteral("*"));
    QCOMPARE(t->model()->index(0, 0).data().toString(), QStringLiteral("*"));
    // The flag columns keep their colours: blue on light cyan, red on light yellow.
    QCOMPARE(t->model()->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));
    // Compared as exact RGB values, so any change to these palette entries fails here.
    QCOMPARE(t->model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0xF0, 0xFE, 0xFF));
    QCOMPARE(t->model()->index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    QCOMPARE(t->model()->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(0xFD, 0xFD, 0xE1));
    // A second F6 clears the tag again in both places.
    QTest::keyClick(t, Qt::Key_F6);
    QCOMPARE(stored(db, a).get(PAR::Tag), QString());
    QCOMPARE(t->model()->index(0, 0).data().toString(), QString());
}

void TestActiveParishioners::f8MakesInactive_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("staysListed");
    // On the surname tab an inactive record drops off the list; on the Active+Inactive tab (4) it
    // stays and shows ">" in column 1.
    QTest::newRow("&By Surname") << 1 << false;
    QTest::newRow("&Active+Inactive") << 4 << true;
}

void TestActiveParishioners::f8MakesInactive() {
    QFETCH(int, tab);
    QFETCH(bool, staysListed);
    TestData data;
    Database& db = data.db();
    const Record a = add(db, "Adams", "Ann");
    add(db, "Botha", "Ben");
    ActiveParishioners w;
    QVERIFY(Gui::showActive(&w));
    w.selectTab(tab);
    QTableView* t = w.list()->table();
    // Adams sorts before Botha on both tabs, so Ann is highlighted before F8.
    QCOMPARE(w.current()->rowId(), a.rowId());
    QTest::keyClick(t, Qt::Key_F8);
    QCOMPARE(stored(db, a).get(PAR::Inactive), QStringLiteral(">"));
    // Only when the record stays listed does the highlight remain on it.
    QCOMPARE(w.current()->rowId() == a.rowId(), staysListed);
    QCOMPARE(w.list()->count(), qint64(staysListed ? 2 : 1));
    if (staysListed) QCOMPARE(t->model()->index(0, 1).data().toString(), QStringLiteral(">"));
    // The count line counts active records only, whichever tab is showing.
    QCOMPARE(w.countLine()->text(), QStringLiteral("1 Active Parishioners"));
    // A second window reads the count from the database, showing the F8 change was stored and not
    // just reflected on screen.
    ActiveParishioners again;
    QVERIFY(Gui::showActive(&again));
    QCOMPARE(again.countLine()->text(), QStringLiteral("1 Active Parishioners"));
}

void TestActiveParishioners::tagAllAndUnTagAll() {
    TestData data;
    Database& db = data.db();
    // Four records cover each mix of active or inactive with tagged or untagged.
    const Record plain = add(db, "A", "plain");
    const Record tagged = add(db, "B", "tagged", QString(), "*");
    const Record inactive = add(db, "C", "inactive", ">");
    const Record inactiveTagged = add(db, "D", "inactive tagged", ">", "*");
    ActiveParishioners w;
    QVERIFY(Gui::showActive(&w));
    QTest::mouseClick(w.button(QStringLiteral("&Tag All Parishioners")), Qt::LeftButton);
    QCOMPARE(stored(db, plain).get(PAR::Tag), QStringLiteral("*"));
    // An unchanged version proves the already tagged record was skipped, not rewritten with the
    // same value.
    QCOMPARE(stored(db, tagged).version(), tagged.version());   // already tagged: not written
    // Tag All leaves inactive records alone.
    QCOMPARE(stored(db, inactive).get(PAR::Tag), QString());
    QCOMPARE(w.list()->table()->model()->index(0, 0).data().toString(), QStringLiteral("*"));
    QTest::mouseClick(w.button(QStringLiteral("&UnTag all Tagged Records")), Qt::LeftButton);
    QCOMPARE(stored(db, plain).get(PAR::Tag), QString());
    QCOMPARE(stored(db, tagged).get(PAR::Tag), QString());
    // UnTag likewise touches only active records, so the inactive tagged one keeps its "*".
    QCOMPARE(stored(db, inactiveTagged).get(PAR::Tag), QStringLiteral("*"));
    QCOMPARE(w.list()->table()->model()->index(0, 0).data().toString(), QString());
}

void TestActiveParishioners::cancellingTagAllKeepsWhatWasDone() {
    TestData data;
    Database& db = data.db();
    {
        Transaction tx(db);
        // One transaction keeps the setup to a single commit; 60000 records make Tag All run in
        // several slices, so it can be stopped part way.
        for (int i = 0; i < 60000; ++i) add(db, QStringLiteral("S%1").arg(i), "F");
        QVERIFY(tx.commit().ok());
    }
    ActiveParishioners w;
    QVERIFY(Gui::showActive(&w));
    QString caption, percent;
    // The callback runs when the progress window appears and hooks its thermometer before any
    // slice reports.
    Gui::whenShown<ProcessWindow>([&](ProcessWindow* p) {
        caption = p->windowTitle();
        // Cancelled after the first slice that moved the thermometer, however fast the machine.
        auto cancelled = std::make_shared<bool>(false);
        QObject::connect(p->thermometer(), &QProgressBar::valueChanged, p, [p, cancelled, &percent](int value) {
            // Ignores the initial zero and every change after the first cancel.
            if (value <= 0 || *cancelled) return;
            *cancelled = true;
            percent = p->percentText()->text();
            // Queued so the Cancel click happens after the valueChanged handler has returned, not
            // inside the progress bar's signal.
            QMetaObject::invokeMethod(p, [p] { QTest::mouseClick(p->cancelButton(), Qt::LeftButton); }, Qt::QueuedConnection);
        });
    });
    QTest::mouseClick(w.button(QStringLiteral("&Tag All Parishioners")), Qt::LeftButton);
    QCOMPARE(caption, QStringLiteral("Processing Records"));
    QVERIFY2(percent.endsWith(QStringLiteral("% Completed")), qPrintable(percent));
    // A count strictly between 0 and 60000 shows the slices done before Cancel were kept and the
    // rest were not done.
    const qint64 tagged = Query(db, TableId::PARISHN).where(Cond::eq(PAR::Tag, "*")).count();
    QVERIFY2(tagged > 0 && tagged < 60000, qPrintable(QString::number(tagged)));
    // Cancelling must not leave a transaction open on the database.
    QVERIFY(!db.inTransaction());
}

void TestActiveParishioners::insertAndCopyCarriesTheHousehold() {
    TestData data;
    Database& db = data.db();
    Record src(TableId::PARISHN);
    const TableDef& t = Catalogue::table(TableId::PARISHN);
    // Every field of the source gets a value of its own.
    for (size_t i = 0; i < t.fields.size(); ++i) {
        const FieldDef& f = t.fields[i];
        switch (f.type) {
        case FieldType::Text: src.setValue(int(i), QStringLiteral("x%1").arg(i).left(f.width)); break;
        case FieldType::Memo: src.setValue(int(i), QStringLiteral("memo")); break;
        default: src.setValue(int(i), qint64(i + 1)); break;
        }
    }
    // Cleared so the source is active and appears on the list; the fields after it get plain
    // values in place of the generated ones.
    src.set(PAR::Inactive, QString());
    src.set(PAR::Title, "Dr");
    src.set(PAR::BORNMONTH, "Mar");
    src.set(PAR::WEDANNMONTH, "Apr");
    src.set(PAR::WEDANNDAY, 11);
    src.set(PAR::WedAnn, "11-Apr");
    src.set(PAR::WedAnnNumericMonth, 4);
    src.set(PAR::Gender, "Female");
    src.set(PAR::METHOD, "Cash");
    src.set(PAR::WardNo, 7);
    QVERIFY(db.insert(src).ok());
    // Ward 7 and the family are stored under the descriptions the source already holds, so the
    // household fields line up with their own tables.
    Record ward(TableId::WARDS);
    ward.set(WAR::NUMBER, 7);
    ward.set(WAR::DESCRIPTION, src.get(PAR::WARDDESCRIPTION));
    QVERIFY(db.insert(ward).ok());
    Record family(TableId::FAMILIES);
    family.set(FAM::FAMILYNAME, src.get(PAR::FAMILYNAME));
    family.set(FAM::NUMBER, src.get(PAR::FamilyNumber));
    QVERIFY(db.insert(family).ok());

    ActiveParishioners w;
    QVERIFY(Gui::showActive(&w));
    QString caption;
    // Fills in only the first name on the Add form and accepts it, leaving everything else as the
    // form prefilled it.
    Gui::whenShown<UpdateParishn>([&](UpdateParishn* f) {
        caption = f->windowTitle();
        qobject_cast<QLineEdit*>(f->editor(PAR::FirstName)->widget())->setText(QStringLiteral("Newborn"));
        QTest::mouseClick(f->acceptButton(), Qt::LeftButton);
    });
    QTest::mouseClick(w.button(QStringLiteral("Insert + Cop&y")), Qt::LeftButton);
    QCOMPARE(caption, QStringLiteral("Add a new Parishioner record"));
    QCOMPARE(Query(db, TableId::PARISHN).count(), qint64(2));
    Record copy(TableId::PARISHN);
    // The copy is looked up by Number, one above the source's, so the new record must be numbered
    // next in line.
    QVERIFY(db.fetch(PAR::KEY_NUMBER, {src.get(PAR::Number) + 1}, copy).ok());
    QCOMPARE(w.current()->rowId(), copy.rowId());   // the new record is highlighted

    // What belongs to the person starts blank; the household comes along. Born is derived again
    // on Accept from the blank birthday.
    const QStringList blank = {"Title", "FirstName", "BORNDAY", "BORNMONTH", "BORNNUMERICMONTH", "BornText", "NickName", "SecondName", "ThirdName", "IDNumber",
                               "Gender", "DATEOFBIRTH", "DateBaptised", "WhereBaptised", "DateConfirmed", "WhereConfirmed", "Tag", "Inactive",
                               "PLEDGE", "METHOD", "ParishionerMemo"};
    const QStringList derived = {"Number", "Born"};
    for (size_t i = 0; i < t.fields.size(); ++i) {
        const QString name = t.fields[i].name;
        const QVariant got = copy.value(int(i));
        // Title comes out as "Mr" rather than blank, and FirstName holds what the form was given;
        // both are checked before the blank list, which names them too.
        if (name == QLatin1String("Title")) QCOMPARE(got.toString(), QStringLiteral("Mr"));
        else if (name == QLatin1String("FirstName")) QCOMPARE(got.toString(), QStringLiteral("Newborn"));
        else if (blank.contains(name)) QVERIFY2(got.toString().isEmpty() || got.toString() == QLatin1String("0"), qPrintable(name));
        else if (!derived.contains(name)) QVERIFY2(got == src.value(int(i)), qPrintable(name + QStringLiteral(": ") + got.toString()));
    }
    // Born is rebuilt from the blank birthday, giving day "00", a dash and no month.
    QCOMPARE(copy.get(PAR::Born), QStringLiteral("00-"));
}

void TestActiveParishioners::insertAndCopyNeedsARecord() {
    TestData data;
    ActiveParishioners w;
    QVERIFY(Gui::showActive(&w));
    // With no record to copy only plain Insert is offered.
    QVERIFY(!w.button(QStringLiteral("Insert + Cop&y"))->isEnabled());
    QVERIFY(w.button(QStringLiteral("&Insert"))->isEnabled());
    add(data.db(), "Adams", "Ann");
    // The record was added behind the window's back, so the list is reread by hand before the
    // buttons are checked again.
    w.refresh();
    QVERIFY(w.button(QStringLiteral("Insert + Cop&y"))->isEnabled());
}

void TestActiveParishioners::rightClickMenu() {
    TestData data;
    ActiveParishioners w;
    QVERIFY(Gui::showActive(&w));
    // Registers a menu callback that collects the enabled, non-separator action texts and closes
    // the menu. It then raises the context menu by emitting the table's signal directly, without a
    // real right click.
    auto offered = [&] {
        QStringList on;
        Gui::whenShown<QMenu>([&](QMenu* m) {
            for (QAction* a : m->actions())
                if (a->isEnabled() && !a->isSeparator()) on << a->text();
            m->close();
        });
        emit w.list()->table()->customContextMenuRequested(QPoint(5, 5));
        return on;
    };
    QCOMPARE(offered(), QStringList{QStringLiteral("&Insert")});
    add(data.db(), "Adams", "Ann");
    w.refresh();
    // Once a record exists the record actions join Insert, in this order.
    QCOMPARE(offered(), (QStringList{"&Insert", "&Change", "&Delete", "Insert + Cop&y", "&History\u2026"}));
}

void TestActiveParishioners::telNumbersListInactiveToo() {
    TestData data;
    add(data.db(), "Adams", "Ann");
    // Botha is inactive but the contact list still shows him, giving two rows.
    add(data.db(), "Botha", "Ben", ">");
    TelNrsActive w;
    QVERIFY(Gui::showActive(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral("Contact Numbers"));
    QCOMPARE(w.list()->count(), qint64(2));
}

void TestActiveParishioners::memoWindowShowsTheHighlightedMemo() {
    TestData data;
    Record r = add(data.db(), "Adams", "Ann");
    r.set(PAR::ParishionerMemo, "Sings in the choir");
    QVERIFY(data.db().update(r).ok());
    ActiveParishioners w;
    QVERIFY(Gui::showActive(&w));
    QString heading, memo;
    Gui::whenShown<MemoWindow>([&](MemoWindow* m) {
        heading = m->headingLine()->text();
        memo = m->memo()->toPlainText();
        // The test closes the memo window the way a user would, by clicking it.
        QTest::mouseClick(m->memo()->viewport(), Qt::LeftButton);   // a click anywhere closes it
    });
    QTest::mouseClick(w.button(QStringLiteral("&Display Parishioner Memo")), Qt::LeftButton);
    QCOMPARE(heading, QStringLiteral("Memo for : Adams, Ann, "));
    QCOMPARE(memo, QStringLiteral("Sings in the choir"));
    // The click must really close the window, not just leave it behind.
    QVERIFY(!Gui::visible<MemoWindow>());
}

void TestActiveParishioners::countLineFollowsEveryChange() {
    TestData data;
    Database& db = data.db();
    add(db, "Adams", "Ann");
    add(db, "Brown", "Bob");
    add(db, "Cole", "Cid", ">");
    // Held for the whole test so any message question asked later is answered automatically.
    MessageRecorder messages;   // says Yes to "delete?"
    ActiveParishioners w;
    QVERIFY(Gui::showActive(&w));
    QCOMPARE(w.countLine()->text(), QStringLiteral("2 Active Parishioners"));
    Gui::whenShown<UpdateParishn>([](UpdateParishn* f) {
        qobject_cast<QLineEdit*>(f->editor(PAR::Surname)->widget())->setText(QStringLiteral("Dube"));
        qobject_cast<QLineEdit*>(f->editor(PAR::FirstName)->widget())->setText(QStringLiteral("Dan"));
        QTest::mouseClick(f->acceptButton(), Qt::LeftButton);
    });
    QTest::mouseClick(w.button(QStringLiteral("&Insert")), Qt::LeftButton);
    // QTRY waits for the event loop, since the count line may update only after the form has
    // closed.
    QTRY_COMPARE(w.countLine()->text(), QStringLiteral("3 Active Parishioners"));
    QCOMPARE(w.current()->get(PAR::Surname), QStringLiteral("Dube"));
    // Shown and activated again after the form, so the F8 press reaches its list.
    QVERIFY(Gui::showActive(&w));
    // Dube, the new record, is still highlighted, so F8 makes Dube inactive.
    QTest::keyClick(w.list()->table(), Qt::Key_F8);   // made inactive: out of the count
    QTRY_COMPARE(w.countLine()->text(), QStringLiteral("2 Active Parishioners"));
    // Deletion goes through the same form; accepting it confirms the delete.
    Gui::whenShown<UpdateParishn>([](UpdateParishn* f) { QTest::mouseClick(f->acceptButton(), Qt::LeftButton); });
    QTest::mouseClick(w.button(QStringLiteral("&Delete")), Qt::LeftButton);
    QTRY_COMPARE(w.countLine()->text(), QStringLiteral("1 Active Parishioners"));
    // Four records were stored in all and one deleted, so three remain whichever one went.
    QCOMPARE(Query(db, TableId::PARISHN).count(), qint64(3));
}

void TestActiveParishioners::tabClickLetsTheLocatorWorkAtOnce() {
    TestData data;
    Database& db = data.db();
    for (const char* surname : {"Adams", "Mokoena", "Zulu"}) add(db, surname, "F");
    ActiveParishioners w;
    QVERIFY(Gui::showActive(&w));
    QPushButton* close = w.button(QStringLiteral("&Close"));
    close->setFocus();   // the user was elsewhere in the window
    QTabBar* tabs = w.findChild<QTabBar*>();
    // Clicks the middle of the second tab's rectangle, the surname order.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QCOMPARE(w.currentTab(), 1);
    // The tab click must pass focus to the list, perhaps only after pending events, so typing goes
    // straight to the locator.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.list()->table()));
    // Typing "mo" locates by surname prefix, landing on Mokoena.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("mo"));
    QCOMPARE(w.current()->get(PAR::Surname), QStringLiteral("Mokoena"));
}

void TestActiveParishioners::listShowsWholeValuesAndGrowsWithTheWindow() {
    TestData data;
    Database& db = data.db();
    for (int i = 0; i < 60; ++i) {
        // Zero-padded surnames, S00 to S59, sort in the same order as i, so row 0 is i == 0.
        Record r = add(db, QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0')), "F");
        // Row 0 gets a 12-digit number, which must display padded to 13 digits; the others are
        // already 13 digits long.
        r.set(PAR::IDNumber, i == 0 ? qint64(103155800089) : qint64(6503215009087) + i);
        QVERIFY(db.update(r).ok());
    }
    ActiveParishioners w;
    QVERIFY(Gui::showActive(&w));
    QTableView* t = w.list()->table();
    int id = -1, surname = -1;
    // Columns are found by header text, not by position.
    for (int c = 0; c < t->model()->columnCount(); ++c) {
        const QString header = t->model()->headerData(c, Qt::Horizontal).toString();
        if (header == QLatin1String("ID Number")) id = c;
        if (header == QLatin1String("Surname")) surname = c;
    }
    QVERIFY(id >= 0 && surname >= 0);
    // Checked against the average character width, so it holds for any font.
    QVERIFY(t->columnWidth(surname) >= 20 * t->fontMetrics().averageCharWidth());   // its picture is @s20
    const QString shown = t->model()->index(0, id).data().toString();
    QCOMPARE(shown, QStringLiteral("0103155800089"));   // all 13 digits, the leading zero too
    // The text fits the cell with the style's margins (which elide it otherwise).
    const int margin = 2 * (t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1);
    QVERIFY2(t->columnWidth(id) >= t->fontMetrics().horizontalAdvance(shown) + margin, qPrintable(QString::number(t->columnWidth(id))));
    // A bigger window gives the list the room.
    const int before = w.list()->capacity();
    w.resize(w.width(), w.height() + 200);
    QTRY_VERIFY(w.list()->capacity() > before);
}

// QTEST_MAIN builds the application and runs the private slots in declaration order; the moc
// include is needed because Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestActiveParishioners)
#include "tst_activeparishioners.moc"
