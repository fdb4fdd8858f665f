// The printouts, read from the page model they produce.
#include "core/Clock.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Procedures.h"
#include "TestData.h"
#include "greetings/BirthdayFill.h"
#include "report/PageBuilder.h"
#include "report/ReportFonts.h"
#include "report/TextGrid.h"
#include "report/ReportProcess.h"
#include "report/SortSelectionWindow.h"
#include "report/TextOutput.h"
#include "reports/LetterReports.h"
#include "reports/ReportParts.h"
#include "reports/Scrivel.h"
#include <QApplication>
#include <QDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace Report;

// Runs named reports over a fresh database for each test and reads the pages they produce. init
// builds the TestData, sets the parish name and pins today to 3 November 2026; cleanup undoes the
// pinned day and drops the data. Most tests insert records, call print and look for texts in the
// pages. Some drive whole procedures with their dialogs from timers, and two run all registered
// reports as data rows against the long values from addLongValues.
class TestReports : public QObject {
    Q_OBJECT

private:
    // Built anew in init and reset in cleanup, so records inserted by one test are never seen by
    // the next.
    std::unique_ptr<TestData> m_data;
    Database& db() { return m_data->db(); }

    // Looks the report up in the registry, builds its definition from args, and lays it out into a
    // PageCollector. A name that is not registered, or a run whose status is not ok, stops the
    // whole test program with qFatal rather than failing one test. When info is given it receives
    // the collector's document info, which holds, for example, the page size and fonts used by the
    // orientation and overprint checks.
    std::vector<Page> print(const QString& name, const Procedures::Args& args = {}, DocumentInfo* info = nullptr) {
        const ReportEntry* e = Registry::find(name);
        if (!e) qFatal("no report %s", qPrintable(name));
        const ReportDefinition definition = e->make(args);
        PageCollector pages;
        const Status st = ReportProcess::run(definition, db(), pages);
        if (!st.ok()) qFatal("%s: %s", qPrintable(name), qPrintable(st.message()));
        if (info) *info = pages.info();
        return pages.pages();
    }

    // The tag decides whether tagged-only reports take the record: "*" tags it, and an empty
    // string leaves it out, as the test of untagged records shows.
    void addBaptism(qint64 number, Date d, const QString& surname, const QString& names, const QString& tag) {
        Record b(TableId::BAPTISM);
        b.set(BAP::NUMBER, number);
        b.set(BAP::Date, d);
        b.set(BAP::Surname, surname);
        b.set(BAP::Names, names);
        b.set(BAP::Tag, tag);
        QVERIFY(db().insert(b).ok());
    }
    // Joins the baptism through its number; several godparents may share one number and then print
    // under the same certificate.
    void addGodparent(qint64 baptism, const QString& surname, const QString& name, const QString& relationship) {
        Record g(TableId::GPARENTS);
        g.set(GPA::NUMBER, baptism);
        g.set(GPA::SURNAME, surname);
        g.set(GPA::NAME, name);
        g.set(GPA::RELATIONSHIP, relationship);
        QVERIFY(db().insert(g).ok());
    }
    // Returns the record without inserting it, so callers can set further fields before they
    // insert it themselves.
    Record parishioner(qint64 number, const QString& surname, const QString& first) {
        Record p(TableId::PARISHN);
        p.set(PAR::Number, number);
        p.set(PAR::Surname, surname);
        p.set(PAR::FirstName, first);
        return p;
    }

    // The first text of the pages that leaves its column or shares space with another text of
    // its line, described for the failure message; empty when there is none.
    static QString firstOverprint(const std::vector<Page>& pages, const DocumentInfo& info) {
        // The space one text takes on a page: top and bottom rows, with bottom exclusive, its left
        // and right edges, and the item it came from for the failure message.
        struct Ink { int top, bottom; qreal left, right; const PageItem* item; };
        // Metrics are kept per font index and built on first use of that index, because many texts
        // share a font.
        std::map<quint16, std::unique_ptr<QFontMetricsF>> metrics;
        for (const Page& page : pages) {
            std::vector<Ink> inks;
            for (const PageItem& i : page.items) {
                if (i.kind != PageItem::Kind::Text) continue;
                // Trailing blanks of a left-aligned text print as nothing, so only they are
                // dropped; centred and right-aligned texts are trimmed at both ends. A text of
                // blanks only takes no space and is skipped.
                const QString t = i.align == Align::Left ? QString(i.text).remove(QRegularExpression(QStringLiteral(" +$"))) : i.text.trimmed();
                if (t.isEmpty()) continue;
                Ink ink{i.y, i.y + i.h, 0, 0, &i};
                qreal boxLeft = i.x, boxRight = i.x + i.w;
                // On the text grid every position is in character cells: the row is taken a third
                // of the way down the item, each text is one row high, span gives the cells the
                // text itself covers and cells gives the cells of its box.
                if (info.characterCells) {
                    const TextGrid::Cells span = TextOutput::span(i), box = TextGrid::cells(i.x, i.w);
                    ink.top = TextGrid::row(i.y + i.h / 3);
                    ink.bottom = ink.top + 1;
                    ink.left = span.first;
                    ink.right = span.first + span.count;
                    boxLeft = box.first;
                    boxRight = box.first + box.count;
                } else {
                    auto& fm = metrics[i.font];
                    if (!fm) fm = std::make_unique<QFontMetricsF>(ReportFonts::layoutFont(info.fonts[i.font]));
                    const qreal w = fm->horizontalAdvance(t);
                    ink.left = i.align == Align::Left ? i.x : i.align == Align::Right ? i.x + i.w - w : i.x + (i.w - w) / 2;
                    ink.right = ink.left + w;
                }
                const auto where = [&](const Ink& k) {
                    return QStringLiteral("page %1, \"%2\" at %3,%4 w %5").arg(page.number).arg(k.item->text).arg(k.item->x).arg(k.item->y).arg(k.item->w);
                };
                // Half a unit of slack on each side absorbs rounding in the measured widths before
                // a text counts as leaving its box.
                if (ink.left < boxLeft - 0.5 || ink.right > boxRight + 0.5) return where(ink) + QStringLiteral(" leaves its column");
                // Two texts clash only when they overlap on both axes; edges that merely touch,
                // one ending at 500 and the next starting at 500, pass because the comparisons are
                // strict.
                for (const Ink& other : inks)
                    if (other.top < ink.bottom && ink.top < other.bottom && other.left < ink.right && ink.left < other.right)
                        return where(ink) + QStringLiteral(" overprints ") + where(other);
                // A text is compared only with earlier texts of the same page, since inks starts
                // empty for each page.
                inks.push_back(ink);
            }
        }
        // The empty result means no problem, which lets the caller join it with the width check's
        // result and test the whole for emptiness.
        return {};
    }

    // A width the layout passes on with a text, so that a renderer need not measure it again, is
    // the text's own in its font; the text grid, measured in characters, passes none.
    static QString firstWrongWidth(const std::vector<Page>& pages, const DocumentInfo& info) {
        std::map<quint16, std::unique_ptr<QFontMetricsF>> metrics;
        for (const Page& page : pages)
            for (const PageItem& i : page.items) {
                // A negative advance means the layout passed no width with the text, so there is
                // nothing to check.
                if (i.kind != PageItem::Kind::Text || i.advance < 0) continue;
                const QString where = QStringLiteral("page %1, \"%2\" with width %3").arg(page.number).arg(i.text).arg(i.advance);
                // The grid measures in characters and passes no widths, so any width found there
                // is itself the fault reported.
                if (info.characterCells) return where + QStringLiteral(" on the text grid");
                auto& fm = metrics[i.font];
                if (!fm) fm = std::make_unique<QFontMetricsF>(ReportFonts::layoutFont(info.fonts[i.font]));
                // The comparison is exact: the width passed on must equal a new measurement of the
                // whole, untrimmed text in the same layout font.
                if (fm->horizontalAdvance(i.text) != i.advance) return where + QStringLiteral(", measured %1").arg(fm->horizontalAdvance(i.text));
            }
        return {};
    }

private slots:
    // Runs once for the class; the C locale keeps locale-dependent formatting of numbers and dates
    // the same on every machine, so the expected strings in the tests hold.
    void initTestCase() {
        Scrivel::INIT(nullptr, nullptr);
        QLocale::setDefault(QLocale::c());
    }
    // Pinning today makes dates derived from it fixed: the month heading, for example, turns "Nov"
    // into NOVEMBER 2026.
    void init() {
        m_data = std::make_unique<TestData>();
        GLO_SET(PARISHNAME, QStringLiteral("St Anselm Parish"));
        Clock::setToday(Date::fromYmd(2026, 11, 3));
    }
    // The default Date resets the pinned day before the data is dropped, so a later test starts
    // from the same state.
    void cleanup() {
        Clock::setToday(Date());
        m_data.reset();
    }

