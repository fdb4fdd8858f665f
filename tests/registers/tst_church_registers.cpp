/*
 * Drives the church register forms and browse windows with simulated keys and clicks, then checks
 * the database, the GLO globals and the files they leave behind. Most tests build a TestData and
 * work on its database; the first baptism stored in it gets number 1. initTestCase makes a
 * temporary directory current and replaces four report procedures with recorders that append their
 * names to m_started. The anonymous-namespace helpers store baptisms directly, build godparent
 * records and type into fields as a user would. Dialogs are driven through Gui::runWith, whose
 * second lambda acts on the running form, and Gui::whenShown, queued before the click that opens a
 * dialog.
 */
#include "Gui.h"
#include "core/IniManager.h"
#include "core/Messages.h"
#include "core/Procedures.h"
#include "core/Query.h"
#include "TestData.h"
#include "registers/Baptism.h"
#include "registers/BaptismStore.h"
#include "registers/Confirmation.h"
#include "registers/Corvane.h"
#include "registers/GetInfoForDedicationForm.h"
#include "registers/Marriage.h"
#include "registers/MarriagePrintoutMenu.h"
#include "registers/UpdBaptism.h"
#include "registers/UpdateGParents.h"
#include "ui/BrowseRegistry.h"
#include "ui/CsvExport.h"
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

// Baptisms with their godparents, confirmations and marriages: the forms, F6 tagging, the
// globals the lists publish, the CSV files, the printouts window and the dedication details.
class TestChurchRegisters : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void baptismWithoutGodparentsSaves();
    void godparentsBelongToTheirBaptismOnly();
    void godparentsFollowAChangedNumber();
    void cancelledBaptismLeavesNothing();
    void deletingABaptismDeletesItsGodparents();
    void failedSaveKeepsEverythingAsItWas();
    void viewModeLocksTheGodparents();
    void godparentKeys();
    void locateByTypedDate();
    void tagging_data();
    void tagging();
    void tagSurvivesReopening();
    void listsPublishTheHighlightedNumber();
    void csvFiles_data();
    void csvFiles();
    void printoutsWindow();
    void dedicationDetailsStayInTheGlobals();

private:
    // Current directory for the whole run; the CSV output and Preserved.INI are written inside it.
    QTemporaryDir m_cwd;
    // Names of the replaced procedures in the order they were started; it is shared by all tests,
    // so the tests that check it clear it first.
    QStringList m_started;
};

namespace {
// Stores a baptism with no godparents and returns it, so callers can read the number it was saved
// under; the date defaults to 2024-03-10.
Record baptism(Database& db, const QString& surname, Date date = Date::fromYmd(2024, 3, 10)) {
    Record r(TableId::BAPTISM);
    r.set(BAP::Surname, surname);
    r.set(BAP::Names, QStringLiteral("Thabo"));
    r.set(BAP::Date, date);
    std::vector<Record> none;
    // qFatal is used rather than QVERIFY because QVERIFY returns from the enclosing function, and
    // this helper has to return a Record.
    if (!BaptismStore::save(db, Request::Insert, r, none, {}).ok()) qFatal("baptism not stored");
    return r;
}

// Builds an unsaved godparent with the fixed first name "Grace"; no baptism number is set here,
// and BaptismStore::save attaches the godparent to the baptism it is saved with.
Record godparent(const QString& surname, const QString& relationship) {
    Record g(TableId::GPARENTS);
    g.set(GPA::SURNAME, surname);
    g.set(GPA::NAME, QStringLiteral("Grace"));
    g.set(GPA::RELATIONSHIP, relationship);
    return g;
}

// Surnames in the order BaptismStore returns them; st is never checked, so a failed read gives the
// same empty list as a baptism without godparents.
QStringList godparentsOf(Database& db, qint64 number) {
    QStringList out;
    Status st;
    for (const Record& g : BaptismStore::godparents(db, number, &st)) out << g.get(GPA::SURNAME);
    return out;
}

// Precondition: the field's editor widget is a QLineEdit, otherwise qobject_cast yields null.
QLineEdit* entry(UpdateForm& f, const FieldRef& field) { return qobject_cast<QLineEdit*>(f.editor(field)->widget()); }

// Replaces the whole field the way a user would: select all, Backspace, then type key by key.
void type(UpdateForm& f, const FieldRef& field, const QString& text) {
    QLineEdit* e = entry(f, field);
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
    // Typed keys alone neither press Return nor move focus, so QLineEdit would not emit
    // editingFinished; it is emitted here so the form takes up the value.
    emit e->editingFinished();
}

// Adds a godparent through the baptism form's own Insert button and "Form GParents".
void addGodparent(UpdBaptism& f, const QString& surname, const QString& relationship) {
    // Queued before the click below, so the handler is in place when the godparent form appears.
    Gui::whenShown<UpdateGParents>([=](UpdateGParents* g) {
        type(*g, GPA::SURNAME, surname);
        type(*g, GPA::RELATIONSHIP, relationship);
        QTest::mouseClick(g->acceptButton(), Qt::LeftButton);
    });
    QTest::mouseClick(f.insertGodparentButton(), Qt::LeftButton);
}

// Rows in a whole table; used to prove that a cancelled or failed save left nothing behind.
qint64 count(Database& db, TableId t) { return Query(db, t).count(); }
}  // namespace

