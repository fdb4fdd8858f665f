/*
 * Qt Test suite that drives MainFrame against a TestData database and an IniManager kept in a
 * temporary folder. Each test builds its own frame and calls opened() before it looks at the menu
 * bar, the status zones or the MDI area. init gives every test fresh data with the setup reminder
 * off and all rights granted, and cleanup drops the data and the clock override. Rights are
 * changed by writing straight into the globals that each UserRight points at, so only frames built
 * afterwards see the change. Menus are compared as slash-joined paths of visible entries with the
 * mnemonic ampersands removed.
 */
#include "core/Base.h"
#include "core/Clock.h"
#include "core/Globals.h"
#include "core/IniManager.h"
#include "core/Messages.h"
#include "core/Procedures.h"
#include "TestData.h"
#include "admin/SetupDone.h"
#include "admin/UserRights.h"
#include "core/platform/DocumentOpener.h"
#include "shell/MainFrame.h"
#include "shell/StatusZones.h"
#include "registers/ActiveParishioners.h"
#include "registers/PostalCodesNew.h"
#include "registers/Wards.h"
#include "report/ReportModel.h"
#include "report/ReportPreview.h"
#include "report/ReportProcess.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The frame: which menu entries a user's rights leave, the status zones, screens opening as
// independent windows, the setup reminder across starts and the help document.
class TestFrame : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rightHidesEntries_data();
    void rightHidesEntries();
    void userWithNoRights();
    void entriesOfMissingScreensAreDisabled();
    void supportEntryNeedsAnAddress();
    void zoneTexts_data();
    void zoneTexts();
    void statusZonesAndClock();
    void eachStartOpensAnotherWindow();
    void editMenuWorksOnTheFocusedEntry();
    void setupReminderAcrossStarts();
    void helpDocumentFailures();
    void windowsOpenReadableAndTileInsideTheFrame();

private:
    static QStringList visibleEntries(const QMenuBar* bar);
    // Writes yes or no through the member pointer of every right in UserRights::all(). Tests call
    // it before building a frame, because the frame reads these globals.
    static void grantAll(bool yes) {
        for (const UserRight& r : UserRights::all()) GLO.*r.global = yes ? UserRights::yes() : UserRights::no();
    }
    void reminderOff(bool off);
    // Opens a frame; returns how many setup notices came up, ticking their box when asked.
    int noticesOnOpening(bool tick);

    // Holds the folder of the INI file for the whole run; the folder is removed when the suite
    // object is destroyed.
    QTemporaryDir m_dir;
    // Lives for the whole suite because initTestCase gives the context a raw pointer to it.
    std::unique_ptr<IniManager> m_ini;
    // Recreated in init, so database writes such as the reminder flag never carry over from one
    // test to the next.
    std::unique_ptr<TestData> m_data;
};

void TestFrame::initTestCase() {
    m_ini = std::make_unique<IniManager>(m_dir.filePath(QStringLiteral("Vesperon.INI")));
    // The context receives only a borrowed pointer, so m_ini must outlive every test. The first
    // slot is passed as null.
    BASE::context().adopt(nullptr, m_ini.get());
}

void TestFrame::init() {
    m_data = std::make_unique<TestData>();
    // With the reminder on, opening a frame brings up the modal SetupDone notice (see
    // setupReminderAcrossStarts), which would block tests that only call opened().
    reminderOff(true);
    grantAll(true);
}

void TestFrame::cleanup() {
    m_data.reset();
    // Passes an invalid QDateTime to undo the fixed time that statusZonesAndClock sets.
    Clock::setNow(QDateTime());
}

void TestFrame::reminderOff(bool off) {
    Record dm(TableId::DM);
    // The DM record with KEY_MYCOUNT 2 holds the SetupReminderOff flag. It is fetched, changed and
    // written back, storing 1 for off and 0 for on.
    QVERIFY(m_data->db().fetch(DM::KEY_MYCOUNT, {qint64(2)}, dm).ok());
    dm.set(DM::SetupReminderOff, qint64(off ? 1 : 0));
    QVERIFY(m_data->db().update(dm).ok());
}