    // Each name must be both a startable procedure and a registered report; the failure message is
    // the name that fell short.
    void everyReportIsAProcedure() {
        const QStringList expected = {
            "PrintBaptismCertificate", "PrintConfirmationCertificate", "PrintMarriageCertificate", "PrnOneParishioner", "PrnSelectedSermon",
            "PrintSelectedConfRecord", "PrintFamilyTree", "JoinerForm", "DedicationOfGiftsAndTalents", "PrintLetters", "PrintLetterPDF",
            "PrintParishionerListing", "PrintTaggedParishioners", "PrintMaleParishioners", "PrintFemaleParishioners",
            "PrintParishionersByWardName", "PrnParishionerByBirthDate", "PrnTelNumbers", "PrnTodaysBirthDays", "PrintAllBirthDays",
            "PrintBirthDaysAfterSelection", "PrintTodaysAnniversaries", "PrintAllAnniversaries", "PrintAnniversariesAfterSelection",
            "PrintAllBaptisms", "PrintAllTaggedBaptisms", "PrintTaggedCert", "PrintBaptismsByDateRange", "PrintAllConfirmations",
            "PrintTaggedConfirmations", "PrintConfByDateRange", "PrintMarriages", "PrintTaggedMarriages", "PrintMarriagesByDateRange",
            "PrintAllContacts", "PrintActiveTasks", "PrnTaggedTasks", "PrintActiveStaff"};
        for (const QString& name : expected) {
            QVERIFY2(Procedures::exists(name), qPrintable(name));
            QVERIFY2(Registry::find(name), qPrintable(name));
        }
    }

    // Two of the three baptisms carry the "*" tag, so two pages come out, one per tagged record,
    // each with only its own godparents; the untagged record's godparent appears on neither. The
    // logo path does not exist, yet each page still holds one image item with that path, so the
    // page model keeps the path and not the picture.
    void baptismCertificatesOnePagePerTaggedRecord() {
        GLO_SET(PARISHIMAGEPATH, QStringLiteral("/nowhere/logo.png"));
        addBaptism(1, Date::fromYmd(2026, 3, 25), QStringLiteral("Mokoena"), QStringLiteral("Thabo James"), QStringLiteral("*"));
        addBaptism(2, Date::fromYmd(2026, 5, 1), QStringLiteral("Naidoo"), QStringLiteral("Priya"), QStringLiteral("*"));
        addBaptism(3, Date::fromYmd(2026, 4, 1), QStringLiteral("Smith"), QStringLiteral("Anna"), QString());
        addGodparent(1, QStringLiteral("Dlamini"), QStringLiteral("Sipho"), QStringLiteral("Uncle"));
        addGodparent(2, QStringLiteral("Pillay"), QStringLiteral("Ravi"), QStringLiteral("Friend"));
        addGodparent(2, QStringLiteral("Naidoo"), QStringLiteral("Mala"), QStringLiteral("Aunt"));
        addGodparent(3, QStringLiteral("Smith"), QStringLiteral("Tom"), QStringLiteral("Father"));

        const auto pages = print(QStringLiteral("PrintBaptismCertificate"));
        QCOMPARE(pages.size(), size_t(2));
        const QStringList first = pages[0].texts(), second = pages[1].texts();
        QVERIFY(first.contains("Thabo James Mokoena"));
        QVERIFY(first.contains("March 25, 2026"));
        // A godparent line joins surname, name and relationship with two blanks between them.
        QVERIFY(first.contains("Dlamini  Sipho  Uncle"));
        QVERIFY(!first.contains("Pillay  Ravi  Friend"));
        QVERIFY(second.contains("Priya Naidoo"));
        QVERIFY(second.contains("May 1, 2026"));
        QVERIFY(second.contains("Pillay  Ravi  Friend"));
        QVERIFY(second.contains("Naidoo  Mala  Aunt"));
        QVERIFY(!second.contains("Thabo James Mokoena"));
        for (const Page& p : pages) {
            QVERIFY(p.texts().contains("Issued By: St Anselm Parish"));
            QVERIFY(p.texts().contains("IT IS HEREBY CERTIFIED THAT"));
            QVERIFY(!p.texts().contains("Smith  Tom  Father"));
            // No date, time or page number on a certificate.
            QVERIFY(!p.texts().contains("Page"));
            int images = 0;
            for (const PageItem& i : p.items)
                if (i.kind == PageItem::Kind::Image) {
                    ++images;
                    QCOMPARE(i.text, QStringLiteral("/nowhere/logo.png"));
                }
            // Exactly one image per page: the logo is neither left out nor repeated.
            QCOMPARE(images, 1);
        }
    }

    void baptismWithoutGodparentsPrintsOneEmptyLine() {
        addBaptism(1, Date::fromYmd(2026, 3, 25), QStringLiteral("Mokoena"), QStringLiteral("Thabo"), QStringLiteral("*"));
        const auto pages = print(QStringLiteral("PrintBaptismCertificate"));
        QCOMPARE(pages.size(), size_t(1));
        const QStringList t = pages[0].texts();
        // The texts are in page order, so positions after the heading can be read with value(),
        // which gives an empty string past the end instead of failing.
        const qsizetype heading = t.indexOf("God Parents:");
        QVERIFY(heading >= 0);
        // The heading, then exactly one (empty) godparent line before the footer.
        QCOMPARE(t.value(heading + 1), QString());
        QCOMPARE(t.value(heading + 2), QStringLiteral("Issued By: St Anselm Parish"));

        // The listing does the same under the baptism's line.
        const QStringList l = print(QStringLiteral("PrintAllBaptisms"))[0].texts();
        const qsizetype h = l.indexOf("God Parents:");
        QVERIFY(h >= 0);
        QCOMPARE(l.value(h + 1), QString());
        QCOMPARE(l.value(h + 2), QStringLiteral("Date:"));
    }

    // An untagged baptism and an empty marriage table give zero pages, not a blank page.
    void noTaggedRecordPrintsNoCertificate() {
        addBaptism(1, Date::fromYmd(2026, 3, 25), QStringLiteral("Mokoena"), QStringLiteral("Thabo"), QString());
        QCOMPARE(print(QStringLiteral("PrintBaptismCertificate")).size(), size_t(0));
        QCOMPARE(print(QStringLiteral("PrintMarriageCertificate")).size(), size_t(0));
    }

    // Three confirmations tagged "*" and three marriages tagged ">" give three pages each, and
    // page i shows record i in the order they were inserted.
    void confirmationAndMarriageCertificatesTakeAPageEach() {
        for (int i = 0; i < 3; ++i) {
            Record c(TableId::CONFIRM);
            c.set(CON::Surname, QStringLiteral("Surname%1").arg(i));
            c.set(CON::Name, QStringLiteral("Name%1").arg(i));
            c.set(CON::Tag, QStringLiteral("*"));
            QVERIFY(db().insert(c).ok());
            Record m(TableId::MARRIAGE);
            m.set(MAR::GroomNames, QStringLiteral("John"));
            m.set(MAR::GroomSurname, QStringLiteral("Groom%1").arg(i));
            m.set(MAR::BrideNames, QStringLiteral("Mary"));
            m.set(MAR::BrideSurname, QStringLiteral("Bride%1").arg(i));
            m.set(MAR::Tag, QStringLiteral(">"));  // any tag at all selects a marriage
            QVERIFY(db().insert(m).ok());
        }
        const auto conf = print(QStringLiteral("PrintConfirmationCertificate"));
        QCOMPARE(conf.size(), size_t(3));
        QVERIFY(conf[1].texts().contains("Name1 Surname1"));
        const auto mar = print(QStringLiteral("PrintMarriageCertificate"));
        QCOMPARE(mar.size(), size_t(3));
        QVERIFY(mar[2].texts().contains("John Groom2"));
        QVERIFY(mar[2].texts().contains("Mary Bride2"));
    }

    void parishionerSheetHeadingKeepsItsSeparators() {
        Record p = parishioner(7, QStringLiteral("Adams"), QStringLiteral("Bob"));
        // Twelve digits as an integer; the sheet pads it to thirteen with a leading zero.
        p.set(PAR::IDNumber, qint64(103155800089));
        QVERIFY(db().insert(p).ok());
        Record other = parishioner(8, QStringLiteral("Other"), QStringLiteral("Person"));
        QVERIFY(db().insert(other).ok());
        // The number argument picks one parishioner; the second record is there to show that the
        // sheet prints only the chosen one.
        const auto pages = print(QStringLiteral("PrnOneParishioner"), {{Arg::number(), 7}});
        QCOMPARE(pages.size(), size_t(1));
        const QStringList t = pages[0].texts();
        // The heading keeps its commas and blanks even though the fields after the first name are
        // empty.
        QVERIFY(t.contains("Detail on parishioner : Adams - Bob, , "));
        QVERIFY(t.contains("Adams"));
        QVERIFY(t.contains("0103155800089"));   // the identity number with all 13 digits
        QVERIFY(!t.contains("Other"));
        // A number that matches nobody prints the page without details.
        const QStringList none = print(QStringLiteral("PrnOneParishioner"), {{Arg::number(), 99}})[0].texts();
        QVERIFY(!none.contains("Surname"));
        QVERIFY(none.contains("St Anselm Parish"));
    }