void TestChurchRegisters::initTestCase() {
    // Whatever the code reads or writes relative to the current directory stays inside the
    // temporary directory.
    QDir::setCurrent(m_cwd.path());
    Corvane::INIT(nullptr, nullptr);
    // The reports are stood in for: what matters here is which one a window starts.
    for (const char* name : {"PrintMarriageCertificate", "PrintMarriages", "PrintTaggedMarriages", "JoinerForm"}) {
        const QString n = QString::fromLatin1(name);
        // n is captured by value, so each recorder keeps its own name after the loop moves on.
        Procedures::replace(n, [this, n](const Procedures::Args&) { m_started << n; });
    }
}

// With one baptism already stored, the form proposes number 2, shown padded to twelve digits. The
// date typed as yyyymmdd, "20240405", is stored as 2024-04-05, and no godparent rows are created.
void TestChurchRegisters::baptismWithoutGodparentsSaves() {
    TestData data;
    baptism(data.db(), QStringLiteral("Earlier"));
    Record r(TableId::BAPTISM);
    UpdBaptism f(Request::Insert, r);
    QCOMPARE(f.windowTitle(), QStringLiteral("Record Will Be Added"));
    // The first lambda runs the form and its result becomes resp; the second acts on the form
    // while it is running.
    const Response resp = Gui::runWith(f, [&] { return f.run(); }, [&] {
        QCOMPARE(entry(f, BAP::NUMBER)->text(), QStringLiteral("000000000002"));
        QCOMPARE(f.godparentList()->rowCount(), 0);
        type(f, BAP::Date, QStringLiteral("20240405"));
        type(f, BAP::Surname, QStringLiteral("Dlamini"));
        QTest::mouseClick(f.acceptButton(), Qt::LeftButton);
    });
    QCOMPARE(resp, Response::Completed);
    Record s(TableId::BAPTISM);
    // Fetching by KEYNUMBER 2 shows the record was stored under the proposed number.
    QVERIFY(data.db().fetch(BAP::KEYNUMBER, {qint64(2)}, s).ok());
    QCOMPARE(s.get(BAP::Surname), QStringLiteral("Dlamini"));
    QCOMPARE(s.get(BAP::Date), Date::fromYmd(2024, 4, 5));
    QCOMPARE(count(data.db(), TableId::GPARENTS), qint64(0));
}

