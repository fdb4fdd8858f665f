#include "ImportText.h"
#include "CliRun.h"
#include "TestData.h"
#include "TestServer.h"
#include "core/CsvImport.h"
#include "core/History.h"
#include "core/ImportBatch.h"
#include "core/Query.h"
#include "finance/BookRows.h"
#include "registers/RecordRules.h"
#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

// What a file from elsewhere brings: amounts in the file's own decimal convention held to the
// form's picture, another program's export loaded with one map, its separator found, record
// numbers that must be free, every problem counted by kind in one pass, and a batch that can
// be taken out again while nobody has changed it.
class TestImportChecks : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void amounts_data();
    void amounts();
    void otherProgramsExport();
    void separators_data();
    void separators();
    void recordNumbersMustBeFree_data();
    void recordNumbersMustBeFree();
    void rowsWithoutNumbersNumberedInTurn();
    void onePassCountsEveryKind();
    void headingsThatNameNoField();
    void undoTakesOutExactlyTheBatch();
    void commandLine();
};

namespace {

QString all(const CsvImport& import) { return import.findings().join(QLatin1Char('\n')); }

qint64 family(Database& db, const char* name, qint64 number) {
    Record f(TableId::FAMILIES);
    f.set(FAM::FAMILYNAME, name);
    f.set(FAM::NUMBER, number);
    return db.insert(f).ok() ? number : -1;
}

}  // namespace

void TestImportChecks::initTestCase() {
    // The forms' rules, pictures and choices are registered by their library as it loads; a
    // test that calls none of its functions would not load it.
    Record row(TableId::WARDS);
    row.set(WAR::NUMBER, 1);
    TestData data;
    QVERIFY(RecordRules::ward(data.db(), row).ok());
}

// One table of amount texts, through the import of a book and through the form's own picture
// (which reads the program's decimal point): the two agree wherever the file says it uses it.
void TestImportChecks::amounts_data() {
    QTest::addColumn<int>("table");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mark");
    QTest::addColumn<qint64>("cents");      // -1: refused
    QTest::addColumn<QString>("because");   // part of the refusal

    const int unclear = int(Money::DecimalMark::Unclear), comma = int(Money::DecimalMark::Comma), point = int(Money::DecimalMark::Point);
    const int income = int(TableId::INCOME);
    QTest::newRow("decimal comma, nobody said") << income << "1234,56" << unclear << qint64(-1) << "decimal comma";
    QTest::newRow("decimal comma, said") << income << "1234,56" << comma << qint64(123456) << "";
    QTest::newRow("rand sign and blank thousands, comma said") << income << "R1 234,56" << comma << qint64(123456) << "";
    QTest::newRow("below one, comma said") << income << "0,99" << comma << qint64(99) << "";
    QTest::newRow("thousands or decimals? refused") << income << "1,234" << unclear << qint64(-1) << "decimal point or a decimal comma";
    QTest::newRow("decimal point, nobody said") << income << "1234.56" << unclear << qint64(123456) << "";
    QTest::newRow("grouped with a point") << income << "1,234.56" << point << qint64(123456) << "";
    QTest::newRow("negative income") << income << "-5.00" << point << qint64(-1) << "negative";
    QTest::newRow("negative expense") << int(TableId::EXPENCES) << "5.00-" << point << qint64(-1) << "negative";
    QTest::newRow("negative cheque") << int(TableId::CHEQUES) << "-0.01" << point << qint64(-1) << "negative";
    QTest::newRow("negative deposit") << int(TableId::BANKING) << "-1" << point << qint64(-1) << "negative";
    QTest::newRow("widest the form shows") << income << "999999999.99" << point << qint64(99999999999) << "";
    QTest::newRow("one digit wider") << income << "1000000000.00" << point << qint64(-1) << "too large";
    // Ten of these summed wrapped past 64 bits; one is refused already.
    QTest::newRow("sixteen integer digits") << income << "9999999999999999.99" << point << qint64(-1) << "too large";
}