    // Only a three-letter abbreviation in title case maps to a month, which is then followed by
    // today's year; "Xyz", "NOV" and an empty string leave the prefix as it is.
    void monthHeading_data() {
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Nov") << "Nov" << "BIRTHDAYS FOR THE MONTH OF : NOVEMBER 2026";
        QTest::newRow("Sep") << "Sep" << "BIRTHDAYS FOR THE MONTH OF : SEPTEMBER 2026";
        QTest::newRow("no month") << "Xyz" << "BIRTHDAYS FOR THE MONTH OF : ";
        QTest::newRow("upper case is no abbreviation") << "NOV" << "BIRTHDAYS FOR THE MONTH OF : ";
        QTest::newRow("empty") << "" << "BIRTHDAYS FOR THE MONTH OF : ";
    }
    void monthHeading() {
        QFETCH(QString, month);
        QFETCH(QString, expected);
        // The pinned today of 3 November 2026 gives the year in the expected headings.
        QCOMPARE(Reports::monthHeading(QStringLiteral("BIRTHDAYS FOR THE MONTH OF : "), month, Clock::today()), expected);
    }

    // Two fills of the same table under two run ids each copy the November birthday; the report
    // given one run id must print one copy. A month that matches nothing prints neither
    // parishioner.
    void monthListingPrintsItsRunsRows() {
        Record a = parishioner(1, QStringLiteral("Zulu"), QStringLiteral("Ann"));
        a.set(PAR::Born, QStringLiteral("03 Nov"));
        a.set(PAR::BORNDAY, qint64(3));
        a.set(PAR::BORNNUMERICMONTH, qint64(11));
        Record b = parishioner(2, QStringLiteral("Adams"), QStringLiteral("Bob"));
        b.set(PAR::Born, QStringLiteral("14 Feb"));
        b.set(PAR::BORNDAY, qint64(14));
        b.set(PAR::BORNNUMERICMONTH, qint64(2));
        QVERIFY(db().insert(a).ok());
        QVERIFY(db().insert(b).ok());
        // Each call returns a distinct id, so the two fills' rows can be told apart in the work
        // table.
        const qint64 run = Database::newRunId(), other = Database::newRunId();
        QVERIFY(BirthdayFill::fill(db(), BirthdayFill::Kind::AllBirthDays, run).status.ok());
        QVERIFY(BirthdayFill::fill(db(), BirthdayFill::Kind::AllBirthDays, other).status.ok());
        // The month is read from the globals, not from the report's arguments, so it is set before
        // each print.
        GLO_SET(Month, QStringLiteral("Nov"));
        QStringList t = print(QStringLiteral("PrintBirthDaysAfterSelection"), {{Arg::run(), run}})[0].texts();
        QVERIFY(t.contains("BIRTHDAYS FOR THE MONTH OF : NOVEMBER 2026"));
        QCOMPARE(t.count("Zulu"), 1);  // the other run's copy is not printed
        QVERIFY(!t.contains("Adams"));
        GLO_SET(Month, QStringLiteral("Xyz"));
        t = print(QStringLiteral("PrintBirthDaysAfterSelection"), {{Arg::run(), run}})[0].texts();
        QVERIFY(t.contains("BIRTHDAYS FOR THE MONTH OF : "));
        QVERIFY(!t.contains("Zulu"));
        QVERIFY(!t.contains("Adams"));
    }

    // Dates print as yyyy/MM/dd, and a null start prints as nothing, which leaves two blanks
    // between "range" and "to". The marriage line has no colon; the baptism and confirmation lines
    // have " : ".
    void rangeLines_data() {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QString>("expected");
        QTest::newRow("marriages, zero start") << "PrintMarriagesByDateRange" << QDate() << "For the date range  to 2026/12/31";
        QTest::newRow("marriages") << "PrintMarriagesByDateRange" << QDate(2026, 1, 2) << "For the date range 2026/01/02 to 2026/12/31";
        QTest::newRow("baptisms") << "PrintBaptismsByDateRange" << QDate(2026, 1, 2) << "For the date range : 2026/01/02 to 2026/12/31";
        QTest::newRow("confirmations") << "PrintConfByDateRange" << QDate(2026, 1, 2) << "For the date range : 2026/01/02 to 2026/12/31";
    }
    void rangeLines() {
        QFETCH(QString, report);
        QFETCH(QDate, start);
        QFETCH(QString, expected);
        // The range comes from the globals, so each row sets both ends before printing.
        GLO.StartDate = Date::fromQDate(start);
        GLO.EndDate = Date::fromYmd(2026, 12, 31);
        QVERIFY(print(report)[0].texts().contains(expected));
    }

    // Start and end on the same day: that day's baptism prints and the days either side do not, so
    // both ends of the range are inclusive.
    void dateRangeOfOneDaySelectsThatDay() {
        const Date day = Date::fromYmd(2026, 6, 1);
        addBaptism(1, day.addDays(-1), QStringLiteral("Before"), QStringLiteral("A"), QString());
        addBaptism(2, day, QStringLiteral("OnTheDay"), QStringLiteral("B"), QString());
        addBaptism(3, day.addDays(1), QStringLiteral("After"), QStringLiteral("C"), QString());
        GLO.StartDate = day;
        GLO.EndDate = day;
        const QStringList t = print(QStringLiteral("PrintBaptismsByDateRange"))[0].texts();
        QVERIFY(t.contains("OnTheDay"));
        QVERIFY(!t.contains("Before"));
        QVERIFY(!t.contains("After"));
    }

    // A layout of its own: groups by ward, a count per page, a count per group and a grand sum.
    void totalsResetPerPageAndPerGroup() {
        // Parishioners 1 to 9 go to ward 1 and 10 to 23 to ward 2; the surnames P01 to P23 are
        // zero-padded, and each starts with P, which is how the page loop below counts detail
        // rows.
        for (int i = 1; i <= 23; ++i) {
            Record p = parishioner(i, QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')), QString());
            p.set(PAR::WardNo, qint64(i <= 9 ? 1 : 2));
            QVERIFY(db().insert(p).ok());
        }
        ReportDefinition s;
        s.name = QStringLiteral("TotalsTest");
        s.table = TableId::PARISHN;
        s.key = PAR::KEY_NUMBER;
        Layout& l = s.layout;
        // 1800 less margins of 100 at the top and bottom leaves 1600, less the 150 page footer
        // 1450, room for nine 150-high bands; 23 rows plus two group headers and two group footers
        // make 27 bands, so at least three pages.
        l.pageHeight = 1800;
        l.top = l.bottom = 100;
        // addTotal returns the index later passed to c.total, and the reset kind decides when the
        // count goes back to zero: at each page, at each group, or never.
        const int perPage = l.addTotal({Total::Kind::Count, Total::Reset::Page, 0, {}});
        const int perGroup = l.addTotal({Total::Kind::Count, Total::Reset::Group, 0, {}});
        // Adds up the parishioner numbers: ward 1 gives 1 + … + 9 = 45, and with ward 2 the
        // running total reaches 1 + … + 23 = 276.
        const int sum = l.addTotal({Total::Kind::Sum, Total::Reset::Never, 0, [](const ReportContext& c) { return c.rec(TableId::PARISHN).get(PAR::Number); }});
        l.pageFooter.setHeight(150);
        l.pageFooter.value(0, 0, 2000, [perPage](const ReportContext& c) { return QStringLiteral("page:%1").arg(c.total(perPage)); });
        Group g;
        // The group key is the ward number as a string; the group header and footer are printed
        // around each ward's rows.
        g.key = [](const ReportContext& c) { return QString::number(c.rec(TableId::PARISHN).get(PAR::WardNo)); };
        g.header.setHeight(150);
        g.header.value(0, 0, 2000, [](const ReportContext& c) { return QStringLiteral("ward:%1").arg(c.rec(TableId::PARISHN).get(PAR::WardNo)); });
        g.footer.setHeight(150);
        g.footer.value(0, 0, 2000, [perGroup](const ReportContext& c) { return QStringLiteral("group:%1").arg(c.total(perGroup)); });
        g.footer.value(2000, 0, 2000, [sum](const ReportContext& c) { return QStringLiteral("sum:%1").arg(c.total(sum)); });
        l.groups.push_back(std::move(g));
        Band d(150);
        d.field(0, 0, 2000, PAR::Surname, QStringLiteral("@s20"));
        l.detail.push_back(std::move(d));

        PageCollector pages;
        QVERIFY(ReportProcess::run(s, db(), pages).ok());
        QVERIFY(pages.pages().size() >= 3);
        int groupRows = 0, rows = 0;
        QStringList groupTotals, sums;
        for (const Page& p : pages.pages()) {
            int pageRows = 0;
            QString pageTotal;
            for (const QString& t : p.texts()) {
                // A P text is a detail row and counts toward the page, group and overall totals; a
                // ward header restarts the group count, which the next group footer must then
                // equal.
                if (t.startsWith(QLatin1String("P"))) { ++pageRows; ++groupRows; ++rows; }
                else if (t.startsWith(QLatin1String("ward:"))) groupRows = 0;
                else if (t.startsWith(QLatin1String("group:"))) { QCOMPARE(t, QStringLiteral("group:%1").arg(groupRows)); groupTotals << t; }
                else if (t.startsWith(QLatin1String("sum:"))) sums << t;
                else if (t.startsWith(QLatin1String("page:"))) pageTotal = t;
            }
            // The page footer's count must equal the rows counted on that same page, so the
            // per-page total restarts with each page.
            QCOMPARE(pageTotal, QStringLiteral("page:%1").arg(pageRows));
        }
        QCOMPARE(rows, 23);
        // Nine rows in ward 1 and fourteen in ward 2.
        QCOMPARE(groupTotals, QStringList({"group:9", "group:14"}));
        QCOMPARE(sums, QStringList({"sum:45", "sum:276"}));  // never reset: a running grand total
    }

    void longTextBlockGoesOnOverPages() {
        Record s(TableId::SERMON);
        s.set(SER::Number, qint64(4));
        QString words;
        // The words take 10 × 6 + 90 × 7 + 900 × 8 + 100 × 9 = 8790 characters, enough for more
        // than one page.
        for (int i = 0; i < 1100; ++i) words += QStringLiteral("word%1 ").arg(i);  // within the memo's 10000
        s.set(SER::SERMON, words);
        s.set(SER::THEME, QStringLiteral("Hope"));
        QVERIFY(db().insert(s).ok());
        const auto pages = print(QStringLiteral("PrnSelectedSermon"), {{Arg::number(), 4}});
        QVERIFY(pages.size() >= 2);
        // All pages' texts in one string, joined by blanks, so a word can be found wherever a page
        // break fell.
        const QString all = [&] {
            QStringList t;
            for (const Page& p : pages) t << p.texts();
            return t.join(QLatin1Char(' '));
        }();
        // Every word printed once, in order, none lost at a page break.
        qsizetype at = 0;
        // Probes words 0, 97, 194 and so on up to 1067, each at or after the place of the one
        // before, so the order holds across page breaks; the last word, 1099, is not on that step
        // and is checked by itself.
        for (int i = 0; i < 1100; i += 97) {
            const qsizetype found = all.indexOf(QStringLiteral("word%1 ").arg(i), at);
            QVERIFY2(found >= 0, qPrintable(QString::number(i)));
            at = found;
        }
        QVERIFY(all.contains("word1099"));
        // A sermon is not a certificate, so each of its pages keeps the page footer.
        for (const Page& p : pages) QVERIFY(p.texts().contains("Page"));
    }

    void letterFileName_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QString>("file");
        // Two-digit year, month and day, then the letter number padded to two digits, all cut to
        // eight characters before ".Pdf": 2 January 2026 with letter 123 gives 260102 followed by
        // 12, that is 26010212.
        QTest::newRow("7 March 2014, letter 5") << QDate(2014, 3, 7) << qint64(5) << "14030705.Pdf";
        QTest::newRow("two-digit letter") << QDate(2026, 12, 31) << qint64(42) << "26123142.Pdf";
        QTest::newRow("cut to eight") << QDate(2026, 1, 2) << qint64(123) << "26010212.Pdf";
    }
    void letterFileName() {
        QFETCH(QDate, day);
        QFETCH(qint64, number);
        QFETCH(QString, file);
        QCOMPARE(Reports::letterFileName(QStringLiteral("/parish/data"), Date::fromQDate(day), number), QStringLiteral("/parish/data/Letters/") + file);
    }