void TestChurchRegisters::godparentsBelongToTheirBaptismOnly() {
    TestData data;
    Database& db = data.db();
    Record first = baptism(db, QStringLiteral("First"));
    std::vector<Record> firsts{godparent(QStringLiteral("Aunt of first"), QStringLiteral("Aunt"))};
    // A Change save with a list attaches godparents to a baptism that is already stored.
    QVERIFY(BaptismStore::save(db, Request::Change, first, firsts, {}).ok());

    // A new baptism: the godparents added while inserting take the number shown.
    Record r(TableId::BAPTISM);
    UpdBaptism f(Request::Insert, r);
    Gui::runWith(f, [&] { return f.run(); }, [&] {
        QCOMPARE(entry(f, BAP::NUMBER)->text(), QStringLiteral("000000000002"));
        type(f, BAP::Surname, QStringLiteral("Second"));
        addGodparent(f, QStringLiteral("Uncle"), QStringLiteral("Uncle"));
        addGodparent(f, QStringLiteral("Friend"), QStringLiteral("Friend of the family"));
        QCOMPARE(f.godparentList()->rowCount(), 2);
        // Column 2 of the godparent list holds the relationship and column 0 the surname.
        QCOMPARE(f.godparentList()->item(1, 2)->text(), QStringLiteral("Friend of the family"));
        QTest::mouseClick(f.acceptButton(), Qt::LeftButton);
    });
    // On Accept the form writes the number it saved under back into r.
    QCOMPARE(r.get(BAP::NUMBER), qint64(2));
    QCOMPARE(godparentsOf(db, 2), (QStringList{"Uncle", "Friend"}));
    QCOMPARE(godparentsOf(db, first.get(BAP::NUMBER)), QStringList{"Aunt of first"});

    // Each baptism's form lists its own godparents only.
    for (const auto& [number, expected] : {std::pair{qint64(1), QStringList{"Aunt of first"}}, std::pair{qint64(2), QStringList{"Uncle", "Friend"}}}) {
        Record b(TableId::BAPTISM);
        QVERIFY(db.fetch(BAP::KEYNUMBER, {number}, b).ok());
        UpdBaptism view(Request::View, b);
        Gui::runWith(view, [&] { return view.run(); }, [&] {
            QStringList shown;
            for (int row = 0; row < view.godparentList()->rowCount(); ++row) shown << view.godparentList()->item(row, 0)->text();
            QCOMPARE(shown, expected);
        });
    }
}

// Typing 40 over number 1 and accepting moves the godparent with the baptism: it is found under 40
// and none remain under 1.
void TestChurchRegisters::godparentsFollowAChangedNumber() {
    TestData data;
    Database& db = data.db();
    Record b = baptism(db, QStringLiteral("Renumbered"));
    std::vector<Record> list{godparent(QStringLiteral("Sponsor"), QStringLiteral("Aunt"))};
    QVERIFY(BaptismStore::save(db, Request::Change, b, list, {}).ok());
    UpdBaptism f(Request::Change, b);
    Gui::runWith(f, [&] { return f.run(); }, [&] {
        QCOMPARE(f.godparentList()->rowCount(), 1);
        type(f, BAP::NUMBER, QStringLiteral("40"));
        QTest::mouseClick(f.acceptButton(), Qt::LeftButton);
    });
    QCOMPARE(godparentsOf(db, 40), QStringList{"Sponsor"});
    QVERIFY(godparentsOf(db, 1).isEmpty());
}

// A godparent added during an Insert that is then cancelled never reaches the database, and
// neither does the baptism.
void TestChurchRegisters::cancelledBaptismLeavesNothing() {
    TestData data;
    Record r(TableId::BAPTISM);
    UpdBaptism f(Request::Insert, r);
    const Response resp = Gui::runWith(f, [&] { return f.run(); }, [&] {
        type(f, BAP::Surname, QStringLiteral("Never"));
        addGodparent(f, QStringLiteral("Orphan"), QStringLiteral("None"));
        QTest::mouseClick(f.cancelButton(), Qt::LeftButton);
    });
    QCOMPARE(resp, Response::Cancelled);
    QCOMPARE(count(data.db(), TableId::BAPTISM), qint64(0));
    QCOMPARE(count(data.db(), TableId::GPARENTS), qint64(0));
}

