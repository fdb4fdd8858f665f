/*
 * Tests of the petty-cash form, its printout and the invoice viewer. Each case builds its own
 * TestData database and runs from a temporary working directory. The helpers read an UpdateForm
 * editor's text and enabled state, click a radio button by its label, and build PETTYCAS records
 * whose type follows from whether a top-up amount is set. Form cases pass Gui::runWith one lambda
 * that runs the form and one that works it while it is open; saved rows are then read back from
 * the database. The printout case stores rows around a date range and checks the collected page
 * texts.
 */
#include "Gui.h"
#include "TestData.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "finance/PettyCash.h"
#include "finance/UpdPettyCash.h"
#include "report/PageBuilder.h"
#include "report/ReportProcess.h"
#include "reports/Scrivel.h"
#include "ui/FieldEditors.h"
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

// The petty-cash book: the form's type switching, the invoice file, the printout's range and
// totals.
class TestPettyCash : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void typeSwitchesEntriesAndDescription();
    void savedRowKeepsOnlyItsOwnAmount();
    void scanNameFollowsTheRecordNumber();
    void printoutRangeIsInclusiveWithTotals();
    void viewInvoiceNamesAMissingFile_data();
    void viewInvoiceNamesAMissingFile();

private:
    // Made the current directory in initTestCase, so relative file names the code writes land
    // here. QTemporaryDir removes it when the test object goes.
    QTemporaryDir m_cwd;
};

namespace {
// Clicks each radio button in the option's group whose text equals value. A value with no matching
// button clicks nothing, so the checks after the call fail instead.
void choose(OptionEditor* option, const QString& value) {
    for (QRadioButton* b : option->group()->findChildren<QRadioButton*>())
        if (b->text() == value) QTest::mouseClick(b, Qt::LeftButton);
}

// static_cast does no check: the field's editor must really be a TextEditor.
QString text(UpdateForm& f, const FieldRef& field) { return static_cast<TextEditor*>(f.editor(field))->edit()->text(); }
bool enabled(UpdateForm& f, const FieldRef& field) { return f.editor(field)->container()->isEnabled(); }

// The prompt of an entry shows whether the entry applies as the entry does.
bool promptEnabled(UpdateForm& f, const FieldRef& field) {
    // The label whose buddy is the field's widget is the prompt. With no such label the result is
    // false, which fails any check expecting true.
    for (QLabel* l : f.findChildren<QLabel*>())
        if (l->buddy() == f.editor(field)->widget()) return l->isEnabled();
    return false;
}

Record row(Date d, qint64 topUpCents, qint64 expenseCents, const QString& description) {
    Record r(TableId::PETTYCAS);
    r.set(PET::Date, d);
    r.set(PET::TOPUPAMOUNT, Money::fromCents(topUpCents));
    r.set(PET::EXPENSEAMOUNT, Money::fromCents(expenseCents));
    r.set(PET::EXPENSEDESCRIPTION, description);
    // The type follows from the top-up alone: row(d, 0, 4550, ...) is an invoice of 45.50, and any
    // nonzero top-up makes a top-up.
    r.set(PET::TYPEOFTRANSACTION, topUpCents ? UpdPettyCash::kTopUp : UpdPettyCash::kInvoice);
    return r;
}
}  // namespace

void TestPettyCash::initTestCase() {
    QDir::setCurrent(m_cwd.path());
    Scrivel::INIT(nullptr, nullptr);
}