    void letterPdfIsWrittenUnderLetters() {
        Record letter(TableId::LETTER);
        letter.set(LET::HEADING, QStringLiteral("Church fete"));
        letter.set(LET::LETTERMEMO, QStringLiteral("Dear friends, the fete is on Saturday."));
        QVERIFY(db().insert(letter).ok());
        // Moves today to 7 March 2014 for this test only, so the file name begins 140307; cleanup
        // resets the clock afterwards.
        Clock::setToday(Date::fromYmd(2014, 3, 7));
        // The letter number is the inserted record's auto number, which the procedure reads from
        // the globals.
        GLO.LetterNumber = letter.get(LET::Autonumberfield);

        GLO_SET(DATAPATH, m_data->folder());
        // The Letters folder is absent before the run, so the procedure has to create it under the
        // data path.
        QVERIFY(!QDir(m_data->folder()).exists(QStringLiteral("Letters")));
        MessageRecorder messages;
        QVERIFY(Procedures::start(QStringLiteral("PrintLetterPDF")));
        const QString expected = QDir(m_data->folder()).filePath(QStringLiteral("Letters/140307%1.Pdf").arg(GLO.LetterNumber, 2, 10, QLatin1Char('0')));
        QCOMPARE(GLO.LETTERFILENAME, expected);
        QVERIFY(QFile::exists(expected));
        // No message box was shown, so the procedure reported no error on the way.
        QVERIFY(messages.shown().isEmpty());
        QFile f(expected);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray pdf = f.readAll();
        // The file is a PDF whose metadata gives a fixed author, the procedure's name as subject
        // and an empty producer.
        QVERIFY(pdf.startsWith("%PDF"));
        QVERIFY(pdf.contains("/Author (Scrivel)"));
        QVERIFY(pdf.contains("/Subject (PrintLetterPDF)"));
        QVERIFY(pdf.contains("/Producer ()"));
    }

    void letterheadWithoutPoBox() {
        Status st;
        // The test data holds a defaults record; its last row is edited, and the letterhead reads
        // its address.
        std::vector<Record> defaults = Query(db(), TableId::DEFAULTS).fetch(&st);
        QVERIFY(!defaults.empty());
        defaults.back().set(DEF::ADDRESS1, QStringLiteral("1 Church Street"));
        defaults.back().set(DEF::TOWN, QStringLiteral("Durban"));
        QVERIFY(db().update(defaults.back()).ok());
        Record letter(TableId::LETTER);
        QVERIFY(db().insert(letter).ok());
        GLO.LetterNumber = letter.get(LET::Autonumberfield);
        QStringList t = print(QStringLiteral("PrintLetters"))[0].texts();
        QVERIFY(t.contains("1 Church Street"));
        QVERIFY(t.contains("Durban"));
        // Joined with a bar so that no text holds the P O Box wording even as part of a longer
        // line.
        QVERIFY(!t.join(QLatin1Char('|')).contains("P O Box"));
        defaults.back().set(DEF::POBOX, QStringLiteral("123"));
        QVERIFY(db().update(defaults.back()).ok());
        t = print(QStringLiteral("PrintLetters"))[0].texts();
        // Once POBOX is set to 123, the letterhead shows it as "P O Box 123".
        QVERIFY(t.contains("P O Box 123"));
        // The letter's footer has no credit line.
        QVERIFY(!t.contains(Reports::creditLine()));
    }

    void formsFollowTheDedicationYear() {
        // With an empty dedication year both forms keep the trailing blank of their headings and
        // print nothing after it; with 2027 the year is appended.
        GLO_SET(DYear, QString());
        QStringList t = print(QStringLiteral("JoinerForm"))[0].texts();
        QVERIFY(t.contains("DEDICATION "));
        QVERIFY(t.contains("the running costs of the Church for the year "));
        GLO_SET(DYear, QStringLiteral("2027"));
        GLO_SET(Bank, QStringLiteral("First Bank"));
        t = print(QStringLiteral("DedicationOfGiftsAndTalents"))[0].texts();
        QVERIFY(t.contains("DEDICATION OF GIFTS AND TALENTS 2027"));
        QVERIFY(t.contains("First Bank"));
        // No record in DUMMY: no form.
        Status st;
        // Removing all DUMMY records leaves the form with no record to print from, so it gives
        // zero pages.
        for (const Record& r : Query(db(), TableId::DUMMY).fetch(&st)) QVERIFY(db().remove(r).ok());
        QCOMPARE(print(QStringLiteral("JoinerForm")).size(), size_t(0));
    }

    void wardListingAndSortChoice() {
        const char* const names[] = {"Zulu", "Adams", "Moyo", "Brown"};
        for (int i = 0; i < 4; ++i) {
            Record p = parishioner(i + 1, QLatin1String(names[i]), QStringLiteral("X"));
            // Ward 3 gets three parishioners, one marked inactive with ">", and the fourth goes to
            // ward 5.
            p.set(PAR::WardNo, qint64(i == 3 ? 5 : 3));
            if (i == 2) p.set(PAR::Inactive, QStringLiteral(">"));
            QVERIFY(db().insert(p).ok());
        }
        const ReportEntry* e = Registry::find(QStringLiteral("PrintParishionersByWardName"));
        // The definition is built here instead of through print so that sortBy can be set to the
        // surname order, as the sort dialog would, before the run.
        ReportDefinition s = e->make({{Arg::ward(), 3}});
        QVERIFY(s.sortChoice);
        s.sortBy = s.surnameSort;
        PageCollector pages;
        QVERIFY(ReportProcess::run(s, db(), pages).ok());
        const QStringList t = pages.pages()[0].texts();
        QVERIFY(t.contains("PARISHIONERS IN WARD : 3"));
        // With the surname sort, the surnames come out in alphabetical order.
        QVERIFY(t.indexOf("Adams") >= 0 && t.indexOf("Adams") < t.indexOf("Zulu"));
        QVERIFY(!t.contains("Moyo"));   // inactive
        QVERIFY(!t.contains("Brown"));  // another ward
        // A ward with no active parishioners: header and footer only.
        const QStringList empty = print(QStringLiteral("PrintParishionersByWardName"), {{Arg::ward(), 9}})[0].texts();
        QVERIFY(empty.contains("PARISHIONERS IN WARD : 9"));
        QVERIFY(empty.contains("Page"));
        QVERIFY(!empty.contains("Adams"));
    }