// Two baptisms with two and one godparents; deleting the first must remove its two and leave the
// other's B1.
void TestChurchRegisters::deletingABaptismDeletesItsGodparents() {
    TestData data;
    Database& db = data.db();
    Record gone = baptism(db, QStringLiteral("Gone"));
    Record kept = baptism(db, QStringLiteral("Kept"));
    std::vector<Record> a{godparent(QStringLiteral("A1"), QString()), godparent(QStringLiteral("A2"), QString())};
    std::vector<Record> b{godparent(QStringLiteral("B1"), QString())};
    QVERIFY(BaptismStore::save(db, Request::Change, gone, a, {}).ok());
    QVERIFY(BaptismStore::save(db, Request::Change, kept, b, {}).ok());

    MessageRecorder messages;
    UpdBaptism f(Request::Delete, gone);
    Gui::runWith(f, [&] { return f.run(); }, [&] { QTest::mouseClick(f.acceptButton(), Qt::LeftButton); });
    // Exactly one message, the confirmation; the delete then goes ahead, as the baptism count of 1
    // shows.
    QCOMPARE(messages.shown().size(), 1);
    QCOMPARE(messages.lastText(), QStringLiteral("Are you sure you want to delete this baptism?\nIts godparents are deleted with it."));
    QCOMPARE(count(db, TableId::BAPTISM), qint64(1));
    QCOMPARE(godparentsOf(db, gone.get(BAP::NUMBER)), QStringList());
    QCOMPARE(godparentsOf(db, kept.get(BAP::NUMBER)), QStringList{"B1"});

    // The next baptism offered the freed number starts with no godparents.
    Record next(TableId::BAPTISM);
    // Whatever number the form now offers, it must not pick up godparents left behind under it.
    UpdBaptism n(Request::Insert, next);
    Gui::runWith(n, [&] { return n.run(); }, [&] { QCOMPARE(n.godparentList()->rowCount(), 0); });
}

// An insert under a number already taken fails as a whole. Neither record gets a row id, where 0
// means unsaved, no godparent is stored and no transaction stays open. The same records then save
// under number 5.
void TestChurchRegisters::failedSaveKeepsEverythingAsItWas() {
    TestData data;
    Database& db = data.db();
    baptism(db, QStringLiteral("Holder"));   // number 1
    Record r(TableId::BAPTISM);
    r.set(BAP::NUMBER, qint64(1));           // taken: the insert must fail
    std::vector<Record> list{godparent(QStringLiteral("Waiting"), QString())};
    QVERIFY(!BaptismStore::save(db, Request::Insert, r, list, {}).ok());
    QCOMPARE(r.rowId(), qint64(0));
    QCOMPARE(list.front().rowId(), qint64(0));
    QCOMPARE(count(db, TableId::GPARENTS), qint64(0));
    QVERIFY(!db.inTransaction());
    // Given a free number, the same records then save.
    r.set(BAP::NUMBER, qint64(5));
    QVERIFY(BaptismStore::save(db, Request::Insert, r, list, {}).ok());
    QCOMPARE(godparentsOf(db, 5), QStringList{"Waiting"});
}

// In View mode the godparent insert, Change and Delete buttons, the help button and the surname
// entry are all locked.
void TestChurchRegisters::viewModeLocksTheGodparents() {
    TestData data;
    Database& db = data.db();
    Record b = baptism(db, QStringLiteral("Viewed"));
    std::vector<Record> list{godparent(QStringLiteral("G"), QString())};
    QVERIFY(BaptismStore::save(db, Request::Change, b, list, {}).ok());
    UpdBaptism f(Request::View, b);
    Gui::runWith(f, [&] { return f.run(); }, [&] {
        QCOMPARE(f.windowTitle(), QStringLiteral("View Record"));
        QVERIFY(!f.insertGodparentButton()->isEnabled());
        // Buttons are matched by their exact captions, & mnemonic included.
        for (QPushButton* p : f.findChildren<QPushButton*>())
            if (p->text() == QStringLiteral("C&hange") || p->text() == QStringLiteral("De&lete")) QVERIFY(!p->isEnabled());
        QVERIFY(entry(f, BAP::Surname)->isReadOnly());
        QVERIFY(!f.helpButton()->isEnabled());
    });
}

