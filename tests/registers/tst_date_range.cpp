/*
 * Drives DateRangeWindow with key and mouse clicks and checks the messages it shows, where the
 * focus goes and which report it starts. initTestCase runs first: it moves into a temporary
 * folder, calls Corvane::INIT and replaces four report procedures with recorders, so a started
 * report adds an entry to m_started instead of running. Messages are caught by MessageRecorder or
 * a Messages handler, and the dialogs a window opens are answered through Gui::whenShown handlers
 * set before the action that opens them.
 */
#include "core/Globals.h"
#include "Gui.h"
#include "core/Messages.h"
#include "core/Procedures.h"
#include "TestData.h"
#include "registers/Corvane.h"
#include "ui/CalendarDialog.h"
#include "ui/DateRangeWindow.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

// The date-range window every by-date-range list opens with.
class TestDateRange : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void checks_data();
    void checks();
    void opensEmptyAfterAnEarlierRange();
    void cancelStartsNothing();
    void calendarFillsTheDate();
    void closesWhenAnotherWindowTakesTheFocus();
    void staysOpenWhileItsOwnMessageIsShown();
    void registerWindowsStartTheirReports_data();
    void registerWindowsStartTheirReports();

private:
    // Temporary working folder for the whole run; it lives as long as the test object.
    QTemporaryDir m_cwd;
    QStringList m_started;   // "report start..end" of each report the window started
};

namespace {
// The report the test window starts; its recorder is installed in initTestCase.
const QString kReport = QStringLiteral("TestRangeReport");

// Shows a window for GetTestDR, checks that it became active and puts the focus in the start
// field; the caller owns the window, here through unique_ptr.
DateRangeWindow* openWindow() {
    auto* w = new DateRangeWindow(QStringLiteral("GetTestDR"), kReport);
    if (!Gui::showActive(w)) qWarning("date range window did not become active");
    w->startEdit()->setFocus();
    return w;
}

// Dates are written as serial numbers, so two entries are equal only for the same report and the
// same two days.
QString range(const QString& report, Date s, Date e) { return QStringLiteral("%1 %2..%3").arg(report).arg(s.serial()).arg(e.serial()); }
}  // namespace

void TestDateRange::initTestCase() {
    QDir::setCurrent(m_cwd.path());
    Corvane::INIT(nullptr, nullptr);
    for (const char* report : {"TestRangeReport", "PrintBaptismsByDateRange", "PrintConfByDateRange", "PrintMarriagesByDateRange"}) {
        const QString name = QString::fromLatin1(report);
        // The recorder reads GLO.StartDate and GLO.EndDate when the procedure starts, so each
        // entry holds the range the window left in them.
        Procedures::replace(name, [this, name](const Procedures::Args&) { m_started << range(name, GLO.StartDate, GLO.EndDate); });
    }
}

void TestDateRange::checks_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("shownStart");   // the start as it reads once the user has left it
    QTest::addColumn<QString>("caption");     // empty: accepted
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<Date>("from");
    QTest::addColumn<Date>("to");

    // With both fields empty only the start is reported, and every start problem, including end
    // before start, puts the focus back in StartDate.
    QTest::newRow("both empty: start first") << "" << "" << "" << "Start Date Invalid" << "You have to enter a Start Date!" << "StartDate" << Date() << Date();
    QTest::newRow("no start") << "" << "2024/01/31" << "" << "Start Date Invalid" << "You have to enter a Start Date!" << "StartDate" << Date() << Date();
    // 30 February is refused as a start and stays as typed after Tab.
    QTest::newRow("start not a date") << "2024/02/30" << "2024/03/01" << "2024/02/30" << "Start Date Invalid" << "You have to enter a Start Date!" << "StartDate" << Date() << Date();
    QTest::newRow("no end") << "2024/01/01" << "" << "2024/01/01" << "End Date Invalid" << "You have to enter an End Date!" << "EndDate" << Date() << Date();
    QTest::newRow("end before start") << "2024/02/01" << "2024/01/31" << "2024/02/01" << "Date Range Invalid" << "The Start Date cannot be > than the End Date!"
                                      << "StartDate" << Date() << Date();
    QTest::newRow("same day accepted") << "2024/02/29" << "2024/02/29" << "2024/02/29" << "" << "" << "" << Date::fromYmd(2024, 2, 29) << Date::fromYmd(2024, 2, 29);
    // Typed without slashes, the start reads 2024/01/01 once Tab has left the field.
    QTest::newRow("a year, typed without slashes") << "20240101" << "20241231" << "2024/01/01" << "" << "" << "" << Date::fromYmd(2024, 1, 1) << Date::fromYmd(2024, 12, 31);
}

void TestDateRange::checks() {
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, shownStart);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(QString, focused);
    QFETCH(Date, from);
    QFETCH(Date, to);

    MessageRecorder messages;
    m_started.clear();
    std::unique_ptr<DateRangeWindow> w(openWindow());
    QTest::keyClicks(w->startEdit(), start);
    // Tab leaves the start field so shownStart can check the text it is left with.
    QTest::keyClick(w->startEdit(), Qt::Key_Tab);
    QCOMPARE(w->startEdit()->text(), shownStart);
    QTest::keyClicks(w->endEdit(), end);
    // Return in the end field runs the checks.
    QTest::keyClick(w->endEdit(), Qt::Key_Return);

    // Accepted: no message, the window hidden with result Accepted, and the report started once
    // with the typed range.
    if (caption.isEmpty()) {
        QVERIFY(messages.shown().isEmpty());
        QVERIFY(!w->isVisible());
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(m_started, QStringList{range(kReport, from, to)});
        return;
    }
    // Refused: one message, nothing started, the window still open and the focus in the field
    // named by focused.
    QCOMPARE(messages.shown().size(), 1);
    QCOMPARE(messages.lastCaption(), caption);
    QCOMPARE(messages.lastText(), text);
    QVERIFY(m_started.isEmpty());
    QVERIFY(w->isVisible());
    QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focused);
}