QStringList TestFrame::visibleEntries(const QMenuBar* bar) {
    QStringList out;
    // The walk goes through std::function so the lambda can call itself on submenus. A hidden
    // submenu is skipped together with all its children. For example, "&Events" holding "&Baptism"
    // yields "Events" and then "Events/Baptism": each parent comes before its children.
    std::function<void(const QList<QAction*>&, const QString&)> walk = [&](const QList<QAction*>& actions, const QString& prefix) {
        for (QAction* a : actions) {
            if (a->isSeparator() || !a->isVisible()) continue;
            const QString name = prefix + QString(a->text()).remove(QLatin1Char('&'));
            out << name;
            if (a->menu()) walk(a->menu()->actions(), name + QLatin1Char('/'));
        }
    };
    walk(bar->actions(), QString());
    return out;
}

void TestFrame::rightHidesEntries_data() {
    QTest::addColumn<QString>("field");       // the USE field whose right is "No"
    QTest::addColumn<QStringList>("hidden");  // what disappears (a submenu hides its entries with it)

    // The row name is the field name, so a failure report names the right that was switched off.
    auto row = [](const char* field, QStringList hidden) { QTest::newRow(field) << QString::fromLatin1(field) << hidden; };
    row("PARISHIONERS", {"Parishioners"});
    row("TASKS", {"ToDo"});
    row("BAPTISM", {"Events/Baptism"});
    row("CONFIRMATIONS", {"Events/Confirmation"});
    row("MARRIAGES", {"Events/Marriage"});
    row("SERMONS", {"Events/Sermons"});
    row("CONTACTS", {"Contacts"});
    row("LETTERS", {"Correspondence/Create Letters"});
    row("SETUP", {"Maintenance/Setup Basic Settings"});
    row("WARDS", {"Maintenance/Setup Wards"});
    // This single right removes two Maintenance entries.
    row("USERRIGHTS", {"Maintenance/Setup Users", "Maintenance/Deleted records\u2026"});
    row("BACKUP", {"Maintenance/Backup To Flash Drive"});
    row("PRINTPARISHIONERS", {"Reports/Parishioners"});
    row("PRINTTASKS", {"Reports/To Do Tasks"});
    row("PRINTBAPTISMS", {"Reports/Baptisms"});
    row("PRINTCONFIRMATIONS", {"Reports/Confirmations"});
    row("PRINTMARRIAGES", {"Reports/Marriages"});
    row("PRINTCONTACTS", {"Reports/Contacts"});
    row("PRINTFINANCIALS", {"Reports/Financial"});
    row("PRINTEMPLOYEES", {"Reports/Employees"});
    row("PRINTSALARIES", {"Reports/Salaries + Wages"});
    row("PRINTPLEDGES", {"Reports/Pledges"});
    row("ACTIVEASSETREGISTER", {"Accountant/Active Asset Register"});
    row("INACTIVEASSETREGISTER", {"Accountant/Inactive Asset Register"});
    row("PETTYCASH", {"Accountant/Petty Cash"});
    row("PRINTGENERALLEDGER", {"Accountant/Print General Ledger"});
    row("PRINTTRIALBALANCE", {"Accountant/Print Trial Balance"});
    // Applied elsewhere or by no screen: the frame shows everything.
    for (const char* f : {"BANKING", "EXPENSES", "INCOME", "STAFF", "BANKTRANSACTIONS", "BIRTHDAYS", "CHEQUES", "PLEDGES", "ALLRIGHTS"})
        row(f, {});
}

void TestFrame::rightHidesEntries() {
    QFETCH(QString, field);
    QFETCH(QStringList, hidden);
    QStringList everything;
    {
        MainFrame all;
        all.opened();
        everything = visibleEntries(all.menuBar());
    }
    bool found = false;
    // Every right whose field name matches is set to No. found makes a data row that names no
    // known field fail instead of passing with an empty difference.
    for (const UserRight& r : UserRights::all())
        if (r.field.def().name == field) {
            GLO.*r.global = UserRights::no();
            found = true;
        }
    QVERIFY(found);
    MainFrame frame;
    frame.opened();
    const QStringList visible = visibleEntries(frame.menuBar());
    QStringList gone;
    // Records only the outermost entries that vanished. Because everything lists each parent
    // before its children, an entry under a path already in gone is skipped. Hiding the
    // "Parishioners" menu therefore yields just "Parishioners", which matches the one-element
    // hidden lists.
    for (const QString& e : everything)
        if (!visible.contains(e) && !std::any_of(gone.begin(), gone.end(), [&](const QString& g) { return e.startsWith(g + QLatin1Char('/')); }))
            gone << e;
    QCOMPARE(gone, hidden);
}

