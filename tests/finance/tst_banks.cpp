/*
 * Exercises bank accounts and their statement lines through the line form, the two-list Banks
 * window, the account delete form, the BankTransactionsPrintout report and the command line. Each
 * test function builds its own TestData, and the helpers store accounts and lines straight into
 * the database. main runs the whole suite on the embedded engine, then runs commandLine alone
 * again on the test server.
 */
#include "CliRun.h"
#include "Gui.h"
#include "TestData.h"
#include "TestServer.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Query.h"
#include "finance/Banks.h"
#include "finance/UpdBankAccs.h"
#include "finance/UpdateBankTransactions.h"
#include "report/PageBuilder.h"
#include "report/ReportProcess.h"
#include "reports/Scrivel.h"
#include "ui/BrowseWindow.h"
#include "ui/FieldEditors.h"
#include <QGroupBox>
#include <QPushButton>
#include <QTableView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

// Bank accounts and their statement lines: the two lists, the line form's entry type, deleting
// an account with lines, the printout of one account, and the command line.
class TestBanks : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void entryTypeSwitchesTheEntries();
    void lowerListShowsTheHighlightedAccountsLines();
    void deletingAnAccountTakesItsLinesAfterAsking_data();
    void deletingAnAccountTakesItsLinesAfterAsking();
    void printoutIsOneAccountWithInclusiveDates();
    void commandLine_data();
    void commandLine();

private:
    QTemporaryDir m_cwd;
};

namespace {
// Every account gets the same account number; only the name tells them apart.
Record bank(Database& db, const QString& name) {
    Record r(TableId::BANK);
    r.set(BAK::BANK, name);
    r.set(BAK::ACCOUNTNUMBER, QStringLiteral("62000000001"));
    if (!db.insert(r).ok()) qFatal("bank not stored");
    return r;
}

// The entry type follows the amounts: a nonzero credit makes a credit line carrying the
// description, otherwise a debit line. The account link is the RECNO read from the account record
// that bank() stored.
Record line(Database& db, const Record& account, Date d, qint64 creditCents, qint64 debitCents, const QString& description) {
    Record r(TableId::BANKTRAN);
    r.set(BANT::LinkNumber, account.get(BAK::RECNO));
    r.set(BANT::Date, d);
    r.set(BANT::ENTRYTYPE, creditCents ? UpdateBankTransactions::kCredit : UpdateBankTransactions::kDebit);
    r.set(BANT::CREDITAMOUNT, Money::fromCents(creditCents));
    r.set(BANT::DEBITAMOUNT, Money::fromCents(debitCents));
    r.set(creditCents ? BANT::CREDITDESCRIPTION : BANT::DEBITDESCRIPTION, description);
    if (!db.insert(r).ok()) qFatal("line not stored");
    return r;
}

// Counts straight from the table, apart from any window's list.
qint64 linesOf(Database& db, const Record& account) {
    return Query(db, TableId::BANKTRAN).where(Cond::eq(BANT::LinkNumber, account.get(BAK::RECNO))).count();
}

// An editor counts as enabled when its container widget is, since the form switches the container
// of each side's entries.
bool enabled(UpdateForm& f, const FieldRef& field) { return f.editor(field)->container()->isEnabled(); }
}  // namespace

void TestBanks::initTestCase() {
    QDir::setCurrent(m_cwd.path());
    Scrivel::INIT(nullptr, nullptr);
    GLO_SET(PARISHNAME, QStringLiteral("St Anselm Parish"));
}

