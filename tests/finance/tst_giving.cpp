/*
 * Checks giving statements, donation receipts, the donor mail run and the command line against a
 * fresh TestData database per test. The helpers seed parish settings, parishioners and gifts, and
 * read report output back from the page model as joined text. Receipts are issued and cancelled
 * through the Giving service; mail goes to a local SMTP test server; the command line runs as a
 * separate process through CliRun. initTestCase makes a temporary directory current and hands this
 * test's own INI file to the base context and to Corvane, and the mail-window test writes a Mail
 * section there and removes it afterwards.
 */
#include "CliRun.h"
#include "HostProcess.h"
#include "ReportPages.h"
#include "SmtpServer.h"
#include "TestData.h"
#include "TestServer.h"
#include "core/AmountInWords.h"
#include "core/Base.h"
#include "core/Globals.h"
#include "core/IniManager.h"
#include "core/Messages.h"
#include "finance/DonorMailWindow.h"
#include "finance/DonorMailing.h"
#include "finance/IssuedReceipts.h"
#include "ui/BrowseList.h"
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include "registers/Corvane.h"
#include "reports/GivingReports.h"
#include "reports/Scrivel.h"
#include <QFile>
#include <QJsonArray>
#include <QtTest>
#include <thread>

using namespace Report;

// Giving statements and donation receipts: what a statement lists and totals, the receipt's
// particulars on its page, receipt numbers across workstations, reprints and cancellations, the
// mail run against a real SMTP server, and the command line.
class TestGiving : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void amountInWords_data();
    void amountInWords();
    void statementListsTheGiftsOfThePeriodOnly();
    void receiptCarriesItsParticulars();
    void reprintSaysCopyAndCancelledStaysListed();
    void receiptNumbersNeverRepeatAcrossWorkstations();
    void mailRunLogsTheRefusedAndResendsThemOnly();
    void mailWindowSendsOffItsThreadAndResends();
    void registerReprintsAndCancels();
    void commandLine();

private:
    QTemporaryDir m_cwd;
    // The INI object is handed to the base context and to Corvane by raw pointer; this member
    // keeps it alive for the whole run.
    std::unique_ptr<IniManager> m_ini;
};

namespace {

// The parse result is dereferenced directly, so only amount text that parses belongs here.
Money rand(const char* text) { return *Money::parse(QString::fromLatin1(text)); }
Date ymd(int y, int m, int d) { return Date::fromYmd(y, m, d); }

// Each parishioner gets the same title, first name and address; only the surname, the optional
// email address and the identity number differ. Storage fills in the number returned. A failed
// insert stops the whole test program through qFatal.
qint64 addParishioner(Database& db, const QString& surname, const QString& email = QString(), qint64 id = 0) {
    Record p(TableId::PARISHN);
    p.set(PAR::Title, QStringLiteral("Mrs"));
    p.set(PAR::Surname, surname);
    p.set(PAR::FirstName, QStringLiteral("Anna"));
    p.set(PAR::HomeAddress1, QStringLiteral("12 Church Street"));
    p.set(PAR::Town, QStringLiteral("Paarl"));
    p.set(PAR::PCode, QStringLiteral("7646"));
    p.set(PAR::EmailAddress, email);
    p.set(PAR::IDNumber, id);
    if (!db.insert(p).ok()) qFatal("parishioner not stored");
    return p.get(PAR::Number);
}

// Records one gift row for the given parishioner number, with Debit Order as the default mode.
void addGift(Database& db, qint64 who, Date when, Money amount, const QString& mode = QStringLiteral("Debit Order")) {
    Record r(TableId::PLEDGE);
    r.set(PLE::NUMBER, who);
    r.set(PLE::Date, when);
    r.set(PLE::Amount, amount);
    r.set(PLE::Mode, mode);
    if (!db.insert(r).ok()) qFatal("gift not stored");
}

// Writes the parish particulars onto the last settings record. The test program stops if there is
// none, or if it cannot be read or stored.
void setUpParish(Database& db, const QString& signature = QString()) {
    Status st;
    std::vector<Record> all = Query(db, TableId::DEFAULTS).fetch(&st);
    if (!st.ok() || all.empty()) qFatal("no settings record");
    Record& d = all.back();
    d.set(DEF::PARISHNAME, QStringLiteral("St Mary's Parish"));
    d.set(DEF::ADDRESS1, QStringLiteral("1 Main Road"));
    d.set(DEF::TOWN, QStringLiteral("Paarl"));
    d.set(DEF::PCODE, QStringLiteral("7646"));
    d.set(DEF::APPROVALNUMBER, QStringLiteral("930012345"));
    d.set(DEF::SIGNATUREPATH, signature);
    if (!db.update(d).ok()) qFatal("settings not stored");
}

// Both ends count: the statement test finds gifts on 1 March 2026 and on 28 February 2027.
const Giving::Period kTaxYear{ymd(2026, 3, 1), ymd(2027, 2, 28)};

// The pages of a report for the tax year.
std::vector<Page> statementPages(Database& db, const Procedures::Args& args = {}) {
    // The statement report reads its period from the global dates, so they are set before every
    // call.
    GLO.StartDate = kTaxYear.start;
    GLO.EndDate = kTaxYear.end;
    return reportPages(db, QStringLiteral("PrintGivingStatements"), args);
}

std::vector<Page> receiptPages(Database& db, const std::vector<qint64>& receipts, bool copy = false) {
    QVariantList numbers;
    for (qint64 n : receipts) numbers << n;
    // Receipt numbers go to the report as a QVariantList, together with the copy flag.
    return reportPages(db, QStringLiteral("PrintDonationReceipts"), {{Giving::Arg::numbers(), numbers}, {Giving::Arg::copy(), copy}});
}

// All the texts of a page are joined with spaces, so a check can search one string.
QString textOf(const Page& p) { return p.texts().join(QLatin1Char(' ')); }

}  // namespace