void TestImportChecks::amounts() {
    QFETCH(int, table);
    QFETCH(QString, text);
    QFETCH(int, mark);
    QFETCH(qint64, cents);
    QFETCH(QString, because);
    const auto t = TableId(table);
    const TableDef& def = Catalogue::table(t);
    const int amount = def.fieldIndex(QStringLiteral("Amount"));
    TestData data;
    Database& db = data.db();
    CsvImport import(t);
    import.setDecimalMark(Money::DecimalMark(mark));
    import.setSeparator(QLatin1Char(';'));
    const Status st = importText(db, ("Date;Amount\n2026/03/01;" + text + "\n").toUtf8(), &import);
    const std::vector<Record> rows = Query(db, t).fetch();
    if (cents < 0) {
        QVERIFY(!st.ok());
        QVERIFY(rows.empty());
        QCOMPARE(import.problems().size(), 1);
        QVERIFY2(import.problems().front().contains(because), qPrintable(import.problems().front()));
        // A file that seems to write the decimal comma is told how to say so.
        if (because == QLatin1String("decimal comma")) QVERIFY2(all(import).contains("--decimal-comma"), qPrintable(all(import)));
    } else {
        QVERIFY2(st.ok(), qPrintable(all(import)));
        QCOMPARE(rows.size(), size_t(1));
        QCOMPARE(rows.front().value(amount).toLongLong(), cents);
    }
    if (Money::DecimalMark(mark) == Money::DecimalMark::Point) {
        const auto typed = Picture(BookRows::kAmountPicture).parseMoney(text);
        QCOMPARE(typed ? typed->cents() : qint64(-1), cents);
    }
}

// Another program's people: a byte-order mark, a heading with a trailing blank, unpadded dates,
// a column Vesperon has no field for, and two families of one surname.
void TestImportChecks::otherProgramsExport() {
    TestData data;
    Database& db = data.db();
    QVERIFY(family(db, "Naidoo", 11) == 11);
    QVERIFY(family(db, "Naidoo", 12) == 12);
    QVERIFY(family(db, "Pillay", 13) == 13);
    QTemporaryDir dir;
    const QString map = write(dir, "people.map", "Last Name=Surname\nFirst Name=FirstName\nSex=Gender\nBaptised=DateBaptised\nFamily No=FamilyNumber\n"
                                                  "Family=FAMILYNAME\nAge=\nMember Since=-\n");
    const QByteArray sheet = "\xEF\xBB\xBF"
                             "Last Name ,First Name,Sex,Age,Baptised,Family No,Family,Member Since\r\n"
                             "Naidoo,Asha,female,40,1986-5-4,12,,2001\r\n"
                             "Naidoo,Ravi,Male,44,1982-11-30,11,Naidoo,1999\r\n"
                             "Naidoo,Kiran,Male,9,2017-1-2,,Naidoo,2017\r\n"
                             "Pillay,Devi,Female,70,1956-12-25,,Pillay,1980\r\n";
    QHash<QString, QString> headings;
    QVERIFY(CsvImport::readHeadings(map, &headings).ok());
    for (const bool dry : {true, false}) {
        CsvImport import(TableId::PARISHN);
        import.setDryRun(dry);
        import.setHeadings(headings);
        const Status st = importText(db, sheet, &import);
        QVERIFY2(st.ok(), qPrintable(st.message() + "\n" + all(import)));
        QCOMPARE(import.loaded(), 4);
        // The row linked by the shared name alone is named, in the dry run as in the load.
        QCOMPARE(import.notes().size(), 1);
        QVERIFY2(import.notes().front().contains("2 families are called \"Naidoo\"") && import.notes().front().endsWith("line 4"), qPrintable(import.notes().front()));
        QCOMPARE(import.batch() > 0, !dry);
    }
    auto person = [&](const char* first) { return Query(db, TableId::PARISHN).where(Cond::eq(PAR::FirstName, first)).fetch().front(); };
    QCOMPARE(person("Asha").get(PAR::FamilyNumber), qint64(12));   // by the number the file gives
    QCOMPARE(person("Asha").get(PAR::FAMILYNAME), QStringLiteral("Naidoo"));
    QCOMPARE(person("Asha").get(PAR::Gender), QStringLiteral("Female"));   // the form's spelling
    QCOMPARE(person("Ravi").get(PAR::FamilyNumber), qint64(11));
    QCOMPARE(person("Kiran").get(PAR::FamilyNumber), qint64(11));  // the form's rule: the first of the name
    QCOMPARE(person("Devi").get(PAR::FamilyNumber), qint64(13));
    QCOMPARE(person("Asha").get(PAR::DateBaptised), Date::fromYmd(1986, 5, 4));
    QCOMPARE(person("Devi").get(PAR::DateBaptised), Date::fromYmd(1956, 12, 25));

    // A family number given is used or the row refused; a name that contradicts it is refused.
    CsvImport wrong(TableId::PARISHN);
    wrong.setHeadings(headings);
    QVERIFY(!importText(db, "Last Name,Family No,Family\nX,99,\nY,13,Naidoo\n", &wrong).ok());
    QCOMPARE(wrong.problems(), (QStringList{"line 2: There is no family with the number 99 (FamilyNumber)",
                                            "line 3: The family number 13 is the family \"Pillay\", not \"Naidoo\""}));
}