void TestBanks::entryTypeSwitchesTheEntries() {
    TestData data;
    const Record account = bank(data.db(), QStringLiteral("First Bank"));
    // The record holds only the account link; the form fills in everything else.
    Record r(TableId::BANKTRAN);
    r.set(BANT::LinkNumber, account.get(BAK::RECNO));
    UpdateBankTransactions f(Request::Insert, r);
    // saved is what the first lambda returns, the form's Response. The second lambda does the
    // typing and clicking while the form is open.
    const Response saved = Gui::runWith(f, [&] { return f.run(); }, [&] {
        // A new line starts as a credit, the debit entries disabled.
        QCOMPARE(f.typeOption()->valueOrNull().toString(), UpdateBankTransactions::kCredit);
        QVERIFY(enabled(f, BANT::CREDITAMOUNT) && enabled(f, BANT::CREDITDESCRIPTION));
        QVERIFY(!enabled(f, BANT::DEBITAMOUNT) && !enabled(f, BANT::DEBITDESCRIPTION));
        static_cast<MoneyEditor*>(f.editor(BANT::CREDITAMOUNT))->edit()->setText(QStringLiteral("300.00"));
        static_cast<TextEditor*>(f.editor(BANT::CREDITDESCRIPTION))->edit()->setText(QStringLiteral("Collection"));
        // Clicks the radio button labelled with the debit entry type.
        for (QRadioButton* b : f.typeOption()->group()->findChildren<QRadioButton*>())
            if (b->text() == UpdateBankTransactions::kDebit) QTest::mouseClick(b, Qt::LeftButton);
        QVERIFY(!enabled(f, BANT::CREDITAMOUNT) && !enabled(f, BANT::CREDITDESCRIPTION));
        QVERIFY(enabled(f, BANT::DEBITAMOUNT) && enabled(f, BANT::DEBITDESCRIPTION));
        // Dates are typed as year/month/day with slashes.
        static_cast<DateEditor*>(f.editor(BANT::Date))->edit()->setText(QStringLiteral("2026/03/02"));
        static_cast<MoneyEditor*>(f.editor(BANT::DEBITAMOUNT))->edit()->setText(QStringLiteral("80.25"));
        static_cast<TextEditor*>(f.editor(BANT::DEBITDESCRIPTION))->edit()->setText(QStringLiteral("Bank charges"));
        QTest::mouseClick(f.acceptButton(), Qt::LeftButton);
    });
    QCOMPARE(saved, Response::Completed);
    QVERIFY(data.db().reload(r).ok());
    // Only the debit side is kept: the credit typed before the switch never reaches the totals.
    QCOMPARE(r.get(BANT::ENTRYTYPE), UpdateBankTransactions::kDebit);
    // 80.25 is stored as 8025 cents.
    QCOMPARE(r.get(BANT::DEBITAMOUNT).cents(), qint64(8025));
    QCOMPARE(r.get(BANT::CREDITAMOUNT).cents(), qint64(0));
    QCOMPARE(r.get(BANT::CREDITDESCRIPTION), QString());
    QCOMPARE(r.get(BANT::LinkNumber), account.get(BAK::RECNO));
}

void TestBanks::lowerListShowsTheHighlightedAccountsLines() {
    TestData data;
    const Record first = bank(data.db(), QStringLiteral("First Bank"));
    const Record second = bank(data.db(), QStringLiteral("Second Bank"));
    line(data.db(), first, Date::fromYmd(2026, 3, 1), 1000, 0, QStringLiteral("A1"));
    line(data.db(), first, Date::fromYmd(2026, 3, 2), 0, 500, QStringLiteral("A2"));
    line(data.db(), second, Date::fromYmd(2026, 3, 1), 700, 0, QStringLiteral("B1"));
    Banks w;
    QVERIFY(Gui::showActive(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral("Banks Accounts Transactions"));
    // The first account is highlighted on opening, and the lower list holds only its two lines.
    QCOMPARE(w.account(), first.get(BAK::RECNO));
    QCOMPARE(w.lines()->list()->count(), qint64(2));
    QCOMPARE(w.lines()->current()->get(BANT::CREDITDESCRIPTION), QStringLiteral("A1"));
    // Moving down the upper list switches the lower list to the second account's single line.
    QTest::keyClick(w.accounts()->list()->table(), Qt::Key_Down);
    QCOMPARE(w.account(), second.get(BAK::RECNO));
    QCOMPARE(w.lines()->list()->count(), qint64(1));
    QCOMPARE(w.lines()->current()->get(BANT::CREDITDESCRIPTION), QStringLiteral("B1"));

    // A line added in the lower list belongs to the highlighted account.
    Gui::whenShown<UpdateBankTransactions>([](UpdateBankTransactions* f) {
        static_cast<DateEditor*>(f->editor(BANT::Date))->edit()->setText(QStringLiteral("2026/03/09"));
        static_cast<MoneyEditor*>(f->editor(BANT::CREDITAMOUNT))->edit()->setText(QStringLiteral("12.00"));
        static_cast<TextEditor*>(f->editor(BANT::CREDITDESCRIPTION))->edit()->setText(QStringLiteral("B2"));
        QTest::mouseClick(f->acceptButton(), Qt::LeftButton);
    });
    // insertRecord opens the line form, which the handler above fills in and accepts.
    w.lines()->insertRecord();
    QCOMPARE(linesOf(data.db(), second), qint64(2));
    QCOMPARE(w.lines()->list()->count(), qint64(2));
    // The first account still has just its own two lines, so the new one went to the second
    // account.
    QCOMPARE(linesOf(data.db(), first), qint64(2));
}

void TestBanks::deletingAnAccountTakesItsLinesAfterAsking_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("confirmed") << true;
    QTest::newRow("declined") << false;
}

