/*
 * Drives the asset register windows and its two printouts, with a fresh TestData in each test
 * function. initTestCase moves the working directory into a temporary folder, initialises the
 * report layer and sets a parish name. The tests store items with asset() and read printouts with
 * print(). Both end the whole test program through qFatal when a step fails, not just the one
 * test.
 */
#include "Gui.h"
#include "TestData.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "finance/AssetMemo.h"
#include "finance/AssetRegister.h"
#include "finance/UpdAssetRegister.h"
#include "report/PageBuilder.h"
#include "report/ReportProcess.h"
#include "reports/Scrivel.h"
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

// The asset register: F6 between the two windows, the invoice file, the two printouts.
class TestAssets : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void f6MovesAnItemThereAndBack();
    void viewInvoiceNamesAMissingFile();
    void registersPrintTheirOwnItems_data();
    void registersPrintTheirOwnItems();
    void longMemoWrapsOnOverThePageBreak();

private:
    // Made the working directory, so relative paths used during the tests resolve inside a folder
    // that is removed afterwards.
    QTemporaryDir m_cwd;
};

namespace {
// Every item gets the same supplier and a price of 125000 cents, which the registers print as
// 1250.00. A tag of ">" marks an item on the disposed-of list, and an empty tag one in use.
Record asset(Database& db, Date bought, const QString& description, const QString& tag, const QString& memo = QString()) {
    Record r(TableId::ASSETREG);
    r.set(ASS::DATEPURCHASED, bought);
    r.set(ASS::DESCRIPTION, description);
    r.set(ASS::SUPPLIER, QStringLiteral("Church Supplies"));
    r.set(ASS::PURPRICE, Money::fromCents(125000));
    r.set(ASS::Tag, tag);
    r.set(ASS::ASSETMEMO, memo);
    if (!db.insert(r).ok()) qFatal("asset not stored");
    return r;
}

// Like reportPages, but with no report arguments and a fixed failure message.
std::vector<Report::Page> print(Database& db, const QString& name) {
    const Report::ReportEntry* e = Report::Registry::find(name);
    if (!e) qFatal("no report %s", qPrintable(name));
    Report::PageCollector pages;
    if (!Report::ReportProcess::run(e->make({}), db, pages).ok()) qFatal("%s did not run", qPrintable(name));
    return pages.pages();
}
}  // namespace

void TestAssets::initTestCase() {
    QDir::setCurrent(m_cwd.path());
    Scrivel::INIT(nullptr, nullptr);
    GLO_SET(PARISHNAME, QStringLiteral("St Anselm Parish"));
}

void TestAssets::f6MovesAnItemThereAndBack() {
    TestData data;
    Record organ = asset(data.db(), Date::fromYmd(2020, 5, 1), QStringLiteral("Organ"), QString());
    // A disposal date alone does not move the item: it stays in the in-use list until it is
    // tagged, as the count of 2 below shows.
    organ.set(ASS::DATEDISPOSEDOF, Date::fromYmd(2026, 1, 31));
    QVERIFY(data.db().update(organ).ok());
    asset(data.db(), Date::fromYmd(2021, 6, 1), QStringLiteral("Projector"), QString());

    AssetRegister inUse(AssetRegister::Kind::InUse);
    QVERIFY(Gui::showActive(&inUse));
    QCOMPARE(inUse.list()->count(), qint64(2));
    QCOMPARE(inUse.current()->get(ASS::DESCRIPTION), QStringLiteral("Organ"));
    // F6 on the highlighted Organ stores the tag ">" and drops it from this list, leaving
    // Projector current.
    QTest::keyClick(inUse.list()->table(), Qt::Key_F6);
    QCOMPARE(inUse.list()->count(), qint64(1));
    QCOMPARE(inUse.current()->get(ASS::DESCRIPTION), QStringLiteral("Projector"));
    QVERIFY(data.db().reload(organ).ok());
    QCOMPARE(organ.get(ASS::Tag), QStringLiteral(">"));
    inUse.close();

    // This window lists only tagged items, so the Organ alone shows.
    AssetRegister disposed(AssetRegister::Kind::DisposedOf);
    QVERIFY(Gui::showActive(&disposed));
    QCOMPARE(disposed.list()->count(), qint64(1));
    QCOMPARE(disposed.current()->get(ASS::DESCRIPTION), QStringLiteral("Organ"));
    QVERIFY(!disposed.button(QStringLiteral("&Insert")));   // no form behind the disposed-of list
    // Its memo, as stored now.
    organ.set(ASS::ASSETMEMO, QStringLiteral("Sold to the school"));
    QVERIFY(data.db().update(organ).ok());
    QString memo, caption;
    // The handler is set before the click that opens the memo window, and copies its caption and
    // text into the locals checked after the click.
    Gui::whenShown<MemoWindow>([&](MemoWindow* m) {
        caption = m->windowTitle();
        memo = m->memo()->toPlainText();
        QTest::mouseClick(m->memo()->viewport(), Qt::LeftButton);
    });
    QTest::mouseClick(disposed.button(QStringLiteral("&Display Asset Memo")), Qt::LeftButton);
    QCOMPARE(caption, QStringLiteral("Asset Item Memo"));
    QCOMPARE(memo, QStringLiteral("Sold to the school"));
    // The register is made active again before F6 is sent to its list.
    QVERIFY(Gui::showActive(&disposed));
    QTest::keyClick(disposed.list()->table(), Qt::Key_F6);
    QCOMPARE(disposed.list()->count(), qint64(0));
    QVERIFY(data.db().reload(organ).ok());
    // F6 in the disposed-of list clears the tag, so the item counts as in use again.
    QCOMPARE(organ.get(ASS::Tag), QString());
    // Tagging moves the item; the disposal date is the user's to keep.
    QCOMPARE(organ.get(ASS::DATEDISPOSEDOF), Date::fromYmd(2026, 1, 31));
}