// Keys on the godparent list act on godparents, not on the baptism. Return opens the godparent
// form in change mode for the current row, and Delete opens it for confirmation. Nothing is stored
// until the baptism's Accept, which leaves only "Second" with relationship "Cousin".
void TestChurchRegisters::godparentKeys() {
    TestData data;
    Database& db = data.db();
    Record b = baptism(db, QStringLiteral("Keys"));
    std::vector<Record> list{godparent(QStringLiteral("First"), QString()), godparent(QStringLiteral("Second"), QString())};
    QVERIFY(BaptismStore::save(db, Request::Change, b, list, {}).ok());
    MessageRecorder messages;
    UpdBaptism f(Request::Change, b);
    const Response resp = Gui::runWith(f, [&] { return f.run(); }, [&] {
        QTableWidget* l = f.godparentList();
        l->setFocus();
        l->setCurrentCell(1, 0);
        Gui::whenShown<UpdateGParents>([](UpdateGParents* g) {
            QCOMPARE(g->windowTitle(), QStringLiteral("Record Will Be Changed"));
            type(*g, GPA::RELATIONSHIP, QStringLiteral("Cousin"));
            QTest::mouseClick(g->acceptButton(), Qt::LeftButton);
        });
        QTest::keyClick(l, Qt::Key_Return);   // changes the godparent, not the baptism
        QVERIFY(f.isVisible());
        QCOMPARE(l->item(1, 2)->text(), QStringLiteral("Cousin"));
        l->setCurrentCell(0, 0);
        // The Delete key also shows the godparent form; its Accept confirms that the row is
        // removed.
        Gui::whenShown<UpdateGParents>([](UpdateGParents* g) { QTest::mouseClick(g->acceptButton(), Qt::LeftButton); });
        QTest::keyClick(l, Qt::Key_Delete);
        QCOMPARE(l->rowCount(), 1);
        QCOMPARE(godparentsOf(db, b.get(BAP::NUMBER)).size(), 2);   // nothing stored before Accept
        QTest::mouseClick(f.acceptButton(), Qt::LeftButton);
    });
    QCOMPARE(resp, Response::Completed);
    Status st;
    const std::vector<Record> stored = BaptismStore::godparents(db, b.get(BAP::NUMBER), &st);
    QCOMPARE(stored.size(), size_t(1));
    QCOMPARE(stored.front().get(GPA::SURNAME), QStringLiteral("Second"));
    QCOMPARE(stored.front().get(GPA::RELATIONSHIP), QStringLiteral("Cousin"));
}

// Baptisms dated 1 June 2021, 2023, 2023 and 2025. Typed digits move the list to the first date
// not before what was typed: "2022" lands on 2023-06-01, and "202207" still does.
void TestChurchRegisters::locateByTypedDate() {
    TestData data;
    for (int year : {2021, 2023, 2023, 2025}) baptism(data.db(), QStringLiteral("Y%1").arg(year), Date::fromYmd(year, 6, 1));
    Baptism w;
    QVERIFY(Gui::showActive(&w));
    QTableView* list = w.list()->table();
    list->setFocus();
    QTest::keyClicks(list, QStringLiteral("2022"));
    QCOMPARE(w.current()->get(BAP::Date), Date::fromYmd(2023, 6, 1));
    QTest::keyClicks(list, QStringLiteral("07"));   // 2022/07: still the first of 2023
    QCOMPARE(w.current()->get(BAP::Date), Date::fromYmd(2023, 6, 1));
    // After selecting tab 0, the earlier digits no longer count, so "2024" alone lands on
    // 2025-06-01.
    w.selectTab(0);
    QTest::keyClicks(list, QStringLiteral("2024"));
    QCOMPARE(w.current()->get(BAP::Date), Date::fromYmd(2025, 6, 1));
}

void TestChurchRegisters::tagging_data() {
    QTest::addColumn<QString>("procedure");
    // Number of tabs each browse window must offer.
    QTest::addColumn<int>("tabs");
    QTest::newRow("baptisms") << "Baptism" << 4;
    QTest::newRow("confirmations") << "Confirmation" << 3;
    QTest::newRow("marriages") << "Marriage" << 5;
}

