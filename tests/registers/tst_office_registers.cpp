/*
 * Qt Test cases for the office registers: to-do tasks, contacts, letters, sermons, the telephone
 * and postal code look-ups, and their CSV exports. initTestCase swaps the letter and sermon print
 * procedures for recorders, so the print tests inspect the arguments that would have gone to the
 * printout. Each case builds its own TestData database. Forms are driven through Gui::runWith,
 * with the helpers below typing into fields and rereading stored records.
 */
#include "core/Clock.h"
#include "Gui.h"
#include "core/Messages.h"
#include "core/Query.h"
#include "TestData.h"
#include "registers/CodeListWindow.h"
#include "registers/Contacts.h"
#include "registers/Corvane.h"
#include "registers/Letters.h"
#include "registers/PostalCodesNew.h"
#include "registers/SATelCodes.h"
#include "registers/Sermons.h"
#include "registers/TaskList.h"
#include "registers/ToDo.h"
#include "registers/ToDoNew.h"
#include "registers/UpdContacts.h"
#include "registers/UpdTelCodes.h"
#include "registers/UpdToDo.h"
#include "registers/UpdateLetters.h"
#include "ui/BrowseRegistry.h"
#include "ui/CsvExport.h"
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

// The office registers: to-do tasks (weekday, F6/F8, the tabs, the print right), contacts,
// letters, sermons, the code look-ups and their CSV files.
class TestOfficeRegisters : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void weekdayOnAccept_data();
    void weekdayOnAccept();
    void taskNeverAcceptedKeepsNoWeekday();
    void tagAndMarkDoneInBothLists_data();
    void tagAndMarkDoneInBothLists();
    void taskTabs();
    void printingTasksNeedsTheRight();
    void contactWithoutNameRefused();
    void letterNumbersIncrease();
    void printLetterFollowsTheList();
    void sermonNumberReachesItsPrintout();
    void locateByTab_data();
    void locateByTab();
    void panelFollowsTheRowAcrossTabs();
    void csvFiles_data();
    void csvFiles();
    void everyExportKnownToTheCommandLine();

private:
    QTemporaryDir m_cwd;
    // Argument sets captured by the PrintLetters replacement, each with the letter number current
    // at the time of the call.
    QList<Procedures::Args> m_letters;
    // Argument sets captured by the PrnSelectedSermon replacement, stored as received.
    QList<Procedures::Args> m_sermons;
};

namespace {
// qobject_cast gives null when the field's editor is not a QLineEdit, so this is only for
// line-edit fields.
QLineEdit* entry(UpdateForm& f, const FieldRef& field) { return qobject_cast<QLineEdit*>(f.editor(field)->widget()); }

// Replaces the field's text as a user would: select all and Backspace clear it, then the text is
// typed. editingFinished is emitted by hand so that whatever the form ties to leaving a field runs
// before the next step.
void type(UpdateForm& f, const FieldRef& field, const QString& text) {
    QLineEdit* e = entry(f, field);
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
    emit e->editingFinished();
}

// Stores one to-do task with fixed text; an empty done flag means an undone task. qFatal is used
// because QVERIFY cannot return from a function that returns a Record.
Record task(Database& db, Date date, const char* done = "") {
    Record r(TableId::TODO);
    r.set(TOD::Date, date);
    r.set(TOD::Done, done);
    r.set(TOD::WhatToDo, QStringLiteral("Ring the bishop"));
    if (!db.insert(r).ok()) qFatal("task not stored");
    return r;
}

// A letter stored through its form, as the office adds one.
Record addLetter(const QString& topic, Date date = Date()) {
    Record r(TableId::LETTER);
    r.set(LET::LetterTopic, topic);
    r.set(LET::Date, date);
    UpdateLetters f(Request::Insert, r);
    // Clicking Accept inside the interaction is what stores the letter; the LET::Date field is
    // left as given, empty by default.
    Gui::runWith(f, [&] { return f.run(); }, [&] { QTest::mouseClick(f.acceptButton(), Qt::LeftButton); });
    return r;
}

// Takes the record by value and returns it reloaded, so callers see the stored fields rather than
// what they set; a failed reload aborts the run.
Record reread(Database& db, Record r) {
    if (!db.reload(r).ok()) qFatal("the record cannot be read again");
    return r;
}
}  // namespace

