#include "Globals.h"
#include "Messages.h"
#include "Procedures.h"
#include "TestData.h"
#include "registers/Corvane.h"
#include "ui/DateRangeWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

// The date-range window every by-date-range list opens with.
class TestDateRange : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void checks_data();
    void checks();
    void opensEmptyAfterAnEarlierRange();
    void cancelStartsNothing();
    void closesWhenAnotherWindowTakesTheFocus();
    void staysOpenWhileItsOwnMessageIsShown();
    void registerWindowsStartTheirReports_data();
    void registerWindowsStartTheirReports();

private:
    QStringList m_started;   // "report start..end" of each report the window started
};

namespace {
const QString kReport = QStringLiteral("TestRangeReport");

DateRangeWindow* openWindow(const QString& report = kReport) {
    auto* w = new DateRangeWindow(QStringLiteral("GetTestDR"), report);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w)) qWarning("date range window did not become active");
    return w;
}
}  // namespace

void TestDateRange::initTestCase() {
    QDir::setCurrent(QDir::tempPath());
    Corvane::INIT(nullptr, nullptr);
    Procedures::add(kReport, [this](const Procedures::Args&) {
        m_started << QStringLiteral("%1 %2..%3").arg(kReport).arg(GLO.StartDate.serial()).arg(GLO.EndDate.serial());
    });
}

void TestDateRange::checks_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("caption");     // empty: accepted
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("focused");

    QTest::newRow("both empty: start first") << "" << "" << "Start Date Invalid" << "You have to enter a Start Date!" << "StartDate";
    QTest::newRow("no start") << "" << "2024/01/31" << "Start Date Invalid" << "You have to enter a Start Date!" << "StartDate";
    QTest::newRow("start not a date") << "2024/02/30" << "2024/03/01" << "Start Date Invalid" << "You have to enter a Start Date!" << "StartDate";
    QTest::newRow("no end") << "2024/01/01" << "" << "End Date Invalid" << "You have to enter an End Date!" << "EndDate";
    QTest::newRow("end before start") << "2024/02/01" << "2024/01/31" << "Date Range Invalid" << "The Start Date cannot be > than the End Date!" << "StartDate";
    QTest::newRow("same day accepted") << "2024/02/29" << "2024/02/29" << "" << "" << "";
    QTest::newRow("a year, typed without slashes") << "20240101" << "20241231" << "" << "" << "";
}

void TestDateRange::checks() {
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(QString, focused);

    MessageRecorder messages;
    m_started.clear();
    QPointer<DateRangeWindow> w = openWindow();
    QTest::keyClicks(w->startEdit(), start);
    QTest::keyClick(w->startEdit(), Qt::Key_Tab);
    QTest::keyClicks(w->endEdit(), end);
    QTest::keyClick(w->endEdit(), Qt::Key_Return);

    if (caption.isEmpty()) {
        QVERIFY(messages.shown().isEmpty());
        QTRY_VERIFY(w.isNull());
        const auto s = Date::fromQDate(QDate::fromString(start.contains('/') ? start : start.left(4) + "/" + start.mid(4, 2) + "/" + start.mid(6), "yyyy/MM/dd"));
        const auto e = Date::fromQDate(QDate::fromString(end.contains('/') ? end : end.left(4) + "/" + end.mid(4, 2) + "/" + end.mid(6), "yyyy/MM/dd"));
        QCOMPARE(m_started, QStringList{QStringLiteral("%1 %2..%3").arg(kReport).arg(s.serial()).arg(e.serial())});
        return;
    }
    QCOMPARE(messages.shown().size(), 1);
    QCOMPARE(messages.lastCaption(), caption);
    QCOMPARE(messages.lastText(), text);
    QVERIFY(m_started.isEmpty());
    QVERIFY(!w.isNull() && w->isVisible());
    QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focused);
    delete w;
}

void TestDateRange::opensEmptyAfterAnEarlierRange() {
    MessageRecorder messages;
    GLO.StartDate = Date::fromYmd(2020, 1, 1);
    GLO.EndDate = Date::fromYmd(2020, 12, 31);
    QPointer<DateRangeWindow> w = openWindow();
    QVERIFY(w->startEdit()->text().isEmpty());
    QVERIFY(w->endEdit()->text().isEmpty());
    QVERIFY(GLO.StartDate.isNull());
    QVERIFY(GLO.EndDate.isNull());
    QCOMPARE(w->windowTitle(), QStringLiteral("Date Range Window"));
    delete w;
}

void TestDateRange::cancelStartsNothing() {
    MessageRecorder messages;
    m_started.clear();
    QPointer<DateRangeWindow> w = openWindow();
    QTest::keyClicks(w->startEdit(), "2024/01/01");
    QTest::mouseClick(w->findChild<QPushButton*>("Cancel"), Qt::LeftButton);
    QTRY_VERIFY(w.isNull());
    QVERIFY(m_started.isEmpty());
    QVERIFY(messages.shown().isEmpty());
}

void TestDateRange::closesWhenAnotherWindowTakesTheFocus() {
    QPointer<DateRangeWindow> w = openWindow();
    QCOMPARE(QApplication::focusWidget(), w->startEdit());
    QLineEdit other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    other.setFocus();
    QTRY_VERIFY(w.isNull());
}

void TestDateRange::staysOpenWhileItsOwnMessageIsShown() {
    // A real message box takes the focus; the window must survive it and get the focus back.
    QPointer<DateRangeWindow> w = openWindow();
    QLineEdit* box = nullptr;
    Messages::setHandler([&](const Messages::Shown&) {
        QLineEdit stand;   // stands in for the message box taking the focus
        box = &stand;
        stand.show();
        stand.activateWindow();
        (void)QTest::qWaitForWindowActive(&stand);
        stand.setFocus();
        QApplication::processEvents();
        return Messages::Ok;
    });
    QTest::keyClick(w->endEdit(), Qt::Key_Return);
    Messages::setHandler({});
    QVERIFY(box);
    QVERIFY(!w.isNull());
    delete w;
}

void TestDateRange::registerWindowsStartTheirReports_data() {
    QTest::addColumn<QString>("procedure");
    QTest::newRow("baptisms") << "GetBapDR";
    QTest::newRow("confirmations") << "GetConfDR";
    QTest::newRow("marriages") << "GetdateRangeForMarriages";
    QTest::newRow("marriages, second window") << "GetMarDR";
}

void TestDateRange::registerWindowsStartTheirReports() {
    QFETCH(QString, procedure);
    QVERIFY(Procedures::start(procedure));
    DateRangeWindow* w = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<DateRangeWindow*>(top); d && d->procedure() == procedure) w = d;
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Date Range Window"));
    delete w;
}

QTEST_MAIN(TestDateRange)
#include "tst_date_range.moc"
