/*
 * Drives the list windows through their real entry points. Each test fills the BIRTDAYS table for
 * a fresh run with BirthdayFill, or lets BirthdayListsWindow, the BirthdayMonth dialog or
 * Procedures::start do it. It then checks the BirthdayList model's columns, the GLO globals,
 * messages caught by MessageRecorder, and the table's row count via tableRows. init resets the GLO
 * entries before each test. cleanup clears the pinned date, closes every top-level window and
 * flushes deferred deletes, so lists opened with WA_DeleteOnClose are destroyed before the next
 * test. Windows created on the stack are destroyed when their test returns.
 */
#include "core/Clock.h"
#include "core/CsvImport.h"
#include "Gui.h"
#include "core/Messages.h"
#include "core/Procedures.h"
#include "TableRows.h"
#include "TestData.h"
#include "TestServer.h"
#include "greetings/BirthdayListsWindow.h"
#include "greetings/BirthdayLists.h"
#include "greetings/BirthdayMonth.h"
#include "registers/ParishionerDerived.h"
#include "registers/UpdateParishn.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

// The birthday and anniversary windows: what each list shows and in which order, the month
// window's check, the e-mail globals, the print buttons, and the work table left empty after
// every path.
class TestBirthdayLists : public QObject {
    Q_OBJECT
private slots:
    // Relative paths used by the code under test resolve inside m_cwd, which QTemporaryDir deletes
    // when the test object is destroyed.
    void initTestCase();
    void init();
    void cleanup();

    void listShowsItsRows_data();
    void listShowsItsRows();
    void emptyMonthListsNothing();
    void highlightedAddressGoesToTheGlobal();
    void printStartsTheReportOnTheRun_data();
    void printStartsTheReportOnTheRun();
    void twoListsKeepTheirOwnRows();
    void monthWindowNeedsAMonth();
    void monthWindowCancelMakesNoList();
    void selectionWindowOpensEachList_data();
    void selectionWindowOpensEachList();
    void listsNeedTheBirthdaysRight();
    void decemberBirthsAreOnTheDecemberList();

private:
    static void addParishioner(Database& db, const char* surname, int bornDay, const char* bornMonth, int wedDay, const char* wedMonth,
                               bool inactive = false, const QString& email = QString());
    static void parish(Database& db);
    static QStringList shown(BirthdayList* list, int column);
    static void closeAndSettle(QWidget* w);
    QTemporaryDir m_cwd;
};

void TestBirthdayLists::initTestCase() { QDir::setCurrent(m_cwd.path()); }

void TestBirthdayLists::init() {
    // BIRTHDAYS "Yes" is the right that listsNeedTheBirthdaysRight turns off; the other globals
    // are emptied so a value set in one test cannot satisfy a later test's check.
    GLO_SET(BIRTHDAYS, QStringLiteral("Yes"));
    GLO_SET(Month, QString());
    GLO_SET(EMAILTODAYSBIRTDAYS, QString());
    GLO_SET(EMAILSPECIFIC, QString());
    GLO_SET(EMAILADDFORALLBIRTHDAYS, QString());
}

void TestBirthdayLists::cleanup() {
    Clock::setToday(Date());
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    // Deletes windows queued by deleteLater now; without it, lists closed above would linger until
    // an event loop ran.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestBirthdayLists::addParishioner(Database& db, const char* surname, int bornDay, const char* bornMonth, int wedDay,
                                       const char* wedMonth, bool inactive, const QString& email) {
    Record r(TableId::PARISHN);
    r.set(PAR::Surname, surname);
    r.set(PAR::FirstName, "Pat");
    r.set(PAR::BORNDAY, qint64(bornDay));
    r.set(PAR::BORNMONTH, bornMonth);
    r.set(PAR::WEDANNDAY, qint64(wedDay));
    r.set(PAR::WEDANNMONTH, wedMonth);
    r.set(PAR::TelNumber, "021 555 0199");
    r.set(PAR::CellNumber, "082 555 0199");
    r.set(PAR::EmailAddress, email.isEmpty() ? QString::fromLatin1(surname).toLower() + QStringLiteral("@parish.example") : email);
    if (inactive) r.set(PAR::Inactive, ">");
    ParishionerDerived::apply(r);
    QVERIFY(db.insert(r).ok());
}