void TestOfficeRegisters::initTestCase() {
    QDir::setCurrent(m_cwd.path());
    Corvane::INIT(nullptr, nullptr);
    // The recorder adds GLO.LetterNumber under "letter", which shows which letter was current when
    // printing was asked for.
    Procedures::replace(QStringLiteral("PrintLetters"), [this](const Procedures::Args& a) {
        Procedures::Args seen = a;
        seen.insert(QStringLiteral("letter"), GLO.LetterNumber);
        m_letters << seen;
    });
    Procedures::replace(QStringLiteral("PrnSelectedSermon"), [this](const Procedures::Args& a) { m_sermons << a; });
}

// Dates are typed as yyyymmdd; 3 to 9 March 2024 run from Sunday to Saturday. An empty date must
// leave the weekday empty too.
void TestOfficeRegisters::weekdayOnAccept_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("weekday");
    QTest::newRow("Sunday") << "20240303" << "Sunday";
    QTest::newRow("Monday") << "20240304" << "Monday";
    QTest::newRow("Tuesday") << "20240305" << "Tuesday";
    QTest::newRow("Wednesday fills the field") << "20240306" << "Wednesday";
    QTest::newRow("Thursday") << "20240307" << "Thursday";
    QTest::newRow("Friday") << "20240308" << "Friday";
    QTest::newRow("Saturday") << "20240309" << "Saturday";
    QTest::newRow("no date, no day") << "" << "";
}

// The stored task has a date but no weekday; accepting the changed form must write the weekday of
// the typed date.
void TestOfficeRegisters::weekdayOnAccept() {
    QFETCH(QString, typed);
    QFETCH(QString, weekday);
    TestData data;
    Record r = task(data.db(), Date::fromYmd(2024, 1, 1));   // a Monday, stored without its day
    UpdToDo f(Request::Change, r);
    QCOMPARE(f.windowTitle(), QStringLiteral("Task Record Will Be Changed"));
    Gui::runWith(f, [&] { return f.run(); }, [&] {
        type(f, TOD::Date, typed);
        QTest::mouseClick(f.acceptButton(), Qt::LeftButton);
    });
    QCOMPARE(reread(data.db(), r).get(TOD::DayOfWeek), weekday);
}

// The weekday is written only when a change is accepted. Cancelling a change and accepting a
// view-only form both leave DayOfWeek empty.
void TestOfficeRegisters::taskNeverAcceptedKeepsNoWeekday() {
    TestData data;
    Record r = task(data.db(), Date::fromYmd(2024, 3, 6));
    UpdToDo f(Request::Change, r);
    Gui::runWith(f, [&] { return f.run(); }, [&] { QTest::mouseClick(f.cancelButton(), Qt::LeftButton); });
    QCOMPARE(reread(data.db(), r).get(TOD::DayOfWeek), QString());
    UpdToDo v(Request::View, r);
    Gui::runWith(v, [&] { return v.run(); }, [&] { QTest::mouseClick(v.acceptButton(), Qt::LeftButton); });
    QCOMPARE(reread(data.db(), r).get(TOD::DayOfWeek), QString());
}

void TestOfficeRegisters::tagAndMarkDoneInBothLists_data() {
    QTest::addColumn<QString>("procedure");
    QTest::newRow("the menu's list") << "ToDoNew";
    QTest::newRow("the older list") << "ToDo";
}

