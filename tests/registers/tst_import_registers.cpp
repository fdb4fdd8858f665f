/*
 * Loads each register's records from CSV and checks the result through the stored records, the
 * import's problem list, exported bytes, the command-line tool and the import window. seed() saves
 * records the way each register's form does. exportOf() writes a browse's CSV export to a file and
 * returns its bytes. Most tests feed CSV through importText into a CsvImport set up for one table
 * and then query that table. The command-line tests run a child process and close the test's
 * connection before each run, and the window tests arm a Gui::whenShown handler before a
 * CsvImportWindow opens.
 */
#include "ImportText.h"
#include "Gui.h"
#include "CliRun.h"
#include "TestData.h"
#include "TestServer.h"
#include "core/Base.h"
#include "core/CsvImport.h"
#include "core/IniManager.h"
#include "core/Messages.h"
#include "core/Query.h"
#include "registers/RecordRules.h"
#include "registers/Wards.h"
#include "ui/BrowseRegistry.h"
#include "ui/CsvExport.h"
#include "ui/CsvImportWindow.h"
#include <QBuffer>
#include <QComboBox>
#include <QCryptographicHash>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// Loading the parish registers from CSV: every row held to its form's rules, all or nothing,
// a dry run that takes nothing, the file's own headings, old spreadsheet encodings, and every
// export read back to the same records.
class TestImportRegisters : public QObject {
    Q_OBJECT

private slots:
    void exportReadsBackToTheSameRecords_data();
    void exportReadsBackToTheSameRecords();
    void rowsFilledInAsTheFormsFillThem();
    void badRowRefusedWithItsLine_data();
    void badRowRefusedWithItsLine();
    void birthdayTextThatIsNoDayIsLoadedAsItIs();
    void dryRunChangesNothing();
    void fileHeadingsMappedToFields();
    void encodings_data();
    void encodings();
    void commandLine();
    void browseImportShowsFindingsFirst();
    void windowMapsHeadingsAndUndoes();
    void windowProposesTheDecimalComma();
};