void TestGiving::initTestCase() {
    QDir::setCurrent(m_cwd.path());
    // The windows read the mail settings from the program's INI file: this test's own.
    m_ini = std::make_unique<IniManager>(m_cwd.filePath(QStringLiteral("Vesperon.INI")));
    BASE::context().adopt(nullptr, m_ini.get());
    Corvane::INIT(nullptr, m_ini.get());
    Scrivel::INIT(nullptr, nullptr);
}

void TestGiving::amountInWords_data() {
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("words");
    QTest::newRow("nothing") << qint64(0) << QStringLiteral("Zero rand");
    QTest::newRow("one cent") << qint64(1) << QStringLiteral("One cent");
    QTest::newRow("cents only") << qint64(99) << QStringLiteral("Ninety-nine cents");
    // "rand" stays the same for one and for many, while "cent" takes an s above one. Cents alone
    // are written without any rand.
    QTest::newRow("one") << qint64(100) << QStringLiteral("One rand");
    QTest::newRow("eleven") << qint64(1100) << QStringLiteral("Eleven rand");
    QTest::newRow("twenty-one") << qint64(2100) << QStringLiteral("Twenty-one rand");
    QTest::newRow("hundred") << qint64(10000) << QStringLiteral("One hundred rand");
    QTest::newRow("hundred and one") << qint64(10100) << QStringLiteral("One hundred and one rand");
    // "and" is placed before a final group below a hundred, but not before a hundreds part, as
    // "One thousand one hundred" shows.
    QTest::newRow("thousand and one") << qint64(100100) << QStringLiteral("One thousand and one rand");
    QTest::newRow("thousand one hundred") << qint64(110000) << QStringLiteral("One thousand one hundred rand");
    QTest::newRow("with cents") << qint64(123456) << QStringLiteral("One thousand two hundred and thirty-four rand and fifty-six cents");
    QTest::newRow("a million and fifty cents") << qint64(100000050) << QStringLiteral("One million rand and fifty cents");
    // 200001500 cents is 2,000,015.00 rand. The empty thousands group is skipped and the fifteen
    // takes the "and".
    QTest::newRow("gaps in the groups") << qint64(200001500) << QStringLiteral("Two million and fifteen rand");
    QTest::newRow("negative") << qint64(-2501) << QStringLiteral("Minus twenty-five rand and one cent");
    // This is the qint64 minimum, -9,223,372,036,854,775,808 cents, or 92,233,720,368,547,758 rand
    // and 8 cents. Its magnitude is one more than the largest qint64.
    QTest::newRow("the most negative amount") << std::numeric_limits<qint64>::min()
                                              << QStringLiteral("Minus ninety-two quadrillion two hundred and thirty-three trillion seven hundred and twenty "
                                                                "billion three hundred and sixty-eight million five hundred and forty-seven "
                                                                "thousand seven hundred and fifty-eight rand and eight cents");
}