// The three tables have different field refs, so their Date and Tag fields are looked up by name.
// On every tab, F6 on row 1 stores "*" in Tag and shows it in the current record. A second F6
// clears Tag to an empty string and keeps the same row selected.
void TestChurchRegisters::tagging() {
    QFETCH(QString, procedure);
    QFETCH(int, tabs);
    TestData data;
    Database& db = data.db();
    const BrowseDefinition def = *BrowseRegistry::find(procedure);
    const TableDef& t = Catalogue::table(def.table);
    const int tag = t.fieldIndex(QStringLiteral("Tag"));
    for (int i = 0; i < 3; ++i) {
        Record r(def.table);
        // Dates 10, 11 and 12 January 2024, stored as serial numbers.
        r.setValue(t.fieldIndex(QStringLiteral("Date")), Date::fromYmd(2024, 1, 10 + i).serial());
        QVERIFY(db.insert(r).ok());
    }
    std::unique_ptr<BrowseWindow> w;
    if (procedure == QLatin1String("Baptism")) w = std::make_unique<Baptism>();
    else if (procedure == QLatin1String("Confirmation")) w = std::make_unique<Confirmation>();
    else w = std::make_unique<Marriage>();
    QVERIFY(Gui::showActive(w.get()));
    QCOMPARE(int(w->definition().tabs.size()), tabs);
    for (int tab = 0; tab < tabs; ++tab) {
        w->selectTab(tab);
        w->list()->setCurrentRow(1);
        const qint64 row = w->current()->rowId();
        auto stored = [&] {
            Record r(def.table);
            // Points a fresh record at the row id so reload reads the database rather than the
            // window's copy; "(unreadable)" makes a failed reload fail both comparisons instead of
            // matching the empty string.
            r.setStorage(row, 0);
            return db.reload(r).ok() ? r.value(tag).toString() : QStringLiteral("(unreadable)");
        };
        w->list()->table()->setFocus();
        QTest::keyClick(w->list()->table(), Qt::Key_F6);
        QCOMPARE(stored(), QStringLiteral("*"));
        QCOMPARE(w->current()->value(tag).toString(), QStringLiteral("*"));
        QTest::keyClick(w->list()->table(), Qt::Key_F6);
        QCOMPARE(stored(), QString());
        QCOMPARE(w->current()->rowId(), row);
    }
}

// The window is destroyed at the end of the block, so the second window must read the tag back
// from the database.
void TestChurchRegisters::tagSurvivesReopening() {
    TestData data;
    baptism(data.db(), QStringLiteral("Tagged"));
    {
        Baptism w;
        QVERIFY(Gui::showActive(&w));
        w.list()->table()->setFocus();
        QTest::keyClick(w.list()->table(), Qt::Key_F6);
    }
    Baptism again;
    QVERIFY(Gui::showActive(&again));
    QCOMPARE(again.current()->get(BAP::Tag), QStringLiteral("*"));
    // Column 0 of the list shows the tag.
    QCOMPARE(again.list()->table()->model()->index(0, 0).data().toString(), QStringLiteral("*"));
}

// The browse lists keep GLO.BAPTISMNUMBER and GLO.ConfirmationNumber on the highlighted record:
// the first row on opening, then the row moved to by Down or End.
void TestChurchRegisters::listsPublishTheHighlightedNumber() {
    TestData data;
    Database& db = data.db();
    baptism(db, QStringLiteral("A"), Date::fromYmd(2020, 1, 1));
    baptism(db, QStringLiteral("B"), Date::fromYmd(2021, 1, 1));
    for (int i = 0; i < 2; ++i) {
        Record c(TableId::CONFIRM);
        c.set(CON::Surname, i == 0 ? "Abrahams" : "Zulu");
        QVERIFY(db.insert(c).ok());
    }
    Baptism b;
    QVERIFY(Gui::showActive(&b));
    QCOMPARE(GLO.BAPTISMNUMBER, qint64(1));
    QTest::keyClick(b.list()->table(), Qt::Key_Down);
    QCOMPARE(GLO.BAPTISMNUMBER, qint64(2));

    Confirmation c;
    QVERIFY(Gui::showActive(&c));
    QCOMPARE(GLO.ConfirmationNumber, qint64(1));
    QTest::keyClick(c.list()->table(), Qt::Key_End);
    QCOMPARE(GLO.ConfirmationNumber, qint64(2));
    QVERIFY(c.button(QStringLiteral("&Print selected Record")));
}