namespace {

// When a rule is given, it runs first and may fill in fields of the local copy, which is then what
// gets inserted. A failing rule returns its status, and nothing is inserted.
Status add(Database& db, Record r, Status (*rule)(Database&, Record&) = nullptr) {
    if (rule) {
        const Status st = rule(db, r);
        if (!st.ok()) return st;
    }
    return db.insert(r);
}

// A few records of each register as their forms would have saved them, with what an export
// must carry intact: padding, quotes, commas, letters beyond ASCII, empty dates, big numbers.
void seed(Database& db, TableId table) {
    // Each case adds two or three records, so every export has a heading line plus at least two
    // data lines. Tables with no case here fail the test.
    switch (table) {
    case TableId::PARISHN: {
        Record w(TableId::WARDS);
        w.set(WAR::NUMBER, 3);
        w.set(WAR::DESCRIPTION, "St Peter's");
        QVERIFY(db.insert(w).ok());
        // A day of 0 with an empty month means no birthday or anniversary, and an id of 0 means no
        // ID number. Each person leaves a different one of these out.
        struct P { const char* surname; const char* first; int day; const char* month; int wedDay; const char* wedMonth; qint64 id; };
        // The ID numbers are wider than 32 bits, so an export that read them through a narrower
        // type would not give the same bytes back.
        const P people[] = {{"Müller", "Anna \"Nan\"", 21, "Mar", 9, "Dec", 6503215009087},
                            {"O'Neil, Jr", "Piet", 7, "Dec", 0, "", 0},
                            {"Botha", "Jo", 0, "", 0, "", 301015009087}};
        for (const P& p : people) {
            Record r(TableId::PARISHN);
            r.set(PAR::Surname, QString::fromUtf8(p.surname));
            r.set(PAR::FirstName, QString::fromUtf8(p.first));
            r.set(PAR::BORNDAY, p.day);
            r.set(PAR::BORNMONTH, p.month);
            r.set(PAR::WEDANNDAY, p.wedDay);
            r.set(PAR::WEDANNMONTH, p.wedMonth);
            r.set(PAR::IDNumber, p.id);
            r.set(PAR::WardNo, 3);
            r.set(PAR::DateBaptised, Date::fromYmd(1965, 5, 2));
            r.set(PAR::ParishionerMemo, "Moved here in 2001,\nfrom the coast");
            // Saved through the parishioner rule, as the form saves it, so the fields it works out
            // are present and can be compared after the reload.
            QVERIFY(add(db, r, RecordRules::parishioner).ok());
        }
        break;
    }
    case TableId::BAPTISM:
        for (int i = 0; i < 3; ++i) {
            Record r(TableId::BAPTISM);
            // The third baptism has an empty date, so a blank date must survive both the export
            // and the import.
            r.set(BAP::Date, i == 2 ? Date() : Date::fromYmd(2024, 1 + i, 14));
            r.set(BAP::Surname, QStringLiteral("Dlamini-%1").arg(i));
            r.set(BAP::Names, "Thandi, \"Tee\"");
            QVERIFY(add(db, r).ok());
        }
        break;
    case TableId::CONFIRM:
        for (int i = 0; i < 3; ++i) {
            Record r(TableId::CONFIRM);
            r.set(CON::Date, Date::fromYmd(2023, 6, 1 + i));
            r.set(CON::Surname, QStringLiteral("Ngcobo %1").arg(i));
            r.set(CON::Name, "Zoë");
            QVERIFY(add(db, r).ok());
        }
        break;
    case TableId::MARRIAGE:
        for (int i = 0; i < 2; ++i) {
            Record r(TableId::MARRIAGE);
            r.set(MAR::Date, Date::fromYmd(2022, 11, 5 + i));
            r.set(MAR::BrideSurname, "Smit");
            r.set(MAR::BrideNames, "Elsa");
            r.set(MAR::BrideID, "9001010001087");
            r.set(MAR::GroomSurname, QStringLiteral("Ndlovu %1").arg(i));
            r.set(MAR::GroomNames, "Sipho");
            r.set(MAR::GroomID, "");
            // The two kinds used are the only ones the import accepts, so both have to be exported
            // and read back.
            r.set(MAR::TypeOfMarr, i == 0 ? "ANC" : "ICP");
            QVERIFY(add(db, r, RecordRules::marriage).ok());
        }
        break;
    case TableId::TODO:
        for (int i = 0; i < 3; ++i) {
            Record r(TableId::TODO);
            r.set(TOD::Date, Date::fromYmd(2026, 12, 10 + i));
            r.set(TOD::WhatToDo, QStringLiteral("Phone the organist, \"urgently\" (%1)").arg(i));
            QVERIFY(add(db, r, RecordRules::task).ok());
        }
        break;
    case TableId::TNUM:
        for (int i = 0; i < 2; ++i) {
            Record r(TableId::TNUM);
            r.set(TNU::Name, QStringLiteral("Plumber %1, Ltd").arg(i));
            r.set(TNU::WorkTelNumber, "021 555 0101");
            r.set(TNU::EmailAddress, "desk@example.org");
            r.set(TNU::PostalCode, "8001");
            QVERIFY(add(db, r, RecordRules::contact).ok());
        }
        break;
    case TableId::LETTER:
        for (int i = 0; i < 2; ++i) {
            Record r(TableId::LETTER);
            r.set(LET::Date, Date::fromYmd(2025, 3, 3 + i));
            r.set(LET::LetterTopic, QStringLiteral("Hall booking – \"Saturday\" %1").arg(i));
            QVERIFY(add(db, r, RecordRules::letter).ok());
        }
        break;
    // Reached only for a table that has no fixture; it fails the test instead of leaving it with
    // an empty table.
    default: QFAIL("no fixture for this table");
    }
}

// Uses what the browse registered for the procedure: its table, its first tab and its CSV columns.
// On any failure it returns a short text in place of CSV, so comparisons with a real export fail.
QByteArray exportOf(Database&, const QString& procedure, const QString& fileName) {
    const std::optional<BrowseDefinition> def = BrowseRegistry::find(procedure);
    if (!def) return "no such browse";
    CsvExport out(BrowseView::ofTab(def->table, def->tabs.front()), def->csv);
    if (!out.start(fileName).ok()) return "cannot start";
    bool finished = false;
    // Each call writes up to 1000 rows. The loop stops only when the exporter reports it has
    // finished, or on the first error.
    while (!finished)
        if (!out.writeBatch(1000, &finished).ok()) return "cannot write";
    if (!out.finish().ok()) return "cannot finish";
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return "cannot read back";
    return f.readAll();
}

// Fetches every row before removing any. Once the status is not ok, no more removals are made, so
// a failed fetch removes nothing and its status is returned.
Status removeAll(Database& db, TableId table) {
    Status st;
    const std::vector<Record> rows = Query(db, table).fetch(&st);
    for (const Record& r : rows)
        if (st.ok()) st = db.remove(r);
    return st;
}


// Closes the current connection first, so the file is read with no connection holding it, and then
// hashes its bytes with SHA-256. An empty result means the file could not be opened, and in that
// case the database is left closed.
QByteArray databaseHash(TestData& data) {
    Database::closeCurrent();
    QFile f(data.folder() + QStringLiteral("/vesperon.db"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray hash = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    f.close();   // before the database opens again: closing it later would drop the new connection's locks
    (void)data.db();   // open again
    return hash;
}

}  // namespace

// Each row names a browse procedure and the table it exports. Two rows export parishioners through
// different browses.
void TestImportRegisters::exportReadsBackToTheSameRecords_data() {
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<int>("table");
    QTest::newRow("active parishioners") << "ActiveParishioners" << int(TableId::PARISHN);
    QTest::newRow("contact numbers") << "TelNrsActive" << int(TableId::PARISHN);
    QTest::newRow("baptisms") << "Baptism" << int(TableId::BAPTISM);
    QTest::newRow("confirmations") << "Confirmation" << int(TableId::CONFIRM);
    QTest::newRow("marriages") << "Marriage" << int(TableId::MARRIAGE);
    QTest::newRow("tasks") << "ToDo" << int(TableId::TODO);
    QTest::newRow("contacts") << "Contacts" << int(TableId::TNUM);
    QTest::newRow("letters") << "Letters" << int(TableId::LETTER);
}

// Seeds the table, exports it, empties it, imports the export and exports again. The two exports
// must match byte for byte, so anything lost or changed on the way in shows up as a difference.
void TestImportRegisters::exportReadsBackToTheSameRecords() {
    QFETCH(QString, procedure);
    QFETCH(int, table);
    const auto t = TableId(table);
    TestData data;
    Database& db = data.db();
    seed(db, t);
    const std::vector<Record> before = Query(db, t).fetch();
    QTemporaryDir dir;
    const QByteArray first = exportOf(db, procedure, dir.filePath("first.csv"));
    // A heading line plus two or three seeded records gives at least three newlines.
    QVERIFY(first.count('\n') >= 3);
    // The table is emptied so the import starts from no rows and loaded() can be compared with the
    // number seeded.
    QVERIFY(removeAll(db, t).ok());

    CsvImport import(t);
    QFile file(dir.filePath("first.csv"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Reads from the open file, rather than from bytes held in memory as importText does
    // elsewhere.
    const Status st = import.run(db, file);
    QVERIFY2(st.ok(), qPrintable(st.message() + " " + import.problems().join("; ")));
    QCOMPARE(import.loaded(), int(before.size()));
    QCOMPARE(exportOf(db, procedure, dir.filePath("second.csv")), first);

    // What the export leaves out but the rules work out comes back too: a parishioner's
    // birthday and anniversary months and date of birth, a task's weekday, a letter's number.
    if (procedure == QLatin1String("ActiveParishioners")) {
        // Records are matched by Number rather than by order, and each Number must be found
        // exactly once after the reload.
        for (const Record& was : before) {
            const auto now = Query(db, t).where(Cond::eq(PAR::Number, was.get(PAR::Number))).fetch();
            QCOMPARE(now.size(), size_t(1));
            for (const FieldRef f : {FieldRef(PAR::BORNDAY), FieldRef(PAR::BORNMONTH), FieldRef(PAR::BORNNUMERICMONTH), FieldRef(PAR::WEDANNDAY),
                                     FieldRef(PAR::WEDANNMONTH), FieldRef(PAR::WedAnnNumericMonth), FieldRef(PAR::DATEOFBIRTH)})
                QCOMPARE(now.front().value(f.index), was.value(f.index));
        }
    }
}

// Loads one parishioner with every input the form works from and one that is almost blank, then
// checks what the import derives, as the form would.
void TestImportRegisters::rowsFilledInAsTheFormsFillThem() {
    TestData data;
    Database& db = data.db();
    Record w(TableId::WARDS);
    w.set(WAR::NUMBER, 4);
    w.set(WAR::DESCRIPTION, "Hillside");
    QVERIFY(db.insert(w).ok());
    Record fam(TableId::FAMILIES);
    fam.set(FAM::FAMILYNAME, "Van Wyk");
    QVERIFY(db.insert(fam).ok());
    // The family is numbered on insert, so its number is read back instead of assumed.
    const qint64 familyNumber = Query(db, TableId::FAMILIES).fetch().front().get(FAM::NUMBER);

    CsvImport people(TableId::PARISHN);
    // The second row gives no Number, zeros for day, month, ID and ward, and blanks elsewhere.
    const Status st = importText(db, "Number,Surname,BORNDAY,BORNMONTH,WEDANNDAY,WEDANNMONTH,IDNumber,WardNo,FAMILYNAME,PLEDGE\n"
                                 "40,Van Wyk,5,Mar,12,Jun,6503215009087,4,Van Wyk,1234.56\n"
                                 ",Adams,0,,0,,0,0,,\n",
                                 &people);
    QVERIFY2(st.ok(), qPrintable(st.message() + " " + people.problems().join("; ")));
    const Record given = Query(db, TableId::PARISHN).where(Cond::eq(PAR::Number, qint64(40))).fetch().front();
    // Born is the day in two digits, a dash and the month: a day of 5 with Mar gives 05-Mar. The
    // numeric month is Mar's place in the year, 3.
    QCOMPARE(given.get(PAR::Born), QStringLiteral("05-Mar"));
    QCOMPARE(given.get(PAR::BORNNUMERICMONTH), qint64(3));
    QCOMPARE(given.get(PAR::WedAnn), QStringLiteral("12-Jun"));
    QCOMPARE(given.get(PAR::WedAnnNumericMonth), qint64(6));
    // The file has no date-of-birth column, so this date is worked out from the ID number.
    QCOMPARE(given.get(PAR::DATEOFBIRTH), QStringLiteral("1965/03/21"));
    // The ward's description is copied in from ward 4, and the family number is looked up by the
    // family's name.
    QCOMPARE(given.get(PAR::WARDDESCRIPTION), QStringLiteral("Hillside"));
    QCOMPARE(given.get(PAR::FamilyNumber), familyNumber);
    // 1234.56 is stored as 123456 cents.
    QCOMPARE(given.get(PAR::PLEDGE).cents(), qint64(123456));
    // A number not given is the next free one.
    QCOMPARE(Query(db, TableId::PARISHN).where(Cond::eq(PAR::Surname, "Adams")).fetch().front().get(PAR::Number), qint64(41));

    // A task's weekday follows its date; a letter carries its number twice; a new baptism is
    // numbered past every godparent, so no stray godparent joins it.
    CsvImport tasks(TableId::TODO);
    // The file's DayOfWeek is replaced by the day the date falls on: the file says Monday and the
    // stored value is Sunday.
    QVERIFY(importText(db, "Date,DayOfWeek,WhatToDo\n2026/12/13,Monday,Mass\n", &tasks).ok());
    QCOMPARE(Query(db, TableId::TODO).fetch().front().get(TOD::DayOfWeek), QStringLiteral("Sunday"));
    CsvImport letters(TableId::LETTER);
    // The first letter gives 7, and MyAutoNumber copies it. The second letter gives no number, so
    // it gets 8, the next after 7, in both fields.
    QVERIFY(importText(db, "LetterTopic,Autonumberfield\nGiven,7\nNot given,\n", &letters).ok());
    const auto let = Query(db, TableId::LETTER).orderBy(LET::KEY_COMBINED).fetch();
    QCOMPARE(let.size(), size_t(2));
    QCOMPARE(let[0].get(LET::MyAutoNumber), qint64(7));
    QCOMPARE(let[1].get(LET::Autonumberfield), qint64(8));
    QCOMPARE(let[1].get(LET::MyAutoNumber), qint64(8));
    // Godparent 12 has no baptism behind it. The new baptism gets 13, one past it, rather than 12,
    // which would attach that godparent to it.
    Record stray(TableId::GPARENTS);
    stray.set(GPA::NUMBER, 12);
    QVERIFY(db.insert(stray).ok());
    CsvImport baptisms(TableId::BAPTISM);
    QVERIFY(importText(db, "Surname\nDube\n", &baptisms).ok());
    QCOMPARE(Query(db, TableId::BAPTISM).fetch().front().get(BAP::NUMBER), qint64(13));
    CsvImport godparents(TableId::GPARENTS);
    // A godparent for baptism 13 is accepted, so the baptism numbered 13 is found.
    QVERIFY(importText(db, "SURNAME,NAME,RELATIONSHIP,NUMBER\nDube,Sizwe,Uncle,13\n", &godparents).ok());
}

// Each row is a file that breaks one rule. Only the start of the expected message is given.
// badRowRefusedWithItsLine stores ward 4 and baptism 1 beforehand for the rows that rely on them.
void TestImportRegisters::badRowRefusedWithItsLine_data() {
    QTest::addColumn<int>("table");
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("problem");   // the start of the one problem reported

    QTest::newRow("ward that does not exist") << int(TableId::PARISHN) << QByteArray("Surname,WardNo\nAdams,4\nBotha,9\n")
                                              << "line 3: There is no ward number 9";
    QTest::newRow("family that does not exist") << int(TableId::PARISHN) << QByteArray("Surname,FAMILYNAME\nBotha,Nobody\n")
                                                << "line 2: There is no family \"Nobody\"";
    QTest::newRow("ID number that is not a date") << int(TableId::PARISHN) << QByteArray("Surname,IDNumber\nBotha,6513215009087\n")
                                                  << "line 2: The ID number 6513215009087 does not start with a date of birth";
    QTest::newRow("one character too long") << int(TableId::PARISHN) << QByteArray("Surname\nAbcdefghijAbcdefghijA\n")
                                            << "line 2: PAR:Surname \"AbcdefghijAbcdefghijA\" is longer than 20 characters";
    // Checked only up to the record label; the rest of the message is not fixed here.
    QTest::newRow("duplicate record number within the file") << int(TableId::PARISHN) << QByteArray("Number,Surname\n5,Adams\n5,Botha\n")
                                                             << "line 3: Parishioner";
    // Baptism 1 is stored before the import, so the file's number 1 is already taken.
    QTest::newRow("duplicate record number already stored") << int(TableId::BAPTISM) << QByteArray("NUMBER,Surname\n1,Dube\n")
                                                            << "line 2: ";
    QTest::newRow("contact number not free (no key guards it)") << int(TableId::TNUM) << QByteArray("Name,NUMBER\nA,3\nB,3\n")
                                                                << "line 3: Contact 3 is given on line 2 already";
    // A name of blanks only counts as no name.
    QTest::newRow("contact without a name") << int(TableId::TNUM) << QByteArray("Name,WorkTelNumber\n  ,021\n")
                                            << "line 2: You have to enter a contact name as this is a required field!";
    QTest::newRow("month not in the form's list") << int(TableId::PARISHN) << QByteArray("Surname,BORNMONTH\nAdams,Mrt\n")
                                                  << "line 2: The birthday month \"Mrt\" is not one of Jan to Dec";
    QTest::newRow("date not YYYY/MM/DD") << int(TableId::MARRIAGE) << QByteArray("Date,TypeOfMarr\n13/12/2026,ANC\n")
                                         << "line 2: MAR:Date \"13/12/2026\" is not a date (YYYY/MM/DD)";
    QTest::newRow("type of marriage not offered") << int(TableId::MARRIAGE) << QByteArray("Date,TypeOfMarr\n2026/12/13,XYZ\n")
                                                  << "line 2: The type of marriage \"XYZ\" is not one of ANC, ICP";
    QTest::newRow("money with four places") << int(TableId::PARISHN) << QByteArray("Surname,PLEDGE\nAdams,12.3456\n")
                                             << "line 2: PAR:PLEDGE \"12.3456\" has more than two decimals";
    QTest::newRow("ward number out of range") << int(TableId::WARDS) << QByteArray("NUMBER,DESCRIPTION\n256,Far\n")
                                              << "line 2: The ward number 256 is not from 1 to 255";
    QTest::newRow("godparent of no baptism") << int(TableId::GPARENTS) << QByteArray("SURNAME,NUMBER\nDube,77\n")
                                             << "line 2: There is no baptism with the number 77";
    // Only the start of the message is fixed, so the list of accepted values is not checked here.
    QTest::newRow("task marked neither to do nor done") << int(TableId::TODO) << QByteArray("Date,Done\n2026/12/13,x\n")
                                                        << "line 2: Done is \"x\"";
}

// A bad file ends the same way in a dry run and in a real load: status Invalid, exactly one
// problem, nothing loaded and the row count unchanged. A good row before the bad one is not kept
// either.
void TestImportRegisters::badRowRefusedWithItsLine() {
    QFETCH(int, table);
    QFETCH(QByteArray, csv);
    QFETCH(QString, problem);
    const auto t = TableId(table);
    TestData data;
    Database& db = data.db();
    // Ward 4 lets the good rows pass the ward check, and baptism 1 makes the stored-number row a
    // duplicate.
    Record w(TableId::WARDS);
    w.set(WAR::NUMBER, 4);
    QVERIFY(db.insert(w).ok());
    Record b(TableId::BAPTISM);
    b.set(BAP::NUMBER, 1);
    QVERIFY(db.insert(b).ok());
    const qint64 before = Query(db, t).count();
    for (const bool dry : {true, false}) {
        CsvImport import(t);
        import.setDryRun(dry);
        const Status st = importText(db, csv, &import);
        QVERIFY(!st.ok());
        QCOMPARE(st.code(), Status::Invalid);
        QCOMPARE(import.problems().size(), 1);
        QVERIFY2(import.problems().front().startsWith(problem), qPrintable(import.problems().front()));
        QCOMPARE(import.loaded(), 0);
        QCOMPARE(Query(db, t).count(), before);
    }
}

// Text in the birthday column that is no day and month is not refused: the row loads as the
// form would save it, with no day or month made up from it.
void TestImportRegisters::birthdayTextThatIsNoDayIsLoadedAsItIs() {
    // The Born column is given directly. Because its text is no day and month, BORNDAY stays 0 and
    // BORNMONTH stays empty, and Born is rebuilt from them as 00- rather than kept as given.
    TestData data;
    Database& db = data.db();
    CsvImport people(TableId::PARISHN);
    const Status st = importText(db, "Surname,Born\nAdams,31-Foo\n", &people);
    QVERIFY2(st.ok(), qPrintable(st.message() + " " + people.problems().join("; ")));
    const auto rows = Query(db, TableId::PARISHN).fetch();
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows.front().get(PAR::BORNDAY), qint64(0));
    QCOMPARE(rows.front().get(PAR::BORNMONTH), QString());
    QCOMPARE(rows.front().get(PAR::Born), QStringLiteral("00-"));   // as the form shows no birthday
}

void TestImportRegisters::dryRunChangesNothing() {
    TestData data;
    seed(data.db(), TableId::PARISHN);
    // Hashing the whole database file covers every table and every stored byte, not just the
    // imported table's rows.
    const QByteArray before = databaseHash(data);
    QVERIFY(!before.isEmpty());
    // The first file would load. The second fails on ward 8, since the seed creates ward 3 only.
    for (const QByteArray& csv : {QByteArray("Surname,WardNo,Born\nAdams,3,01-Jan\nBotha,3,02-Feb\n"), QByteArray("Surname,WardNo\nAdams,3\nBotha,8\n")}) {
        CsvImport import(TableId::PARISHN);
        import.setDryRun(true);
        const Status st = importText(data.db(), csv, &import);
        // Only the file that would load has a count to report, so the other one is checked by the
        // hash alone.
        if (st.ok()) QCOMPARE(import.loaded(), 2);   // what would be added
        QCOMPARE(databaseHash(data), before);
    }
    // Inside a transaction of the caller's, a dry run takes back its own rows only.
    {
        // Ward 9 is the caller's own row. Ward 10 comes from the dry run inside the same
        // transaction. After the commit, ward 9 must be stored and ward 10 must not.
        Transaction tx(data.db());
        Record w(TableId::WARDS);
        w.set(WAR::NUMBER, 9);
        QVERIFY(data.db().insert(w).ok());
        CsvImport import(TableId::WARDS);
        import.setDryRun(true);
        QVERIFY(importText(data.db(), "NUMBER\n10\n", &import).ok());
        QVERIFY(tx.commit().ok());
    }
    QCOMPARE(Query(data.db(), TableId::WARDS).where(Cond::eq(WAR::NUMBER, qint64(9))).count(), qint64(1));
    QCOMPARE(Query(data.db(), TableId::WARDS).where(Cond::eq(WAR::NUMBER, qint64(10))).count(), qint64(0));
}

// Two map formats load the same sheet: a key=value file with a section and a comment line, and a
// CSV of quoted pairs. Each run adds one row for the same surname, which gives two rows.
void TestImportRegisters::fileHeadingsMappedToFields() {
    TestData data;
    Database& db = data.db();
    QTemporaryDir dir;
    const QByteArray sheet = "Last name,First name,Birth day,Month,Ward\nAdams,Ann,3,Apr,0\n";
    // FIRST NAME matches the sheet's First name heading, and a field can carry its table prefix,
    // as in PAR:FirstName. The run that uses this map must succeed, because any heading left
    // unmatched would be refused.
    const QString ini = write(dir, "map.ini", "; columns of the old spreadsheet\n[headings]\nLast name = Surname\nFIRST NAME=PAR:FirstName\n"
                                              "Birth day=BORNDAY\nMonth=BORNMONTH\nWard=WardNo\n");
    const QString pairs = write(dir, "map.csv", "\"Last name\",\"Surname\"\n\"First name\",\"FirstName\"\nBirth day,BORNDAY\nMonth,BORNMONTH\nWard,WardNo\n");
    for (const QString& map : {ini, pairs}) {
        QHash<QString, QString> headings;
        QVERIFY(CsvImport::readHeadings(map, &headings).ok());
        CsvImport import(TableId::PARISHN);
        import.setHeadings(headings);
        const Status st = importText(db, sheet, &import);
        QVERIFY2(st.ok(), qPrintable(st.message() + " " + import.problems().join("; ")));
    }
    const auto rows = Query(db, TableId::PARISHN).where(Cond::eq(PAR::Surname, "Adams")).fetch();
    QCOMPARE(rows.size(), size_t(2));
    QCOMPARE(rows.back().get(PAR::FirstName), QStringLiteral("Ann"));
    QCOMPARE(rows.back().get(PAR::Born), QStringLiteral("03-Apr"));

    // A heading left unmapped is named; a map line without a pair is refused with its line.
    CsvImport partial(TableId::PARISHN);
    // Only one heading is mapped, so the remaining headings are taken as field names, and First
    // name is refused as no field.
    partial.setHeadings({{"Last name", "Surname"}});
    QVERIFY(!importText(db, sheet, &partial).ok());
    QVERIFY2(partial.problems().join('\n').contains("\"First name\" is not a field of PARISHN"), qPrintable(partial.problems().join('\n')));
    QHash<QString, QString> headings;
    // The second map line has no pair, so reading the map fails with Invalid and the message names
    // that line.
    const Status bad = CsvImport::readHeadings(write(dir, "bad.ini", "Last name=Surname\nFirst name\n"), &headings);
    QCOMPARE(bad.code(), Status::Invalid);
    QVERIFY2(bad.message().contains("line 2"), qPrintable(bad.message()));
}

// Each row holds one ward whose description mixes letters beyond ASCII with typographic quotes and
// a dash. Nothing tells the import the encoding, so it has to work it out.
void TestImportRegisters::encodings_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("description");
    const QString text = QStringLiteral("Müller’s “Ward” – Zoë");
    const QByteArray header = "NUMBER,DESCRIPTION\r\n";
    QTest::newRow("UTF-8") << header + "1,\"" + text.toUtf8() + "\"\r\n" << text;
    QTest::newRow("UTF-8 with a byte-order mark") << "\xEF\xBB\xBF" + header + "1,\"" + text.toUtf8() + "\"\r\n" << text;
    QTest::newRow("Windows-1252") << header + "1,\"M\xFCller\x92s \x93Ward\x94 \x96 Zo\xEB\"\r\n" << text;
    // The QString's own code units are copied as bytes after a byte-order mark, so the bytes come
    // in the machine's order.
    QString utf16 = QString(QChar(0xFEFF)) + QString::fromLatin1(header) + "1,\"" + text + "\"\r\n";
    QTest::newRow("UTF-16 with a byte-order mark") << QByteArray(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2) << text;
    // A multi-byte letter cut by the end of a piece read is still one letter.
    QTest::newRow("UTF-8 across a piece boundary")
        << header + QByteArray(256 * 1024 - header.size() - 3, ' ') + "2,\"" + text.toUtf8() + "\"\r\n" << text;
}

// Each encoding goes into an empty wards table, and the one stored description is compared with
// the text as a QString.
void TestImportRegisters::encodings() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, description);
    TestData data;
    CsvImport import(TableId::WARDS);
    const Status st = importText(data.db(), bytes, &import);
    QVERIFY2(st.ok(), qPrintable(st.message() + " " + import.problems().join("; ")));
    const auto rows = Query(data.db(), TableId::WARDS).fetch();
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows.front().get(WAR::DESCRIPTION), description);
}