void TestGiving::amountInWords() {
    QFETCH(qint64, cents);
    QFETCH(QString, words);
    QCOMPARE(::amountInWords(Money::fromCents(cents)), words);
}

// Gifts on both edges of the period count, those a day outside do not; a parishioner without a
// gift in the period gets no page; a correction is in the total; a zero row is no gift.
void TestGiving::statementListsTheGiftsOfThePeriodOnly() {
    TestData data;
    Database& db = data.db();
    setUpParish(db);
    const qint64 adams = addParishioner(db, QStringLiteral("Adams"));
    const qint64 brown = addParishioner(db, QStringLiteral("Brown"));
    const qint64 clark = addParishioner(db, QStringLiteral("Clark"));
    // The first donor's in-period gifts are 100.00, 250.50 and 49.50, a total of 400.00. The two
    // 999 gifts fall a day outside the period.
    addGift(db, adams, ymd(2026, 2, 28), rand("999"));   // the day before
    addGift(db, adams, ymd(2026, 3, 1), rand("100"), QStringLiteral("Cash"));
    addGift(db, adams, ymd(2026, 9, 15), rand("250.50"));
    addGift(db, adams, ymd(2027, 2, 28), rand("49.50"));
    addGift(db, adams, ymd(2027, 3, 1), rand("999"));    // the day after
    addGift(db, brown, ymd(2027, 3, 2), rand("500"));    // outside only
    // The second donor has only a zero row inside the period, and so gets no statement page.
    addGift(db, brown, ymd(2026, 6, 1), Money());        // a zero row
    addGift(db, clark, ymd(2026, 5, 1), rand("300"));
    // The third donor's correction brings 300.00 down to 280.00.
    addGift(db, clark, ymd(2026, 5, 9), rand("-20"));     // a correction

    const std::vector<Page> pages = statementPages(db);
    // Two pages, for the first and third donors in that order.
    QCOMPARE(pages.size(), size_t(2));
    const QString a = textOf(pages[0]);
    for (const char* expected : {"St Mary's Parish", "1 Main Road, Paarl 7646", "GIVING STATEMENT", "For the period 2026/03/01 to 2027/02/28",
                                 "Mrs Anna Adams", "12 Church Street", "Paarl 7646", "2026/03/01", "Cash", "100.00", "2026/09/15", "250.50",
                                 "2027/02/28", "49.50", "Total given:", "400.00"})
        QVERIFY2(a.contains(QLatin1String(expected)), expected);
    QVERIFY2(a.contains(QStringLiteral("Parishioner No: %1").arg(adams)), qPrintable(a));
    // Neither out-of-period 999 gift appears anywhere on the page.
    QVERIFY(!a.contains(QLatin1String("999")));
    QVERIFY(!a.contains(QLatin1String("Brown")));
    const QString c = textOf(pages[1]);
    QVERIFY2(c.contains(QLatin1String("Mrs Anna Clark")) && c.contains(QLatin1String("-20.00")) && c.contains(QLatin1String("280.00")), qPrintable(c));

    // The same from the service the mail run and the command line use.
    Status st;
    const std::vector<Giving::Donor> donors = Giving::donors(db, kTaxYear, 0, &st);
    QVERIFY(st.ok());
    QCOMPARE(donors.size(), size_t(2));
    QCOMPARE(donors[0].number, adams);
    QCOMPARE(donors[0].total, rand("400"));
    QCOMPARE(donors[0].gifts, qint64(3));
    // The first and last gift dates fall exactly on the period's edges.
    QCOMPARE(donors[0].first, ymd(2026, 3, 1));
    QCOMPARE(donors[0].last, ymd(2027, 2, 28));

    // One parishioner, from his browse: his page alone; one without gifts: nothing at all.
    const std::vector<Page> one = statementPages(db, {{Report::Arg::number(), clark}});
    QCOMPARE(one.size(), size_t(1));
    QVERIFY(textOf(one[0]).contains(QLatin1String("Clark")));
    QVERIFY(statementPages(db, {{Report::Arg::number(), brown}}).empty());
    QVERIFY(Giving::donors(db, kTaxYear, brown, &st).empty());
}