void TestFrame::userWithNoRights() {
    grantAll(false);
    MainFrame frame;
    frame.opened();
    // Even with no rights, the top-level Events, Financial, Reports and Accountant menus stay
    // visible, though they may be empty.
    const QStringList expected = {
        "File", "File/Print Setup ...", "File/Exit",
        "Edit", "Edit/Cut", "Edit/Copy", "Edit/Paste",
        "Events",
        "Correspondence", "Correspondence/SA PostalCodes", "Correspondence/SA Telephone Codes",
        "Financial",
        "Maintenance", "Maintenance/Chart of Accounts", "Maintenance/Setup Families", "Maintenance/Restore From Flash Drive",
        "Window", "Window/Tile", "Window/Cascade", "Window/Arrange Icons",
        "Reports",
        "Accountant",
        "Help", "Help/About", "Help/Read Help File",
    };
    QCOMPARE(visibleEntries(frame.menuBar()), expected);

    grantAll(true);
    MainFrame full;
    full.opened();
    QStringList top;
    // The raw texts are kept with their ampersands, so this check covers the mnemonics as well as
    // the order of the top-level menus.
    for (QAction* a : full.menuBar()->actions()) top << QString(a->text());
    QCOMPARE(top, (QStringList{"&File", "&Edit", "&Parishioners", "&ToDo", "&Events", "&Contacts", "&Correspondence", "&Financial",
                               "&Maintenance", "&Window", "&Reports", "&Accountant", "&Help"}));
}

// opened() is not called here: only whether each entry is enabled is checked, at construction.
void TestFrame::entriesOfMissingScreensAreDisabled() {
    MainFrame frame;
    int commands = 0;
    std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& actions) {
        for (QAction* a : actions) {
            if (a->menu()) walk(a->menu()->actions());
            else if (!a->isSeparator()) {
                ++commands;
                // The frame handles these commands itself. Every other command must be enabled
                // exactly when Procedures::exists reports its object name.
                const bool frameCommand = QStringList{"PrintSetup", "Exit", "Cut", "Copy", "Paste", "Tile", "Cascade", "ArrangeIcons", "About", "ReadHelpFile"}.contains(a->objectName());
                QCOMPARE(a->isEnabled(), frameCommand || Procedures::exists(a->objectName()));
            }
        }
    };
    walk(frame.menuBar()->actions());
    // Guards against a walk that finds nothing and so checks nothing.
    QVERIFY(commands > 60);   // every entry of the menu was looked at
    QVERIFY(frame.action(QStringLiteral("ChangePassword"))->isEnabled());
}

// "Email Support" writes to the supplier's address, a setting with no default: without one the
// entry would open a window addressed to no one.
void TestFrame::supportEntryNeedsAnAddress() {
    // Runs once with no address and once with one. Each pass builds a fresh frame so the INI value
    // is read again.
    for (const QString& address : {QString(), QStringLiteral("help@vesperon-support.example")}) {
        m_ini->update(QStringLiteral("Mail"), QStringLiteral("SupportAddress"), address);
        MainFrame frame;
        frame.opened();
        QCOMPARE(visibleEntries(frame.menuBar()).contains(QStringLiteral("Help/Email Support")), !address.isEmpty());
        QCOMPARE(frame.action(QStringLiteral("EmailDeveloper2"))->isEnabled(), !address.isEmpty());   // a hidden entry is off too
    }
    // Clears the setting again so that later tests build frames without the support entry.
    m_ini->update(QStringLiteral("Mail"), QStringLiteral("SupportAddress"), QString());
}

void TestFrame::zoneTexts_data() {
    QTest::addColumn<Date>("date");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("zone3");
    QTest::addColumn<QString>("zone4");
    QTest::newRow("Wednesday afternoon") << Date::fromYmd(2026, 12, 9) << QTime(13, 5, 9) << "Wednesday, December 9, 2026" << "1:05:09 PM";
    QTest::newRow("Sunday midnight") << Date::fromYmd(2025, 6, 1) << QTime(0, 0, 0) << "Sunday, June 1, 2025" << "12:00:00 AM";
    QTest::newRow("Saturday noon") << Date::fromYmd(2024, 2, 24) << QTime(12, 0, 59) << "Saturday, February 24, 2024" << "12:00:59 PM";
    QTest::newRow("Thursday morning") << Date::fromYmd(2027, 9, 30) << QTime(9, 30, 0) << "Thursday, September 30, 2027" << "9:30:00 AM";
}