void TestImportChecks::separators_data() {
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("name");
    QTest::newRow("comma") << QByteArray("Date,Amount,ReceivedFrom\n2026/01/05,12.50,\"Mass; evening\"\n") << "comma";
    QTest::newRow("semicolon") << QByteArray("Date;Amount;ReceivedFrom\n2026/01/05;12.50;\"Mass, evening\"\n") << "semicolon";
    QTest::newRow("tab") << QByteArray("Date\tAmount\tReceivedFrom\n2026/01/05\t12.50\tMass, evening\n") << "tab";
}

void TestImportChecks::separators() {
    QFETCH(QByteArray, csv);
    QFETCH(QString, name);
    TestData data;
    CsvImport import(TableId::INCOME);
    const Status st = importText(data.db(), csv, &import);
    QVERIFY2(st.ok(), qPrintable(all(import)));
    QCOMPARE(CsvImport::separatorName(import.separator()), name);
    const Record r = Query(data.db(), TableId::INCOME).fetch().front();
    QCOMPARE(r.get(INK::Amount).cents(), qint64(1250));
    QVERIFY(r.get(INK::ReceivedFrom).startsWith("Mass"));
}

// Tables whose number no unique key guards, and one it does.
void TestImportChecks::recordNumbersMustBeFree_data() {
    QTest::addColumn<int>("table");
    QTest::addColumn<QByteArray>("csv");
    QTest::newRow("families") << int(TableId::FAMILIES) << QByteArray("NUMBER,FAMILYNAME\n7,A\n7,B\n");
    QTest::newRow("contacts") << int(TableId::TNUM) << QByteArray("NUMBER,Name\n7,A\n7,B\n");
    QTest::newRow("income") << int(TableId::INCOME) << QByteArray("NUMBER,Amount\n7,1\n7,2\n");
    QTest::newRow("banks") << int(TableId::BANK) << QByteArray("RECNO,BANK\n7,A\n7,B\n");
    QTest::newRow("petty cash") << int(TableId::PETTYCAS) << QByteArray("RECNO,TOPUPAMOUNT\n7,1\n7,2\n");
    QTest::newRow("salaries") << int(TableId::SALARIES) << QByteArray("UniqueField,NUMBER\n7,0\n7,0\n");
    QTest::newRow("parishioners (a unique key)") << int(TableId::PARISHN) << QByteArray("Number,Surname\n7,A\n7,B\n");
}

void TestImportChecks::recordNumbersMustBeFree() {
    QFETCH(int, table);
    QFETCH(QByteArray, csv);
    const auto t = TableId(table);
    const QString label = Catalogue::recordLabel(t);
    TestData data;
    Database& db = data.db();
    // Twice in one file.
    CsvImport twice(t);
    QVERIFY(!importText(db, csv, &twice).ok());
    QVERIFY2(twice.problems().join('\n').contains(QStringLiteral("line 3: %1 7 is given on line 2 already").arg(label)), qPrintable(all(twice)));
    QCOMPARE(Query(db, t).count(), qint64(0));
    // Already stored: the first row alone goes in, then the same file again.
    const QByteArray first = csv.left(csv.lastIndexOf('\n', csv.size() - 2) + 1);
    CsvImport once(t);
    if (t == TableId::SALARIES) {
        Record staff(TableId::STAFF);
        staff.set(STA::Surname, "Dlamini");
        QVERIFY(db.insert(staff).ok());
    }
    const QByteArray stored = t == TableId::SALARIES ? QByteArray("UniqueField,NUMBER\n7,1\n") : first;
    QVERIFY2(importText(db, stored, &once).ok(), qPrintable(all(once)));
    CsvImport again(t);
    QVERIFY(!importText(db, stored, &again).ok());
    QCOMPARE(again.problems(), QStringList{QStringLiteral("line 2: %1 7 already exists.").arg(label)});
    QCOMPARE(Query(db, t).count(), qint64(1));
}