// Every particular a receipt for tax purposes carries, read from the page model.
void TestGiving::receiptCarriesItsParticulars() {
    TestData data;
    Database& db = data.db();
    // Only the path is checked below: the page carries it in an image item. The file itself is
    // never written here.
    const QString signature = m_cwd.filePath(QStringLiteral("signature.png"));
    setUpParish(db, signature);
    const qint64 donor = addParishioner(db, QStringLiteral("Adams"), QString(), 8001015009087);
    const qint64 nothing = addParishioner(db, QStringLiteral("Brown"));
    addGift(db, donor, ymd(2026, 4, 1), rand("1000"));
    addGift(db, donor, ymd(2026, 10, 1), rand("234.50"));
    addGift(db, nothing, ymd(2026, 4, 1), rand("50"));
    // The second donor's gifts net to zero, so only one receipt is issued, and in fresh data it is
    // numbered 1.
    addGift(db, nothing, ymd(2026, 4, 2), rand("-50"));   // given back: nothing to receipt

    Giving::Issued issued;
    QVERIFY(Giving::issueReceipts(db, kTaxYear, 0, ymd(2027, 3, 5), &issued).ok());
    QCOMPARE(issued.receipts, std::vector<qint64>{1});
    const std::vector<Page> pages = receiptPages(db, issued.receipts);
    QCOMPARE(pages.size(), size_t(1));
    const QString t = textOf(pages[0]);
    // 1000.00 plus 234.50 gives R 1,234.50 over 2 payments. The receipt number is printed padded
    // to six digits.
    for (const char* expected : {"St Mary's Parish", "1 Main Road, Paarl 7646", "approval reference number: 930012345", "DONATION RECEIPT",
                                 "Receipt No:", "000001", "Date issued:", "2027/03/05", "Mrs Anna Adams", "12 Church Street", "Paarl 7646",
                                 "Identity / tax number: 8001015009087", "Dates of donation: 2026/04/01 to 2026/10/01 (2 payments)",
                                 "R 1,234.50", "One thousand two hundred and thirty-four rand and fifty cents", "section 18A",
                                 "used solely for the approved public benefit activities", "Authorised signature"})
        QVERIFY2(t.contains(QLatin1String(expected)), expected);
    QVERIFY(!t.contains(QLatin1String("COPY")));
    const auto image = std::find_if(pages[0].items.begin(), pages[0].items.end(), [](const PageItem& i) { return i.kind == PageItem::Kind::Image; });
    QVERIFY(image != pages[0].items.end());
    QCOMPARE(image->text, signature);
}

// A reprint is marked "COPY"; a cancelled receipt keeps its number and row and prints
// "CANCELLED"; the donor's gifts may then be receipted again, under a new number.
void TestGiving::reprintSaysCopyAndCancelledStaysListed() {
    TestData data;
    Database& db = data.db();
    setUpParish(db);
    const qint64 donor = addParishioner(db, QStringLiteral("Adams"));
    addGift(db, donor, ymd(2026, 4, 1), rand("75"));
    Giving::Issued first;
    QVERIFY(Giving::issueReceipts(db, kTaxYear, 0, ymd(2027, 3, 1), &first).ok());
    QCOMPARE(first.receipts.size(), size_t(1));
    // The copy flag adds the word "COPY" to the reprint.
    QVERIFY(textOf(receiptPages(db, first.receipts, true)[0]).contains(QLatin1String("COPY")));

    // Issued again: the gifts have their receipt.
    Giving::Issued again;
    // The donor's gifts already have a receipt, so nothing new is issued and the donor is reported
    // instead.
    QVERIFY(Giving::issueReceipts(db, kTaxYear, 0, ymd(2027, 3, 2), &again).ok());
    QVERIFY(again.receipts.empty());
    QCOMPARE(again.alreadyReceipted, std::vector<qint64>{donor});

    QVERIFY(Giving::cancelReceipt(db, first.receipts[0], ymd(2027, 3, 3)).ok());
    // A second cancellation is refused and says so; so is cancelling a number that was never
    // issued, here 99.
    const Status twice = Giving::cancelReceipt(db, first.receipts[0], ymd(2027, 3, 3));
    QVERIFY(!twice.ok());
    QVERIFY2(twice.message().contains(QLatin1String("cancelled already")), qPrintable(twice.message()));
    QVERIFY(!Giving::cancelReceipt(db, 99, ymd(2027, 3, 3)).ok());
    // Printing the cancelled receipt without the copy flag shows "CANCELLED".
    const QString cancelled = textOf(receiptPages(db, first.receipts)[0]);
    QVERIFY2(cancelled.contains(QLatin1String("CANCELLED")), qPrintable(cancelled));

    Giving::Issued replacement;
    QVERIFY(Giving::issueReceipts(db, kTaxYear, 0, ymd(2027, 3, 4), &replacement).ok());
    // After the cancellation the gifts can be receipted again, under the next number, 2.
    QCOMPARE(replacement.receipts, std::vector<qint64>{first.receipts[0] + 1});
    Status st;
    // The cancelled receipt keeps its row, so the table holds 2 receipts, yet only the replacement
    // is returned as the donor's.
    QCOMPARE(Query(db, TableId::RECEIPTS).count(&st), qint64(2));
    QCOMPARE(Giving::receiptsOf(db, donor, kTaxYear, &st), replacement.receipts);
}