void TestChurchRegisters::csvFiles_data() {
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("line");
    // "Mokoena" is 7 characters, padded with 23 spaces to the 30-character field width.
    const QByteArray s30 = QByteArray("Mokoena").leftJustified(30, ' ');
    // Expected default names start with a backslash. The header quotes each exported field as
    // TABLE:Field, dates come out as yyyy/mm/dd, and text is padded to its field width: 30 for
    // baptisms and marriages, 20 for confirmations. Empty marriage fields come out as blanks, 13
    // for the ID and 30 for the names.
    QTest::newRow("baptisms") << "Baptism" << "\\Baptism.CSV" << QByteArray("\"BAP:Date\",\"BAP:Surname\",\"BAP:Names\"")
                              << QByteArray("\"2024/03/10\",\"" + s30 + "\",\"" + QByteArray("Thabo").leftJustified(30, ' ') + "\"");
    QTest::newRow("confirmations") << "Confirmation" << "\\Confirmations.CSV" << QByteArray("\"CON:Date\",\"CON:Surname\",\"CON:Name\"")
                                   << QByteArray("\"2024/03/10\",\"" + QByteArray("Mokoena").leftJustified(20, ' ') + "\",\"" +
                                                 QByteArray("Thabo").leftJustified(20, ' ') + "\"");
    QTest::newRow("marriages") << "Marriage" << "\\Marriages.CSV"
                               << QByteArray("\"MAR:Date\",\"MAR:BrideID\",\"MAR:BrideNames\",\"MAR:BrideSurname\",\"MAR:GroomID\","
                                             "\"MAR:GroomNames\",\"MAR:GroomSurname\",\"MAR:TypeOfMarr\"")
                               << QByteArray("\"2024/03/10\",\"8001010000000\",\"" + QByteArray("Thabo").leftJustified(30, ' ') + "\",\"" + s30 +
                                             "\",\"" + QByteArray(13, ' ') + "\",\"" + QByteArray(30, ' ') + "\",\"" + QByteArray(30, ' ') +
                                             "\",\"ANC\"");
}

// One set of values fills whichever table the procedure uses. Only the first tab's fields are
// exported, so MEMO must not appear, and the file must be exactly the header line and one record
// line, each ended by CRLF.
void TestChurchRegisters::csvFiles() {
    QFETCH(QString, procedure);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, line);
    TestData data;
    const BrowseDefinition def = *BrowseRegistry::find(procedure);
    QCOMPARE(def.csv.defaultFileName, fileName);
    Record r(def.table);
    const TableDef& t = Catalogue::table(def.table);
    auto set = [&](const char* field, const QVariant& v) {
        const int i = t.fieldIndex(QString::fromLatin1(field));
        // Fields the table lacks give a negative index and are skipped, so Surname and
        // BrideSurname can both be set without knowing the table.
        if (i >= 0) r.setValue(i, v);
    };
    set("Date", Date::fromYmd(2024, 3, 10).serial());
    set("Surname", QStringLiteral("Mokoena"));
    set("BrideSurname", QStringLiteral("Mokoena"));
    set("Names", QStringLiteral("Thabo"));
    set("Name", QStringLiteral("Thabo"));
    set("BrideNames", QStringLiteral("Thabo"));
    set("BrideID", QStringLiteral("8001010000000"));
    set("TypeOfMarr", QStringLiteral("ANC"));
    set("MEMO", QStringLiteral("not exported"));
    QVERIFY(data.db().insert(r).ok());

    CsvExport out(BrowseView::ofTab(def.table, def.tabs.front()), def.csv);
    const QString file = m_cwd.filePath(QStringLiteral("out.csv"));
    QVERIFY(out.start(file).ok());
    bool finished = false;
    // A batch of 100 covers the single record, so finished must come back true after one call.
    QVERIFY(out.writeBatch(100, &finished).ok());
    QVERIFY(finished);
    QVERIFY(out.finish().ok());
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), header + "\r\n" + line + "\r\n");
}