// The tool runs as a child process against the same database folder. good.csv uses wards 0 and 2,
// while bad.csv asks for ward 5, which does not exist.
void TestImportRegisters::commandLine() {
    TestData data;
    Record w(TableId::WARDS);
    w.set(WAR::NUMBER, 2);
    QVERIFY(data.db().insert(w).ok());
    // The test's connection is closed before each child run. data.db() opens it again when the
    // test queries afterwards.
    Database::closeCurrent();
    QTemporaryDir dir;
    const QString map = write(dir, "map.ini", "Last name=Surname\nWard=WardNo\n");
    const QString good = write(dir, "good.csv", "Last name,Ward\nAdams,2\nBotha,0\n");
    const QString bad = write(dir, "bad.csv", "Last name,Ward\nAdams,2\nBotha,5\n");
    const QStringList base = data.cliArgs() + QStringList{"import-csv"};

    // A dry run exits with code 0, reports what it would load and leaves the table empty.
    CliRun r = CliRun::run(base + QStringList{"--dry-run", "--map", map, "PARISHN", good});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("would load 2 rows into PARISHN (fields separated by commas); nothing was changed (dry run)\n"));
    QCOMPARE(Query(data.db(), TableId::PARISHN).count(), qint64(0));
    Database::closeCurrent();

    // A bad row makes the tool exit with 1 and print the problem prefixed with the file's path.
    r = CliRun::run(base + QStringList{"--map", map, "PARISHN", bad});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(bad + ": line 3: There is no ward number 5"), qPrintable(r.err));

    // Options may also come after the table name: here --map follows PARISHN.
    r = CliRun::run(base + QStringList{"PARISHN", "--map", map, good});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.startsWith(QStringLiteral("loaded 2 rows into PARISHN (fields separated by commas) as import ")), qPrintable(r.out));
    QCOMPARE(Query(data.db(), TableId::PARISHN).count(), qint64(2));
    Database::closeCurrent();

    // A map file that cannot be opened makes the tool exit with 1 and name the file.
    r = CliRun::run(base + QStringList{"--map", dir.filePath("missing.ini"), "PARISHN", good});
    QCOMPARE(r.code, 1);
    QVERIFY(r.err.contains("missing.ini cannot be opened"));
}