// Two workstations issue receipts at the same time, each on its own connection: every number is
// given once, and together they are 1 to n without a gap.
void TestGiving::receiptNumbersNeverRepeatAcrossWorkstations() {
    // Two workstations as two threads of one program crash under Wine, as the storage suite's do
    // (not yet traced); the numbering under the lock is the storage layer's, tested there.
    if (HostProcess::underWine()) QSKIP("workstations as threads of one program crash under Wine");
    TestData data;
    Database& db = data.db();
    // Thirty donors, each with one gift of 10.00, so exactly thirty receipts are expected.
    constexpr int kDonors = 30;
    std::vector<qint64> people;
    for (int i = 0; i < kDonors; ++i) {
        people.push_back(addParishioner(db, QStringLiteral("Donor %1").arg(i)));
        addGift(db, people.back(), ymd(2026, 6, 1), rand("10"));
    }
    // Each thread writes only its own slot; both slots are read only after the joins.
    std::vector<qint64> given[2];
    QString failure[2];
    auto workstation = [&](int which) {
        Status st;
        // Each workstation opens its own connection to the same stored data.
        std::unique_ptr<Database> own = Database::open(data.location(), Database::Open::Existing, &st);
        if (!own) {
            failure[which] = st.message();
            return;
        }
        // Thread 0 takes the even donor indices and thread 1 the odd ones, issuing one donor per
        // call.
        for (int i = which; i < kDonors; i += 2) {
            Giving::Issued issued;
            if (!(st = Giving::issueReceipts(*own, kTaxYear, people[size_t(i)], ymd(2027, 3, 1), &issued)).ok()) {
                failure[which] = st.message();
                return;
            }
            given[which].insert(given[which].end(), issued.receipts.begin(), issued.receipts.end());
        }
    };
    std::thread one(workstation, 0), two(workstation, 1);
    one.join();
    two.join();
    QVERIFY2(failure[0].isEmpty() && failure[1].isEmpty(), qPrintable(failure[0] + failure[1]));
    std::vector<qint64> all = given[0];
    all.insert(all.end(), given[1].begin(), given[1].end());
    // Once sorted, the two threads' numbers together must be exactly 1 to 30: no repeats and no
    // gaps.
    std::sort(all.begin(), all.end());
    std::vector<qint64> expected(kDonors);
    std::iota(expected.begin(), expected.end(), 1);
    QCOMPARE(all, expected);
}