// Numbered from one read of the highest, rows without a number get consecutive numbers after
// it and after any the file gives before them.
void TestImportChecks::rowsWithoutNumbersNumberedInTurn() {
    TestData data;
    Database& db = data.db();
    Record first(TableId::INCOME);
    first.set(INK::NUMBER, 10);
    QVERIFY(db.insert(first).ok());
    QByteArray csv = "Date,Amount,NUMBER\n";
    for (int i = 0; i < 2000; ++i) csv += "2026/02/01," + QByteArray::number(i + 1) + ".00," + (i == 1000 ? "5000" : "") + "\n";
    CsvImport import(TableId::INCOME);
    QVERIFY2(importText(db, csv, &import).ok(), qPrintable(all(import)));
    QList<qint64> numbers;
    QVERIFY(Query(db, TableId::INCOME).forEach([&](const Record& r) { numbers << r.get(INK::NUMBER); return true; }).ok());
    std::sort(numbers.begin(), numbers.end());
    QCOMPARE(numbers.size(), 2001);
    QCOMPARE(numbers.first(), qint64(10));
    for (int i = 1; i <= 1000; ++i) QCOMPARE(numbers[i], qint64(10 + i));   // rows before the given one
    QCOMPARE(numbers[1001], qint64(5000));
    QCOMPARE(numbers.last(), qint64(5000 + 999));                           // and after it
}

// Widths, choices and rules in one pass; the counts per kind first, then every line.
void TestImportChecks::onePassCountsEveryKind() {
    TestData data;
    Database& db = data.db();
    QByteArray csv = "Title,Surname,Gender,WardNo\n";
    for (int i = 0; i < 3; ++i) csv += "Mister,Adams,Male,0\n";
    csv += "Mr,Abcdefghijklmnopqrstuvwxyz,Unassigned,9\n";   // too long, not a choice and no such ward, together
    csv += "Mr,Botha,Unassigned,0\n";
    CsvImport import(TableId::PARISHN);
    import.setDryRun(true);
    QVERIFY(!importText(db, csv, &import).ok());
    QCOMPARE(import.bad(), 5);
    QCOMPARE(import.counts(), (QStringList{"3 rows: PAR:Title is not one of Mr, Child, Dr, Mrs, Prof, Ms, Rev", "2 rows: PAR:Gender is not one of Male, Female",
                                           "1 row: PAR:Surname is longer than 20 characters", "1 row: There is no ward number 9"}));
    const QStringList problems = import.problems();
    QCOMPARE(problems.size(), 7);
    QVERIFY(problems.contains("line 5: PAR:Gender \"Unassigned\" is not one of Male, Female"));
    QVERIFY(problems.contains("line 5: There is no ward number 9"));
    QVERIFY(!problems.join('\n').contains("Unassigned\" is longer"));
    QCOMPARE(import.findings().mid(0, 5), import.counts() + QStringList{QString()});
    QCOMPARE(Query(db, TableId::PARISHN).count(), qint64(0));
}

void TestImportChecks::headingsThatNameNoField() {
    TestData data;
    CsvImport import(TableId::PARISHN);
    const Status st = importText(data.db(), "Surname,Age,Shoe size\nAdams,40,9\n", &import);
    QCOMPARE(st.code(), Status::Invalid);
    QCOMPARE(st.message(), QStringLiteral("2 of the 3 headings name no field of PARISHN; nothing was loaded"));
    QCOMPARE(import.problems().front(), QStringLiteral("line 1: \"Age\" is not a field of PARISHN"));
    const QString hints = import.hints().join('\n');
    QVERIFY2(hints.contains("1 of the 3 headings name fields of PARISHN"), qPrintable(hints));
    QVERIFY2(QRegularExpression("\\n  Surname +text, 20 characters\\n").match(hints).hasMatch(), qPrintable(hints));
    QVERIFY2(hints.contains("Title") && hints.contains("Mr, Child, Dr"), qPrintable(hints));
}