// Entered out of every order the lists use, so that each list's order shows.
void TestBirthdayLists::parish(Database& db) {
    // Adams is born in Dec but married in Feb, so the birthday and anniversary orders differ. Cole
    // and Fox are inactive, Dube has no dates, and Fox has a 29 Feb birthday but no anniversary.
    addParishioner(db, "Adams", 7, "Dec", 3, "Feb");
    addParishioner(db, "Baker", 29, "Feb", 29, "Feb");
    addParishioner(db, "Cole", 1, "Mar", 1, "Mar", true);
    addParishioner(db, "Dube", 0, "", 0, "");
    addParishioner(db, "Evans", 15, "Feb", 14, "Feb");
    addParishioner(db, "Fox", 29, "Feb", 0, "", true);
}

// The row count comes from the list's rows, and the display text is trimmed before comparing.
QStringList TestBirthdayLists::shown(BirthdayList* list, int column) {
    QStringList out;
    QAbstractItemModel* m = list->list()->table()->model();
    for (int r = 0; r < int(list->list()->rows().size()); ++r) out << m->index(r, column).data().toString().trimmed();
    return out;
}

void TestBirthdayLists::closeAndSettle(QWidget* w) {
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestBirthdayLists::listShowsItsRows_data() {
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("dayHeader");
    QTest::addColumn<QStringList>("surnames");
    QTest::addColumn<QStringList>("days");

    // Today is 29 February 2024 throughout.
    QTest::newRow("all birthdays: calendar order, no inactive, no date as 00")
        << "DisplayAllBirthDays" << "" << "All Birtdays" << "Born" << QStringList{"Dube", "Evans", "Baker", "Adams"}
        << QStringList{"00-", "15-Feb", "29-Feb", "07-Dec"};
    // Today's list keeps inactive Fox and sorts by surname.
    QTest::newRow("today's birthdays: inactive too, by surname")
        << "DisplayTodaysBirthDays" << "" << "Today's Birtdays" << "Born" << QStringList{"Baker", "Fox"} << QStringList{"29-Feb", "29-Feb"};
    // The month passed to the list keeps Evans (15) and Baker (29) in day order; inactive Fox is
    // left out even though born on 29 Feb.
    QTest::newRow("February's birthdays: by day")
        << "BirtDaysAfterSelection" << "Feb" << "Birth Days - Specific Month" << "Born" << QStringList{"Evans", "Baker"}
        << QStringList{"15-Feb", "29-Feb"};
    // Dube appears with empty anniversary text, not "00-", and still sorts first.
    QTest::newRow("all anniversaries")
        << "DisplayAllAnniversaries" << "" << "All Anniversaries" << "Anniversary" << QStringList{"Dube", "Adams", "Evans", "Baker"}
        << QStringList{"", "03-Feb", "14-Feb", "29-Feb"};
    // Only Baker married on 29 Feb; Fox has no anniversary, and Cole married on 1 Mar.
    QTest::newRow("today's anniversaries")
        << "DisplayTodaysAnniversaries" << "" << "Today's Anniversaries" << "Anniversary" << QStringList{"Baker"} << QStringList{"29-Feb"};
    QTest::newRow("February's anniversaries: by day")
        << "AnniversariesAfterSelection" << "Feb" << "Anniversaries - Specific Month" << "Anniversary" << QStringList{"Adams", "Evans", "Baker"}
        << QStringList{"03-Feb", "14-Feb", "29-Feb"};
}

void TestBirthdayLists::listShowsItsRows() {
    QFETCH(QString, procedure);
    QFETCH(QString, month);
    QFETCH(QString, title);
    QFETCH(QString, dayHeader);
    QFETCH(QStringList, surnames);
    QFETCH(QStringList, days);

    TestData data;
    Database& db = data.db();
    parish(db);
    Clock::setToday(Date::fromYmd(2024, 2, 29));
    // The month is both stored in GLO and passed to the list, as the month dialog path would leave
    // it.
    GLO_SET(Month, month);

    const BirthdayListDefinition* definition = BirthdayListDefinition::find(procedure);
    QVERIFY(definition);
    const qint64 run = Database::newRunId();
    // The fill kind comes from the definition, so each procedure name selects its own fill.
    QVERIFY(BirthdayFill::fill(db, definition->fill, run).status.ok());
    auto* list = new BirthdayList(*definition, run, month);
    // Deleting on close is what lets closeAndSettle remove the run's rows at the end.
    list->setAttribute(Qt::WA_DeleteOnClose);
    QVERIFY(Gui::showActive(list));

    QCOMPARE(list->windowTitle(), title);
    QAbstractItemModel* m = list->list()->table()->model();
    QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Surname"));
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("First Name"));
    QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), dayHeader);
    QCOMPARE(shown(list, 0), surnames);
    QCOMPARE(shown(list, 2), days);
    QCOMPARE(list->countField()->text(), QString::number(surnames.size()));
    // Every list's default CSV file name starts with a backslash.
    QCOMPARE(list->definition().csv.defaultFileName.front(), QLatin1Char('\\'));
    QVERIFY(list->button(QStringLiteral("Export to CSV"))->isEnabled());

    // Closing the list takes its rows with it.
    QVERIFY(tableRows(db, TableId::BIRTDAYS) > 0);
    closeAndSettle(list);
    QCOMPARE(tableRows(db, TableId::BIRTDAYS), qint64(0));
}