void TestAssets::viewInvoiceNamesAMissingFile() {
    TestData data;
    Record r = asset(data.db(), Date::fromYmd(2020, 5, 1), QStringLiteral("Organ"), QString());
    // No file of this name is written anywhere, so View Invoice has to report it missing, with the
    // name on a line of its own.
    r.set(ASS::SCANPATH, QStringLiteral("Asset1.Pdf"));
    QVERIFY(data.db().update(r).ok());
    AssetRegister w(AssetRegister::Kind::InUse);
    QVERIFY(Gui::showActive(&w));
    MessageRecorder messages;
    QTest::mouseClick(w.button(QStringLiteral("&View Invoice")), Qt::LeftButton);
    QCOMPARE(messages.shown().size(), qsizetype(1));
    QVERIFY2(messages.lastText().contains(QStringLiteral("\nAsset1.Pdf\n")), qPrintable(messages.lastText()));
    QVERIFY(messages.lastText().contains(QStringLiteral("cannot be found")));
}

void TestAssets::registersPrintTheirOwnItems_data() {
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QString>("left");
    // Each row gives the report, its title, the item it must print and the item it must leave out.
    // The Organ is tagged ">", so it belongs to the inactive register only.
    QTest::newRow("in use") << "PrintAssetManager" << "ASSET REGISTER" << "Projector" << "Organ";
    QTest::newRow("disposed of") << "PrintInactiveAssetRegister" << "INACTIVE ASSET REGISTER" << "Organ" << "Projector";
}

void TestAssets::registersPrintTheirOwnItems() {
    QFETCH(QString, report);
    QFETCH(QString, title);
    QFETCH(QString, printed);
    QFETCH(QString, left);
    TestData data;
    asset(data.db(), Date::fromYmd(2020, 5, 1), QStringLiteral("Organ"), QStringLiteral(">"), QStringLiteral("Sold to the school"));
    asset(data.db(), Date::fromYmd(2021, 6, 1), QStringLiteral("Projector"), QString(), QStringLiteral("In the hall"));
    const auto pages = print(data.db(), report);
    QCOMPARE(pages.size(), size_t(1));
    const QStringList t = pages.front().texts();
    QVERIFY(t.contains(title));
    QVERIFY(t.contains(printed));
    QVERIFY(!t.contains(left));
    // The 125000 cents from asset(), printed with two decimals.
    QVERIFY(t.contains(QStringLiteral("1250.00")));
    // The footer carries the page number only.
    QVERIFY(t.contains(QStringLiteral("Page")));
    QVERIFY(!t.contains(QStringLiteral("Date:")));
}

void TestAssets::longMemoWrapsOnOverThePageBreak() {
    TestData data;
    QStringList words;
    // 200 words, note1 to note200, one to a memo line.
    for (int i = 1; i <= 200; ++i) words << QStringLiteral("note%1").arg(i);
    asset(data.db(), Date::fromYmd(2019, 1, 1), QStringLiteral("Bell"), QString(), QStringLiteral("short"));
    // A line a note: the memo runs over two pages and more.
    asset(data.db(), Date::fromYmd(2020, 1, 1), QStringLiteral("Organ"), QString(), words.join(QLatin1Char('\n')));
    // Projector is dated after the long memo, so it has to end up on the last page once the memo
    // has run on.
    asset(data.db(), Date::fromYmd(2021, 1, 1), QStringLiteral("Projector"), QString());
    const auto pages = print(data.db(), QStringLiteral("PrintAssetManager"));
    QVERIFY(pages.size() >= 2);
    // Every word of the memo is printed once, in order, over the pages, inside the page body.
    QStringList printed;
    int page = 0, pagesWithMemo = 0;
    for (const Report::Page& p : pages) {
        ++page;
        QVERIFY(p.texts().contains(QStringLiteral("ASSET REGISTER")));   // the header on every page
        // The page number printed on each page matches its place in the collector, 1 first.
        QVERIFY(p.texts().contains(QString::number(page)));
        bool memoHere = false;
        for (const Report::PageItem& item : p.items) {
            if (!item.text.startsWith(QLatin1String("note"))) continue;
            memoHere = true;
            // Each memo item's bottom edge (y + h) and right edge (x + w) are held to fixed
            // limits, so a wrapped line may not run past them.
            QVERIFY(item.y + item.h <= 11693 - 250);
            QVERIFY(item.x + item.w <= 8268 - 134);
            // One item may hold several notes joined by spaces. Splitting them rebuilds the word
            // list, and comparing it with the original catches a lost word as well as a repeated
            // one.
            printed << item.text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        }
        pagesWithMemo += memoHere ? 1 : 0;
    }
    QVERIFY(pagesWithMemo >= 2);
    QCOMPARE(printed, words);
    QVERIFY(pages.back().texts().contains(QStringLiteral("Projector")));
}

QTEST_MAIN(TestAssets)
#include "tst_assets.moc"