void TestImportChecks::undoTakesOutExactlyTheBatch() {
    TestData data;
    Database& db = data.db();
    Record before(TableId::INCOME);
    before.set(INK::Amount, Money::fromCents(100));
    QVERIFY(db.insert(before).ok());
    auto load = [&](int rows) {
        QByteArray csv = "Date,Amount,ReceivedFrom\n";
        for (int i = 0; i < rows; ++i) csv += "2026/04/0" + QByteArray::number(i + 1) + ",10.00,Payer " + QByteArray::number(i) + "\n";
        CsvImport import(TableId::INCOME);
        import.setSource(QStringLiteral("april.csv"));
        const Status st = importText(db, csv, &import);
        return st.ok() ? import.batch() : qint64(0);
    };
    const qint64 batch = load(3);
    QVERIFY(batch > 0);
    QCOMPARE(Query(db, TableId::INCOME).count(), qint64(4));
    ImportBatch::Undone undone;
    QVERIFY(ImportBatch::undo(db, batch, &undone).ok());
    QCOMPARE(undone.removed, qint64(3));
    QCOMPARE(undone.table, QStringLiteral("INCOME"));
    const std::vector<Record> left = Query(db, TableId::INCOME).fetch();
    QCOMPARE(left.size(), size_t(1));
    QCOMPARE(left.front().rowId(), before.rowId());
    QCOMPARE(ImportBatch::undo(db, batch, &undone).code(), Status::Duplicate);
    QCOMPARE(ImportBatch::undo(db, before.rowId() + 1000, &undone).code(), Status::NotFound);
    QVERIFY(History::verify(db).ok());

    // A row changed since, and one deleted since: named, and nothing is taken out.
    const qint64 second = load(3);
    std::vector<Record> rows = Query(db, TableId::INCOME).where(Cond::gt(INK::Date, Date())).orderBy(INK::ReceivedFrom).fetch();
    QCOMPARE(rows.size(), size_t(3));
    rows[0].set(INK::Amount, Money::fromCents(999));
    QVERIFY(db.update(rows[0]).ok());
    QVERIFY(db.remove(rows[2]).ok());
    const Status refused = ImportBatch::undo(db, second, &undone);
    QCOMPARE(refused.code(), Status::Conflict);
    QCOMPARE(undone.changed, (QStringList{QStringLiteral("Income entry %1 was changed since").arg(rows[0].get(INK::NUMBER)),
                                          QStringLiteral("Income entry %1 was deleted since (by %2)").arg(rows[2].get(INK::NUMBER)).arg(History::user())}));
    QCOMPARE(Query(db, TableId::INCOME).count(), qint64(3));
}

void TestImportChecks::commandLine() {
    TestData data;
    Database::closeCurrent();
    QTemporaryDir dir;
    const QStringList base = data.cliArgs() + QStringList{"import-csv"};
    const QString sheet = write(dir, "en-za.csv", "Date;Amount;ReceivedFrom\n2026/01/05;1 234,56;Mass\n2026/01/06;0,99;Fete\n");

    // Refused by default, with the way to say so; read right when told.
    CliRun r = CliRun::run(base + QStringList{"--dry-run", "INCOME", sheet});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(sheet + ": line 2: INK:Amount \"1 234,56\" has a decimal comma") && r.err.contains("--decimal-comma"), qPrintable(r.err));
    r = CliRun::run(base + QStringList{"--decimal-comma", "INCOME", sheet});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.startsWith("loaded 2 rows into INCOME (fields separated by semicolons) as import "), qPrintable(r.out));
    const qint64 batch = r.out.section("as import ", 1).section(';', 0, 0).toLongLong();
    QVERIFY(batch > 0);
    QCOMPARE(Query(data.db(), TableId::INCOME).where(Cond::eq(INK::Amount, Money::fromCents(123456))).count(), qint64(1));
    Database::closeCurrent();

    // The report file holds every line; the screen the counts first.
    QByteArray many = "Date,Amount\n";
    for (int i = 0; i < 150; ++i) many += "2026/01/01,-1.00\n";
    const QString report = dir.filePath("report.txt");
    r = CliRun::run(base + QStringList{"--dry-run", "--report", report, "INCOME", write(dir, "many.csv", many)});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.startsWith("150 rows: INK:Amount is negative; the amount takes no sign\n"), qPrintable(r.err.left(300)));
    QVERIFY(r.err.contains("... and 50 more"));
    QFile written(report);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll().count("is negative"), 151);

    r = CliRun::run(base + QStringList{"--fields", "INCOME"});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.contains(QRegularExpression("^Amount +amount, 1234.56$", QRegularExpression::MultilineOption)), qPrintable(r.out));

    r = CliRun::run(base + QStringList{"--undo", QString::number(batch)});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("removed the 2 rows import %1 loaded into INCOME\n").arg(batch));
    QCOMPARE(Query(data.db(), TableId::INCOME).count(), qint64(0));
    Database::closeCurrent();
    r = CliRun::run(base + QStringList{"--undo", QString::number(batch)});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(QStringLiteral("Import %1 was undone already.").arg(batch)), qPrintable(r.err));

    // A batch's own entries name no record: the deep comparison of records with their history
    // still finds everything in order after a load and its undo.
    r = CliRun::run(data.cliArgs() + QStringList{"check", "--deep"});
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
}

VESPERON_TEST_BOTH_ENGINES(TestImportChecks, "recordNumbersMustBeFree", "rowsWithoutNumbersNumberedInTurn", "undoTakesOutExactlyTheBatch", "commandLine")
#include "tst_import_checks.moc"