void TestBirthdayLists::emptyMonthListsNothing() {
    TestData data;
    Database& db = data.db();
    parish(db);
    const qint64 run = Database::newRunId();
    QVERIFY(BirthdayFill::fill(db, BirthdayFill::Kind::AllBirthDays, run).status.ok());
    // Nobody in the parish is born in June, so the list opens empty with count "0" and no current
    // record.
    BirthdayList list(*BirthdayListDefinition::find(QStringLiteral("BirtDaysAfterSelection")), run, QStringLiteral("Jun"));
    QVERIFY(Gui::showActive(&list));
    QVERIFY(list.list()->rows().empty());
    QCOMPARE(list.recordsReported(), qint64(0));
    QCOMPARE(list.countField()->text(), QStringLiteral("0"));
    QVERIFY(!list.current());
}

void TestBirthdayLists::highlightedAddressGoesToTheGlobal() {
    TestData data;
    Database& db = data.db();
    const QString longAddress = QStringLiteral("margaret.van.der.westhuizen@stpatricks-parish.example");   // 53 characters
    addParishioner(db, "Adams", 1, "Jan", 0, "");
    addParishioner(db, "Westhuizen", 2, "Jan", 0, "", false, longAddress);
    const qint64 run = Database::newRunId();
    QVERIFY(BirthdayFill::fill(db, BirthdayFill::Kind::AllBirthDays, run).status.ok());
    {
        BirthdayList list(*BirthdayListDefinition::find(QStringLiteral("DisplayAllBirthDays")), run, QString());
        QVERIFY(Gui::showActive(&list));
        // Opening the list highlights the first row, whose address goes straight into the global.
        QCOMPARE(GLO.EMAILADDFORALLBIRTHDAYS, QStringLiteral("adams@parish.example"));
        QTest::keyClick(list.list()->table(), Qt::Key_Down);
        QCOMPARE(list.current()->get(BDS::Surname), QStringLiteral("Westhuizen"));
        // The 53-character address is cut to its first 30 characters in the global.
        QCOMPARE(GLO.EMAILADDFORALLBIRTHDAYS, longAddress.left(30));
        bool fullShown = false;
        // At least one line edit must hold the whole address even though the global is cut.
        for (QLineEdit* e : list.findChildren<QLineEdit*>()) fullShown = fullShown || e->text() == longAddress;
        QVERIFY(fullShown);   // the detail shows the whole address
        // The other lists' globals are left alone.
        QCOMPARE(GLO.EMAILSPECIFIC, QString());
    }
    // The address stays after the list has closed.
    QCOMPARE(GLO.EMAILADDFORALLBIRTHDAYS, longAddress.left(30));
}

void TestBirthdayLists::printStartsTheReportOnTheRun_data() {
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("report");
    // One row per definition from all(), so a new definition is covered without editing this
    // table.
    for (const BirthdayListDefinition& s : BirthdayListDefinition::all())
        QTest::newRow(qPrintable(s.procedure)) << s.procedure << s.printCaption << s.printProcedure;
}