void TestFrame::zoneTexts() {
    QFETCH(Date, date);
    QFETCH(QTime, time);
    QFETCH(QString, zone3);
    QFETCH(QString, zone4);
    QCOMPARE(StatusZones::date(date), zone3);
    // StatusZones::time takes hundredths of a second since midnight. For 13:05:09 that is 47109000
    // ms / 10 = 4710900, plus 1 gives 4710901, which must still read "1:05:09 PM". For midnight it
    // is 0 + 1 = 1, which reads "12:00:00 AM".
    QCOMPARE(StatusZones::time(qint64(time.msecsSinceStartOfDay() / 10) + 1), zone4);
}

void TestFrame::statusZonesAndClock() {
    // Sets the login name that zone 1 quotes.
    GLO_SET(INNAME, QStringLiteral("tolvan"));
    const QDateTime t(QDate(2026, 12, 9), QTime(13, 5, 9));
    Clock::setNow(t);
    MainFrame frame;
    frame.show();
    frame.opened();
    // Zone 1 starts with 64 spaces of padding before the text.
    QCOMPARE(frame.zone(1)->text(), QString(64, QLatin1Char(' ')) + QStringLiteral("Parish administration by the Vesperon developers  -  tolvan is logged in"));
    QCOMPARE(frame.zone(2)->text(), QStringLiteral("        Version 01"));
    QCOMPARE(frame.zone(3)->text(), QStringLiteral("Wednesday, December 9, 2026"));
    QCOMPARE(frame.zone(4)->text(), QStringLiteral("1:05:09 PM"));
    // The clock goes on by itself.
    Clock::setNow(t.addSecs(1));
    // Waits up to 2.5 s for the frame's own timer to read the moved clock. Nothing in the test
    // prompts the update.
    QTRY_COMPARE_WITH_TIMEOUT(frame.zone(4)->text(), QStringLiteral("1:05:10 PM"), 2500);
    // Moving past midnight checks that the date zone updates too, not only the time zone.
    Clock::setNow(QDateTime(QDate(2026, 12, 10), QTime(0, 0, 1)));
    QTRY_COMPARE_WITH_TIMEOUT(frame.zone(3)->text(), QStringLiteral("Thursday, December 10, 2026"), 2500);
}

void TestFrame::eachStartOpensAnotherWindow() {
    MainFrame frame;
    frame.show();
    frame.opened();
    // Each trigger of this entry opens a new System Administrator screen. Two triggers give two
    // subwindows with distinct widgets rather than one reused window.
    QAction* users = frame.action(QStringLiteral("ChangePassword"));
    users->trigger();
    users->trigger();
    const QList<QMdiSubWindow*> subs = frame.area()->subWindowList();
    QCOMPARE(subs.size(), 2);
    QVERIFY(subs[0]->widget() != subs[1]->widget());
    QCOMPARE(subs[0]->widget()->windowTitle(), QStringLiteral("System Administrator"));
    // A screen that closes itself takes its place in the frame with it.
    auto* cancel = subs[0]->widget()->findChild<QPushButton*>();
    QVERIFY(cancel);
    QTest::keyClick(subs[0]->widget(), Qt::Key_Escape);
    // QTRY is used because the subwindow is removed during later event processing, not during the
    // key click.
    QTRY_COMPARE(frame.area()->subWindowList().size(), 1);
    // Closing the frame closes what is open in it.
    QVERIFY(frame.close());
    QCOMPARE(frame.area()->subWindowList().size(), 0);
}