// The same keys work in both task lists. F6 toggles the "*" tag on and off, and F8 sets Done to
// ">".
void TestOfficeRegisters::tagAndMarkDoneInBothLists() {
    QFETCH(QString, procedure);
    TestData data;
    Record r = task(data.db(), Date::fromYmd(2024, 3, 6));
    TaskList w(*BrowseRegistry::find(procedure));
    QVERIFY(Gui::showActive(&w));
    QTableView* list = w.list()->table();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F6);
    QCOMPARE(reread(data.db(), r).get(TOD::Tag), QStringLiteral("*"));
    QTest::keyClick(list, Qt::Key_F6);
    QCOMPARE(reread(data.db(), r).get(TOD::Tag), QString());
    QTest::keyClick(list, Qt::Key_F8);
    QCOMPARE(reread(data.db(), r).get(TOD::Done), QStringLiteral(">"));
    QVERIFY(w.list()->rows().empty() || procedure == QLatin1String("ToDoNew"));   // gone from "Active Tasks"
    if (procedure == QLatin1String("ToDoNew")) {
        QTest::keyClick(list, Qt::Key_F8);
        QCOMPARE(reread(data.db(), r).get(TOD::Done), QString());
    }
}

// Today is pinned to 6 March 2024 and four tasks are stored, two undone and two done. Each entry
// reads day then done flag, e.g. "6>" is a done task dated the 6th. KeyDate lists all four by
// date; Active keeps the undone ones. Inactive keeps the done ones with the 7th before the 6th.
// Todays keeps both tasks dated the 6th whatever their state.
void TestOfficeRegisters::taskTabs() {
    TestData data;
    Database& db = data.db();
    Clock::setToday(Date::fromYmd(2024, 3, 6));
    task(db, Date::fromYmd(2024, 3, 5));
    task(db, Date::fromYmd(2024, 3, 6));
    task(db, Date::fromYmd(2024, 3, 6), ">");
    task(db, Date::fromYmd(2024, 3, 7), ">");
    TaskList w(ToDoNew::definition());
    QVERIFY(Gui::showActive(&w));
    auto shown = [&](const char* caption) {
        w.selectTab(w.definition().tabIndex(QString::fromLatin1(caption)));
        QStringList out;
        for (const Record& r : w.list()->rows()) out << QStringLiteral("%1%2").arg(r.get(TOD::Date).day()).arg(r.get(TOD::Done));
        return out;
    };
    QCOMPARE(shown("1) KeyDate"), (QStringList{"5", "6", "6>", "7>"}));
    QCOMPARE(shown("Active Tasks"), (QStringList{"5", "6"}));
    QCOMPARE(shown("Inactive Tasks"), (QStringList{"7>", "6>"}));
    QCOMPARE(shown("Todays Tasks"), (QStringList{"6", "6>"}));
    // Hands the clock an empty date again after the case.
    Clock::setToday(Date());
}

// Both print buttons exist in both task lists whatever PRINTTASKS holds. With "No" they must be
// disabled; the "Yes" pass checks only that they exist.
void TestOfficeRegisters::printingTasksNeedsTheRight() {
    TestData data;
    for (const char* right : {"No", "Yes"}) {
        GLO_SET(PRINTTASKS, QString::fromLatin1(right));
        for (const BrowseDefinition& d : {ToDoNew::definition(), ToDo::definition()}) {
            TaskList w(d);
            for (const char* caption : {"&Print All Undone Tasks", "&Print All Tagged Tasks"}) {
                QPushButton* b = w.button(QString::fromLatin1(caption));
                QVERIFY(b);
                if (QLatin1String(right) == QLatin1String("No")) QVERIFY(!b->isEnabled());
            }
        }
    }
}

// A name of spaces counts as no name. acceptForm() refuses, shows a single message, puts the focus
// back on Name and stores nothing. A real name then lets the same form complete.
void TestOfficeRegisters::contactWithoutNameRefused() {
    TestData data;
    MessageRecorder messages;
    Record r(TableId::TNUM);
    UpdContacts f(Request::Insert, r);
    QCOMPARE(f.windowTitle(), QStringLiteral("Add a new contact record"));
    const Response resp = Gui::runWith(f, [&] { return f.run(); }, [&] {
        type(f, TNU::WorkTelNumber, QStringLiteral("021 555 0100"));
        type(f, TNU::Name, QStringLiteral("   "));
        QVERIFY(!f.acceptForm());
        QCOMPARE(messages.lastCaption(), QStringLiteral("Contact name not entered"));
        QCOMPARE(messages.lastText(), QStringLiteral("You have to enter a contact name as this is a required field!"));
        QCOMPARE(QApplication::focusWidget(), f.editor(TNU::Name)->widget());
        QCOMPARE(Query(data.db(), TableId::TNUM).count(), qint64(0));
        type(f, TNU::Name, QStringLiteral("Diocesan Office"));
        QVERIFY(f.acceptForm());
    });
    QCOMPARE(resp, Response::Completed);
    // Exactly one message over the whole run: the successful accept shows none.
    QCOMPARE(messages.shown().size(), 1);
    const auto rows = Query(data.db(), TableId::TNUM).fetch();
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows.front().get(TNU::Name), QStringLiteral("Diocesan Office"));
    // Fields never typed, such as the fax number, are stored empty.
    QCOMPARE(rows.front().get(TNU::FaxNumber), QString());
}

