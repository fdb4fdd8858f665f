/*
 * Checks salary payments end to end in a Qt Test suite: the amount arithmetic, the same rows
 * entered through the salary form by keystrokes and through a CSV import, the staff entry rules,
 * the staff windows, the date windows that start printouts, and the printed pages. One table of
 * payment cases (paymentCases) feeds the arithmetic, form and import tests, so all three must
 * agree on UIF, deductions and net. Helpers in the anonymous namespace store staff and salary rows
 * in a TestData database, fetch the single saved salary row and read values off report pages by
 * position. Several tests set shared globals in GLO (UIF threshold, start and end dates, the
 * chosen salary record) before the code under test reads them.
 */
#include "CliRun.h"
#include "Gui.h"
#include "ReportPages.h"
#include "TestData.h"
#include "TestServer.h"
#include "core/Messages.h"
#include "core/Picture.h"
#include "finance/SalaryArithmetic.h"
#include "finance/SalaryForm.h"
#include "finance/StaffForm.h"
#include "finance/StaffWindows.h"
#include "registers/Corvane.h"
#include "core/CsvImport.h"
#include "reports/Scrivel.h"
#include "ui/BrowseList.h"
#include "ui/DateRangeWindow.h"
#include "ui/FieldEditors.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace Report;

// Salary payments: the arithmetic, the same rows through the form and the import, the staff
// windows' F6, and what the pay slips and summaries print.
class TestSalaries : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls initTestCase once before the rest, then each slot in declaration order; a slot
    // with a matching _data slot runs once per row that slot adds.
    void initTestCase();
    void arithmetic_data();
    void arithmetic();
    void formByKeyboard_data();
    void formByKeyboard();
    void importCsv_data();
    void importCsv();
    void standingValuesFillZeroAmounts();
    void importRefusesUnknownEmployeeWholeFile();
    void staffNumberOfANewEmployee();
    void staffTaxIsAnAmountOfWholeRand_data();
    void staffTaxIsAnAmountOfWholeRand();
    void negativeNetAsksFirst_data();
    void negativeNetAsksFirst();
    void uifThresholdZeroIsNoted();
    void f6MovesStaffBetweenWindows();
    void salaryDateWindows_data();
    void salaryDateWindows();
    void paySlipLeavesZeroAmountsBlank();
    void summaryAddsAnEmployeesRowsOnOneLine();
    void summaryNamesEachEmployeeBesideTheirOwnSums();
    void commandLinePrintouts();

private:
    // Made the working directory in initTestCase; QTemporaryDir removes the folder when the test
    // object is destroyed.
    QTemporaryDir m_cwd;
};