// The mail run against a real SMTP server: one address is refused the first time; the log says
// so, the others arrive with their statement attached, the donor without an address is left for
// the printed batch, and a resend sends the refused one alone.
void TestGiving::mailRunLogsTheRefusedAndResendsThemOnly() {
    // The SMTP test server needs the Python SMTP module. Without it the test fails at once with
    // the install hint.
    QVERIFY2(HostProcess::run(SmtpServer::python(), {QStringLiteral("-c"), QStringLiteral("import aiosmtpd")}, 20000).code == 0,
             "Debian's python3 needs python3-aiosmtpd (scripts/install-deps)");
    TestData data;
    Database& db = data.db();
    setUpParish(db);
    const qint64 adams = addParishioner(db, QStringLiteral("Adams"), QStringLiteral("adams@example.org"));
    const qint64 brown = addParishioner(db, QStringLiteral("Brown"), QStringLiteral("brown@example.org"));
    const qint64 clark = addParishioner(db, QStringLiteral("Clark"));
    // This parishioner has an address but no gift, so no letter is prepared for them.
    const qint64 dlamini = addParishioner(db, QStringLiteral("Dlamini"), QStringLiteral("dlamini@example.org"));   // gave nothing
    for (qint64 who : {adams, brown, clark}) addGift(db, who, ymd(2026, 5, 1), rand("120"));
    Q_UNUSED(dlamini);

    // The server refuses the second donor's address once and accepts it on the next attempt.
    SmtpServer server({QStringLiteral("--refuse-once"), QStringLiteral("brown@example.org")});
    QVERIFY(server.port() > 0);
    // A plain, unencrypted connection to the loopback address, on the port the server picked.
    Mail::Server smtp;
    smtp.host = QStringLiteral("127.0.0.1");
    smtp.port = server.port();
    smtp.security = Mail::Security::None;
    smtp.helo = QStringLiteral("Hello");
    smtp.timeoutSeconds = 20;
    GLO_SET(EMAILADDRESS, QStringLiteral("office@stmarys.example"));

    Status st;
    DonorMailing::Options o;
    o.period = kTaxYear;
    o.subject = QStringLiteral("Your giving statement");
    o.text = Giving::coveringText(db, &st);
    QVERIFY(st.ok());
    QVERIFY(o.text.contains(QLatin1String("Thank you")));   // the program's own until the setup has one
    DonorMailing run(db, o);
    QVERIFY(run.prepare().ok());
    // Two letters go to the addressed donors with gifts. The donor with gifts but no address is
    // set aside for the printed batch.
    QCOMPARE(run.letters().size(), size_t(2));
    QCOMPARE(run.unaddressed().size(), size_t(1));
    QCOMPARE(run.unaddressed()[0].number, clark);
    for (DonorMailing::Letter& l : run.letters()) run.send(smtp, l);
    QCOMPARE(run.sent(), 1);
    QCOMPARE(run.failed(), 1);
    // Letter 1 is the second donor's, and its error carries the server's 550 refusal.
    const DonorMailing::Letter& refused = run.letters()[1];
    QCOMPARE(refused.donor.email, QStringLiteral("brown@example.org"));
    QVERIFY2(refused.error.contains(QLatin1String("550")), qPrintable(refused.error));

    // Each arrived message is a JSON object holding the recipients, the subject and the body.
    QList<QJsonObject> arrived = server.messages();
    QCOMPARE(arrived.size(), 1);
    QCOMPARE(arrived[0][QStringLiteral("rcpt_tos")].toArray().first().toString(), QStringLiteral("adams@example.org"));
    QCOMPARE(arrived[0][QStringLiteral("subject")].toString(), QStringLiteral("Your giving statement"));
    QCOMPARE(arrived[0][QStringLiteral("body")].toString().trimmed(), o.text.trimmed());
    const QMap<QString, QByteArray> files = SmtpServer::attachments(arrived[0]);
    // One attachment, named by statementFileName, whose content starts with the PDF header.
    QCOMPARE(files.keys(), QStringList{Giving::statementFileName(adams)});
    QVERIFY(files.first().startsWith("%PDF"));

    // Only letters left in the Failed state are sent again, so the failed count returns to 0 and
    // the second arrival is the refused donor's.
    for (DonorMailing::Letter& l : run.letters())
        if (l.state == DonorMailing::Letter::State::Failed) run.send(smtp, l);
    QCOMPARE(run.failed(), 0);
    arrived = server.messages();
    QCOMPARE(arrived.size(), 2);
    QCOMPARE(arrived[1][QStringLiteral("rcpt_tos")].toArray().first().toString(), QStringLiteral("brown@example.org"));
    QCOMPARE(SmtpServer::attachments(arrived[1]).keys(), QStringList{Giving::statementFileName(brown)});
}