// Each handler is armed before importCsv opens the window. It runs its checks while the window is
// shown, and closes it so the call can continue.
void TestImportRegisters::browseImportShowsFindingsFirst() {
    TestData data;
    QTemporaryDir dir;
    MessageRecorder messages;
    Wards browse;
    browse.show();
    QPushButton* button = browse.button(QStringLiteral("Import from CSV\u2026"));
    QVERIFY(button);
    QVERIFY(button->isEnabled());

    // A file with a problem: its line is shown and nothing can be imported.
    bool shown = false;
    Gui::whenShown<CsvImportWindow>([&](CsvImportWindow* w) {
        shown = true;
        QVERIFY2(w->findings()->toPlainText().contains("line 3: The ward number 0 is not from 1 to 255"), qPrintable(w->findings()->toPlainText()));
        QVERIFY(w->importButton()->isHidden());
        QTest::mouseClick(w->closeButton(), Qt::LeftButton);
    });
    browse.importCsv(write(dir, "bad.csv", "NUMBER,DESCRIPTION\n5,Upper\n0,Lower\n"));
    QVERIFY(shown);
    QCOMPARE(Query(data.db(), TableId::WARDS).count(), qint64(0));

    // A good file: what would be added is shown before anything is written; Import loads it and
    // the window stays, offering to take the batch out again.
    shown = false;
    // Nothing is stored while the window only shows what would be added. Stored rows appear only
    // after Import is clicked, and then Undo is offered.
    Gui::whenShown<CsvImportWindow>([&](CsvImportWindow* w) {
        shown = true;
        QVERIFY2(w->summary()->text().startsWith("2 record(s) from good.csv can be added to WARDS"), qPrintable(w->summary()->text()));
        QCOMPARE(Query(data.db(), TableId::WARDS).count(), qint64(0));
        QTest::mouseClick(w->importButton(), Qt::LeftButton);
        QCOMPARE(Query(data.db(), TableId::WARDS).count(), qint64(2));
        QVERIFY2(messages.lastText().startsWith("2 record(s) were added to WARDS as import "), qPrintable(messages.lastText()));
        QVERIFY(w->undoButton()->isVisible());
        QTest::mouseClick(w->closeButton(), Qt::LeftButton);
    });
    browse.importCsv(write(dir, "good.csv", "NUMBER,DESCRIPTION\n5,Upper\n6,Lower\n"));
    QVERIFY(shown);
    // After the window closes, the browse lists the two wards that were added.
    QCOMPARE(browse.list()->rows().size(), size_t(2));
}