namespace {
const Money kThreshold = Money::fromCents(14872);
// Turns a decimal literal in rand into Money; the * takes the value out of what Money::parse
// returns, and every literal in this file is a plain amount.
Money rand(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

// Every employee gets the first name "Anna", which is why the summary tests look for lines such as
// "Adams - Anna". The number is read back after insert, so the database assigns it and callers use
// it as the salary rows' employee key. Tax is a whole-rand count, as the staff form stores it. A
// failed insert aborts the whole run rather than one test.
qint64 addEmployee(Database& db, const QString& surname, Money salary = Money(), qint64 tax = 0, const QString& tag = QString()) {
    Record s(TableId::STAFF);
    s.set(STA::Surname, surname);
    s.set(STA::Names, QStringLiteral("Anna"));
    s.set(STA::SALARY, salary);
    s.set(STA::TAX, tax);
    s.set(STA::Tag, tag);
    if (!db.insert(s).ok()) qFatal("employee not stored");
    return s.get(STA::Number);
}

// One salary row as the form stores it: the salary, the rest worked out from it.
void pay(Database& db, qint64 employee, Date when, const char* salary) {
    Record r(TableId::SALARIES);
    r.set(SAL::NUMBER, employee);
    r.set(SAL::Date, when);
    r.set(SAL::SALARY, rand(salary));
    // The threshold passed here is kThreshold, not GLO's, so stored UIF, gross, deductions and net
    // don't depend on what another test left in GLO.
    SalaryArithmetic::work(r, kThreshold);
    if (!db.insert(r).ok()) qFatal("salary not stored");
}

// Stops the run unless exactly one salary row exists, so a missing or doubled save can't be hidden
// by comparing whichever row comes first.
Record onlySalary(Database& db) {
    const std::vector<Record> rows = Query(db, TableId::SALARIES).fetch();
    if (rows.size() != 1) qFatal("expected one salary row, found %d", int(rows.size()));
    return rows.front();
}

// The text printed on the same line to the right of a label, nearest first.
QString beside(const Page& page, const QString& label) {
    // Only the first text item equal to the label is used; a later repeat of the same label is
    // ignored.
    for (const PageItem& l : page.items) {
        if (l.kind != PageItem::Kind::Text || l.text != label) continue;
        const PageItem* best = nullptr;
        for (const PageItem& v : page.items)
            if (v.kind == PageItem::Kind::Text && v.y == l.y && v.x > l.x && (!best || v.x < best->x)) best = &v;
        // "<nothing>" is distinct from an empty text item, so a check for QString() passes only
        // when an empty item really stands beside the label.
        return best ? best->text : QStringLiteral("<nothing>");
    }
    // A missing label yields "<no label>", so it fails a comparison with a blank value instead of
    // passing as one.
    return QStringLiteral("<no label>");
}
}  // namespace

void TestSalaries::initTestCase() {
    // The working directory moves into the temporary folder before the two INIT calls, so anything
    // created relative to the current directory from here on lands inside it.
    QDir::setCurrent(m_cwd.path());
    Corvane::INIT(nullptr, nullptr);
    Scrivel::INIT(nullptr, nullptr);
}

// One table of payments, used by the arithmetic, the form and the import alike: salary,
// allowances, other income, the UIF typed (0: worked out), insurance, tax -> UIF, deductions, net.
static void paymentCases() {
    QTest::addColumn<Money>("salary");
    QTest::addColumn<Money>("allowances");
    QTest::addColumn<Money>("otherIncome");
    QTest::addColumn<Money>("uifTyped");
    QTest::addColumn<Money>("insurance");
    QTest::addColumn<Money>("tax");
    QTest::addColumn<Money>("uif");
    QTest::addColumn<Money>("deductions");
    QTest::addColumn<Money>("net");
    // A default Money is zero; in the uifTyped column it means no UIF was typed, so the arithmetic
    // works it out.
    const Money z;
    // Gross 10000 + 500 = 10500; 1% is 105.00, under 148.72; deductions 105 + 100 insurance = 205;
    // net 10500 - 205 = 10295.
    QTest::newRow("1 per cent of gross") << rand("10000") << rand("500") << z << z << rand("100") << z << rand("105") << rand("205") << rand("10295");
    // Gross 20500; 1% is 205.00, capped to 148.72; deductions 148.72 + 100 = 248.72; net 20500 -
    // 248.72 = 20251.28.
    QTest::newRow("capped at the threshold") << rand("20000") << rand("500") << z << z << rand("100") << z << rand("148.72") << rand("248.72")
                                             << rand("20251.28");
    // A typed UIF of 50 replaces the 1% figure: deductions 50 + 100 = 150, net 10500 - 150 =
    // 10350.
    QTest::newRow("typed UIF kept") << rand("10000") << rand("500") << z << rand("50") << rand("100") << z << rand("50") << rand("150") << rand("10350");
    // A typed 200 is capped like a worked-out one: deductions 148.72, net 10000 - 148.72 =
    // 9851.28.
    QTest::newRow("typed UIF over the threshold capped") << rand("10000") << z << z << rand("200") << z << z << rand("148.72") << rand("148.72")
                                                         << rand("9851.28");
    // Gross 100.50; 1% is 1.005, rounded up to 1.01; deductions 1500 + 1.01 = 1501.01; net 100.50
    // - 1501.01 = -1400.51, a negative net.
    QTest::newRow("other income counts, half a cent rounds up") << rand("100") << z << rand("0.50") << z << z << rand("1500") << rand("1.01")
                                                                << rand("1501.01") << rand("-1400.51");
    // 1% of 100.49 is 1.0049, rounded down to 1.00; net 100.49 - 1 = 99.49.
    QTest::newRow("under half a cent rounds down") << rand("100.49") << z << z << z << z << z << rand("1") << rand("1") << rand("99.49");
}

// The amounts typed in the current row of paymentCases().
struct Payment {
    // Holds only the typed columns; the expected uif, deductions and net are read with QTEST or
    // QFETCH where they are compared.
    Money salary, allowances, otherIncome, uifTyped, insurance, tax;
    // Insurance and tax are deductions, so they stay out of gross; the tests compare this sum with
    // the stored SAL::GROSS.
    Money gross() const { return salary + allowances + otherIncome; }
};
// Must be called from a test function whose _data slot used paymentCases(), as QFETCH reads the
// current row of that table.
static Payment payment() {
    QFETCH(Money, salary);
    QFETCH(Money, allowances);
    QFETCH(Money, otherIncome);
    QFETCH(Money, uifTyped);
    QFETCH(Money, insurance);
    QFETCH(Money, tax);
    return {salary, allowances, otherIncome, uifTyped, insurance, tax};
}

// The arithmetic, form and import tests share one table, so a case added there runs through all
// three paths.
void TestSalaries::arithmetic_data() { paymentCases(); }

void TestSalaries::arithmetic() {
    const Payment p = payment();
    Record r(TableId::SALARIES);
    r.set(SAL::SALARY, p.salary);
    r.set(SAL::ALLOWANCES, p.allowances);
    r.set(SAL::OTHERINCOME, p.otherIncome);
    // The typed UIF is set even when zero, since zero is what asks the arithmetic to work it out.
    r.set(SAL::UIF, p.uifTyped);
    r.set(SAL::INSURANCE, p.insurance);
    r.set(SAL::TAX, p.tax);
    SalaryArithmetic::work(r, kThreshold);
    QTEST(r.get(SAL::UIF), "uif");
    QTEST(r.get(SAL::DEDUCTIONS), "deductions");
    QTEST(r.get(SAL::NETSALARY), "net");
    QCOMPARE(r.get(SAL::GROSS), p.gross());
    // Holds for every row regardless of the expected columns: net is gross less deductions,
    // negative nets included.
    QCOMPARE(r.get(SAL::NETSALARY), r.get(SAL::GROSS) - r.get(SAL::DEDUCTIONS));
}

void TestSalaries::formByKeyboard_data() { paymentCases(); }

// Typed entry by entry and finished with Enter in the last one: Accept is never clicked, and
// the saved row still holds the worked-out amounts.
void TestSalaries::formByKeyboard() {
    const Payment p = payment();
    // Fetched on its own because it is also needed to build the net text the form should show.
    QFETCH(Money, net);
    TestData data;
    MessageRecorder messages;   // a negative net is asked about: saved all the same
    // The form takes its threshold from GLO, unlike the import, so GLO is set to the value the
    // expected columns were worked out with.
    GLO.UIFTHRESHOLD = kThreshold;
    const qint64 employee = addEmployee(data.db(), QStringLiteral("Dlamini"));
    Record r(TableId::SALARIES);
    r.set(SAL::NUMBER, employee);
    UpdateSalaries form(Request::Insert, r);
    QString shownNet;
    // The second lambda drives the open form with keystrokes; the Response checked below is what
    // form.run() returns.
    const Response resp = Gui::runWith(form, [&] { return form.run(); }, [&] {
        // Focus and select-all make the typed text replace whatever the entry holds, and Tab
        // leaves the entry as a user would before the next one is typed.
        auto type = [&](const MoneyField& f, Money m) {
            auto* edit = static_cast<QLineEdit*>(form.editor(f)->widget());
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, m.toPlain());
            QTest::keyClick(edit, Qt::Key_Tab);
        };
        QTest::keyClicks(static_cast<QLineEdit*>(form.editor(SAL::Date)->widget()), "2026/11/25");
        type(SAL::SALARY, p.salary);
        type(SAL::ALLOWANCES, p.allowances);
        type(SAL::OTHERINCOME, p.otherIncome);
        type(SAL::UIF, p.uifTyped);
        type(SAL::INSURANCE, p.insurance);
        type(SAL::TAX, p.tax);
        // Read before Enter, so it is the net the form shows live once the last amount is typed,
        // not the saved one.
        shownNet = form.netResult()->text();
        // OTHERREASON is the entry Enter is pressed in; the test expects that keystroke alone to
        // save the row.
        auto* last = static_cast<QLineEdit*>(form.editor(SAL::OTHERREASON)->widget());
        last->setFocus();
        QTest::keyClick(last, Qt::Key_Return);
    });
    QCOMPARE(resp, Response::Completed);
    // Spaces the picture adds are trimmed before comparing; the row with net -1400.51 checks that
    // a negative figure is shown this way too.
    QCOMPARE(shownNet, Picture(QStringLiteral("@n_12.2")).formatMoney(net).trimmed());
    const Record saved = onlySalary(data.db());
    QCOMPARE(saved.get(SAL::Date), Date::fromYmd(2026, 11, 25));
    QTEST(saved.get(SAL::UIF), "uif");
    QTEST(saved.get(SAL::DEDUCTIONS), "deductions");
    QTEST(saved.get(SAL::NETSALARY), "net");
    QCOMPARE(saved.get(SAL::GROSS), p.gross());
}