// The window sends each letter off its thread (the window stays alive), logs every address, and
// "Resend Failed" sends the refused one alone.
void TestGiving::mailWindowSendsOffItsThreadAndResends() {
    TestData data;
    Database& db = data.db();
    setUpParish(db);
    for (const char* who : {"adams", "brown"}) {
        const qint64 n = addParishioner(db, QString::fromLatin1(who), QString::fromLatin1(who) + QStringLiteral("@example.org"));
        addGift(db, n, ymd(2026, 5, 1), rand("120"));
    }
    SmtpServer server({QStringLiteral("--refuse-once"), QStringLiteral("adams@example.org")});
    QVERIFY(server.port() > 0);
    // The window takes its mail settings from the INI Mail section and the globals, not from a
    // Mail::Server built here.
    m_ini->update(QStringLiteral("Mail"), QStringLiteral("Port"), QString::number(server.port()));
    m_ini->update(QStringLiteral("Mail"), QStringLiteral("Security"), QStringLiteral("none"));
    GLO_SET(SMTP_SERVER, QStringLiteral("127.0.0.1"));
    GLO_SET(EMAILADDRESS, QStringLiteral("office@stmarys.example"));
    GLO_SET(EMAILPASSWRD, QString());

    DonorMailWindow w(kTaxYear);
    // By name: a member pointer taken here is not the library's own on Windows.
    QSignalSpy finished(&w, SIGNAL(finished()));
    w.send();
    // send returns while the letters are still going, so the window reports that it is sending
    // before finished is emitted.
    QVERIFY(w.sending());
    QVERIFY(finished.wait(30000));
    QCOMPARE(w.log()->rowCount(), 2);
    // Log column 3 holds each letter's outcome; row 0 is the donor who is refused once.
    QVERIFY2(w.log()->item(0, 3)->text().startsWith(QLatin1String("Failed: ")), qPrintable(w.log()->item(0, 3)->text()));
    QCOMPARE(w.log()->item(1, 3)->text(), QStringLiteral("Sent"));
    QCOMPARE(server.messages().size(), 1);
    w.resendFailed();
    QVERIFY(finished.wait(30000));
    QCOMPARE(w.log()->item(0, 3)->text(), QStringLiteral("Sent"));
    const QList<QJsonObject> arrived = server.messages();
    QCOMPARE(arrived.size(), 2);
    QCOMPARE(arrived[1][QStringLiteral("rcpt_tos")].toArray().first().toString(), QStringLiteral("adams@example.org"));
    // The Mail section is removed so the test server's port does not linger for later tests.
    m_ini->removeSection(QStringLiteral("Mail"));
}

// The register's buttons: Reprint prints the highlighted receipt as a copy; Cancel Receipt asks,
// marks it, and the receipt stays in the list.
void TestGiving::registerReprintsAndCancels() {
    TestData data;
    Database& db = data.db();
    const qint64 donor = addParishioner(db, QStringLiteral("Adams"));
    addGift(db, donor, ymd(2026, 4, 1), rand("75"));
    Giving::Issued issued;
    QVERIFY(Giving::issueReceipts(db, kTaxYear, 0, ymd(2027, 3, 1), &issued).ok());
    Procedures::Args printed;
    // The print procedure is swapped for one that only captures its arguments, and the guard
    // restores it on exit.
    const Procedures::Start print = Procedures::replace(QStringLiteral("PrintDonationReceipts"), [&](const Procedures::Args& a) { printed = a; });
    const auto putBack = qScopeGuard([&] { (void)Procedures::replace(QStringLiteral("PrintDonationReceipts"), print); });

    IssuedReceipts w;
    w.show();
    // QTRY_VERIFY polls until the register has loaded its first receipt.
    QTRY_VERIFY(w.hasRecord());
    QTest::mouseClick(w.button(QStringLiteral("&Reprint")), Qt::LeftButton);
    // Reprint passes the highlighted receipt's number and sets the copy flag.
    QCOMPARE(printed.value(QStringLiteral("number")).toLongLong(), issued.receipts[0]);
    QVERIFY(printed.value(Giving::Arg::copy()).toBool());

    MessageRecorder messages;
    // The confirmation is answered Yes.
    messages.answer(Messages::Yes);
    QTest::mouseClick(w.button(QStringLiteral("&Cancel Receipt")), Qt::LeftButton);
    QVERIFY2(messages.lastText().contains(QLatin1String("Cancel receipt number 1?")), qPrintable(messages.lastText()));
    // Polled until the current receipt reads as cancelled; it keeps its number, and its Cancel
    // Receipt button is then disabled.
    QTRY_COMPARE(w.current() ? w.current()->get(REC::Cancelled) : QString(), QStringLiteral("Yes"));
    QCOMPARE(w.current()->get(REC::NUMBER), issued.receipts[0]);
    QVERIFY(!w.button(QStringLiteral("&Cancel Receipt"))->isEnabled());
}