// The report prints the list's own run, and the list stays (rows and all) while it prints.
void TestBirthdayLists::printStartsTheReportOnTheRun() {
    QFETCH(QString, procedure);
    QFETCH(QString, caption);
    QFETCH(QString, report);
    TestData data;
    Database& db = data.db();
    parish(db);
    // Captures message boxes so their caption and text can be checked without a user.
    MessageRecorder messages;
    Clock::setToday(Date::fromYmd(2024, 2, 29));
    const BirthdayListDefinition* definition = BirthdayListDefinition::find(procedure);
    const qint64 run = Database::newRunId();
    QVERIFY(BirthdayFill::fill(db, definition->fill, run).status.ok());
    Procedures::Args handed;
    bool closedWhilePrinting = true;
    bool printEnabledWhilePrinting = true;
    BirthdayList* list = nullptr;
    QPushButton* print = nullptr;
    // Swaps the report procedure for this lambda; list and print are captured by reference and are
    // set before the click that calls it.
    Procedures::replace(report, [&](const Procedures::Args& a) {   // stands in for the report
        handed = a;
        printEnabledWhilePrinting = print->isEnabled();
        // A close attempt made while the report runs must be refused.
        closedWhilePrinting = list->close();
        // Flushes deferred deletes so a close that had been accepted would take effect here,
        // before the rows are counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    list = new BirthdayList(*definition, run, QStringLiteral("Feb"));
    list->setAttribute(Qt::WA_DeleteOnClose);
    QVERIFY(Gui::showActive(list));
    const qint64 rows = tableRows(db, TableId::BIRTDAYS);
    QVERIFY(rows > 0);
    print = list->button(caption);
    QVERIFY(print);
    QVERIFY(print->isEnabled());
    QTest::mouseClick(print, Qt::LeftButton);
    // The report receives the list's own run id and a true wait flag.
    QCOMPARE(handed.value(QStringLiteral("run")).toLongLong(), run);
    QCOMPARE(handed.value(QStringLiteral("wait")).toBool(), true);
    QVERIFY(!closedWhilePrinting);
    QVERIFY(!printEnabledWhilePrinting);
    // The refused close shows this message.
    QCOMPARE(messages.lastText(), QStringLiteral("This list is still being printed.\nClose the printout first, then the list."));
    QCOMPARE(tableRows(db, TableId::BIRTDAYS), rows);
    // Print is enabled again once the report returns, and the rows stayed untouched throughout.
    QVERIFY(print->isEnabled());
    closeAndSettle(list);
    QCOMPARE(tableRows(db, TableId::BIRTDAYS), qint64(0));
}

// Two lists open at once (two users, or one user twice): each shows and counts its own rows,
// and closing one leaves the other whole.
void TestBirthdayLists::twoListsKeepTheirOwnRows() {
    TestData data;
    Database& db = data.db();
    parish(db);
    Clock::setToday(Date::fromYmd(2024, 2, 29));
    const qint64 all = Database::newRunId(), today = Database::newRunId();
    QVERIFY(BirthdayFill::fill(db, BirthdayFill::Kind::AllBirthDays, all).status.ok());
    QVERIFY(BirthdayFill::fill(db, BirthdayFill::Kind::TodaysBirthDays, today).status.ok());
    auto* allList = new BirthdayList(*BirthdayListDefinition::find(QStringLiteral("DisplayAllBirthDays")), all, QString());
    allList->setAttribute(Qt::WA_DeleteOnClose);
    BirthdayList todayList(*BirthdayListDefinition::find(QStringLiteral("DisplayTodaysBirthDays")), today, QString());
    QVERIFY(Gui::showActive(allList));
    QVERIFY(Gui::showActive(&todayList));
    // The full list shows four active members; today's list shows Baker and inactive Fox.
    QCOMPARE(allList->recordsReported(), qint64(4));
    QCOMPARE(todayList.recordsReported(), qint64(2));
    closeAndSettle(allList);
    // Only today's two rows remain after the other list closed.
    QCOMPARE(tableRows(db, TableId::BIRTDAYS), qint64(2));
    todayList.list()->refresh();
    QCOMPARE(shown(&todayList, 0), (QStringList{"Baker", "Fox"}));
    // A header click re-sorts the same rows.
    todayList.sortByColumn(0);
    // Two sorts on the same column end in descending surname order, so Fox comes before Baker.
    todayList.sortByColumn(0);
    QCOMPARE(shown(&todayList, 0), (QStringList{"Fox", "Baker"}));
}

void TestBirthdayLists::monthWindowNeedsAMonth() {
    TestData data;
    Database& db = data.db();
    parish(db);
    GLO_SET(Month, QStringLiteral("Dec"));   // left from an earlier choice
    MessageRecorder messages;
    bool checked = false;
    // The callback runs while GetBirthdayMonth is still open on the window, which is why checked
    // is verified only after that call returns.
    Gui::whenShown<BirthdayMonth>([&](BirthdayMonth* w) {
        QCOMPARE(w->windowTitle(), QStringLiteral("Birthdays for a specific Month"));
        // No month is preselected, even though "Dec" was stored before opening.
        QCOMPARE(w->monthList()->currentIndex(), -1);
        QCOMPARE(GLO.Month, QString());   // emptied on opening
        QCOMPARE(w->monthList()->count(), 12);
        QCOMPARE(w->monthList()->itemText(0), QStringLiteral("Jan"));
        QCOMPARE(w->monthList()->itemText(11), QStringLiteral("Dec"));
        // Accepting without a month shows the warning, keeps the window open and returns focus to
        // the month list.
        QTest::mouseClick(w->acceptButton(), Qt::LeftButton);
        QCOMPARE(messages.lastCaption(), QStringLiteral("Month not Selected,"));
        QCOMPARE(messages.lastText(), QStringLiteral("Please click on the down arrow to select a month!"));
        QVERIFY(w->isVisible());
        QCOMPARE(QApplication::focusWidget(), w->monthList());
        // The keyboard picks the month: "F" finds Feb.
        QTest::keyClick(w->monthList(), Qt::Key_F);
        QCOMPARE(GLO.Month, QStringLiteral("Feb"));
        QTest::keyClick(w->monthList(), Qt::Key_Return);
        checked = true;
    });
    BirthdayList* list = GetBirthdayMonth();
    QVERIFY(checked);
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("Birth Days - Specific Month"));
    QCOMPARE(shown(list, 0), (QStringList{"Evans", "Baker"}));
    // Only the earlier warning was recorded; the accepted path shows no message of its own.
    QCOMPARE(messages.shown().size(), 1);
    closeAndSettle(list);
    QCOMPARE(tableRows(db, TableId::BIRTDAYS), qint64(0));
}

void TestBirthdayLists::monthWindowCancelMakesNoList() {
    TestData data;
    Database& db = data.db();
    parish(db);
    Gui::whenShown<BirthdayMonth>([](BirthdayMonth* w) {
        QCOMPARE(w->windowTitle(), QStringLiteral("Anniversaries for a specific Month"));
        // A month chosen before cancelling still yields no list and no rows.
        w->monthList()->setCurrentIndex(1);
        QTest::mouseClick(w->cancelButton(), Qt::LeftButton);
    });
    QVERIFY(!GetAnniversaryMonth());
    QCOMPARE(tableRows(db, TableId::BIRTDAYS), qint64(0));
    // Any BirthdayList still present must be hidden.
    for (QWidget* w : QApplication::topLevelWidgets()) QVERIFY(!qobject_cast<BirthdayList*>(w) || !w->isVisible());
}

void TestBirthdayLists::selectionWindowOpensEachList_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("title");
    QTest::addColumn<qint64>("rows");
    // Buttons are looked up by their exact caption, leading spaces included.
    QTest::newRow("all birthdays") << "Display All Birth Days" << "All Birtdays" << qint64(4);
    QTest::newRow("today's birthdays") << "Display Todays Birth Days" << "Today's Birtdays" << qint64(2);
    QTest::newRow("all anniversaries") << "  Display All Anniversaries" << "All Anniversaries" << qint64(4);
    // Only Baker's anniversary falls on 29 Feb 2024.
    QTest::newRow("today's anniversaries") << "  Display Todays Anniversaries" << "Today's Anniversaries" << qint64(1);
}