void TestSalaries::importCsv_data() { paymentCases(); }

void TestSalaries::importCsv() {
    const Payment p = payment();
    TestData data;
    // The threshold is stored in the DEFAULTS table, which is where the import is expected to read
    // it from.
    Record defaults(TableId::DEFAULTS);
    defaults.set(DEF::UIFTHRESHOLD, kThreshold);
    QVERIFY(data.db().insert(defaults).ok());
    // With GLO's threshold zero, an import that read GLO would store UIF 0.00 and fail every row
    // with a non-zero expected UIF.
    GLO.UIFTHRESHOLD = Money();   // the import reads the parish's setting, not the log-in copy
    const qint64 employee = addEmployee(data.db(), QStringLiteral("Dlamini"));
    // The header names columns with the table prefix "SAL:"; importRefusesUnknownEmployeeWholeFile
    // uses bare names, and both forms are accepted.
    const QString csv = QStringLiteral("SAL:NUMBER,SAL:Date,SAL:SALARY,SAL:ALLOWANCES,SAL:OTHERINCOME,SAL:UIF,SAL:INSURANCE,SAL:TAX\n"
                                       "%1,2026/11/25,%2,%3,%4,%5,%6,%7\n")
                            .arg(employee)
                            .arg(p.salary.toPlain(), p.allowances.toPlain(), p.otherIncome.toPlain(), p.uifTyped.toPlain(), p.insurance.toPlain(), p.tax.toPlain());
    CsvImport import(TableId::SALARIES);
    // On failure the import's problems, one per line, become the failure message.
    QVERIFY2(import.run(data.db(), csv).ok(), qPrintable(import.problems().join(QLatin1Char('\n'))));
    const Record saved = onlySalary(data.db());
    QTEST(saved.get(SAL::UIF), "uif");
    QTEST(saved.get(SAL::DEDUCTIONS), "deductions");
    QTEST(saved.get(SAL::NETSALARY), "net");
    QCOMPARE(saved.get(SAL::GROSS), p.gross());
}

