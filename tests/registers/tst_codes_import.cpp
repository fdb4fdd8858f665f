/*
 * Tests CsvImport and ReferenceData against a fresh TestData folder: the seeded code lists, the
 * text parser, loading rows by header name, and refusing bad files. Each loading test counts the
 * table's rows before a run and again after it, so a failed run must leave the count unchanged and
 * no transaction open. Problems are matched by prefix and in order, each carrying the line number
 * of the row's first physical line. Piece-by-piece reading through CsvImport::Reader is compared
 * with parsing the whole text in one call, and the command line is driven through CliRun with the
 * folder's arguments.
 */
#include "CliRun.h"
#include "TestData.h"
#include "TestServer.h"
#include "core/Query.h"
#include "core/CsvImport.h"
#include "registers/ReferenceData.h"

#include <QBuffer>
#include <QTest>

// Loading the code lists: the lists a new data folder ships with, and more rows from a CSV file
// that either land whole or not at all.
class TestCodesImport : public QObject {
    Q_OBJECT

private slots:
    void newFolderHasTheCodeLists();
    void seedingTwiceDoesNotDouble();
    void parse_data();
    void parse();
    void loadsNamedFieldsInAnyOrder();
    void badRowsReportedAndNothingLoaded_data();
    void badRowsReportedAndNothingLoaded();
    void badHeaderRefused_data();
    void badHeaderRefused();
    void readsAcrossPieceBoundaries();
    void fileThatBreaksOffLoadsNothing();
    void onlyTheCodeListsMayBeLoaded();
    void commandLine();
};

namespace {
// Counts every row of table t, with no condition.
qint64 count(Database& db, TableId t) { return Query(db, t).count(); }

// Returns the first row matching c, or an empty Record of table t when none matches, so callers
// can call get on the result without checking for a match.
Record firstWhere(Database& db, const Cond& c, TableId t) {
    auto rows = Query(db, t).where(c).limit(1).fetch();
    return rows.empty() ? Record(t) : rows.front();
}
}  // namespace

void TestCodesImport::newFolderHasTheCodeLists() {
    TestData data;
    Database& db = data.db();
    // A new folder is seeded with more than 100 rows in each of the three code lists; the spot
    // checks below expect codes to come back as text.
    QVERIFY(count(db, TableId::TCODES) > 100);
    QVERIFY(count(db, TableId::PSCODES) > 100);
    QVERIFY(count(db, TableId::PCODES) > 100);

    const Record cpt = firstWhere(db, Cond::eq(PSC::TOWN, "Cape Town"), TableId::PSCODES);
    QCOMPARE(cpt.get(PSC::SCODE), QStringLiteral("8001"));
    QCOMPARE(cpt.get(PSC::BCODE), QStringLiteral("8000"));
    QCOMPARE(cpt.get(PSC::AREA), QStringLiteral("Western Cape"));
    // Seeded rows carry a positive record number.
    QVERIFY(cpt.get(PSC::RECNO) > 0);
    // Leading zeros are part of a code.
    QCOMPARE(firstWhere(db, Cond::eq(PSC::TOWN, "Pretoria"), TableId::PSCODES).get(PSC::SCODE), QStringLiteral("0002"));
    QCOMPARE(firstWhere(db, Cond::eq(TCO::WHERE, "Durban"), TableId::TCODES).get(TCO::CODE), QStringLiteral("031"));
    QCOMPARE(firstWhere(db, Cond::eq(PCO::WHERE, "Bloemfontein"), TableId::PCODES).get(PCO::CODE), QStringLiteral("9301"));
}

void TestCodesImport::seedingTwiceDoesNotDouble() {
    TestData data;
    Database& db = data.db();
    const qint64 before = count(db, TableId::TCODES);
    QStringList done;
    // Loading the reference data into a folder that already has it succeeds, names nothing in done
    // and adds no TCODES rows.
    QVERIFY(ReferenceData::load(db, &done).ok());
    QVERIFY(done.isEmpty());
    QCOMPARE(count(db, TableId::TCODES), before);
}