void TestBanks::deletingAnAccountTakesItsLinesAfterAsking() {
    QFETCH(bool, yes);
    TestData data;
    Record gone = bank(data.db(), QStringLiteral("Old Bank"));
    const Record kept = bank(data.db(), QStringLiteral("New Bank"));
    line(data.db(), gone, Date::fromYmd(2026, 3, 1), 1000, 0, QStringLiteral("A1"));
    line(data.db(), gone, Date::fromYmd(2026, 3, 2), 0, 500, QStringLiteral("A2"));
    line(data.db(), kept, Date::fromYmd(2026, 3, 1), 700, 0, QStringLiteral("B1"));
    MessageRecorder messages;
    // The recorder gives this answer to the single question the delete asks.
    messages.answer(yes ? Messages::Yes : Messages::No);
    UpdBankAccs f(Request::Delete, gone);
    Gui::runWith(f, [&] { return f.run(); }, [&] { QTest::mouseClick(f.acceptButton(), Qt::LeftButton); });
    QCOMPARE(messages.shown().size(), qsizetype(1));
    // The question gives the number of lines, 2 here, before anything is deleted.
    QVERIFY2(messages.lastText().startsWith(QStringLiteral("This bank account has 2 statement lines.\nDeleting the account deletes them with it.")),
             qPrintable(messages.lastText()));
    // Declining keeps the account and both its lines. The other account's line survives either
    // way.
    QCOMPARE(Query(data.db(), TableId::BANK).count(), qint64(yes ? 1 : 2));
    QCOMPARE(linesOf(data.db(), gone), qint64(yes ? 0 : 2));
    QCOMPARE(linesOf(data.db(), kept), qint64(1));
}

void TestBanks::printoutIsOneAccountWithInclusiveDates() {
    TestData data;
    const Record first = bank(data.db(), QStringLiteral("First Bank"));
    const Record other = bank(data.db(), QStringLiteral("Other Bank"));
    // The lines fall on the day before the range, its first and last days, and the day after it,
    // plus one in another account.
    line(data.db(), first, Date::fromYmd(2026, 2, 28), 90000, 0, QStringLiteral("Before"));
    line(data.db(), first, Date::fromYmd(2026, 3, 1), 10000, 0, QStringLiteral("First day"));
    line(data.db(), first, Date::fromYmd(2026, 3, 31), 0, 2550, QStringLiteral("Last day"));
    line(data.db(), first, Date::fromYmd(2026, 4, 1), 0, 70000, QStringLiteral("After"));
    line(data.db(), other, Date::fromYmd(2026, 3, 15), 40000, 0, QStringLiteral("Other account"));
    // The date range is set through the globals; only the account goes into the report arguments.
    GLO.StartDate = Date::fromYmd(2026, 3, 1);
    GLO.EndDate = Date::fromYmd(2026, 3, 31);
    const Report::ReportEntry* e = Report::Registry::find(QStringLiteral("BankTransactionsPrintout"));
    QVERIFY(e);
    Report::PageCollector pages;
    QVERIFY(Report::ReportProcess::run(e->make({{Report::Arg::bank(), first.get(BAK::RECNO)}}), data.db(), pages).ok());
    QCOMPARE(pages.pages().size(), size_t(1));
    const QStringList t = pages.pages().front().texts();
    QVERIFY(t.contains(QStringLiteral("BANK TRANSACTIONS FOR THE DATE RANGE 2026/03/01 TO 2026/03/31")));
    QVERIFY(t.contains(QStringLiteral("First day")));
    QVERIFY(t.contains(QStringLiteral("Last day")));
    for (const char* out : {"Before", "After", "Other account"}) QVERIFY2(!t.contains(QString::fromLatin1(out)), out);
    const qsizetype totals = t.indexOf(QStringLiteral("Totals"));
    QVERIFY(totals >= 0);
    // Totals is followed by the credit and debit sums of the two lines inside the range: 10000
    // cents gives 100.00 and 2550 gives 25.50. The 900.00 and 700.00 lines outside the range add
    // nothing.
    QCOMPARE(t.mid(totals, 3), (QStringList{"Totals", "100.00", "25.50"}));
}