void TestSalaries::standingValuesFillZeroAmounts() {
    TestData data;
    GLO.UIFTHRESHOLD = kThreshold;
    Record s(TableId::STAFF);
    s.set(STA::Surname, QStringLiteral("Naidoo"));
    // The staff record's standing amounts: each is meant to fill the matching salary amount left
    // at zero.
    s.set(STA::SALARY, rand("8000"));
    s.set(STA::ALLOWANCES, rand("250"));
    s.set(STA::MEDICALAID, rand("300"));
    s.set(STA::TAX, qint64(1500));
    s.set(STA::OTHERDEDUCTREASON, QStringLiteral("Uniform"));
    s.set(STA::OTHERDEDUCTION, rand("20"));
    QVERIFY(data.db().insert(s).ok());
    // Typed amounts stay; zero ones take the employee's, whole-rand tax included.
    Record r(TableId::SALARIES);
    r.set(SAL::NUMBER, s.get(STA::Number));
    r.set(SAL::ALLOWANCES, rand("100"));
    UpdateSalaries form(Request::Insert, r);
    // Nothing is typed: Space on the Accept button saves the row with the allowance of 100 and the
    // standing values.
    const Response resp = Gui::runWith(form, [&] { return form.run(); }, [&] { QTest::keyClick(form.acceptButton(), Qt::Key_Space); });
    QCOMPARE(resp, Response::Completed);
    const Record saved = onlySalary(data.db());
    QCOMPARE(saved.get(SAL::SALARY), rand("8000"));
    QCOMPARE(saved.get(SAL::ALLOWANCES), rand("100"));
    // The staff tax is whole rand (1500) and arrives on the salary as the amount 1500.00.
    QCOMPARE(saved.get(SAL::TAX), rand("1500.00"));
    QCOMPARE(saved.get(SAL::MEDICALAID), rand("300"));
    QCOMPARE(saved.get(SAL::OTHERREASON), QStringLiteral("Uniform"));
    // Gross 8000 + 100 typed allowances = 8100 (the staff's 250 is not used because 100 was
    // typed); 1% is 81.00, under the cap.
    QCOMPARE(saved.get(SAL::UIF), rand("81"));
    // 8100 - 81 - 300 - 1500 - 20 = 6199; the other deduction of 20 comes from the staff record
    // along with its reason.
    QCOMPARE(saved.get(SAL::NETSALARY), rand("8100") - rand("81") - rand("300") - rand("1500") - rand("20"));
}

void TestSalaries::importRefusesUnknownEmployeeWholeFile() {
    TestData data;
    const qint64 employee = addEmployee(data.db(), QStringLiteral("Dlamini"));
    // The second data row names employee + 100, a number no staff record holds.
    const QString csv = QStringLiteral("NUMBER,Date,SALARY\n%1,2026/11/25,1000\n%2,2026/11/25,1000\n").arg(employee).arg(employee + 100);
    CsvImport import(TableId::SALARIES);
    QVERIFY(!import.run(data.db(), csv).ok());
    QCOMPARE(import.problems().size(), 1);
    QVERIFY2(import.problems().first().startsWith(QStringLiteral("line 3")), qPrintable(import.problems().first()));
    QVERIFY(import.problems().first().contains(QStringLiteral("no employee")));
    // The valid first row is not stored either: a single bad row stops the whole file.
    QCOMPARE(Query(data.db(), TableId::SALARIES).count(), 0);
}

void TestSalaries::staffNumberOfANewEmployee() {
    TestData data;
    // The staff number is worked out from the record number; this pins one value of the mapping.
    QCOMPARE(UpdateStaff::staffNumber(1234), QStringLiteral("VSR123"));
    Record r(TableId::STAFF);
    UpdateStaff form(Request::Insert, r);
    const Response resp = Gui::runWith(form, [&] { return form.run(); }, [&] {
        QTest::keyClicks(static_cast<QLineEdit*>(form.editor(STA::Surname)->widget()), "Mokoena");
        QTest::keyClick(form.acceptButton(), Qt::Key_Space);
    });
    QCOMPARE(resp, Response::Completed);
    const std::vector<Record> rows = Query(data.db(), TableId::STAFF).fetch();
    QCOMPARE(rows.size(), size_t(1));
    // The record number is assigned on insert, and the form stores the staff number derived from
    // it.
    QVERIFY(rows[0].get(STA::Number) > 0);
    QCOMPARE(rows[0].get(STA::STAFFNUMBER), UpdateStaff::staffNumber(rows[0].get(STA::Number)));
}

void TestSalaries::staffTaxIsAnAmountOfWholeRand_data() {
    QTest::addColumn<QString>("typed");
    // -1 marks a row the form must refuse.
    QTest::addColumn<qint64>("stored");   // whole rand; -1: refused
    QTest::newRow("with decimals") << "1234.00" << qint64(1234);
    QTest::newRow("without") << "1234" << qint64(1234);
    QTest::newRow("grouped") << "1,234.00" << qint64(1234);
    // An amount with cents is refused with a message rather than read as a count of cents.
    QTest::newRow("cents are refused, never x100") << "1234.50" << qint64(-1);
}