void TestCodesImport::parse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rows");   // "line:field|field"

    // Each expected row is written as its line number, a colon and its fields joined by '|', the
    // same form parse builds in flat.
    QTest::newRow("plain, LF") << "A,B\n1,2\n" << QStringList{"1:A|B", "2:1|2"};
    QTest::newRow("CRLF, no final break") << "A,B\r\n1,2" << QStringList{"1:A|B", "2:1|2"};
    QTest::newRow("quoted comma and doubled quote") << "\"a,b\",\"say \"\"hi\"\"\"\n" << QStringList{"1:a,b|say \"hi\""};
    QTest::newRow("line break inside quotes keeps the row's first line")
        << "A\n\"x\ny\"\nz\n" << QStringList{"1:A", "2:x\ny", "4:z"};
    QTest::newRow("blank lines skipped, numbering kept") << "A\n\n\nb\n" << QStringList{"1:A", "4:b"};
    // A leading U+FEFF is dropped rather than joined to the first field name.
    QTest::newRow("byte-order mark") << QString(QChar(0xFEFF)) + "A,B\n" << QStringList{"1:A|B"};
    // Two commas give three empty fields, which join to two bars.
    QTest::newRow("empty fields") << ",,\n" << QStringList{"1:||"};
    // The parser keeps the padding inside the quotes.
    QTest::newRow("padded text as the export writes it") << "\"Cape      \",8001\n" << QStringList{"1:Cape      |8001"};
}

void TestCodesImport::parse() {
    QFETCH(QString, text);
    QFETCH(QStringList, rows);
    QString error;
    // parse returns every row with its line number; error stays empty on success.
    const auto got = CsvImport::parse(text, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList flat;
    for (const auto& r : got) flat << QStringLiteral("%1:%2").arg(r.line).arg(r.fields.join(QLatin1Char('|')));
    QCOMPARE(flat, rows);
}

void TestCodesImport::loadsNamedFieldsInAnyOrder() {
    TestData data;
    Database& db = data.db();
    const qint64 before = count(db, TableId::PSCODES);
    // The header names fields in any order, with or without the PSC: prefix, quoted or not and in
    // any letter case, and each data row is mapped through it.
    CsvImport imp(TableId::PSCODES);
    const Status st = imp.run(db, QStringLiteral("\"PSC:AREA\",bcode,Town,SCODE\n"
                                                 "\"Overberg\",7280,\"Napier    \",7270\n"
                                                 "Overberg,7220,Stanford,7210\n"));
    QVERIFY2(st.ok(), qPrintable(st.message() + imp.problems().join(QLatin1Char('\n'))));
    QCOMPARE(imp.loaded(), 2);
    QCOMPARE(count(db, TableId::PSCODES), before + 2);
    // The town was given padded in the file, yet the lookup by the unpadded name finds it.
    const Record r = firstWhere(db, Cond::eq(PSC::TOWN, "Napier"), TableId::PSCODES);
    QCOMPARE(r.get(PSC::SCODE), QStringLiteral("7270"));
    QCOMPARE(r.get(PSC::BCODE), QStringLiteral("7280"));
    QCOMPARE(r.get(PSC::AREA), QStringLiteral("Overberg"));
    // The new rows get record numbers above the row count taken before the import.
    QVERIFY(r.get(PSC::RECNO) > before);
}

void TestCodesImport::badRowsReportedAndNothingLoaded_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");   // the start of each reported problem

    // Row 2 is valid, yet it is not stored either: one bad row refuses the whole file.
    QTest::newRow("too long")
        << "TOWN,SCODE\nGood,1234\nBad,12345\n" << QStringList{"line 3: PSC:SCODE \"12345\" is longer than 4 characters"};
    QTest::newRow("field count, two bad rows")
        << "TOWN,SCODE\nA,1\nB\nC,1,2\n" << QStringList{"line 3: 1 fields where", "line 4: 3 fields where"};
    QTest::newRow("not a number") << "RECNO,TOWN\n12x,A\n" << QStringList{"line 2: PSC:RECNO \"12x\" is not a whole number"};
    // Every character is a digit, but the value does not fit the field's whole-number type.
    QTest::newRow("number too big for a long") << "RECNO,TOWN\n99999999999,A\n" << QStringList{"line 2: PSC:RECNO"};
    // The second 900001 is reported against the line that first gave it.
    QTest::newRow("record number used twice")
        << "RECNO,TOWN\n900001,A\n900001,B\n" << QStringList{"line 3: Postal code 900001 is given on line 2 already"};
    QTest::newRow("bad row after good ones, multi-line field before it")
        << "TOWN,AREA\n\"Two\nlines\",X\nok,Y\nfine,\"" + QString(26, 'a') + "\"\n"
        << QStringList{"line 2: PSC:TOWN holds a control character (code 10)", "line 5: PSC:AREA"};
    // A long value is cut in its message, however long it is in the file.
    QTest::newRow("long value cut") << "TOWN,AREA\nA," + QString(100000, 'x') + "\n"
                                    << QStringList{"line 2: PSC:AREA \"" + QString(40, 'x') + "...\" is longer than 25 characters"};
    // A 60-character header name is cut to 40 characters and "..." just as long values are.
    QTest::newRow("long header name cut") << "TOWN," + QString(60, 'Q') + "\nA,B\n"
                                          << QStringList{"line 1: \"" + QString(40, 'Q') + "...\" is not a field of PSCODES"};
    // Control characters are refused wherever they are, quoted or not; tab is text.
    QTest::newRow("NUL in a field") << QStringLiteral("TOWN,AREA\nA,Ov") + QChar(0) + "erberg\n"
                                    << QStringList{"line 2: PSC:AREA holds a control character (code 0) at character 3"};
    QTest::newRow("escape in a quoted field") << QStringLiteral("TOWN\nok\n\"Nap\x1bier\"\n") << QStringList{"line 3: PSC:TOWN holds a control character (code 27)"};
    QTest::newRow("line break in a quoted text field") << QStringLiteral("TOWN\n\"Na\npier\"\n") << QStringList{"line 2: PSC:TOWN holds a control character (code 10)"};
    // DEL counts as a control character too.
    QTest::newRow("DEL") << QStringLiteral("TOWN\nNa\x7fpier\n") << QStringList{"line 2: PSC:TOWN holds a control character (code 127)"};
}