void TestBirthdayLists::selectionWindowOpensEachList() {
    QFETCH(QString, button);
    QFETCH(QString, title);
    QFETCH(qint64, rows);
    TestData data;
    Database& db = data.db();
    parish(db);
    Clock::setToday(Date::fromYmd(2024, 2, 29));
    BirthdayListsWindow w;
    QVERIFY(Gui::showActive(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral("Birth Days - Anniversaries Window"));
    QPushButton* b = w.button(button);
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);   // the fill runs under its progress window, then the list opens
    QVERIFY(w.lastList());
    QCOMPARE(w.lastList()->windowTitle(), title);
    QCOMPARE(w.lastList()->recordsReported(), rows);
    QCOMPARE(tableRows(db, TableId::BIRTDAYS), rows);
    closeAndSettle(w.lastList());
    // The selection window stops pointing at the list once the list is closed and deleted.
    QVERIFY(!w.lastList());
    QCOMPARE(tableRows(db, TableId::BIRTDAYS), qint64(0));
    // Closing a list leaves the selection window open.
    QVERIFY(w.isVisible());
}

void TestBirthdayLists::listsNeedTheBirthdaysRight() {
    TestData data;
    MessageRecorder messages;
    GLO_SET(BIRTHDAYS, QStringLiteral("No"));
    // Without the right, start still returns true but shows one message instead of the window.
    QVERIFY(Procedures::start(QStringLiteral("BirthDay_Anniver_Window")));
    QVERIFY(!Gui::visible<BirthdayListsWindow>());
    QCOMPARE(messages.shown().size(), 1);
    QVERIFY(messages.lastText().contains(QStringLiteral("Birthdays right")));

    GLO_SET(BIRTHDAYS, QStringLiteral("Yes"));
    QVERIFY(Procedures::start(QStringLiteral("BirthDay_Anniver_Window")));
    QVERIFY(Gui::visible<BirthdayListsWindow>());
    // With the right restored, the window opens and the message count stays at 1.
    QCOMPARE(messages.shown().size(), 1);
}

