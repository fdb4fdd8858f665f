/*
 * Drives the ward and family screens through Qt Test. Each slot makes its own TestData and works
 * on its db(). Forms are filled by reaching the QLineEdit behind an editor and pressing accept.
 * This happens either inside Gui::runWith, which takes a call that runs the form and a script that
 * acts on it while it is open, or through Gui::whenShown, which queues a script for the next
 * window of that type before the click or select call that opens it. MessageRecorder keeps what
 * the screens tell the user so the text can be checked. initTestCase must run first, moving the
 * working directory into a temporary folder.
 */
#include "Gui.h"
#include "core/Messages.h"
#include "core/Procedures.h"
#include "TestData.h"
#include "registers/Families.h"
#include "registers/GetWardName.h"
#include "registers/UpdateFamilies.h"
#include "registers/UpdateWards.h"
#include "registers/Wards.h"
#include "registers/WardsLookup.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

// Wards and families: the ward numbers the forms allow, a new ward at once in the look-up,
// deleting a family that parishioners name, select mode, and the ward picker of the printout.
class TestWardsFamilies : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void wardNumbersRunFrom1To255_data();
    void wardNumbersRunFrom1To255();
    void aTakenNumberIsToldPlainly();
    void aNewWardIsInTheLookUpAtOnce();
    void deletingAFamilyLeavesParishioners();
    void familiesSelectOnlyWhenAsked();
    void getWardNameHandsTheChosenWard();

private:
    // Inserts a ward straight through the database, so UpdateWards' range check is skipped and
    // numbers such as 300 can be stored. A failed insert ends the whole run through qFatal rather
    // than failing one slot.
    static Record ward(Database& db, int number, const char* name);
    // Lives as long as the test object, so the folder made current in initTestCase stays valid for
    // every slot and is removed at the end.
    QTemporaryDir m_cwd;
};

void TestWardsFamilies::initTestCase() { QDir::setCurrent(m_cwd.path()); }

Record TestWardsFamilies::ward(Database& db, int number, const char* name) {
    Record w(TableId::WARDS);
    w.set(WAR::NUMBER, number);
    w.set(WAR::DESCRIPTION, name);
    if (!db.insert(w).ok()) qFatal("ward %d cannot be added", number);
    return w;
}

void TestWardsFamilies::wardNumbersRunFrom1To255_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("saved");
    // Rows sit on both sides of each bound: 0 and 256 must be refused, while 1 and 255 are saved.
    QTest::newRow("0") << "0" << false;
    QTest::newRow("1") << "1" << true;
    QTest::newRow("255") << "255" << true;
    QTest::newRow("256") << "256" << false;
}

void TestWardsFamilies::wardNumbersRunFrom1To255() {
    QFETCH(QString, typed);
    QFETCH(bool, saved);
    TestData data;
    MessageRecorder messages;
    Record w(TableId::WARDS);
    UpdateWards f(Request::Insert, w);
    QCOMPARE(f.windowTitle(), QStringLiteral("Add new record"));
    // The expected Response follows saved: Completed only when acceptForm succeeded, otherwise
    // Cancelled with no row written, as the two checks after the run confirm.
    const Response resp = Gui::runWith(f, [&] { return f.run(); }, [&] {
        qobject_cast<QLineEdit*>(f.editor(WAR::NUMBER)->widget())->setText(typed);
        qobject_cast<QLineEdit*>(f.editor(WAR::DESCRIPTION)->widget())->setText(QStringLiteral("St Mary's"));
        QCOMPARE(f.acceptForm(), saved);
        // The refusal must name the allowed range. This check runs only for the two out-of-range
        // rows.
        if (!saved) QVERIFY(messages.lastText().contains(QStringLiteral("from 1 to 255")));
    });
    QCOMPARE(resp, saved ? Response::Completed : Response::Cancelled);
    QCOMPARE(Query(data.db(), TableId::WARDS).count(), qint64(saved ? 1 : 0));
}