void TestCodesImport::badRowsReportedAndNothingLoaded() {
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    TestData data;
    Database& db = data.db();
    const qint64 before = count(db, TableId::PSCODES);
    CsvImport imp(TableId::PSCODES);
    const Status st = imp.run(db, text);
    // Every case must fail, keep each message under 200 characters even for the 100000-character
    // value, store nothing and leave no transaction open.
    QVERIFY(!st.ok());
    QVERIFY(st.message().size() < 200);
    for (const QString& p : imp.problems()) QVERIFY2(p.size() < 200, qPrintable(p.left(200)));
    QCOMPARE(imp.loaded(), 0);
    QCOMPARE(count(db, TableId::PSCODES), before);
    QCOMPARE(imp.problems().size(), expected.size());
    // Problems are matched by prefix, in the order they were reported.
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(imp.problems()[i].startsWith(expected[i]), qPrintable(imp.problems()[i]));
    QVERIFY(!db.inTransaction());
}

void TestCodesImport::badHeaderRefused_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("problem");
    QTest::newRow("unknown field") << "TOWN,POSTCODE\nA,1\n" << "line 1: \"POSTCODE\" is not a field of PSCODES";
    // A prefix names the table, so another table's prefix makes the name unknown here.
    QTest::newRow("other table's prefix") << "TCO:WHERE\nA\n" << "line 1: \"TCO:WHERE\" is not a field of PSCODES";
    // PSC:town resolves to the same field as TOWN, so the header names it twice.
    QTest::newRow("named twice") << "TOWN,PSC:town\nA,B\n" << "line 1: PSC:TOWN is named twice";
    QTest::newRow("unclosed quote") << "TOWN\n\"A\n" << "line 2: a quoted field is not closed";
}

void TestCodesImport::badHeaderRefused() {
    QFETCH(QString, text);
    QFETCH(QString, problem);
    TestData data;
    Database& db = data.db();
    const qint64 before = count(db, TableId::PSCODES);
    CsvImport imp(TableId::PSCODES);
    QVERIFY(!imp.run(db, text).ok());
    // value(0) gives an empty string when nothing was reported, so a missing problem fails the
    // comparison rather than indexing out of range.
    QCOMPARE(imp.problems().value(0), problem);
    QCOMPARE(count(db, TableId::PSCODES), before);
}