void TestDateRange::opensEmptyAfterAnEarlierRange() {
    GLO.StartDate = Date::fromYmd(2020, 1, 1);
    GLO.EndDate = Date::fromYmd(2020, 12, 31);
    std::unique_ptr<DateRangeWindow> w(openWindow());
    QVERIFY(w->startEdit()->text().isEmpty());
    QVERIFY(w->endEdit()->text().isEmpty());
    // Opening clears the global range as well as both fields.
    QVERIFY(GLO.StartDate.isNull());
    QVERIFY(GLO.EndDate.isNull());
    QCOMPARE(w->windowTitle(), QStringLiteral("Date Range Window"));
}

void TestDateRange::cancelStartsNothing() {
    MessageRecorder messages;
    m_started.clear();
    std::unique_ptr<DateRangeWindow> w(openWindow());
    QTest::keyClicks(w->startEdit(), "2024/01/01");
    // Cancel closes the window with no message and no report, even with a start typed.
    QTest::mouseClick(w->findChild<QPushButton*>("Cancel"), Qt::LeftButton);
    QVERIFY(!w->isVisible());
    QVERIFY(m_started.isEmpty());
    QVERIFY(messages.shown().isEmpty());
}

void TestDateRange::calendarFillsTheDate() {
    std::unique_ptr<DateRangeWindow> w(openWindow());
    QTest::keyClicks(w->endEdit(), "2024/05/20");
    // Set before the click that opens the calendar; it checks that the calendar starts on the
    // field's date, then picks 27 May.
    Gui::whenShown<CalendarDialog>([](CalendarDialog* c) {
        QCOMPARE(c->windowTitle(), QStringLiteral("Select a Date"));
        QCOMPARE(c->calendar()->selectedDate(), QDate(2024, 5, 20));   // starts on the field's date
        c->calendar()->setSelectedDate(QDate(2024, 5, 27));
        c->accept();
    });
    QTest::mouseClick(w->findChild<QToolButton*>("EndDateCalendar"), Qt::LeftButton);
    QCOMPARE(w->endEdit()->text(), QStringLiteral("2024/05/27"));
    // Picking a date fills the field but leaves the range window open.
    QVERIFY(w->isVisible());
}

void TestDateRange::closesWhenAnotherWindowTakesTheFocus() {
    std::unique_ptr<DateRangeWindow> w(openWindow());
    QWidget other;
    QVERIFY(Gui::showActive(&other));
    // The close that follows another window's activation is awaited with QTRY_VERIFY and counts as
    // Rejected.
    QTRY_VERIFY(!w->isVisible());
    QCOMPARE(w->result(), int(QDialog::Rejected));
}

void TestDateRange::staysOpenWhileItsOwnMessageIsShown() {
    // A real message box takes the focus; the window must survive it.
    std::unique_ptr<DateRangeWindow> w(openWindow());
    bool shown = false;
    // The handler shows a real dialog over the active window, so the range window loses the focus
    // while its own message is up.
    Messages::setHandler([&](const Messages::Shown&) {
        QDialog box(QApplication::activeWindow());
        shown = Gui::showActive(&box);
        QTest::qWait(20);
        return Messages::Ok;
    });
    // Return with both fields empty raises the start-date message, which reaches the handler
    // above.
    QTest::keyClick(w->endEdit(), Qt::Key_Return);
    // Cleared before the checks, since the handler captures locals of this test by reference.
    Messages::setHandler({});
    QVERIFY(shown);
    // Waits again so that a close caused by the focus change would already have happened.
    QTest::qWait(20);
    QVERIFY(w->isVisible());
}

void TestDateRange::registerWindowsStartTheirReports_data() {
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QString>("report");
    QTest::newRow("baptisms") << "GetBapDR" << "PrintBaptismsByDateRange";
    QTest::newRow("confirmations") << "GetConfDR" << "PrintConfByDateRange";
    QTest::newRow("marriages") << "GetdateRangeForMarriages" << "PrintMarriagesByDateRange";
    // Two procedures both start the marriages report.
    QTest::newRow("marriages, second window") << "GetMarDR" << "PrintMarriagesByDateRange";
}

void TestDateRange::registerWindowsStartTheirReports() {
    QFETCH(QString, procedure);
    QFETCH(QString, report);
    MessageRecorder messages;
    m_started.clear();
    Gui::whenShown<DateRangeWindow>([](DateRangeWindow* w) {
        QTest::keyClicks(w->startEdit(), "2023/12/01");
        QTest::keyClicks(w->endEdit(), "2023/12/24");
        w->accept();
    });
    // The handler fills and accepts the window the procedure opens, so exactly one report entry is
    // expected.
    QVERIFY(Procedures::start(procedure));
    QCOMPARE(m_started, QStringList{range(report, Date::fromYmd(2023, 12, 1), Date::fromYmd(2023, 12, 24))});
}

QTEST_MAIN(TestDateRange)
#include "tst_date_range.moc"