void TestFrame::editMenuWorksOnTheFocusedEntry() {
    MainFrame frame;
    frame.show();
    frame.opened();
    // Waiting for activation lets keyboard focus move into the frame's subwindow.
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    auto* screen = new QWidget;
    auto* entry = new QLineEdit(QStringLiteral("Nkosi"), screen);
    // Procedures::show places the bare widget in the frame as a subwindow, as a screen would be
    // placed.
    Procedures::show(screen);
    entry->setFocus();
    // Focus changes arrive through events, so the test polls until the line edit has focus.
    QTRY_COMPARE(QApplication::focusWidget(), entry);
    entry->selectAll();
    // Cut, Copy and Paste act on the focused widget's selection through the system clipboard.
    frame.runFrameCommand(QStringLiteral("Cut"));
    QCOMPARE(entry->text(), QString());
    frame.runFrameCommand(QStringLiteral("Paste"));
    QCOMPARE(entry->text(), QStringLiteral("Nkosi"));
    entry->selectAll();
    frame.runFrameCommand(QStringLiteral("Copy"));
    // Moves the cursor to the end without selecting, so the paste appends and doubles the text.
    entry->end(false);
    frame.runFrameCommand(QStringLiteral("Paste"));
    QCOMPARE(entry->text(), QStringLiteral("NkosiNkosi"));
}

int TestFrame::noticesOnOpening(bool tick) {
    int seen = 0;
    // Polls every 20 ms for an active modal SetupDone notice. The timer still fires while the
    // notice runs its own loop inside opened().
    QTimer watcher;
    watcher.setInterval(20);
    connect(&watcher, &QTimer::timeout, this, [&] {
        auto* notice = qobject_cast<SetupDone*>(QApplication::activeModalWidget());
        if (!notice) return;
        ++seen;
        // Clicks 4 px from the left edge, at mid-height, so the click lands on the check box
        // indicator and not on its label text.
        if (tick) QTest::mouseClick(notice->doNotShow(), Qt::LeftButton, {}, QPoint(4, notice->doNotShow()->height() / 2));
        QTest::mouseClick(notice->closeButton(), Qt::LeftButton);
    });
    watcher.start();
    MainFrame frame;
    frame.show();
    frame.opened();
    // Lets the watcher tick a few more times after opened() returns, so a notice raised late is
    // still counted.
    QTest::qWait(100);
    return seen;
}

void TestFrame::setupReminderAcrossStarts() {
    // Turns the reminder on, so that only the notice's own tick can turn it off again.
    reminderOff(false);
    QCOMPARE(noticesOnOpening(false), 1);   // closed without the tick ...
    QCOMPARE(noticesOnOpening(true), 1);    // ... so it shows again; now ticked ...
    QCOMPARE(noticesOnOpening(false), 0);   // ... and it stays away
    // The tick must have been stored in the DM record as 1, not just remembered by the frame.
    Record dm(TableId::DM);
    QVERIFY(m_data->db().fetch(DM::KEY_MYCOUNT, {qint64(2)}, dm).ok());
    QCOMPARE(dm.get(DM::SetupReminderOff), qint64(1));
}

void TestFrame::helpDocumentFailures() {
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    // With an empty folder as the current directory, the bare help file name resolves to nothing
    // there.
    QVERIFY(QDir::setCurrent(dir.path()));
    // A desktop that knows no program for any document type.
    for (const char* v : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"}) qputenv(v, dir.path().toLocal8Bit());
    qunsetenv("XDG_CURRENT_DESKTOP");

    MessageRecorder messages;
    // openOrReport returns false and reports exactly one message: the text, a newline and the name
    // as given.
    QVERIFY(!DocumentOpener::openOrReport(nullptr, QStringLiteral("Vesperon.Pdf")));
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("File not found\nVesperon.Pdf")});

#ifndef Q_OS_WIN
    // Not in the current folder: the manual the build put beside the program is the one opened.
    // (Which program opens a PDF on Windows is that machine's own setting, not the test's.)
    MainFrame frame;
    messages.clear();
    frame.runFrameCommand(QStringLiteral("ReadHelpFile"));
    // When the file is not in the current folder, the full path beside the test executable is the
    // one opened and quoted in the message.
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Vesperon.Pdf"));
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("No program associated with this file\n") + beside});

    // A minimal PDF in the current folder is used in preference to the one beside the program.
    // That is why the message then quotes the bare relative name.
    QFile pdf(dir.filePath(QStringLiteral("Vesperon.Pdf")));
    QVERIFY(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4\n%%EOF\n");
    pdf.close();
    messages.clear();
    frame.runFrameCommand(QStringLiteral("ReadHelpFile"));
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("No program associated with this file\nVesperon.Pdf")});
#endif

    // Codes outside the table show nothing; the table's texts stand as the system has them.
    QCOMPARE(DocumentOpener::message(7), QString());
    QCOMPARE(DocumentOpener::message(11), QStringLiteral("Invalid program file.  Non Windows or corrupt .exe file"));
    // Restores the working directory so that later tests resolve relative paths as before.
    QVERIFY(QDir::setCurrent(before));
}