// The file's own headings are mapped in the window, a column left out; the map is kept for
// the next file of the table; "Undo this import" takes the rows out again.
void TestImportRegisters::windowMapsHeadingsAndUndoes() {
    TestData data;
    QTemporaryDir dir;
    MessageRecorder messages;
    // The window keeps its heading map for each table under this section, so the section is
    // cleared first and the window starts from the file's own headings.
    BASE::context().ini().removeSection(QStringLiteral("CsvImport WARDS"));
    const QString file = write(dir, "wards.csv", "Ward no;Name;Remark\n5;Upper;x\n6;Lower;y\n");
    bool shown = false;
    Gui::whenShown<CsvImportWindow>([&](CsvImportWindow* w) {
        shown = true;
        QVERIFY2(w->findings()->toPlainText().contains("line 1: \"Ward no\" is not a field of WARDS"), qPrintable(w->findings()->toPlainText()));
        QVERIFY(w->summary()->text().contains("separated by semicolons"));
        QVERIFY(!w->importButton()->isVisible());
        // The choices take effect when Check is clicked, which checks the file again with the new
        // map. Remark is left out rather than mapped.
        w->fieldChooser("Ward no")->setCurrentText("NUMBER");
        w->fieldChooser("Name")->setCurrentText("DESCRIPTION");
        w->fieldChooser("Remark")->setCurrentText("(leave out)");
        QTest::mouseClick(w->checkButton(), Qt::LeftButton);
        QVERIFY2(w->summary()->text().startsWith("2 record(s) from wards.csv can be added to WARDS"), qPrintable(w->summary()->text() + w->findings()->toPlainText()));
        QTest::mouseClick(w->importButton(), Qt::LeftButton);
        QCOMPARE(Query(data.db(), TableId::WARDS).count(), qint64(2));
        QTest::mouseClick(w->undoButton(), Qt::LeftButton);
        QCOMPARE(Query(data.db(), TableId::WARDS).count(), qint64(0));
        QVERIFY2(messages.lastText().startsWith("The 2 record(s) of import "), qPrintable(messages.lastText()));
        QTest::mouseClick(w->closeButton(), Qt::LeftButton);
    });
    CsvImportWindow first(TableId::WARDS, file);
    // run() returns the number of rows the window left loaded: 0 here, because the import was
    // undone.
    QCOMPARE(first.run(), 0);
    QVERIFY(shown);

    // The next file of the table starts from the map that worked.
    shown = false;
    // The second window starts from the saved choices, so Import is enabled at once and run()
    // returns 2.
    Gui::whenShown<CsvImportWindow>([&](CsvImportWindow* w) {
        shown = true;
        QCOMPARE(w->fieldChooser("Ward no")->currentText(), QStringLiteral("NUMBER"));
        QCOMPARE(w->fieldChooser("Remark")->currentText(), QStringLiteral("(leave out)"));
        QVERIFY(w->importButton()->isEnabled());
        QTest::mouseClick(w->importButton(), Qt::LeftButton);
        QTest::mouseClick(w->closeButton(), Qt::LeftButton);
    });
    CsvImportWindow second(TableId::WARDS, file);
    QCOMPARE(second.run(), 2);
    QVERIFY(shown);
}