// statements and receipts without windows: a PDF per donor (none for one who gave nothing),
// receipts issued and written, the year's list as CSV, a cancellation, and the refusals.
void TestGiving::commandLine() {
    TestData data;
    Database& db = data.db();
    setUpParish(db);
    const qint64 adams = addParishioner(db, QStringLiteral("Adams"));
    const qint64 brown = addParishioner(db, QStringLiteral("Brown"));
    addGift(db, adams, ymd(2026, 4, 1), rand("10"));
    // This gift falls in the year before, so that donor gets no statement file.
    addGift(db, brown, ymd(2025, 4, 1), rand("10"));   // the year before
    QTemporaryDir out;
    const QStringList period{QStringLiteral("--start"), QStringLiteral("2026/03/01"), QStringLiteral("--end"), QStringLiteral("2027/02/28")};
    const QStringList base = data.cliArgs();

    CliRun r = CliRun::run(base + QStringList{QStringLiteral("statements")} + period + QStringList{QStringLiteral("--pdf"), out.path()});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // The output directory holds exactly one statement, the one for the donor who gave in the
    // period.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{Giving::statementFileName(adams)});

    // --today fixes the issue date, so the run is repeatable.
    r = CliRun::run(base + QStringList{QStringLiteral("--today"), QStringLiteral("2027/03/05"), QStringLiteral("receipts"), QStringLiteral("issue")} + period +
                    QStringList{QStringLiteral("--pdf"), out.path()});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(QLatin1String("1 receipts issued (1 to 1)")), qPrintable(r.out));
    QFile receipt(QDir(out.path()).filePath(Giving::receiptFileName(1)));
    // Only the first four bytes are read, to check for the PDF header.
    QVERIFY(receipt.open(QIODevice::ReadOnly) && receipt.read(4) == "%PDF");

    r = CliRun::run(base + QStringList{QStringLiteral("receipts"), QStringLiteral("cancel"), QStringLiteral("1")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    r = CliRun::run(base + QStringList{QStringLiteral("receipts"), QStringLiteral("list"), QStringLiteral("--year"), QStringLiteral("2027")});
    QVERIFY2(r.code == 0 && r.out.contains(QLatin1String("\tcancelled")), qPrintable(r.out + r.err));
    const QString csv = out.filePath(QStringLiteral("receipts.csv"));
    r = CliRun::run(base + QStringList{QStringLiteral("receipts"), QStringLiteral("list"), QStringLiteral("--year"), QStringLiteral("2027"), QStringLiteral("--csv"), csv});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Split on newlines, the file gives the header, one receipt row, and an empty piece after the
    // last newline, so 3 pieces.
    const QList<QByteArray> lines = file.readAll().split('\n');
    QVERIFY(lines[0].startsWith("\"Receipt Number\",\"Date Issued\",\"Donor Number\""));
    // The one row shows the cancellation as "Yes" and the amount as 10.00.
    QVERIFY2(lines.size() == 3 && lines[1].contains("\"Yes\"") && lines[1].contains("10.00"), lines.value(1).constData());

    struct Refused { QStringList args; int code; };
    // Cancelling an already cancelled receipt exits with 1. A non-numeric number, statements with
    // neither --pdf nor --mail, and statements with both all exit with 2.
    for (const Refused& bad : {Refused{{QStringLiteral("receipts"), QStringLiteral("cancel"), QStringLiteral("1")}, 1},
                               Refused{{QStringLiteral("receipts"), QStringLiteral("cancel"), QStringLiteral("x")}, 2},
                               Refused{QStringList{QStringLiteral("statements")} + period, 2},
                               Refused{QStringList{QStringLiteral("statements")} + period + QStringList{QStringLiteral("--mail"), QStringLiteral("--pdf"), out.path()}, 2}}) {
        r = CliRun::run(base + bad.args);
        QVERIFY2(r.code == bad.code, qPrintable(bad.args.join(QLatin1Char(' ')) + QLatin1String(": ") + r.err));
    }
}

VESPERON_TEST_BOTH_ENGINES(TestGiving, "receiptNumbersNeverRepeatAcrossWorkstations", "commandLine")
#include "tst_giving.moc"