// "Tax:" is shown and typed as an amount of whole rand; the employee's next salary takes it.
void TestSalaries::staffTaxIsAnAmountOfWholeRand() {
    QFETCH(QString, typed);
    QFETCH(qint64, stored);
    TestData data;
    MessageRecorder messages;
    GLO.UIFTHRESHOLD = kThreshold;
    Record r(TableId::STAFF);
    UpdateStaff form(Request::Insert, r);
    QString shown;
    const Response resp = Gui::runWith(form, [&] { return form.run(); }, [&] {
        QTest::keyClicks(static_cast<QLineEdit*>(form.editor(STA::Surname)->widget()), "Mokoena");
        // Each amount shows 0.00 until typed over, as Tab into it selects it.
        auto* salary = static_cast<QLineEdit*>(form.editor(STA::SALARY)->widget());
        salary->selectAll();
        QTest::keyClicks(salary, "12000.00");
        auto* tax = static_cast<QLineEdit*>(form.editor(STA::TAX)->widget());
        tax->selectAll();
        QTest::keyClicks(tax, typed);
        // Read before Accept to prove the editor kept every key, including the decimal point and
        // grouping comma.
        shown = tax->text();
        QTest::keyClick(form.acceptButton(), Qt::Key_Space);
    });
    QCOMPARE(shown, typed);   // every key was taken, the decimal point too
    const std::vector<Record> staff = Query(data.db(), TableId::STAFF).fetch();
    // For a refused amount the form ends Cancelled, nothing is stored, and the last message names
    // whole rand.
    if (stored < 0) {
        QCOMPARE(resp, Response::Cancelled);
        QVERIFY(staff.empty());
        QVERIFY2(messages.lastText().contains(QStringLiteral("whole rand")), qPrintable(messages.lastText()));
        return;
    }
    QCOMPARE(resp, Response::Completed);
    QCOMPARE(staff.size(), size_t(1));
    QCOMPARE(staff[0].get(STA::TAX), stored);

    // A new salary form given only the employee number takes the staff tax just stored.
    Record pay(TableId::SALARIES);
    pay.set(SAL::NUMBER, staff[0].get(STA::Number));
    UpdateSalaries salary(Request::Insert, pay);
    QString shownNet;
    // Nothing is typed; the lambda only reads the net the form shows on opening.
    Gui::runWith(salary, [&] { return salary.run(); }, [&] { shownNet = salary.netResult()->text(); });
    // fromUnits(1234) is the amount 1234.00, the whole-rand tax turned into money.
    QCOMPARE(salary.record().get(SAL::TAX), Money::fromUnits(stored));
    QCOMPARE(shownNet, QStringLiteral("10646.00"));   // 12000 - 120 UIF - 1234

    // Shown again as it is typed.
    Record again = staff[0];
    // Opening the stored employee for change must show the whole-rand tax with two decimals again.
    UpdateStaff change(Request::Change, again);
    QString reshown;
    Gui::runWith(change, [&] { return change.run(); }, [&] { reshown = static_cast<QLineEdit*>(change.editor(STA::TAX)->widget())->text(); });
    QCOMPARE(reshown, QStringLiteral("1234.00"));
}

void TestSalaries::negativeNetAsksFirst_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("stored");
    // "No" keeps the form open and saves nothing; "yes" saves one row.
    QTest::newRow("no: the form stays open") << int(Messages::No) << 0;
    QTest::newRow("yes: saved as it is") << int(Messages::Yes) << 1;
}

// Deductions past the pay are asked about, naming the net, before anything is saved.
void TestSalaries::negativeNetAsksFirst() {
    QFETCH(int, answer);
    QFETCH(int, stored);
    TestData data;
    GLO.UIFTHRESHOLD = kThreshold;
    // Salary 100 and tax 1235 whole rand: 1% UIF is 1.00, so the net is negative and the question
    // must come up.
    const qint64 employee = addEmployee(data.db(), QStringLiteral("Dlamini"), rand("100"), 1235);
    MessageRecorder messages;
    // The recorder answers the question with this row's button instead of waiting for a user.
    messages.answer(Messages::Button(answer));
    Record r(TableId::SALARIES);
    r.set(SAL::NUMBER, employee);
    r.set(SAL::Date, Date::fromYmd(2026, 11, 25));
    UpdateSalaries form(Request::Insert, r);
    // Start values are the opposite of what the "no" row expects, so that row fails if the lambda
    // never ran.
    bool accepted = true, open = false;
    Gui::runWith(form, [&] { return form.run(); }, [&] {
        // acceptForm reports whether the row was saved after the question was answered.
        accepted = form.acceptForm();
        open = form.isVisible();
    });
    QCOMPARE(messages.shown().size(), 1);
    QCOMPARE(messages.shown().first().icon, Messages::Icon::Question);
    QVERIFY2(messages.lastText().contains(QStringLiteral("R-1,136.00")), qPrintable(messages.lastText()));   // 100 - 1 UIF - 1235
    QCOMPARE(accepted, stored == 1);
    QCOMPARE(open, stored == 0);
    QCOMPARE(Query(data.db(), TableId::SALARIES).count(), qint64(stored));
}