void TestBanks::commandLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("says");
    // Each row gives the arguments after the database options, the exit code, and a text the error
    // output must contain. @out becomes the path of the report's text file, and an argument
    // starting with @csv: becomes a CSV file holding the rest of it.
    QTest::newRow("statement printed") << QStringList{"report", "BankTransactionsPrintout", "--start", "2026/03/01", "--end", "2026/03/31", "--bank", "1", "--text", "@out"}
                                       << 0 << "";
    // Both account errors end with exit code 2; the refused import ends with 1.
    QTest::newRow("no account chosen") << QStringList{"report", "BankTransactionsPrintout", "--start", "2026/03/01", "--end", "2026/03/31", "--text", "@out"}
                                       << 2 << "needs --bank N";
    QTest::newRow("no such account") << QStringList{"report", "BankTransactionsPrintout", "--start", "2026/03/01", "--end", "2026/03/31", "--bank", "9", "--text", "@out"}
                                     << 2 << "no bank account with the record number 9";
    // LinkNumber 1 is the account commandLine stores, so this import gives it a second line.
    QTest::newRow("lines loaded") << QStringList{"import-csv", "BANKTRAN", "@csv:LinkNumber,Date,CREDITAMOUNT,CREDITDESCRIPTION\n1,2026/03/05,10.00,Deposit\n"} << 0
                                  << "";
    QTest::newRow("line without its account refused")
        << QStringList{"import-csv", "BANKTRAN", "@csv:LinkNumber,Date,DEBITAMOUNT\n1,2026/03/05,5.00\n4,2026/03/06,7.00\n"} << 1
        << "line 3: there is no bank account with the record number 4";
}

void TestBanks::commandLine() {
    QFETCH(QStringList, args);
    QFETCH(int, exit);
    QFETCH(QString, says);
    TestData data;
    const Record account = bank(data.db(), QStringLiteral("First Bank"));
    // One debit line, which the printed statement must show as Service fee.
    line(data.db(), account, Date::fromYmd(2026, 3, 2), 0, 1234, QStringLiteral("Service fee"));
    const QString out = data.folder() + QStringLiteral("/statement.txt");
    const QString csv = data.folder() + QStringLiteral("/lines.csv");
    // Replaces the @out and @csv: arguments in place with paths to real files in the data folder.
    for (QString& a : args) {
        if (a == QLatin1String("@out")) a = out;
        if (a.startsWith(QLatin1String("@csv:"))) {
            QFile f(csv);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // mid(5) drops the five characters of "@csv:".
            f.write(a.mid(5).toUtf8());
            a = csv;
        }
    }
    // The database options come first, so the command reaches this test's database on either
    // engine.
    const CliRun r = CliRun::run(data.cliArgs() + args);
    QCOMPARE(r.code, exit);
    // An empty expected text is contained in any output, so the rows that succeed check only the
    // exit code here.
    QVERIFY2(r.err.contains(says), qPrintable(r.err));
    if (args.first() == QLatin1String("report") && exit == 0) {
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(f.readAll()).contains(QStringLiteral("Service fee")));
    }
    // The account starts with one line: a successful import adds one, and a refused one adds none.
    if (args.first() == QLatin1String("import-csv")) QCOMPARE(linesOf(data.db(), account), qint64(exit == 0 ? 2 : 1));
}

// Only commandLine runs a second time, on the test server.
VESPERON_TEST_BOTH_ENGINES(TestBanks, "commandLine")
#include "tst_banks.moc"