// Each letter added through the form gets the next number, 1, 2, 3. MyAutoNumber is set to the
// same value as Autonumberfield.
void TestOfficeRegisters::letterNumbersIncrease() {
    TestData data;
    QList<qint64> numbers;
    for (const char* topic : {"Fete", "Choir", "Roof"}) {
        Record r(TableId::LETTER);
        UpdateLetters f(Request::Insert, r);
        Gui::runWith(f, [&] { return f.run(); }, [&] {
            type(f, LET::LetterTopic, QString::fromLatin1(topic));
            QTest::mouseClick(f.acceptButton(), Qt::LeftButton);
        });
        numbers << r.get(LET::Autonumberfield);
        QCOMPARE(r.get(LET::MyAutoNumber), r.get(LET::Autonumberfield));
    }
    QCOMPARE(numbers, (QList<qint64>{1, 2, 3}));
    // The list shows them in the order they were added.
    Letters w;
    QVERIFY(Gui::showActive(&w));
    QStringList topics;
    for (const Record& r : w.list()->rows()) topics << r.get(LET::LetterTopic);
    QCOMPARE(topics, (QStringList{"Fete", "Choir", "Roof"}));
}

// The print button follows the list. It is disabled while the list is empty and enabled once
// refresh() shows letters. Each press prints the highlighted letter: End picks letter 2 and Home
// picks letter 1.
void TestOfficeRegisters::printLetterFollowsTheList() {
    TestData data;
    m_letters.clear();
    Letters w;
    QVERIFY(Gui::showActive(&w));
    QPushButton* print = w.button(QStringLiteral("&Print Selected Letter"));
    QVERIFY(!print->isEnabled());
    addLetter(QStringLiteral("First"));
    addLetter(QStringLiteral("Second"));
    w.refresh();
    QVERIFY(print->isEnabled());
    QTest::keyClick(w.list()->table(), Qt::Key_End);
    QTest::mouseClick(print, Qt::LeftButton);
    QTest::keyClick(w.list()->table(), Qt::Key_Home);
    QTest::mouseClick(print, Qt::LeftButton);
    QCOMPARE(m_letters.size(), 2);
    QCOMPARE(m_letters[0].value(QStringLiteral("letter")).toLongLong(), qint64(2));
    QCOMPARE(m_letters[1].value(QStringLiteral("letter")).toLongLong(), qint64(1));
}

// Down moves from sermon 7 to sermon 9. GLO.TRAPBRW1SERMONS follows the highlighted number, and
// the print button passes it on as "number".
void TestOfficeRegisters::sermonNumberReachesItsPrintout() {
    TestData data;
    m_sermons.clear();
    for (int n : {7, 9}) {
        Record s(TableId::SERMON);
        s.set(SER::Number, n);
        s.set(SER::DATE, Date::fromYmd(2024, 1, n));
        s.set(SER::THEME, QStringLiteral("Theme %1").arg(n));
        QVERIFY(data.db().insert(s).ok());
    }
    Sermons w;
    QVERIFY(Gui::showActive(&w));
    QTest::keyClick(w.list()->table(), Qt::Key_Down);
    QCOMPARE(GLO.TRAPBRW1SERMONS, qint64(9));
    QTest::mouseClick(w.button(QStringLiteral("&Print highlighted Sermon")), Qt::LeftButton);
    QCOMPARE(m_sermons.size(), 1);
    QCOMPARE(m_sermons.front().value(QStringLiteral("number")).toLongLong(), qint64(9));
}