// After init the setup has no UIF threshold: the form says why every UIF comes to 0.00.
void TestSalaries::uifThresholdZeroIsNoted() {
    TestData data;
    const qint64 employee = addEmployee(data.db(), QStringLiteral("Dlamini"), rand("10000"));
    // A zero threshold first, then kThreshold; each pass opens a fresh form so the note and UIF
    // reflect only that threshold.
    for (const Money threshold : {Money(), kThreshold}) {
        GLO.UIFTHRESHOLD = threshold;
        Record r(TableId::SALARIES);
        r.set(SAL::NUMBER, employee);
        UpdateSalaries form(Request::Insert, r);
        bool noted = false;
        QString uif;
        Gui::runWith(form, [&] { return form.run(); }, [&] {
            noted = form.uifNote()->isVisible();
            uif = form.uifResult()->text();
        });
        QCOMPARE(noted, threshold.isZero());
        // With the threshold set, 1% of 10000 is 100.00, under 148.72; with none, UIF shows 0.00.
        QCOMPARE(uif, threshold.isZero() ? QStringLiteral("0.00") : QStringLiteral("100.00"));
        if (noted) QVERIFY(form.uifNote()->text().contains(QStringLiteral("no UIF threshold")));
    }
}

void TestSalaries::f6MovesStaffBetweenWindows() {
    TestData data;
    // Botha has no pay; Cele gets one salary row, which must follow Cele between the windows.
    addEmployee(data.db(), QStringLiteral("Botha"));
    const qint64 leaving = addEmployee(data.db(), QStringLiteral("Cele"));
    Record pay(TableId::SALARIES);
    pay.set(SAL::NUMBER, leaving);
    pay.set(SAL::SALARY, rand("10"));
    // Stored without working out its amounts: only its existence is checked.
    QVERIFY(data.db().insert(pay).ok());
    auto names = [](BrowseWindow& w) {
        QStringList n;
        for (const Record& r : w.list()->rows()) n << r.get(STA::Surname);
        return n;
    };
    // The false window lists Botha and Cele, the true one lists neither until Cele is moved, by
    // the checks below.
    StaffWindow active(false);
    QVERIFY(Gui::showActive(&active));
    QCOMPARE(names(active), QStringList({"Botha", "Cele"}));
    // Row 1 is Cele, the second surname in the list.
    active.list()->setCurrentRow(1);
    // The lower list follows the employee highlighted.
    QCOMPARE(active.salaries()->list()->rows().size(), size_t(1));
    QTest::keyClick(active.list()->table(), Qt::Key_F6);
    QCOMPARE(names(active), QStringList({"Botha"}));

    StaffWindow inactive(true);
    QVERIFY(Gui::showActive(&inactive));
    QCOMPARE(names(inactive), QStringList({"Cele"}));
    // Cele's salary row is still listed in the other window: moving an employee keeps their pay.
    QCOMPARE(inactive.salaries()->list()->rows().size(), size_t(1));
    QTest::keyClick(inactive.list()->table(), Qt::Key_F6);
    QVERIFY(names(inactive).isEmpty());
    // The first window is refreshed before reading it, to pick up the change made from the second
    // window.
    active.refresh();
    QCOMPARE(names(active), QStringList({"Botha", "Cele"}));
}

void TestSalaries::salaryDateWindows_data() {
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QString>("report");
    QTest::addColumn<bool>("single");
    QTest::addColumn<QString>("title");
    // The first window's title differs from the other three's; the title column holds each as the
    // window shows it.
    QTest::newRow("all pay slips, a range") << "GetSalaryDateRange" << "PrintAllPaySlipsByDateRange" << false << "Date Range";
    QTest::newRow("summary, a range") << "GetSalSummDR" << "PrintSalarySummaryByDateRange" << false << "Date Range Window";
    QTest::newRow("summary, one date") << "GetSalSummDate" << "PrintSalarySummaryByDate" << true << "Date Range Window";
    QTest::newRow("pay slips, one date") << "GetSalSpecificDAte" << "PrintSalarySlipsSpecificDate" << true << "Date Range Window";
}