void TestWardsFamilies::aTakenNumberIsToldPlainly() {
    TestData data;
    // Ward 7 is stored first so the form's insert of 7 collides on the number.
    ward(data.db(), 7, "Seven");
    MessageRecorder messages;
    Record w(TableId::WARDS);
    UpdateWards f(Request::Insert, w);
    Gui::runWith(f, [&] { return f.run(); }, [&] {
        qobject_cast<QLineEdit*>(f.editor(WAR::NUMBER)->widget())->setText(QStringLiteral("7"));
        qobject_cast<QLineEdit*>(f.editor(WAR::DESCRIPTION)->widget())->setText(QStringLiteral("Another"));
        QVERIFY(!f.acceptForm());
        QVERIFY2(messages.lastText().startsWith(QStringLiteral("Ward 7 already exists.")), qPrintable(messages.lastText()));
        // The message must not carry the table name WARDS, so a raw storage error passed through
        // to the user fails here.
        QVERIFY(!messages.lastText().contains(QStringLiteral("WARDS")));
    });
    QCOMPARE(Query(data.db(), TableId::WARDS).count(), qint64(1));
}

void TestWardsFamilies::aNewWardIsInTheLookUpAtOnce() {
    TestData data;
    ward(data.db(), 3, "Three");
    Wards w;
    QVERIFY(Gui::showActive(&w));
    // The script is queued before the Insert click, because that click is what opens UpdateWards.
    Gui::whenShown<UpdateWards>([](UpdateWards* f) {
        qobject_cast<QLineEdit*>(f->editor(WAR::NUMBER)->widget())->setText(QStringLiteral("12"));
        qobject_cast<QLineEdit*>(f->editor(WAR::DESCRIPTION)->widget())->setText(QStringLiteral("Twelve"));
        QTest::mouseClick(f->acceptButton(), Qt::LeftButton);
    });
    QTest::mouseClick(w.button(QStringLiteral("&Insert")), Qt::LeftButton);
    // After the save, the browse's current record is the newly added ward 12.
    QCOMPARE(w.current()->get(WAR::NUMBER), qint64(12));
    Record chosen(TableId::WARDS);
    Gui::whenShown<WardsLookup>([](WardsLookup* l) {
        // Two rows, 3 and 12, show the new ward is in the look-up without reopening anything. End
        // moves to the last row, and the description check below proves that row is Twelve.
        QCOMPARE(l->list()->count(), qint64(2));
        QTest::keyClick(l->list()->table(), Qt::Key_End);
        QTest::keyClick(l->list()->table(), Qt::Key_Return);   // Enter selects
    });
    // Called with a null parent, select returns true once Return has picked a row, and fills
    // chosen with it.
    QVERIFY(WardsLookup::select(nullptr, &chosen));
    QCOMPARE(chosen.get(WAR::DESCRIPTION), QStringLiteral("Twelve"));
}

void TestWardsFamilies::deletingAFamilyLeavesParishioners() {
    TestData data;
    Database& db = data.db();
    MessageRecorder messages;   // answers Yes to "delete?"
    Record fam(TableId::FAMILIES);
    fam.set(FAM::FAMILYNAME, "Naidoo");
    QVERIFY(db.insert(fam).ok());
    Record p(TableId::PARISHN);
    p.set(PAR::Surname, "Naidoo");
    p.set(PAR::FAMILYNAME, "Naidoo");
    // fam's NUMBER is read after its insert, so the parishioner links to the number the database
    // gave the family, as well as to its name.
    p.set(PAR::FamilyNumber, fam.get(FAM::NUMBER));
    QVERIFY(db.insert(p).ok());
    Families w;
    QVERIFY(Gui::showActive(&w));
    // Delete opens UpdateFamilies, titled Form Families. Its accept button, with the recorder's
    // Yes, carries out the deletion.
    Gui::whenShown<UpdateFamilies>([](UpdateFamilies* f) {
        QCOMPARE(f->windowTitle(), QStringLiteral("Form Families"));
        QTest::mouseClick(f->acceptButton(), Qt::LeftButton);
    });
    QTest::keyClick(w.list()->table(), Qt::Key_Delete);
    QCOMPARE(Query(db, TableId::FAMILIES).count(), qint64(0));
    QVERIFY(w.list()->isEmpty());
    // Reloading p proves the parishioner row still exists with both family fields unchanged:
    // deleting the family neither removes nor clears it.
    QVERIFY(db.reload(p).ok());
    QCOMPARE(p.get(PAR::FAMILYNAME), QStringLiteral("Naidoo"));
    QCOMPARE(p.get(PAR::FamilyNumber), fam.get(FAM::NUMBER));
}