    // Case and surrounding blanks are ignored; a text that names neither surname nor number falls
    // back to the key order.
    void sortChoiceIsReadWithoutRegardToCase_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("order");
        QTest::newRow("surname") << "Sort Report By Surname" << int(SortSelectionWindow::Order::Surname);
        QTest::newRow("upper case") << " SORT REPORT BY NUMBER " << int(SortSelectionWindow::Order::Number);
        QTest::newRow("other") << "Sort Report By Town" << int(SortSelectionWindow::Order::Key);
    }
    void sortChoiceIsReadWithoutRegardToCase() {
        QFETCH(QString, text);
        QFETCH(int, order);
        QCOMPARE(int(SortSelectionWindow::orderFor(text)), order);
    }

    void listingCountsParishionersInItsFooter() {
        // Surnames S1 to S120 are at most four characters long, which is how the page loop below
        // tells data rows from other texts.
        for (int i = 1; i <= 120; ++i) {
            Record p = parishioner(i, QStringLiteral("S%1").arg(i), QStringLiteral("F"));
            QVERIFY(db().insert(p).ok());
        }
        DocumentInfo info;
        const auto pages = print(QStringLiteral("PrintParishionerListing"), {}, &info);
        QVERIFY(pages.size() >= 2);
        QVERIFY(info.pageWidth > info.pageHeight);  // the wide listing is landscape
        int printed = 0;
        for (const Page& p : pages) {
            for (const QString& t : p.texts())
                if (t.startsWith(QLatin1Char('S')) && t.size() <= 4) ++printed;
            // The footer count runs on across pages: each page shows how many have been printed up
            // to and including it, together with its page number.
            QVERIFY(p.texts().contains(QStringLiteral("%1  Parishioners").arg(printed)));
            QVERIFY(p.texts().contains(QString::number(p.number)));
        }
        QCOMPARE(printed, 120);
    }

    void textOutputWithPageLengthZero() {
        for (int i = 0; i < 60; ++i) addBaptism(i + 1, Date::fromYmd(2026, 1, 1).addDays(i), QStringLiteral("Name%1").arg(i), QStringLiteral("N"), QStringLiteral("*"));
        const QString file = QDir(m_data->folder()).filePath(QStringLiteral("tagged.txt"));
        {
            TextOutput out(file);
            const ReportDefinition definition = Registry::find(QStringLiteral("PrintAllTaggedBaptisms"))->make({});
            // The tagged listing has a text page length of 0; the probe run shows that its layout
            // still spans two or more pages.
            QCOMPARE(definition.layout.textPageLength, 0);
            PageCollector probe;
            QVERIFY(ReportProcess::run(definition, db(), probe).ok());
            QVERIFY(probe.pages().size() >= 2);
            QVERIFY(ReportProcess::run(definition, db(), out).ok());
        }
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString text = QString::fromUtf8(f.readAll());
        // With length 0 the text pages are neither split by form feeds nor padded with blank
        // lines.
        QVERIFY(!text.contains(QLatin1Char('\f')));
        QVERIFY(!text.contains(QStringLiteral("\n\n\n")));
        QVERIFY(text.count(QStringLiteral("Baptism Records")) >= 2);  // the header still opens every page
        // A name may end its line or be followed by blanks, so either form counts as printed.
        for (int i = 0; i < 60; ++i) QVERIFY(text.contains(QStringLiteral("Name%1\n").arg(i)) || text.contains(QStringLiteral("Name%1 ").arg(i)));
        // No file ending in .part is left in the folder once the output has been closed.
        QCOMPARE(QDir(m_data->folder()).entryList({QStringLiteral("*.part")}, QDir::Files), QStringList());
    }

    void textOutputPagesFillTheirLength() {
        addBaptism(1, Date::fromYmd(2026, 1, 1), QStringLiteral("A"), QStringLiteral("N"), QStringLiteral("*"));
        addBaptism(2, Date::fromYmd(2026, 1, 2), QStringLiteral("B"), QStringLiteral("N"), QStringLiteral("*"));
        const QString file = QDir(m_data->folder()).filePath(QStringLiteral("certs.txt"));
        {
            TextOutput out(file);
            QVERIFY(ReportProcess::run(Registry::find(QStringLiteral("PrintBaptismCertificate"))->make({}), db(), out).ok());
        }
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
        // The two tagged certificates give exactly two pages, split by a form feed.
        const QStringList pages = QString::fromUtf8(f.readAll()).split(QLatin1Char('\f'));
        QCOMPARE(pages.size(), 2);
        // Each page is padded to its full length of ceil(11693 × kLinesPerInch / 1000) line ends;
        // at 6 lines per inch that would be 71.
        const int lines = qCeil(11693 * TextOutput::kLinesPerInch / 1000.0);
        for (const QString& p : pages) QCOMPARE(p.count(QLatin1Char('\n')), lines);
        QVERIFY(pages[0].contains("N A"));
        QVERIFY(pages[1].contains("N B"));
    }

    void textGridDrawsFramesAndKeepsTextOverRules() {
        DocumentInfo info;
        info.fonts.push_back(FontStyle());
        Page p;
        p.items.push_back({PageItem::Kind::Box, Align::Left, 0, 0, 1000, 1000, 2000, 1000, {}});
        p.items.push_back({PageItem::Kind::Line, Align::Left, 0, 0, 0, 3000, 4000, 0, {}});
        p.items.push_back({PageItem::Kind::Text, Align::Left, 0, 0, 0, 3000, 2000, 120, QStringLiteral("Total")});
        // Renders one page by hand: a box, a rule across the page and a text on the rule's line,
        // in the first font.
        const QStringList lines = TextOutput::render(p, info);
        // The grid cells of the box's corners: rows 8 and 16, columns 15 and 45, where the corners
        // print as slashes and the sides as bars.
        const int r0 = 8, c0 = 15, c1 = 45;
        QCOMPARE(lines[r0].mid(c0, 1), QStringLiteral("/"));
        QCOMPARE(lines[r0].mid(c1, 1), QStringLiteral("\\"));
        QCOMPARE(lines[r0 + 8].mid(c0, 1), QStringLiteral("\\"));
        QCOMPARE(lines[r0 + 8].mid(c1, 1), QStringLiteral("/"));
        QCOMPARE(lines[r0 + 1].mid(c0, 1), QStringLiteral("|"));
        QVERIFY(lines.join(QLatin1Char('\n')).contains(QStringLiteral("Total")));
        // The rule on the text's line has moved next to it.
        QVERIFY(lines[24].startsWith(QStringLiteral("Total")) || lines[23].startsWith(QStringLiteral("Total")));
        QVERIFY(lines[23].startsWith(QLatin1Char('-')) || lines[24].startsWith(QLatin1Char('-')) || lines[22].startsWith(QLatin1Char('-')));
    }

    void cancelAtTheOutputChoiceWritesNothing() {
        addBaptism(1, Date::fromYmd(2026, 1, 1), QStringLiteral("A"), QStringLiteral("N"), QStringLiteral("*"));
        const QStringList before = QDir(m_data->folder()).entryList(QDir::Files);
        bool asked = false;
        // 50 ms after start the output choice should be modal; it is recognised by its title and
        // dismissed with Escape.
        QTimer::singleShot(50, this, [&] {
            QWidget* w = QApplication::activeModalWidget();
            asked = w && w->windowTitle() == QStringLiteral("Report Output");
            if (w) QTest::keyClick(w, Qt::Key_Escape);
        });
        MessageRecorder messages;
        // The checks that follow rely on the run having ended by the time start returns, which the
        // wait argument asks for.
        QVERIFY(Procedures::start(QStringLiteral("PrintAllBaptisms"), {{Arg::wait(), true}}));
        QVERIFY(asked);
        QVERIFY(messages.shown().isEmpty());
        // The folder's file list is as it was before, so cancelling wrote no file, and no print
        // preview is left visible.
        QCOMPARE(QDir(m_data->folder()).entryList(QDir::Files), before);
        for (QWidget* w : QApplication::topLevelWidgets()) QVERIFY2(!w->isVisible() || !w->windowTitle().startsWith(QStringLiteral("Print Preview")), qPrintable(w->windowTitle()));
    }