void TestPettyCash::typeSwitchesEntriesAndDescription() {
    TestData data;
    Record r(TableId::PETTYCAS);
    UpdPettyCash f(Request::Insert, r);
    // A new row starts as a top-up: the description holds the kTopUp text itself and only the
    // top-up amount is enabled.
    Gui::runWith(f, [&] { return f.run(); }, [&] {
        // A new row opens as a top-up.
        QCOMPARE(f.typeOption()->valueOrNull().toString(), UpdPettyCash::kTopUp);
        QCOMPARE(text(f, PET::EXPENSEDESCRIPTION), UpdPettyCash::kTopUp);
        QVERIFY(enabled(f, PET::TOPUPAMOUNT));
        QVERIFY(!enabled(f, PET::EXPENSEAMOUNT));
        // Invoice, then top-up, then invoice again. The last step checks that the description the
        // top-up filled in is emptied once more. Each step also checks which amount, and which
        // prompt, is enabled.
        struct Step { QString type; QString description; bool topUp; };
        for (const Step& s : {Step{UpdPettyCash::kInvoice, QString(), false}, Step{UpdPettyCash::kTopUp, UpdPettyCash::kTopUp, true},
                              Step{UpdPettyCash::kInvoice, QString(), false}}) {
            choose(f.typeOption(), s.type);
            QCOMPARE(text(f, PET::EXPENSEDESCRIPTION), s.description);
            QCOMPARE(enabled(f, PET::TOPUPAMOUNT), s.topUp);
            QCOMPARE(promptEnabled(f, PET::TOPUPAMOUNT), s.topUp);
            QCOMPARE(enabled(f, PET::EXPENSEAMOUNT), !s.topUp);
            QCOMPARE(promptEnabled(f, PET::EXPENSEAMOUNT), !s.topUp);
            // Only an invoice takes a description of its own.
            QCOMPARE(enabled(f, PET::EXPENSEDESCRIPTION), !s.topUp);
        }
    });

    // A stored invoice opens as an invoice, its description untouched.
    Record invoice = row(Date::fromYmd(2026, 3, 2), 0, 4550, QStringLiteral("Stationery"));
    // Opened with Request::Change, so the stored values must survive the form setting its type
    // from the record.
    UpdPettyCash g(Request::Change, invoice);
    Gui::runWith(g, [&] { return g.run(); }, [&] {
        QCOMPARE(text(g, PET::EXPENSEDESCRIPTION), QStringLiteral("Stationery"));
        QVERIFY(!enabled(g, PET::TOPUPAMOUNT));
        QVERIFY(enabled(g, PET::EXPENSEAMOUNT));
    });
}

void TestPettyCash::savedRowKeepsOnlyItsOwnAmount() {
    TestData data;
    Record r(TableId::PETTYCAS);
    UpdPettyCash f(Request::Insert, r);
    const Response saved = Gui::runWith(f, [&] { return f.run(); }, [&] {
        static_cast<DateEditor*>(f.editor(PET::Date))->edit()->setText(QStringLiteral("2026/03/02"));
        // A top-up of 200.00 is typed before switching to invoice, so the saved row must drop it.
        static_cast<MoneyEditor*>(f.editor(PET::TOPUPAMOUNT))->edit()->setText(QStringLiteral("200.00"));
        // Changed its mind: an invoice after all.
        choose(f.typeOption(), UpdPettyCash::kInvoice);
        static_cast<MoneyEditor*>(f.editor(PET::EXPENSEAMOUNT))->edit()->setText(QStringLiteral("45.50"));
        static_cast<TextEditor*>(f.editor(PET::EXPENSEDESCRIPTION))->edit()->setText(QStringLiteral("Candles"));
        QTest::mouseClick(f.acceptButton(), Qt::LeftButton);
    });
    QCOMPARE(saved, Response::Completed);
    // reload refreshes r from the stored row, so the checks below see what was written rather than
    // what the form held.
    QVERIFY(data.db().reload(r).ok());
    QCOMPARE(r.get(PET::TYPEOFTRANSACTION), UpdPettyCash::kInvoice);
    QCOMPARE(r.get(PET::EXPENSEAMOUNT).cents(), qint64(4550));
    // The 20000 cents typed as a top-up are gone: only the invoice's own amount is kept.
    QCOMPARE(r.get(PET::TOPUPAMOUNT).cents(), qint64(0));
    QCOMPARE(r.get(PET::EXPENSEDESCRIPTION), QStringLiteral("Candles"));
}

void TestPettyCash::scanNameFollowsTheRecordNumber() {
    TestData data;
    Record a = row(Date::fromYmd(2026, 1, 5), 10000, 0, QStringLiteral("Top Up"));
    QVERIFY(data.db().insert(a).ok());
    UpdPettyCash change(Request::Change, a);
    // Constructing the form alone sets the global PDF name. For a stored RECNO of 7 it is
    // "Pcash7.Pdf".
    QCOMPARE(GLO.PDFFILENAME, QStringLiteral("Pcash%1.Pdf").arg(a.get(PET::RECNO)));
    // A new row is named by the number it is about to get, not "Pcash0.Pdf" for every new row.
    Record fresh(TableId::PETTYCAS);
    UpdPettyCash insert(Request::Insert, fresh);
    // Holds only because a is the latest row, so the next number is its RECNO plus one.
    QCOMPARE(GLO.PDFFILENAME, QStringLiteral("Pcash%1.Pdf").arg(a.get(PET::RECNO) + 1));
}