// Nobody gave a birthday, only a date of birth or an identity number: saved through the form or
// loaded from a file, each December birth is on the December list.
void TestBirthdayLists::decemberBirthsAreOnTheDecemberList() {
    TestData data;
    Database& db = data.db();
    // Today is pinned in December, but the December list is requested explicitly below.
    Clock::setToday(Date::fromYmd(2026, 12, 13));
    Record r(TableId::PARISHN);
    UpdateParishn form(Request::Insert, r);
    // The second lambda drives the form while the first one runs it.
    Gui::runWith(form, [&] { return form.run(); }, [&] {
        const std::pair<FieldRef, QString> typed[] = {{PAR::Surname, QStringLiteral("Form")}, {PAR::IDNumber, QStringLiteral("6512075800089")}};
        for (const auto& [field, text] : typed) {
            auto* e = qobject_cast<QLineEdit*>(form.editor(field)->widget());
            e->setFocus();
            QTest::keyClicks(e, text);
            // Tab moves focus away so each typed field is finished before the form is accepted.
            QTest::keyClick(e, Qt::Key_Tab);
        }
        QTest::mouseClick(form.acceptButton(), Qt::LeftButton);
    });
    CsvImport in(TableId::PARISHN);
    // File has only a date of birth, Zero only an identity number, and May is born in May, so May
    // must not appear on the December list.
    QVERIFY(in.run(db, QStringLiteral("Surname,DATEOFBIRTH,IDNumber\nFile,1971-12-25,\nZero,,0012315800082\nMay,1980-5-4,\n")).ok());

    const qint64 run = Database::newRunId();
    QVERIFY(BirthdayFill::fill(db, BirthdayFill::Kind::AllBirthDays, run).status.ok());
    BirthdayList list(*BirthdayListDefinition::find(QStringLiteral("BirtDaysAfterSelection")), run, QStringLiteral("Dec"));
    QVERIFY(Gui::showActive(&list));
    // Rows come in day order: 07, 25, then 31.
    QCOMPARE(shown(&list, 0), (QStringList{"Form", "File", "Zero"}));
    QCOMPARE(shown(&list, 2), (QStringList{"07-Dec", "25-Dec", "31-Dec"}));
}

VESPERON_TEST_BOTH_ENGINES(TestBirthdayLists)
#include "tst_birthdaylists.moc"