private:
    // Records whose values fill their fields: long e-mail addresses and post offices, names as
    // long as their fields allow, task, sermon and letter text that must wrap, and a word longer
    // than any column. Every registered report prints from them.
    void addLongValues() {
        // Longer than any column in the reports, so it has to wrap; it is reused for the task text
        // below.
        const QString email = QStringLiteral("maximilian.augustus.montgomery-wolmarans@stanselm-parish-fellowship.example.org");
        Record p = parishioner(1, QStringLiteral("Montgomery-Wolmarans"), QStringLiteral("Maximilian Augustus"));
        p.set(PAR::SecondName, QStringLiteral("Wilhelmina"));
        p.set(PAR::ThirdName, QStringLiteral("Bartholomew"));
        p.set(PAR::Born, QStringLiteral("03 Nov"));
        p.set(PAR::BORNDAY, qint64(3));
        p.set(PAR::BORNMONTH, QStringLiteral("Nov"));
        p.set(PAR::BORNNUMERICMONTH, qint64(11));
        p.set(PAR::WedAnn, QStringLiteral("03 Nov"));
        p.set(PAR::WEDANNDAY, qint64(3));
        p.set(PAR::WEDANNMONTH, QStringLiteral("Nov"));
        p.set(PAR::WedAnnNumericMonth, qint64(11));
        // Telephone and address values run to the full length of their fields.
        p.set(PAR::TelNumber, QStringLiteral("+27 (033) 555-0199 9"));
        p.set(PAR::CellNumber, QStringLiteral("082 555 0199"));
        p.set(PAR::HomeAddress1, QStringLiteral("Flat 1204 Mountainview Heights"));
        p.set(PAR::HomeAddress2, QStringLiteral("Corner Wolmarans & Longmarket"));
        p.set(PAR::Town, QStringLiteral("Pietermaritzburg Nth"));
        p.set(PAR::PostOffice, QStringLiteral("Pietermaritzburg Mkondeni"));
        p.set(PAR::PCode, QStringLiteral("3212"));
        p.set(PAR::POBox, QStringLiteral("PO Box 987"));
        // The same identity number is stored for the staff record as a 13-character string with
        // its leading zero.
        p.set(PAR::IDNumber, qint64(301015800082));
        p.set(PAR::DATEOFBIRTH, QStringLiteral("2003/10/15"));
        p.set(PAR::EmailAddress, email);
        p.set(PAR::Gender, QStringLiteral("Male"));
        p.set(PAR::Tag, QStringLiteral("*"));
        p.set(PAR::WardNo, qint64(3));
        p.set(PAR::FAMILYNAME, QStringLiteral("Montgomery-Wolmarans"));
        p.set(PAR::FamilyNumber, qint64(1));
        QVERIFY(db().insert(p).ok());
        Record q = parishioner(2, QStringLiteral("Adams"), QStringLiteral("Bea"));
        q.set(PAR::Born, QStringLiteral("14 Feb"));
        q.set(PAR::BORNDAY, qint64(14));
        q.set(PAR::BORNNUMERICMONTH, qint64(2));
        q.set(PAR::EmailAddress, QStringLiteral("bea@example.org"));
        q.set(PAR::Gender, QStringLiteral("Female"));
        q.set(PAR::Tag, QStringLiteral("*"));
        q.set(PAR::WardNo, qint64(3));
        q.set(PAR::HomeAddress1, QStringLiteral("2 Church Street"));
        q.set(PAR::PostOffice, QStringLiteral("Durban"));
        q.set(PAR::PCode, QStringLiteral("4001"));
        q.set(PAR::FAMILYNAME, QStringLiteral("Montgomery-Wolmarans"));
        q.set(PAR::FamilyNumber, qint64(1));
        QVERIFY(db().insert(q).ok());

        addBaptism(1, Date::fromYmd(2026, 3, 25), QStringLiteral("Montgomery-Wolmarans-Ndlovu"), QStringLiteral("Maximilian Augustus Sipho"), QStringLiteral("*"));
        addGodparent(1, QStringLiteral("Vanderbijlpark-Oosthuizen"), QStringLiteral("Bartholomew Alexander"), QStringLiteral("Great-uncle on the mother's side"));
        Record c(TableId::CONFIRM);
        c.set(CON::Surname, QStringLiteral("Montgomery-Wolmarans"));
        c.set(CON::Name, QStringLiteral("Maximilian Augustus"));
        c.set(CON::Date, Date::fromYmd(2026, 5, 10));
        c.set(CON::Tag, QStringLiteral("*"));
        QVERIFY(db().insert(c).ok());
        // Read after the insert, which assigns the number; reports that print one confirmation
        // find it through this global.
        GLO.ConfirmationNumber = c.get(CON::Number);
        Record m(TableId::MARRIAGE);
        m.set(MAR::Date, Date::fromYmd(2026, 6, 20));
        m.set(MAR::GroomSurname, QStringLiteral("Montgomery-Wolmarans-Ndlovu"));
        m.set(MAR::GroomNames, QStringLiteral("Maximilian Augustus Sipho"));
        m.set(MAR::BrideSurname, QStringLiteral("Vanderbijlpark-Oosthuizen"));
        m.set(MAR::BrideNames, QStringLiteral("Wilhelmina Anastasia Grace"));
        m.set(MAR::PRIEST, QStringLiteral("Rev Fr Bartholomew Oosthuizen"));
        m.set(MAR::TypeOfMarr, QStringLiteral("CHR"));
        m.set(MAR::Tag, QStringLiteral("*"));
        QVERIFY(db().insert(m).ok());

        QString words;
        // Sixty words, reused in the sermon, task, letter and asset memos so that each one must
        // wrap; the URL is one word longer than any column.
        for (int i = 0; i < 60; ++i) words += QStringLiteral("word%1 ").arg(i);
        const QString url = QStringLiteral("https://stanselm-parish-fellowship.example.org/sermons/2026/advent/first-sunday-readings-and-reflections");
        Record sermon(TableId::SERMON);
        sermon.set(SER::DATE, Date::fromYmd(2026, 11, 1));
        sermon.set(SER::ATTENDANCE, qint64(1234));
        sermon.set(SER::THEME, QStringLiteral("Watchfulness in the long night: waiting with lamps trimmed and burning"));
        sermon.set(SER::FIRSTREADING, QStringLiteral("Isaiah 2:1-5"));
        sermon.set(SER::SECONDREADING, QStringLiteral("Romans 13:11-14"));
        sermon.set(SER::GOSPELREADING, QStringLiteral("Matthew 24:36-44"));
        sermon.set(SER::THECOLLECT, QStringLiteral("Almighty God, give us grace to cast away the works of darkness."));
        sermon.set(SER::SERMON, words + url + QStringLiteral(" end."));
        QVERIFY(db().insert(sermon).ok());

        Record task(TableId::TODO);
        task.set(TOD::Date, Date::fromYmd(2026, 11, 4));
        task.set(TOD::DayOfWeek, QStringLiteral("Wednesday"));
        task.set(TOD::Tag, QStringLiteral("*"));
        task.set(TOD::WhatToDo, QStringLiteral("Telephone the caterers about the harvest festival lunch, confirm the number of guests, ") + words +
                                    QStringLiteral("and send the menu to ") + email);
        QVERIFY(db().insert(task).ok());

        Record contact(TableId::TNUM);
        contact.set(TNU::Name, QStringLiteral("Pietermaritzburg Funeral Homes"));
        contact.set(TNU::WorkTelNumber, QStringLiteral("+27 (033) 555-0100 1"));
        contact.set(TNU::HomeTelNumber, QStringLiteral("+27 (033) 555-0100 2"));
        contact.set(TNU::FaxNumber, QStringLiteral("+27 (033) 555-0100 3"));
        contact.set(TNU::CellNumber, QStringLiteral("0825550100"));
        contact.set(TNU::EmailAddress, QStringLiteral("bookings@pmbfuneralhomes.org"));
        QVERIFY(db().insert(contact).ok());

        Record staff(TableId::STAFF);
        staff.set(STA::Surname, QStringLiteral("Montgomery-Wolmarans-Ndlovu"));
        staff.set(STA::Names, QStringLiteral("Maximilian Augustus Sipho"));
        staff.set(STA::IDNumber, QStringLiteral("0301015800082"));
        staff.set(STA::Appointed, Date::fromYmd(2020, 2, 1));
        staff.set(STA::Position, QStringLiteral("Parish Administrator and Clerk"));
        staff.set(STA::Gender, QStringLiteral("Male"));
        staff.set(STA::Race, QStringLiteral("Other"));
        staff.set(STA::Address1, QStringLiteral("Flat 1204 Mountainview Heights"));
        staff.set(STA::Address2, QStringLiteral("Corner Wolmarans & Longmarket"));
        staff.set(STA::TOWN, QStringLiteral("Pietermaritzburg North Central"));
        staff.set(STA::PCODE, QStringLiteral("3201"));
        staff.set(STA::TELNO, QStringLiteral("+27 33 555 0199"));
        staff.set(STA::CELLNO, QStringLiteral("0825550199"));
        // Amounts in cents: 123456789 is 1,234,567.89, large enough to test the width of the money
        // columns.
        staff.set(STA::SALARY, Money::fromCents(123456789));
        staff.set(STA::ALLOWANCES, Money::fromCents(1234567));
        staff.set(STA::INCOMETAXNO, QStringLiteral("9876543210987654321"));
        QVERIFY(db().insert(staff).ok());

        Record letter(TableId::LETTER);
        letter.set(LET::Date, Date::fromYmd(2026, 11, 3));
        letter.set(LET::DEAR_SIR, QStringLiteral("Dear Parishioners,"));
        letter.set(LET::HEADING, QStringLiteral("Invitation to the harvest festival lunch and the blessing of the new parish hall on the first Sunday"));
        letter.set(LET::ADDRESSEE, QStringLiteral("Mr M A Montgomery-Wolmarans"));
        letter.set(LET::ADDRESSLINE1, QStringLiteral("Flat 1204 Mountainview Heights"));
        letter.set(LET::ADDRESSLINE2, QStringLiteral("Corner Wolmarans & Longmarket"));
        letter.set(LET::TOWN, QStringLiteral("Pietermaritzburg"));
        letter.set(LET::PCODE, QStringLiteral("3201"));
        letter.set(LET::LETTERMEMO, QStringLiteral("We warmly invite you and your family. ") + words + url);
        QVERIFY(db().insert(letter).ok());
        // Points the letter reports at the letter just inserted.
        GLO.LetterNumber = letter.get(LET::Autonumberfield);

        // The books: long names and descriptions, large amounts, both sides of the ledger.
        Record account(TableId::CHARTACC);
        account.set(CHA::GLCODE, QStringLiteral("4100"));
        account.set(CHA::GLDESCRIPTION, QStringLiteral("Collections and Thanksgiving Gifts"));
        account.set(CHA::Type, QStringLiteral("1"));
        account.set(CHA::INCOMEOREXPENSE, QStringLiteral("Income"));
        QVERIFY(db().insert(account).ok());
        Record in(TableId::INCOME);
        in.set(INK::Date, Date::fromYmd(2026, 3, 1));
        in.set(INK::Amount, Money::fromCents(123456789));
        in.set(INK::ReceivedFrom, QStringLiteral("Montgomery-Wolmarans Family Trust"));
        in.set(INK::GLCODE, QStringLiteral("4100"));
        in.set(INK::GLDESCRIPTION, QStringLiteral("Collections and Thanksgiving Gifts"));
        QVERIFY(db().insert(in).ok());
        Record out(TableId::EXPENCES);
        out.set(EXS::Date, Date::fromYmd(2026, 3, 2));
        out.set(EXS::Mode, QStringLiteral("Cheque"));
        out.set(EXS::Amount, Money::fromCents(9876543));
        out.set(EXS::Reason, QStringLiteral("Roof repairs over the north aisle"));
        out.set(EXS::GLCODE, QStringLiteral("5200"));
        out.set(EXS::GLDESCRIPTION, QStringLiteral("Maintenance of Church Buildings"));
        QVERIFY(db().insert(out).ok());
        Record pay(TableId::SALARIES);
        // The salary row is joined to the staff record through the number that the staff insert
        // assigned.
        pay.set(SAL::NUMBER, staff.get(STA::Number));
        pay.set(SAL::Date, Date::fromYmd(2026, 1, 1));
        pay.set(SAL::SALARY, Money::fromCents(1000000));
        pay.set(SAL::ALLOWANCES, Money::fromCents(50000));
        pay.set(SAL::UIF, Money::fromCents(10500));
        pay.set(SAL::TAX, Money::fromCents(150000));
        pay.set(SAL::DEDUCTIONS, Money::fromCents(160500));
        pay.set(SAL::GROSS, Money::fromCents(1050000));
        // The figures agree: 10,000.00 salary plus 500.00 allowances is 10,500.00 gross; 105.00
        // UIF plus 1,500.00 tax is 1,605.00 deductions; net is 8,895.00.
        pay.set(SAL::NETSALARY, Money::fromCents(889500));
        QVERIFY(db().insert(pay).ok());
        // Reports that print one salary row find this record through the global.
        GLO.UniqueSalaryRecord = pay.get(SAL::UniqueField);
        Record cash(TableId::PETTYCAS);
        cash.set(PET::Date, Date::fromYmd(2026, 4, 1));
        cash.set(PET::TYPEOFTRANSACTION, QStringLiteral("Invoice"));
        cash.set(PET::EXPENSEAMOUNT, Money::fromCents(12345));
        cash.set(PET::EXPENSEDESCRIPTION, QStringLiteral("Candles and altar linen wash"));
        QVERIFY(db().insert(cash).ok());
        Record pledge(TableId::PLEDGE);
        pledge.set(PLE::NUMBER, qint64(1));
        pledge.set(PLE::Date, Date::fromYmd(2026, 5, 1));
        pledge.set(PLE::Amount, Money::fromCents(50000));
        pledge.set(PLE::Mode, QStringLiteral("Debit Order"));
        QVERIFY(db().insert(pledge).ok());
        // The receipt of that pledge, as issued, with the longest of the parishioner's particulars.
        Record receipt(TableId::RECEIPTS);
        receipt.set(REC::Issued, Date::fromYmd(2027, 3, 5));
        // The donor is parishioner 1, and the address fields are copied from that record as it was
        // inserted above.
        receipt.set(REC::Donor, qint64(1));
        receipt.set(REC::DonorName, QStringLiteral("Maximilian Augustus Montgomery-Wolmarans"));
        receipt.set(REC::Address1, p.get(PAR::HomeAddress1));
        receipt.set(REC::Address2, p.get(PAR::HomeAddress2));
        receipt.set(REC::Town, p.get(PAR::Town));
        receipt.set(REC::PCode, p.get(PAR::PCode));
        receipt.set(REC::TaxNumber, QStringLiteral("301015800082"));
        receipt.set(REC::RangeStart, Date::fromYmd(2026, 3, 1));
        receipt.set(REC::RangeEnd, Date::fromYmd(2027, 2, 28));
        receipt.set(REC::FirstGift, Date::fromYmd(2026, 5, 1));
        receipt.set(REC::LastGift, Date::fromYmd(2026, 5, 1));
        receipt.set(REC::Gifts, qint64(1));
        receipt.set(REC::Amount, Money::fromCents(50000));
        QVERIFY(db().insert(receipt).ok());
        Record asset(TableId::ASSETREG);
        asset.set(ASS::DATEPURCHASED, Date::fromYmd(2025, 8, 15));
        asset.set(ASS::SUPPLIER, QStringLiteral("Pietermaritzburg Organ Builders"));
        asset.set(ASS::INVOICENUMBER, QStringLiteral("INV-2025-0815-0001"));
        asset.set(ASS::DESCRIPTION, QStringLiteral("Pipe organ blower motor, three phase"));
        asset.set(ASS::PURPRICE, Money::fromCents(4567890));
        asset.set(ASS::SERIALNUMBER, QStringLiteral("PMB-ORG-BLW-2025-77"));
        asset.set(ASS::ASSETMEMO, QStringLiteral("Fitted under the west gallery. ") + words);
        QVERIFY(db().insert(asset).ok());

        // Globals read by several reports: the dedication year, the bank, the month, and a date
        // range covering all of 2026, so the dated records above fall inside it.
        GLO_SET(DYear, QStringLiteral("2027"));
        GLO_SET(Bank, QStringLiteral("First Bank"));
        GLO_SET(Month, QStringLiteral("Nov"));
        GLO.StartDate = Date::fromYmd(2026, 1, 1);
        GLO.EndDate = Date::fromYmd(2026, 12, 31);
    }

    // What a report needs besides its tables: the numbers of the records above, the ward, and a
    // filled work-table run.
    Procedures::Args argsFor(const QString& report) {
        const ReportEntry* e = Registry::find(report);
        // Every report gets number 1 and ward 3, which match the records above.
        Procedures::Args args{{Arg::number(), 1}, {Arg::ward(), 3}};
        const std::pair<Fill, BirthdayFill::Kind> fills[] = {{Fill::AllBirthdays, BirthdayFill::Kind::AllBirthDays},
                                                             {Fill::TodaysBirthdays, BirthdayFill::Kind::TodaysBirthDays},
                                                             {Fill::AllAnniversaries, BirthdayFill::Kind::AllAnniversaries},
                                                             {Fill::TodaysAnniversaries, BirthdayFill::Kind::TodaysAnniversaries}};
        // The four pairs name distinct fills, so at most one matches the entry; it fills the work
        // table under a new run id and passes that id on.
        for (const auto& [fill, kind] : fills)
            if (e->fill == fill) {
                const qint64 run = Database::newRunId();
                // A failed fill stops the program, since every row that depends on it would fail
                // in a misleading way.
                if (!BirthdayFill::fill(db(), kind, run).status.ok()) qFatal("fill for %s", qPrintable(report));
                args.insert(Arg::run(), run);
            }
        return args;
    }

    // One data row per registered report, sorted so the rows come in a stable order from run to
    // run.
    static void everyRegisteredReport() {
        QTest::addColumn<QString>("report");
        QStringList names = Registry::names();
        names.sort();
        for (const QString& n : names) QTest::newRow(qPrintable(n)) << n;
    }