void TestWardsFamilies::familiesSelectOnlyWhenAsked() {
    TestData data;
    Record fam(TableId::FAMILIES);
    fam.set(FAM::FAMILYNAME, "Botha");
    QVERIFY(data.db().insert(fam).ok());
    {
        // Opened as a plain browse, Families keeps Select disabled. The inner scope destroys this
        // window before select opens its own.
        Families w;
        QVERIFY(Gui::showActive(&w));
        QVERIFY(!w.button(QStringLiteral("&Select"))->isEnabled());
    }
    Record chosen(TableId::FAMILIES);
    Gui::whenShown<Families>([](Families* f) {
        QVERIFY(f->button(QStringLiteral("&Select"))->isEnabled());
        QTest::mouseClick(f->button(QStringLiteral("&Select")), Qt::LeftButton);
    });
    // select opens Families with Select enabled. Clicking it returns true and hands the
    // highlighted family back in chosen.
    QVERIFY(Families::select(nullptr, &chosen));
    QCOMPARE(chosen.get(FAM::NUMBER), fam.get(FAM::NUMBER));
    Gui::whenShown<Families>([](Families* f) { QTest::keyClick(f->list()->table(), Qt::Key_Escape); });
    QVERIFY(!Families::select(nullptr, &chosen));   // Escape leaves without a choice
}

void TestWardsFamilies::getWardNameHandsTheChosenWard() {
    TestData data;
    ward(data.db(), 9, "Nine");
    ward(data.db(), 2, "Two");
    // Ward 300 exists only because the helper skips the form's check; the picker must leave it
    // out.
    ward(data.db(), 300, "Beyond a byte");
    QVariant handed;
    // The printout procedure is replaced by a lambda that records its ward argument, so accepting
    // runs no report and the handed value can be checked.
    Procedures::replace(QStringLiteral("PrintParishionersByWardName"), [&](const Procedures::Args& a) { handed = a.value(QStringLiteral("ward")); });
    GetWardName g;
    QCOMPARE(g.windowTitle(), QStringLiteral("Select Ward Number"));
    Gui::runWith(g, [&] { return g.exec(); }, [&] {
        QComboBox* list = g.wardList();
        QCOMPARE(list->count(), 2);   // 1 to 255 only, in number order
        QCOMPARE(list->itemText(0), QStringLiteral("Two"));
        // Index 1 is ward 9, second after ward 2 in number order. Choosing it fills both read-only
        // fields.
        list->setCurrentIndex(1);
        QCOMPARE(g.numberField()->text(), QStringLiteral("9"));
        QCOMPARE(g.descriptionField()->text(), QStringLiteral("Nine"));
        QVERIFY(g.acceptButton()->isEnabled());
        QTest::mouseClick(g.acceptButton(), Qt::LeftButton);
    });
    // The ward reaches the procedure as the integer 9, not as the text shown in the field.
    QCOMPARE(handed, QVariant(9));
}

QTEST_MAIN(TestWardsFamilies)
#include "tst_wards_families.moc"