// Each window first refuses an empty start date, then hands its date (or range) to its printout.
void TestSalaries::salaryDateWindows() {
    QFETCH(QString, procedure);
    QFETCH(QString, report);
    QFETCH(bool, single);
    QStringList started;
    // The printout is replaced by a recorder of GLO's start and end dates at the moment it starts,
    // so the test sees what the window stored without printing.
    Procedures::replace(report, [&started](const Procedures::Args&) { started << QStringLiteral("%1..%2").arg(GLO.StartDate.serial()).arg(GLO.EndDate.serial()); });
    MessageRecorder messages;
    QString title;
    bool endShown = true;
    // Runs when the date window appears: Return on an empty start first, then the dates, then
    // Return again.
    Gui::whenShown<DateRangeWindow>([&](DateRangeWindow* w) {
        title = w->windowTitle();
        endShown = w->endEdit()->isVisible();
        w->startEdit()->setFocus();
        // Pressed with the start date still empty, which must bring up the single "Start Date
        // Invalid" message checked below.
        QTest::keyClick(w->startEdit(), Qt::Key_Return);
        QTest::keyClicks(w->startEdit(), "2026/11/25");
        if (endShown) QTest::keyClicks(w->endEdit(), "2026/11/30");
        // Second Return with the date typed; this one must start the printout.
        QTest::keyClick(w->startEdit(), Qt::Key_Return);
    });
    QVERIFY(Procedures::start(procedure));
    QTEST(title, "title");
    QCOMPARE(endShown, !single);
    QCOMPARE(messages.shown().size(), 1);
    QCOMPARE(messages.lastCaption(), QStringLiteral("Start Date Invalid"));
    QCOMPARE(messages.lastText(), QStringLiteral("You have to enter a Start Date!"));
    const Date from = Date::fromYmd(2026, 11, 25);
    // A one-date window must leave the end date empty by the time its printout starts.
    const Date to = single ? Date() : Date::fromYmd(2026, 11, 30);
    // Exactly one start is recorded: the refused first Return started nothing.
    QCOMPARE(started, QStringList{QStringLiteral("%1..%2").arg(from.serial()).arg(to.serial())});
}

void TestSalaries::paySlipLeavesZeroAmountsBlank() {
    TestData data;
    const qint64 employee = addEmployee(data.db(), QStringLiteral("Zulu"));
    Record r(TableId::SALARIES);
    r.set(SAL::NUMBER, employee);
    r.set(SAL::Date, Date::fromYmd(2026, 11, 25));
    // Only allowances are set, so salary, tax, insurance, medical aid and loans are zero.
    r.set(SAL::ALLOWANCES, rand("12.34"));
    // UIF works out to 1% of 12.34 = 0.1234, stored as 0.12, and the net to 12.34 - 0.12 = 12.22;
    // the net is not worked out again after UIF is zeroed.
    SalaryArithmetic::work(r, kThreshold);
    r.set(SAL::UIF, Money());   // a stored UIF of 0 still prints 0.00
    QVERIFY(data.db().insert(r).ok());
    // The pay slip prints the salary row this global names.
    GLO.UniqueSalaryRecord = r.get(SAL::UniqueField);
    const std::vector<Page> pages = reportPages(data.db(), QStringLiteral("PrintPaySlip"));
    QCOMPARE(pages.size(), size_t(1));
    const Page& p = pages[0];
    // Salary and UIF print 0.00 even when zero, while the amounts in the loop below print blank.
    QCOMPARE(beside(p, QStringLiteral("Salary")), QStringLiteral("0.00"));
    QCOMPARE(beside(p, QStringLiteral("UIF")), QStringLiteral("0.00"));
    QCOMPARE(beside(p, QStringLiteral("Allowances")), QStringLiteral("12.34"));
    // An empty string matches only an empty text item beside the label, not a missing one.
    for (const char* blank : {"Tax", "Insurance", "Medical Aid", "Loans"}) QCOMPARE(beside(p, QString::fromLatin1(blank)), QString());
    QCOMPARE(beside(p, QStringLiteral("Total Earnings")), QStringLiteral("12.34"));
    // 12.22 is the net worked out before UIF was set to zero.
    QCOMPARE(beside(p, QStringLiteral("Net Salary")), QStringLiteral("12.22"));
}

void TestSalaries::summaryAddsAnEmployeesRowsOnOneLine() {
    TestData data;
    const qint64 a = addEmployee(data.db(), QStringLiteral("Adams"));
    const qint64 b = addEmployee(data.db(), QStringLiteral("Brink"));
    const Date day = Date::fromYmd(2026, 11, 25);
    pay(data.db(), b, day, "3000");             // stored first, printed second: employees go in number order
    pay(data.db(), a, day, "1000");
    pay(data.db(), b, day.addDays(1), "999");   // another date: not in the summary
    // A second row for Adams on the same date: 1000 + 200.50 gives the 1200.50 on Adams's one
    // line.
    pay(data.db(), a, day, "200.50");
    GLO.StartDate = day;
    const std::vector<Page> pages = reportPages(data.db(), QStringLiteral("PrintSalarySummaryByDate"));
    QCOMPARE(pages.size(), size_t(1));
    // The checks rely on an employee's sums following the name in this list.
    const QStringList t = pages[0].texts();
    QCOMPARE(t.count(QStringLiteral("Adams - Anna")), 1);
    QCOMPARE(t.count(QStringLiteral("Brink - Anna")), 1);
    QVERIFY(t.contains(QStringLiteral("For the salary date : 2026/11/25")));
    const qsizetype adams = t.indexOf(QStringLiteral("Adams - Anna"));
    QVERIFY(adams < t.indexOf(QStringLiteral("Brink - Anna")));
    QCOMPARE(t.at(adams + 1), QStringLiteral("1200.50"));   // the two salaries added
    QCOMPARE(t.at(adams + 2), QString());                    // allowances blank when zero
    const qsizetype total = t.indexOf(QStringLiteral("Total:"));
    QVERIFY(total > 0);
    // 1200.50 + 3000 = 4200.50; Brink's 999 on the next day is not in the total.
    QCOMPARE(t.at(total + 1), QStringLiteral("4200.50"));
    QVERIFY(!t.contains(QStringLiteral("999.00")));
}