// The marriages Printouts button opens a menu with six buttons in a fixed order. Accept leaves the
// menu open and starts nothing. "Print All Marriages" starts only PrintMarriages, and Cancel
// closes the menu.
void TestChurchRegisters::printoutsWindow() {
    m_started.clear();
    TestData data;
    Marriage m;
    QVERIFY(Gui::showActive(&m));
    QStringList captions;
    Gui::whenShown<MarriagePrintoutMenu>([&](MarriagePrintoutMenu* menu) {
        QCOMPARE(menu->windowTitle(), QStringLiteral("Marriages Printouts"));
        for (QPushButton* b : menu->findChildren<QPushButton*>()) captions << b->text();
        QTest::mouseClick(menu->button(QStringLiteral("&Accept")), Qt::LeftButton);   // does nothing
        QVERIFY(menu->isVisible());
        QTest::mouseClick(menu->button(QStringLiteral("&Print All Marriages")), Qt::LeftButton);
        QTest::mouseClick(menu->button(QStringLiteral("&Cancel")), Qt::LeftButton);
    });
    QTest::mouseClick(m.button(QStringLiteral("&Printouts")), Qt::LeftButton);
    QCOMPARE(captions, (QStringList{"&Print Tagged Marriage Certificates", "&Print All Marriages", "&Print Tagged Marriages",
                                    "&Print Marriages By Date Range", "&Accept", "&Cancel"}));
    QCOMPARE(m_started, QStringList{"PrintMarriages"});
}

// The dedication form edits the GLO globals directly. A value preset there is shown in the form,
// and DYear keeps at most four characters. Typed values stay even after Cancel, which starts
// nothing; Accept starts JoinerForm.
void TestChurchRegisters::dedicationDetailsStayInTheGlobals() {
    m_started.clear();
    GLO_SET(Bank, QStringLiteral("Old Bank"));
    // Cancelled: what was typed stays all the same.
    {
        GetInfoForDedicationForm w;
        Gui::runWith(w, [&] { return w.exec(); }, [&] {
            QCOMPARE(w.windowTitle(), QStringLiteral("Info for report"));
            QCOMPARE(w.entry(QStringLiteral("Bank"))->text(), QStringLiteral("Old Bank"));
            QLineEdit* year = w.entry(QStringLiteral("DYear"));
            year->setFocus();
            QTest::keyClicks(year, QStringLiteral("202512"));   // four characters at most
            QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("Cancel")), Qt::LeftButton);
        });
    }
    // Cancel did not undo the typing: the global already holds the first four characters.
    QCOMPARE(GLO.DYear, QStringLiteral("2025"));
    QVERIFY(m_started.isEmpty());
    // Accepted: the joiner form is printed with them.
    {
        GetInfoForDedicationForm w;
        Gui::runWith(w, [&] { return w.exec(); }, [&] {
            QCOMPARE(w.entry(QStringLiteral("DYear"))->text(), QStringLiteral("2025"));
            QLineEdit* code = w.entry(QStringLiteral("BCode"));
            code->setFocus();
            QTest::keyClicks(code, QStringLiteral("250655"));
            QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("Accept")), Qt::LeftButton);
        });
    }
    QCOMPARE(GLO.BCode, QStringLiteral("250655"));
    QCOMPARE(m_started, QStringList{"JoinerForm"});
    // Kept for the next run in the "Preserved" section.
    IniManager ini(m_cwd.filePath(QStringLiteral("Preserved.INI")));
    // Write, clear, then read back: DYear must come back from the INI file, not from memory.
    Corvane::writePreserved(ini);
    GLO_SET(DYear, QString());
    Corvane::readPreserved(ini);
    QCOMPARE(GLO.DYear, QStringLiteral("2025"));
}

// Runs the private slots in declaration order, each _data function feeding its test's rows; the
// moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestChurchRegisters)
#include "tst_church_registers.moc"