// Typed text matches from the start of the tab's key, regardless of case ("pieterm" finds
// Pietermaritzburg). Text past every match lands on the next entry: "Pretoriaz" lands on Qonce.
void TestOfficeRegisters::locateByTab_data() {
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("found");   // the highlighted row's field of the tab
    QTest::newRow("telephone, partial town") << "SATelCodes" << 0 << "pieterm" << "Pietermaritzburg";
    QTest::newRow("telephone, between towns") << "SATelCodes" << 0 << "Pretoriaz" << "Qonce";
    QTest::newRow("telephone, code") << "SATelCodes" << 1 << "04" << "040";
    QTest::newRow("postal, town") << "PostalCodesNew" << 1 << "Stell" << "Stellenbosch";
    QTest::newRow("postal, street code") << "PostalCodesNew" << 2 << "8001" << "8001";
    QTest::newRow("postal, area") << "PostalCodesNew" << 4 << "Lim" << "Limpopo";
}

void TestOfficeRegisters::locateByTab() {
    QFETCH(QString, procedure);
    QFETCH(int, tab);
    QFETCH(QString, typed);
    QFETCH(QString, found);
    TestData data;
    std::unique_ptr<BrowseWindow> w;
    // The telephone look-up is a CodeListWindow built from its definition, its place and code
    // fields, and the edit function for a code.
    if (procedure == QLatin1String("SATelCodes")) w = std::make_unique<CodeListWindow>(SATelCodes::definition(), TCO::WHERE, TCO::CODE, &UpdTelCodes::edit);
    else w = std::make_unique<PostalCodesNew>();
    QVERIFY(Gui::showActive(w.get()));
    w->selectTab(tab);
    QLineEdit* locator = w->locatorEntry();
    QVERIFY(locator && locator->isVisible());
    locator->setFocus();
    QTest::keyClicks(locator, typed);
    // Tab leaves the locator, which runs the search on the typed text.
    QTest::keyClick(locator, Qt::Key_Tab);
    // The tab's key decides which field is compared: its first part's field on the highlighted
    // record.
    const KeyDef& key = w->definition().tabs[size_t(tab)].key.def();
    QCOMPARE(w->current()->value(key.parts.front().field).toString(), found);
}

// The read-only panel shows the place and code of the highlighted row. It must still match after
// switching to the code-ordered tab, where code 010 comes first.
void TestOfficeRegisters::panelFollowsTheRowAcrossTabs() {
    TestData data;
    CodeListWindow w(SATelCodes::definition(), TCO::WHERE, TCO::CODE, &UpdTelCodes::edit);
    QVERIFY(Gui::showActive(&w));
    auto panel = [&] {
        QStringList out;
        for (QLineEdit* e : w.findChildren<QLineEdit*>())
            if (e->isReadOnly()) out << e->text();
        return out;
    };
    QCOMPARE(panel(), (QStringList{w.current()->get(TCO::WHERE), w.current()->get(TCO::CODE)}));
    w.selectTab(1);
    QCOMPARE(panel(), (QStringList{w.current()->get(TCO::WHERE), w.current()->get(TCO::CODE)}));
    QCOMPARE(w.current()->get(TCO::CODE), QStringLiteral("010"));
}