// A sheet saved in a decimal-comma locale: the window proposes the decimal comma it finds and
// reads the amounts so.
void TestImportRegisters::windowProposesTheDecimalComma() {
    TestData data;
    QTemporaryDir dir;
    MessageRecorder messages;
    const QString file = write(dir, "en-za.csv", "Date;Amount;ReceivedFrom\n2026/01/05;1 234,56;Mass\n2026/01/06;0,99;Fete\n");
    bool shown = false;
    Gui::whenShown<CsvImportWindow>([&](CsvImportWindow* w) {
        shown = true;
        // The decimal choice holds a Money::DecimalMark as item data. It is set to Comma from the
        // amounts the window found in the file.
        QCOMPARE(Money::DecimalMark(w->decimalChoice()->currentData().toInt()), Money::DecimalMark::Comma);
        QVERIFY2(w->summary()->text().startsWith("2 record(s) from en-za.csv can be added to INCOME"), qPrintable(w->summary()->text()));
        QTest::mouseClick(w->importButton(), Qt::LeftButton);
        QTest::mouseClick(w->closeButton(), Qt::LeftButton);
    });
    CsvImportWindow window(TableId::INCOME, file);
    QCOMPARE(window.run(), 2);
    QVERIFY(shown);
    // With a decimal comma and a blank between thousands, 1 234,56 becomes 123456 cents and 0,99
    // becomes 99.
    QCOMPARE(Query(data.db(), TableId::INCOME).where(Cond::eq(INK::Amount, Money::fromCents(123456))).count(), qint64(1));
    QCOMPARE(Query(data.db(), TableId::INCOME).where(Cond::eq(INK::Amount, Money::fromCents(99))).count(), qint64(1));
}

VESPERON_TEST_BOTH_ENGINES(TestImportRegisters, "commandLine")
#include "tst_import_registers.moc"