void TestPettyCash::printoutRangeIsInclusiveWithTotals() {
    TestData data;
    GLO_SET(PARISHNAME, QStringLiteral("St Anselm Parish"));
    // One row a day before and one a day after the range test that both ends are inclusive. Inside
    // are top-up 500.00 and expenses 123.45 and 20.05; outside are 999.00 and 777.00.
    for (const Record& r : {row(Date::fromYmd(2026, 2, 28), 99900, 0, QStringLiteral("Top Up")),      // the day before
                            row(Date::fromYmd(2026, 3, 1), 50000, 0, QStringLiteral("Top Up")),       // first day
                            row(Date::fromYmd(2026, 3, 15), 0, 12345, QStringLiteral("Flowers")),
                            row(Date::fromYmd(2026, 3, 31), 0, 2005, QStringLiteral("Milk")),         // last day
                            row(Date::fromYmd(2026, 4, 1), 0, 77700, QStringLiteral("Late"))}) {     // the day after
        // r is a const element of the list, and insert is given a copy it can write to.
        Record copy = r;
        QVERIFY(data.db().insert(copy).ok());
    }
    // The report takes its range from these globals, not from its arguments.
    GLO.StartDate = Date::fromYmd(2026, 3, 1);
    GLO.EndDate = Date::fromYmd(2026, 3, 31);
    const Report::ReportEntry* e = Report::Registry::find(QStringLiteral("PrintPettyCash"));
    QVERIFY(e);
    Report::PageCollector pages;
    QVERIFY(Report::ReportProcess::run(e->make({}), data.db(), pages).ok());
    QCOMPARE(pages.pages().size(), size_t(1));
    const QStringList t = pages.pages().front().texts();
    QVERIFY(t.contains(QStringLiteral("PETTY CASH RECCORDS FOR THE DATE RANGE 2026/03/01 TO 2026/03/31")));
    for (const char* in : {"Flowers", "Milk", "500.00", "123.45", "20.05"}) QVERIFY2(t.contains(QString::fromLatin1(in)), in);
    // These are the description and amounts of the rows dated just outside the range.
    for (const char* out : {"Late", "999.00", "777.00"}) QVERIFY2(!t.contains(QString::fromLatin1(out)), out);
    // "Totals", then the top-ups and the expenses of the range.
    const qsizetype totals = t.indexOf(QStringLiteral("Totals"));
    QVERIFY(totals >= 0);
    // The three texts from "Totals" on, in order. Top-ups 500.00 only; expenses 123.45 + 20.05 =
    // 143.50.
    QCOMPARE(t.mid(totals, 3), (QStringList{"Totals", "500.00", "143.50"}));
}

void TestPettyCash::viewInvoiceNamesAMissingFile_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("says");
    // An empty SCANPATH means no file was ever attached.
    QTest::newRow("no file attached") << QString() << "No invoice file has been attached to this record.";
    // The message names the file as the system writes paths.
    QTest::newRow("file gone") << "Invoices/Pcash7.Pdf"
                               << "The invoice file\n" + QDir::toNativeSeparators("Invoices/Pcash7.Pdf") + "\ncannot be found";
}

void TestPettyCash::viewInvoiceNamesAMissingFile() {
    QFETCH(QString, path);
    QFETCH(QString, says);
    TestData data;
    Record r = row(Date::fromYmd(2026, 3, 2), 0, 100, QStringLiteral("Bread"));
    r.set(PET::SCANPATH, path);
    QVERIFY(data.db().insert(r).ok());
    PettyCash w;
    QVERIFY(Gui::showActive(&w));
    MessageRecorder messages;
    QPushButton* view = w.button(QStringLiteral("&View Selected Invoice"));
    // With the single stored row the view button must already be usable before it is clicked.
    QVERIFY(view && view->isEnabled());
    QTest::mouseClick(view, Qt::LeftButton);
    QCOMPARE(messages.shown().size(), qsizetype(1));
    QCOMPARE(messages.lastCaption(), QStringLiteral("View Invoice"));
    // Only the start is compared, so the message may go on after the expected text.
    QVERIFY2(messages.lastText().startsWith(says), qPrintable(messages.lastText()));
}

QTEST_MAIN(TestPettyCash)
#include "tst_pettycash.moc"