// The file is read a piece at a time: a doubled quote, a CR LF or a character of several bytes
// cut by a piece's end reads as in one piece.
void TestCodesImport::readsAcrossPieceBoundaries() {
    // The piece length the text is laid out against.
    const qsizetype piece = 256 * 1024;
    for (const QByteArray& tail : {QByteArray("\"a\"\"b\"\r\nz\n"), QByteArray("x\r\nz\n"), QByteArray("\xc3\xa9t\xc3\xa9\nz\n")}) {
        for (qsizetype at = 0; at < 8; ++at) {   // the piece ends after tail's first `at` bytes
            QByteArray text = "A\n";
            // "A\n", piece-3-at p's and "\n" come to piece-at bytes, so the first piece ends after
            // `at` bytes of tail; e.g. at 3 splits the doubled quote in the first tail and at 7
            // splits its CR LF.
            text += QByteArray(piece - 3 - at, 'p') + "\n";
            text += tail;
            QBuffer buffer(&text);
            QVERIFY(buffer.open(QIODevice::ReadOnly));
            CsvImport::Reader in(buffer);
            QStringList got;
            CsvImport::Row row;
            while (in.next(row)) got << QStringLiteral("%1:%2").arg(row.line).arg(row.fields.join(QLatin1Char('|')).left(8));
            QVERIFY2(in.error().isEmpty(), qPrintable(in.error()));
            QString error;
            QStringList whole;
            for (const auto& r : CsvImport::parse(QString::fromUtf8(text), &error)) whole << QStringLiteral("%1:%2").arg(r.line).arg(r.fields.join(QLatin1Char('|')).left(8));
            QCOMPARE(got, whole);
            // Four rows every time: A, the p line, the tail's first row and z.
            QCOMPARE(got.size(), 4);
        }
    }
}

// Rows before a quote that is never closed were inserted when the file ends: they go again.
void TestCodesImport::fileThatBreaksOffLoadsNothing() {
    TestData data;
    Database& db = data.db();
    const qint64 before = count(db, TableId::PSCODES);
    QByteArray text = "TOWN,AREA\n";
    // 20000 rows of 11 to 15 bytes come to 288,890 bytes, more than one 256 KiB piece, so the open
    // quote is reached only after more than one piece has been read.
    for (int i = 0; i < 20000; ++i) text += "Town" + QByteArray::number(i) + ",Area\n";
    text += "\"Broken,Area\n";
    QBuffer buffer(&text);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    CsvImport imp(TableId::PSCODES);
    QVERIFY(!imp.run(db, buffer).ok());
    QCOMPARE(imp.problems(), QStringList{QStringLiteral("line 20002: a quoted field is not closed")});
    QCOMPARE(count(db, TableId::PSCODES), before);
    QVERIFY(!db.inTransaction());
}

void TestCodesImport::onlyTheCodeListsMayBeLoaded() {
    // Only the three code lists may be loaded; MAINCON and USERS are refused.
    QVERIFY(CsvImport::allowed(TableId::PSCODES));
    QVERIFY(CsvImport::allowed(TableId::PCODES));
    QVERIFY(CsvImport::allowed(TableId::TCODES));
    QVERIFY(!CsvImport::allowed(TableId::MAINCON));
    QVERIFY(!CsvImport::allowed(TableId::USERS));
}

void TestCodesImport::commandLine() {
    TestData data;
    const qint64 before = count(data.db(), TableId::TCODES);
    // The test's database is closed before the command-line runs, and data.db() is asked for again
    // only for the final count.
    Database::closeCurrent();
    QTemporaryDir dir;
    auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return f.fileName();
    };
    const auto cli = [&](const QStringList& args) { return CliRun::run(data.cliArgs() + args); };
    // The table name is matched in any letter case: tcodes here, TCODES below.
    CliRun r = cli({"import-csv", "tcodes", write("good.csv", "CODE,WHERE\n099,Testville\n098,Elsewhere\n")});
    QCOMPARE(r.code, 0);
    // Exit code 0 and a report of two rows; the text after "as import " is not checked.
    QVERIFY2(r.out.startsWith(QStringLiteral("loaded 2 rows into TCODES (fields separated by commas) as import ")), qPrintable(r.out));

    // Row 3's WHERE is too long, so row 2 is refused with it, and the error names the file and the
    // line.
    const QString bad = write("bad.csv", "CODE,WHERE\n097,Fine\n096,A place name far too long for it\n");
    r = cli({"import-csv", "TCODES", bad});
    // Exit code 1 for refused rows; 2 below for a table that may not be loaded, whose error lists
    // the allowed tables.
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(bad + QStringLiteral(": line 3: TCO:WHERE")), qPrintable(r.err));
    QVERIFY(r.err.contains(QStringLiteral("nothing was loaded into TCODES")));

    r = cli({"import-csv", "MAINCON", bad});
    QCOMPARE(r.code, 2);
    QVERIFY(r.err.contains(QStringLiteral("PSCODES, PCODES, TCODES")));

    // Only good.csv's two rows were added.
    QCOMPARE(count(data.db(), TableId::TCODES), before + 2);
}

VESPERON_TEST_BOTH_ENGINES(TestCodesImport, "commandLine")
#include "tst_codes_import.moc"