void TestFrame::windowsOpenReadableAndTileInsideTheFrame() {
    MainFrame frame;
    frame.resize(1600, 1000);
    frame.show();
    frame.opened();
    // Subwindows are children of the area's viewport, so their geometry can be compared with this
    // rectangle directly.
    const QRect room = frame.area()->viewport()->rect();
    // A widget shown through Procedures::show is wrapped in a QMdiSubWindow, which becomes its
    // parent.
    auto subOf = [&](QWidget* w) { return qobject_cast<QMdiSubWindow*>(w->parentWidget()); };

    // A list never opened before shows a good page of rows, and all of its columns.
    auto* people = new ActiveParishioners;
    Procedures::show(people);
    // capacity() is the number of rows the list can show. On failure the actual count is printed.
    QVERIFY2(people->list()->capacity() >= 15, qPrintable(QString::number(people->list()->capacity())));
    QVERIFY(room.contains(subOf(people)->geometry()));

    // A size kept from a squeezed window comes back usable.
    m_ini->update(QStringLiteral("Wards"), QStringLiteral("Width"), QStringLiteral("120"));
    m_ini->update(QStringLiteral("Wards"), QStringLiteral("Height"), QStringLiteral("60"));
    auto* wards = new Wards;
    Procedures::show(wards);
    QVERIFY2(wards->height() >= wards->minimumSizeHint().height() && wards->width() >= wards->minimumSizeHint().width(),
             qPrintable(QStringLiteral("%1x%2").arg(wards->width()).arg(wards->height())));

    // So does a preview kept as a sliver: most of the frame, the page fitted to its width.
    m_ini->update(QStringLiteral("ReportPreview"), QStringLiteral("Width"), QStringLiteral("800"));
    m_ini->update(QStringLiteral("ReportPreview"), QStringLiteral("Height"), QStringLiteral("116"));
    // A one-header report on the WARDS table gives the preview a real page to show.
    Report::ReportDefinition list;
    list.name = QStringLiteral("FrameTest");
    list.table = TableId::WARDS;
    list.layout.pageHeader.setHeight(150);
    list.layout.pageHeader.text(0, 0, 2000, QStringLiteral("Wards"));
    Report::PageCollector pages;
    QVERIFY(Report::ReportProcess::run(list, m_data->db(), pages).ok());
    auto* preview = new Report::ReportPreview(pages.info(), pages.pages(), Report::Target::Printer, QString());
    Procedures::show(preview);
    const QRect shown = subOf(preview)->geometry();
    // Both sides must be at least three quarters of the viewport. For a 1600x1000 frame that is
    // roughly 1200 by 750, less the frame's own bars.
    QVERIFY2(shown.width() >= room.width() * 3 / 4 && shown.height() >= room.height() * 3 / 4,
             qPrintable(QStringLiteral("%1x%2").arg(shown.width()).arg(shown.height())));
    QVERIFY(room.contains(shown));
    QCOMPARE(preview->view()->zoomMode(), QPrintPreviewWidget::FitToWidth);

    // Tile in a frame too small for every window's minimum: each stays inside the frame.
    Procedures::show(new PostalCodesNew);
    frame.resize(1000, 700);
    // Lets the resize reach the MDI area before its viewport rectangle is read.
    QApplication::processEvents();
    const QRect smaller = frame.area()->viewport()->rect();
    frame.runFrameCommand(QStringLiteral("Tile"));
    const QList<QMdiSubWindow*> subs = frame.area()->subWindowList();
    QCOMPARE(subs.size(), 4);
    for (QMdiSubWindow* sub : subs)
        QVERIFY2(smaller.contains(sub->geometry()), qPrintable(sub->widget()->windowTitle()));
}

// Generates main with a QApplication, which the widget tests need.
QTEST_MAIN(TestFrame)
#include "tst_frame.moc"