// The names come from the staff file for all employees at once: each stays beside its own sums,
// an employee without pay in the range prints nothing, and pay of a number the staff file no longer
// holds still prints, without a name.
void TestSalaries::summaryNamesEachEmployeeBesideTheirOwnSums() {
    TestData data;
    const qint64 a = addEmployee(data.db(), QStringLiteral("Adams"));
    const qint64 b = addEmployee(data.db(), QStringLiteral("Brink"));
    const qint64 c = addEmployee(data.db(), QStringLiteral("Cele"));
    const Date day = Date::fromYmd(2026, 11, 25);
    // c + 5 is a number no staff record holds, so this pay has no name.
    pay(data.db(), c + 5, day, "700");
    pay(data.db(), c, day, "300");
    pay(data.db(), b, day.addDays(1), "999");
    pay(data.db(), a, day, "100");
    GLO.StartDate = day;
    const std::vector<Page> pages = reportPages(data.db(), QStringLiteral("PrintSalarySummaryByDate"));
    QCOMPARE(pages.size(), size_t(1));
    const QStringList t = pages[0].texts();
    const qsizetype adams = t.indexOf(QStringLiteral("Adams - Anna")), cele = t.indexOf(QStringLiteral("Cele - Anna"));
    // The item before 700.00 is where that pay's name would stand.
    const qsizetype unnamed = t.indexOf(QStringLiteral("700.00")) - 1;
    // Employees print in number order, so the unnamed c + 5 comes after Cele.
    QVERIFY(adams >= 0 && cele > adams && unnamed > cele);
    QCOMPARE(t.at(adams + 1), QStringLiteral("100.00"));
    QCOMPARE(t.at(cele + 1), QStringLiteral("300.00"));
    QVERIFY2(!t.at(unnamed).contains(QStringLiteral("Anna")), qPrintable(t.at(unnamed)));
    // Brink's only pay is on the next day, so Brink has no line.
    QVERIFY(!t.contains(QStringLiteral("Brink - Anna")));
}

// vesperon-cli report: --unique for the single pay slip, --start alone for the one-date printouts.
void TestSalaries::commandLinePrintouts() {
    TestData data;
    const qint64 employee = addEmployee(data.db(), QStringLiteral("Khumalo"));
    Record r(TableId::SALARIES);
    r.set(SAL::NUMBER, employee);
    r.set(SAL::Date, Date::fromYmd(2026, 11, 25));
    r.set(SAL::SALARY, rand("4321"));
    SalaryArithmetic::work(r, kThreshold);
    QVERIFY(data.db().insert(r).ok());
    // The test's own connection is closed before the command-line runs open the same data.
    Database::closeCurrent();
    // Every run gets the data's own arguments ahead of the ones given here.
    auto cli = [&](const QStringList& args) { return CliRun::run(data.cliArgs() + args); };
    // A file that can't be opened reads as empty, which fails the contains() checks after it.
    auto printed = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    const QString slip = data.folder() + QStringLiteral("/slip.txt");
    // --unique names the salary row to print, as GLO.UniqueSalaryRecord does in
    // paySlipLeavesZeroAmountsBlank.
    QCOMPARE(cli({"report", "PrintPaySlip", "--unique", QString::number(r.get(SAL::UniqueField)), "--text", slip}).code, 0);
    QVERIFY(printed(slip).contains(QStringLiteral("Khumalo")));
    QVERIFY(printed(slip).contains(QStringLiteral("4321.00")));
    const QString summary = data.folder() + QStringLiteral("/summary.txt");
    QCOMPARE(cli({"report", "PrintSalarySummaryByDate", "--start", "2026/11/25", "--text", summary}).code, 0);
    QVERIFY(printed(summary).contains(QStringLiteral("For the salary date : 2026/11/25")));
    QVERIFY(printed(summary).contains(QStringLiteral("Khumalo - Anna")));
    // Without --unique the pay slip run ends with code 2 and says what it needs.
    CliRun run = cli({"report", "PrintPaySlip", "--text", slip});
    QCOMPARE(run.code, 2);
    QVERIFY2(run.err.contains(QStringLiteral("--unique N")), qPrintable(run.err));
    // A one-date printout without --start is refused with code 2 as well.
    run = cli({"report", "PrintSalarySlipsSpecificDate", "--text", slip});
    QCOMPARE(run.code, 2);
    QVERIFY2(run.err.contains(QStringLiteral("--start")), qPrintable(run.err));
    // A one-date printout takes no end date.
    QCOMPARE(cli({"report", "PrintSalarySlipsSpecificDate", "--start", "2026/11/25", "--end", "2026/11/30", "--text", slip}).code, 2);
}

VESPERON_TEST_BOTH_ENGINES(TestSalaries, "commandLinePrintouts")
#include "tst_salaries.moc"
