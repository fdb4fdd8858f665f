/*
 * Drives a report run and its preview window the way a user meets them, and checks two things:
 * whether the output choice is offered when a report has no records, and how the preview sizes
 * itself and labels its page. Both tests print the small ward listing that wardList builds, over a
 * fresh TestData database. The first test watches for the output dialog from a polling timer and
 * rejects it, so the run ends without output. The second test stores a very low preview height in
 * the ini store first, then reads back what closing the preview saved. initTestCase moves the
 * working directory into a temporary folder before any test runs.
 */
#include "Gui.h"
#include "TestData.h"
#include "core/Base.h"
#include "core/IniManager.h"
#include "core/Messages.h"
#include "report/OutputTargetDialog.h"
#include "report/ReportModel.h"
#include "report/ReportPreview.h"
#include "report/ReportProcess.h"
#include "report/ReportRun.h"
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Report;

// The windows of a report run as a user meets them: whether the output is asked for at all,
// and the preview's size and page line.
class TestReportWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void nothingToPrintIsSaidFirst_data();
    void nothingToPrintIsSaidFirst();
    void previewOpensReadable();

private:
    static ReportDefinition wardList(bool printWhenEmpty);
    // Lives as long as the test object, so the directory made current in initTestCase exists until
    // the last test has finished; QTemporaryDir deletes it when destroyed.
    QTemporaryDir m_cwd;
};

// Runs once before the tests, so anything the report code writes under a relative path lands in
// the temporary folder and not in the build tree.
void TestReportWindows::initTestCase() { QDir::setCurrent(m_cwd.path()); }

// The smallest listing that still has a page header and a detail band: both bands are 150 high,
// and the detail prints the ward description with the @s25 picture. Only printWhenEmpty differs
// between callers; with it set, an empty table still gives a page.
ReportDefinition TestReportWindows::wardList(bool printWhenEmpty) {
    ReportDefinition s;
    s.name = QStringLiteral("WardListTest");
    s.table = TableId::WARDS;
    s.key = WAR::KEYNUMBER;
    s.layout.printWhenEmpty = printWhenEmpty;
    s.layout.pageHeader.setHeight(150);
    s.layout.pageHeader.text(0, 0, 2000, QStringLiteral("Wards"));
    Band d(150);
    d.field(0, 0, 2000, WAR::DESCRIPTION, QStringLiteral("@s25"));
    s.layout.detail.push_back(std::move(d));
    return s;
}

// With no wards and printWhenEmpty off, the message comes and no dialog does; printWhenEmpty on,
// or one inserted ward, turns it round.
void TestReportWindows::nothingToPrintIsSaidFirst_data() {
    QTest::addColumn<bool>("printWhenEmpty");
    QTest::addColumn<int>("wards");
    QTest::addColumn<bool>("nothing");
    QTest::newRow("no records, nothing printed when empty") << false << 0 << true;
    QTest::newRow("no records, the page prints anyway") << true << 0 << false;
    QTest::newRow("a record") << false << 1 << false;
}

void TestReportWindows::nothingToPrintIsSaidFirst() {
    QFETCH(bool, printWhenEmpty);
    QFETCH(int, wards);
    QFETCH(bool, nothing);
    TestData data;
    // For wards = 0 the body never runs and the table stays empty, which is the case the message
    // is for.
    for (int i = 1; i <= wards; ++i) {
        Record w(TableId::WARDS);
        w.set(WAR::NUMBER, i);
        w.set(WAR::DESCRIPTION, QStringLiteral("Ward %1").arg(i));
        QVERIFY(data.db().insert(w).ok());
    }
    // Made before the run starts so it records every message shown while the run is going.
    MessageRecorder messages;
    // The target choice is turned down as soon as it shows: the run then ends without output.
    bool asked = false;
    // Polls every 10 ms because the run goes on from the event loop after start(), so the moment
    // the dialog shows is not known in advance.
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        if (auto* d = Gui::visible<OutputTargetDialog>()) {
            asked = true;
            d->reject();
        }
    });
    watch.start(10);
    auto* run = new ReportRun(wardList(printWhenEmpty));
    // The spy is attached before start(), so an ended signal emitted early is still counted.
    QSignalSpy ended(run, &ReportRun::ended);
    run->start();
    // QTRY_COMPARE spins the event loop, which lets both the run and the watch timer progress,
    // until ended has fired once or the macro's timeout runs out.
    QTRY_COMPARE(ended.count(), 1);
    // The output choice is offered exactly when there is something to print, so asked must be the
    // opposite of nothing in all three rows.
    QCOMPARE(asked, !nothing);
    QCOMPARE(messages.texts().contains(QStringLiteral("There is nothing to print.")), nothing);
}

void TestReportWindows::previewOpensReadable() {
    TestData data;
    PageCollector pages;
    // Laid out into memory first; with printWhenEmpty set and no wards, the listing still yields
    // exactly one page for the preview to show.
    QVERIFY(ReportProcess::run(wardList(true), data.db(), pages).ok());
    QCOMPARE(pages.pages().size(), size_t(1));
    // A preview once left a sliver: its size is kept, and must not come back as a sliver.
    IniManager& ini = BASE::context().ini();
    ini.update(QStringLiteral("ReportPreview"), QStringLiteral("Width"), QStringLiteral("800"));
    // A height of 116 over a width of 800 is the sliver that the preview must not restore as it
    // stands.
    ini.update(QStringLiteral("ReportPreview"), QStringLiteral("Height"), QStringLiteral("116"));
    ReportPreview preview(pages.info(), pages.pages(), Target::Printer, QString());
    QVERIFY(Gui::showActive(&preview));
    // The screen's available area, without task bars; the preview must cover at least half of each
    // side and keep its whole frame inside it.
    const QRect room = preview.screen()->availableGeometry();
    QVERIFY2(preview.height() >= room.height() / 2 && preview.width() >= room.width() / 2,
             qPrintable(QStringLiteral("%1x%2 of %3x%4").arg(preview.width()).arg(preview.height()).arg(room.width()).arg(room.height())));
    const QRect at = preview.frameGeometry();
    QVERIFY2(room.contains(at), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5,%6 %7x%8").arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height()).arg(room.x()).arg(room.y()).arg(room.width()).arg(room.height())));
    QCOMPARE(preview.view()->zoomMode(), QPrintPreviewWidget::FitToWidth);
    // The page line is shown whole.
    QLabel* line = preview.pageLabel();
    // The page line is filled in after the preview shows, so it is polled rather than read once.
    QTRY_COMPARE(line->text(), QStringLiteral("Page 1 of 1"));
    QVERIFY(line->width() >= line->fontMetrics().horizontalAdvance(line->text()));
    preview.close();
    // Closing writes the preview's size back under ReportPreview, so the stored height has to be
    // at least half the screen for the next opening to start readable too.
    QVERIFY(ini.fetch(QStringLiteral("ReportPreview"), QStringLiteral("Height")).toInt() >= room.height() / 2);
}

QTEST_MAIN(TestReportWindows)
#include "tst_report_windows.moc"