private slots:
    // The text output of every report against a checked-in file; VESPERON_UPDATE_GOLDEN=1 writes
    // them anew. The date and time stamps follow the machine's locale, so they are masked.
    void textOutputMatchesGoldenFile_data() { everyRegisteredReport(); }
    void textOutputMatchesGoldenFile() {
        QFETCH(QString, report);
        addLongValues();
        const QString file = QDir(m_data->folder()).filePath(QStringLiteral("out.txt"));
        {
            TextOutput out(file);
            QVERIFY(ReportProcess::run(Registry::find(report)->make(argsFor(report)), db(), out).ok());
        }
        QFile f(file);
        // Opening fails when the report produced no file, and this message says so.
        QVERIFY2(f.open(QIODevice::ReadOnly | QIODevice::Text), "the report printed nothing");
        QString text = QString::fromUtf8(f.readAll());
        // The stamp and the blanks after it, to where the footer's next text starts: the time's
        // width follows the system's format, the next text's place does not.
        const QRegularExpression stamps(QStringLiteral("Date: .*Time: \\S+( [AP]M)? *"));
        // The mask is padded to the match's length, so the footer's later columns keep their
        // places; the next search starts one character past the start of the last match.
        for (auto m = stamps.match(text); m.hasMatch(); m = stamps.match(text, m.capturedStart() + 1))
            text.replace(m.capturedStart(), m.capturedLength(), QStringLiteral("Date: <date>   Time: <time>").leftJustified(int(m.capturedLength()), QLatin1Char(' ')));
        const QString golden = QStringLiteral(VESPERON_TEST_SOURCE_DIR "/reports/golden/") + report + QStringLiteral(".txt");
        // With the update variable set, the golden file is written from this output first, so the
        // comparison below runs against what was just written.
        if (qEnvironmentVariableIsSet("VESPERON_UPDATE_GOLDEN")) {
            QFile g(golden);
            QVERIFY(g.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate));
            g.write(text.toUtf8());
        }
        QFile g(golden);
        QVERIFY2(g.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(golden + QStringLiteral(" is missing; VESPERON_UPDATE_GOLDEN=1 writes it")));
        // A difference shows both texts in the failure message.
        QCOMPARE(text, QString::fromUtf8(g.readAll()));
    }

    // The page model, laid out for paper and for the text grid: every text stays inside its
    // column and no two texts of one line share any space, so nothing is overprinted; a width
    // passed on with a text is its own.
    void noTextOverprintsAnother_data() { everyRegisteredReport(); }
    void noTextOverprintsAnother() {
        QFETCH(QString, report);
        addLongValues();
        // Each report is laid out twice, once for paper and once on the character grid, since the
        // two place texts differently.
        for (const bool cells : {false, true}) {
            PageCollector pages;
            pages.setCharacterCells(cells);
            QVERIFY(ReportProcess::run(Registry::find(report)->make(argsFor(report)), db(), pages).ok());
            // Both checks return empty when all is well, so joining them gives one empty string,
            // or the failure messages side by side.
            const QString problem = firstOverprint(pages.pages(), pages.info()) + firstWrongWidth(pages.pages(), pages.info());
            QVERIFY2(problem.isEmpty(), qPrintable((cells ? QStringLiteral("text grid: ") : QStringLiteral("paper: ")) + problem));
        }
    }

    // Texts longer than their column wrap, on paper and on the text grid, and every character of
    // the value is printed, in order.
    void longValuesWrapWithoutLoss() {
        addLongValues();
        const QString whole = QStringLiteral("maximilian.augustus.montgomery-wolmarans@stanselm-parish-fellowship.example.org");
        // The landscape listing's picture (@s60) keeps the first 60 characters; the other prints all 80.
        const std::pair<QString, int> reports[] = {{QStringLiteral("PrnParishionerByBirthDate"), 80}, {QStringLiteral("PrintParishionerListing"), 60}};
        for (const auto& [report, kept] : reports)
            for (const bool cells : {false, true}) {
                const QString email = whole.left(kept);
                PageCollector pages;
                pages.setCharacterCells(cells);
                QVERIFY(ReportProcess::run(Registry::find(report)->make(argsFor(report)), db(), pages).ok());
                // The pieces are the texts of the e-mail's column from its first line down.
                std::vector<const PageItem*> column;
                const PageItem* first = nullptr;
                // The last text on the first page that is a prefix of the expected e-mail becomes
                // the first piece, since later matches replace earlier ones.
                for (const PageItem& i : pages.pages()[0].items)
                    if (i.kind == PageItem::Kind::Text && !i.text.isEmpty() && email.startsWith(i.text)) first = &i;
                QVERIFY(first);
                // The column is the texts at the first piece's x from its line downward, sorted
                // from top to bottom.
                for (const PageItem& i : pages.pages()[0].items)
                    if (i.kind == PageItem::Kind::Text && i.x == first->x && i.y >= first->y) column.push_back(&i);
                std::sort(column.begin(), column.end(), [](const PageItem* a, const PageItem* b) { return a->y < b->y; });
                QString joined;
                int pieces = 0;
                for (const PageItem* i : column) {
                    // Pieces are added until the expected length is reached, so other records
                    // further down the same column are left out.
                    if (joined.size() >= email.size()) break;
                    joined += i->text;
                    ++pieces;
                }
                QVERIFY2(joined == email, qPrintable(report + (cells ? QStringLiteral(" on the text grid: ") : QStringLiteral(" on paper: ")) + joined));
                // More than one piece shows that the value wrapped and did not fit in one line.
                QVERIFY(pieces > 1);
            }
    }

    void cancelAtTheSortChoiceEndsBeforeTheProgressWindow() {
        bool sortShown = false, progressShown = false;
        // Looks once, 50 ms in: the sort dialog must be the modal window by then, and no window
        // titled "Report Parishn" may be visible yet.
        QTimer::singleShot(50, this, [&] {
            QWidget* w = QApplication::activeModalWidget();
            sortShown = w && w->windowTitle() == QStringLiteral("Sort Order");
            for (QWidget* t : QApplication::topLevelWidgets())
                if (t->isVisible() && t->windowTitle() == QStringLiteral("Report Parishn")) progressShown = true;
            if (w) QTest::keyClick(w, Qt::Key_Escape);
        });
        // The report to start first asks for the sort order; Escape there has to end the run
        // before any reading begins.
        QVERIFY(Procedures::start(QStringLiteral("PrintMaleParishioners"), {{Arg::wait(), true}}));
        QVERIFY(sortShown);
        QVERIFY(!progressShown);
    }

    void cancelWhileReadingPrintsNothing() {
        {
            // 40000 rows in one transaction, committed once, so the read takes long enough for the
            // cancel to land part-way.
            Transaction tx(db());
            for (int i = 1; i <= 40000; ++i) {
                Record p = parishioner(i, QStringLiteral("S%1").arg(i), QStringLiteral("F"));
                QVERIFY(db().insert(p).ok());
            }
            QVERIFY(tx.commit().ok());
        }
        int percentAtCancel = -1;
        bool previewShown = false;
        QTimer poll;
        poll.setInterval(5);
        // Every 5 ms: a modal dialog is accepted with Return and nothing else happens on that
        // tick; otherwise a preview is closed and noted, and the first progress window found gets
        // its cancel clicked once, with the bar's value recorded.
        connect(&poll, &QTimer::timeout, this, [&] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                QTest::keyClick(w, Qt::Key_Return);  // sort by surname, then the printer
                return;
            }
            for (QWidget* t : QApplication::topLevelWidgets()) {
                if (!t->isVisible()) continue;
                if (t->windowTitle().startsWith(QStringLiteral("Print Preview"))) { previewShown = true; t->close(); }
                if (t->windowTitle() == QStringLiteral("Report Parishn") && percentAtCancel < 0) {
                    auto* bar = t->findChild<QProgressBar*>();
                    auto* cancel = t->findChild<QPushButton*>();
                    // The window may show before its bar and button exist, so the next tick tries
                    // again.
                    if (!bar || !cancel) continue;
                    percentAtCancel = bar->value();
                    QTest::mouseClick(cancel, Qt::LeftButton);
                }
            }
        });
        MessageRecorder messages;
        poll.start();
        QVERIFY(Procedures::start(QStringLiteral("PrintParishionerListing"), {{Arg::wait(), true}}));
        poll.stop();
        QVERIFY(messages.shown().isEmpty());
        // A percent from 0 to 99 means the cancel came before reading had finished; together with
        // no preview and no message, the cancel ended the run quietly.
        QVERIFY(percentAtCancel >= 0 && percentAtCancel < 100);
        QVERIFY(!previewShown);
    }

    // PrnMain starts as a procedure but prints nothing: exactly one message is shown, and its
    // caption names the procedure.
    void placeholderSaysItPrintsNothing() {
        MessageRecorder messages;
        QVERIFY(Procedures::start(QStringLiteral("PrnMain")));
        QCOMPARE(messages.shown().size(), 1);
        QVERIFY(messages.lastCaption().contains(QStringLiteral("PrnMain")));
    }

    void printerChoiceEndsInThePreview() {
        addBaptism(1, Date::fromYmd(2026, 1, 1), QStringLiteral("Mokoena"), QStringLiteral("Thabo"), QStringLiteral("*"));
        QString progressTitle;
        // 50 ms in, the progress window titled "Report Baptism" must be visible while the output
        // choice is modal; Return takes the default target, the printer.
        QTimer::singleShot(50, this, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->windowTitle() == QStringLiteral("Report Baptism")) progressTitle = w->windowTitle();
            if (QWidget* w = QApplication::activeModalWidget()) QTest::keyClick(w, Qt::Key_Return);  // the printer, the default
        });
        // Closes the preview that the printer choice opens, so that the run can finish and start
        // can return.
        QTimer::singleShot(1500, this, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->windowTitle().startsWith(QStringLiteral("Print Preview"))) w->close();
        });
        QVERIFY(Procedures::start(QStringLiteral("PrintBaptismCertificate"), {{Arg::wait(), true}}));
        QCOMPARE(progressTitle, QStringLiteral("Report Baptism"));
    }
};

// QTEST_MAIN makes the application object that the dialog tests need and runs each slot, with init
// and cleanup around each one.
QTEST_MAIN(TestReports)
#include "tst_reports.moc"