// Exported fields are quoted and padded with spaces to their width: the task text to 255, the
// contact name to 30, the letter topic to 100. An empty done flag exports as a single space, and
// the letter numbers are written unquoted. Default file names start with a backslash.
void TestOfficeRegisters::csvFiles_data() {
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("line");
    const QByteArray memo = QByteArray("Ring the bishop").leftJustified(255, ' ');
    const QByteArray taskLine = "\"2024/03/06\",\"Wednesday\",\" \",\"" + memo + "\"";
    const QByteArray taskHeader = "\"TOD:Date\",\"TOD:DayOfWeek\",\"TOD:Done\",\"TOD:WhatToDo\"";
    QTest::newRow("tasks, menu") << "ToDoNew" << "\\ToDoExport.CSV" << taskHeader << taskLine;
    QTest::newRow("tasks, older") << "ToDo" << "\\ToDo.CSV" << taskHeader << taskLine;
    QTest::newRow("contacts") << "Contacts" << "\\Contacts.CSV"
                              << QByteArray("\"TNU:Name\",\"TNU:WorkTelNumber\",\"TNU:FaxNumber\",\"TNU:CellNumber\",\"TNU:HomeTelNumber\","
                                            "\"TNU:ContactPerson\",\"TNU:EmailAddress\",\"TNU:POBox\",\"TNU:PostOffice\",\"TNU:PostalCode\"")
                              << QByteArray("\"" + QByteArray("Diocese").leftJustified(30, ' ') + "\",\"" + QByteArray("021 555").leftJustified(20, ' ') +
                                            "\",\"" + QByteArray(20, ' ') + "\",\"" + QByteArray(10, ' ') + "\",\"" + QByteArray(20, ' ') + "\",\"" +
                                            QByteArray(20, ' ') + "\",\"" + QByteArray(28, ' ') + "\",\"" + QByteArray(20, ' ') + "\",\"" +
                                            QByteArray(25, ' ') + "\",\"8001\"");
    QTest::newRow("letters") << "Letters" << "\\Letters.CSV" << QByteArray("\"LET:Date\",\"LET:LetterTopic\",\"LET:Autonumberfield\",\"LET:MyAutoNumber\"")
                             << QByteArray("\"2024/03/06\",\"" + QByteArray("Fete").leftJustified(100, ' ') + "\",1,1");
}

// Stores one record by the route its table uses: the task form, a direct insert, or the letter
// form. The first tab is then exported with the definition's CSV settings. One batch of 100 covers
// the single record, and lines end in CRLF.
void TestOfficeRegisters::csvFiles() {
    QFETCH(QString, procedure);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, line);
    TestData data;
    Database& db = data.db();
    const BrowseDefinition def = *BrowseRegistry::find(procedure);
    QCOMPARE(def.csv.defaultFileName, fileName);
    if (def.table == TableId::TODO) {
        Record r(TableId::TODO);
        UpdToDo f(Request::Insert, r);
        Gui::runWith(f, [&] { return f.run(); }, [&] {
            type(f, TOD::Date, QStringLiteral("20240306"));
            // The task text is a QPlainTextEdit, so the line-edit helper cannot fill it.
            qobject_cast<QPlainTextEdit*>(f.editor(TOD::WhatToDo)->widget())->setPlainText(QStringLiteral("Ring the bishop"));
            QTest::mouseClick(f.acceptButton(), Qt::LeftButton);
        });
    } else if (def.table == TableId::TNUM) {
        Record r(TableId::TNUM);
        r.set(TNU::Name, "Diocese");
        r.set(TNU::WorkTelNumber, "021 555");
        r.set(TNU::PostalCode, "8001");
        QVERIFY(db.insert(r).ok());
    } else {
        addLetter(QStringLiteral("Fete"), Date::fromYmd(2024, 3, 6));
    }
    CsvExport out(BrowseView::ofTab(def.table, def.tabs.front()), def.csv);
    const QString file = m_cwd.filePath(QStringLiteral("out.csv"));
    QVERIFY(out.start(file).ok());
    bool finished = false;
    QVERIFY(out.writeBatch(100, &finished).ok());
    QVERIFY(out.finish().ok());
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), header + "\r\n" + line + "\r\n");
}

// Each of these procedure names must be listed by BrowseRegistry::names(); QVERIFY2 reports the
// one that is missing.
void TestOfficeRegisters::everyExportKnownToTheCommandLine() {
    const QStringList known = BrowseRegistry::names();
    for (const char* name : {"Baptism", "Confirmation", "Marriage", "ToDoNew", "ToDo", "Contacts", "Letters"})
        QVERIFY2(known.contains(QString::fromLatin1(name)), name);
}

QTEST_MAIN(TestOfficeRegisters)
#include "tst_office_registers.moc"
