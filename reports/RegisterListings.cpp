// Listings of the church registers: baptisms with their godparents, confirmations, marriages.
#include "core/Picture.h"
#include "ReportParts.h"

namespace Reports {

namespace {
const QString kGodparent = QStringLiteral("godparent");

// Open hook for the date-range variants. It writes the run string kTitle before printing, and
// commonHeader prints that string as its first extra line when extraLines is 1. The line is cut to
// 100 characters.
Status rangeTitle(Database&, ReportContext::Run& run) {
    run.strings[kTitle] = fit(rangeLine(QStringLiteral("For the date range : "), GLO.StartDate, GLO.EndDate), 100);
    return {};
}

// Baptisms by date, each with its godparents under "God Parents:"; one empty line when it has none.
ReportDefinition baptisms(const QString& name, const Cond& filter, bool runOn, bool range) {
    // Baptisms are read in BAP::KEYDATE order, and only those the filter lets through.
    ReportDefinition s = reportOn(name, TableId::BAPTISM, BAP::KEYDATE, filter);
    // The join pairs each baptism with its GPARENTS records. The group header below prints the
    // baptism once, and the detail band prints one line for each joined godparent.
    s.join = godparentsOf();
    if (range) s.open = rangeTitle;
    s.perRecord = [](ReportContext& c) {
        // Without a godparent the line is empty, not four blanks.
        c.setStr(kGodparent, Record::cutText(godparentLine(c.rec(TableId::GPARENTS)), 120));
    };
    Layout& l = s.layout;
    // Only PrintAllBaptisms passes runOn false. The tagged and date-range variants set the text
    // page length to 0.
    if (runOn) l.textPageLength = 0;
    // These columns serve twice: commonHeader prints their headings on every page, and the group
    // header prints their values for each baptism.
    const std::vector<Column> columns = {
        col(QStringLiteral("Date"), BAP::Date, QStringLiteral("@D10"), 0, 1000),
        col(QStringLiteral("Surname"), BAP::Surname, QStringLiteral("@S30"), 1100, 2900),
        col(QStringLiteral("Names"), BAP::Names, QStringLiteral("@S30"), 4100, 2900),
    };
    // extraLines is 1 only for the range variant, so kTitle is printed under the title only when
    // rangeTitle has set it.
    commonHeader(l, QStringLiteral("Baptism Records"), range ? 1 : 0, columns);
    Group g;
    // The key changes with every baptism, so the group header, with its date, surname, names and
    // the "God Parents:" label, repeats for each baptism record.
    g.key = baptismNumber();
    g.header.setHeight(400);
    g.header.font(arial(8, true));
    for (const Column& c : columns) g.header.value(c.x, 20, c.w, c.value);
    // A rule sits at 190, between the values printed at 20 and the label at 240, all inside the
    // 400-high header.
    g.header.line(0, 190, l.printableWidth(), 0);
    g.header.font(arial(8));
    g.header.text(300, 240, 1500, QStringLiteral("God Parents:"));
    l.groups.push_back(std::move(g));
    // The detail band is one kLine (150) high. The godparent text starts at 1100, under the
    // Surname column, and spans 6900.
    Band d(kLine);
    d.font(arial(8));
    d.value(1100, 0, 6900, str(kGodparent));
    l.detail.push_back(std::move(d));
    commonFooter(l);
    return s;
}

// Cond() lets every baptism through. The tagged variants keep only records whose BAP::Tag is not
// empty.
ReportDefinition PrintAllBaptisms(const Procedures::Args&) { return baptisms(QStringLiteral("PrintAllBaptisms"), Cond(), false, false); }
ReportDefinition PrintAllTaggedBaptisms(const Procedures::Args&) {
    return baptisms(QStringLiteral("PrintAllTaggedBaptisms"), Cond::ne(BAP::Tag, ""), true, false);
}
ReportDefinition PrintTaggedCert(const Procedures::Args&) { return baptisms(QStringLiteral("PrintTaggedCert"), Cond::ne(BAP::Tag, ""), true, false); }
ReportDefinition PrintBaptismsByDateRange(const Procedures::Args&) {
    // The range is read from GLO.StartDate and GLO.EndDate when the definition is built, so both
    // must be set before this call.
    return baptisms(QStringLiteral("PrintBaptismsByDateRange"), Cond::between(BAP::Date, GLO.StartDate, GLO.EndDate), true, true);
}

ReportDefinition confirmations(const QString& name, const Cond& filter, bool runOn, bool range) {
    // Confirmations are listed in CON::KEYSURNAME order. listing builds the header, a one-line
    // detail band and the footer from the three columns.
    ReportDefinition s = reportOn(name, TableId::CONFIRM, CON::KEYSURNAME, filter);
    if (range) s.open = rangeTitle;
    if (runOn) s.layout.textPageLength = 0;
    listing(s.layout, QStringLiteral("Listing of Confirmations"), range ? 1 : 0,
            {
                col(QStringLiteral("Surname"), CON::Surname, QStringLiteral("@S20"), 0, 2000),
                col(QStringLiteral("Name"), CON::Name, QStringLiteral("@S20"), 2100, 2000),
                col(QStringLiteral("Date"), CON::Date, QStringLiteral("@D10"), 4200, 1200),
            });
    return s;
}

ReportDefinition PrintAllConfirmations(const Procedures::Args&) { return confirmations(QStringLiteral("PrintAllConfirmations"), Cond(), false, false); }
ReportDefinition PrintTaggedConfirmations(const Procedures::Args&) {
    return confirmations(QStringLiteral("PrintTaggedConfirmations"), Cond::ne(CON::Tag, ""), true, false);
}
ReportDefinition PrintConfByDateRange(const Procedures::Args&) {
    return confirmations(QStringLiteral("PrintConfByDateRange"), Cond::between(CON::Date, GLO.StartDate, GLO.EndDate), true, true);
}

// Three lines to a marriage: the bride's and the groom's surname, names and identity number
// stacked in two columns, the type of marriage and the priest in the last.
ReportDefinition marriages(const QString& name, const Cond& filter, bool runOn, bool range) {
    // Marriages are read in bride-surname key order.
    ReportDefinition s = reportOn(name, TableId::MARRIAGE, MAR::KEYBRIDESURNAME, filter);
    // This range title has its own open hook rather than rangeTitle, and is cut to 80 characters.
    if (range) s.open = [](Database&, ReportContext::Run& run) {
        // The zero start date prints blank here (picture d10).
        const Picture d10(QStringLiteral("@d10"));
        run.strings[kTitle] = fit(QStringLiteral("For the date range ") + d10.formatDate(GLO.StartDate) + QStringLiteral(" to ") +
                                      Picture(QStringLiteral("@D10")).formatDate(GLO.EndDate),
                                  80);
        return Status();
    };
    if (runOn) s.layout.textPageLength = 0;
    listing(s.layout, QStringLiteral("Marriages Performed"), range ? 1 : 0,
            {
                col(QStringLiteral("Date"), MAR::Date, QStringLiteral("@D10"), 0, 1000),
                col(QStringLiteral("Bride Surname"), MAR::BrideSurname, QStringLiteral("@S30"), 1100, 2300, 0),
                col(QStringLiteral("Bride Names"), MAR::BrideNames, QStringLiteral("@S30"), 1100, 2300, 1),
                col(QStringLiteral("Bride ID"), MAR::BrideID, QStringLiteral("@S13"), 1100, 2300, 2),
                col(QStringLiteral("Groom Surname"), MAR::GroomSurname, QStringLiteral("@S30"), 3500, 2300, 0),
                col(QStringLiteral("Groom Names"), MAR::GroomNames, QStringLiteral("@S30"), 3500, 2300, 1),
                col(QStringLiteral("Groom ID"), MAR::GroomID, QStringLiteral("@S13"), 3500, 2300, 2),
                col(QStringLiteral("Type Of Marr"), MAR::TypeOfMarr, QStringLiteral("@s3"), 5900, 2100, 0),
                col(QStringLiteral("Priest"), MAR::PRIEST, QStringLiteral("@S30"), 5900, 2100, 1),
            });
    return s;
}

ReportDefinition PrintMarriages(const Procedures::Args&) { return marriages(QStringLiteral("PrintMarriages"), Cond(), false, false); }
ReportDefinition PrintTaggedMarriages(const Procedures::Args&) { return marriages(QStringLiteral("PrintTaggedMarriages"), Cond::ne(MAR::Tag, ""), true, false); }
ReportDefinition PrintMarriagesByDateRange(const Procedures::Args&) {
    // The dates come from GLO when the definition is built, the same as in the other range
    // variants.
    return marriages(QStringLiteral("PrintMarriagesByDateRange"), Cond::between(MAR::Date, GLO.StartDate, GLO.EndDate), true, true);
}
}  // namespace

}  // namespace Reports

// The three reports whose filters read GLO.StartDate and GLO.EndDate are registered with
// Report::DateRange. The rest are registered with Report::NoParam.
VESPERON_REPORT(PrintAllBaptisms, Report::NoParam, Report::Fill::None, Reports::PrintAllBaptisms)
VESPERON_REPORT(PrintAllTaggedBaptisms, Report::NoParam, Report::Fill::None, Reports::PrintAllTaggedBaptisms)
VESPERON_REPORT(PrintTaggedCert, Report::NoParam, Report::Fill::None, Reports::PrintTaggedCert)
VESPERON_REPORT(PrintBaptismsByDateRange, Report::DateRange, Report::Fill::None, Reports::PrintBaptismsByDateRange)
VESPERON_REPORT(PrintAllConfirmations, Report::NoParam, Report::Fill::None, Reports::PrintAllConfirmations)
VESPERON_REPORT(PrintTaggedConfirmations, Report::NoParam, Report::Fill::None, Reports::PrintTaggedConfirmations)
VESPERON_REPORT(PrintConfByDateRange, Report::DateRange, Report::Fill::None, Reports::PrintConfByDateRange)
VESPERON_REPORT(PrintMarriages, Report::NoParam, Report::Fill::None, Reports::PrintMarriages)
VESPERON_REPORT(PrintTaggedMarriages, Report::NoParam, Report::Fill::None, Reports::PrintTaggedMarriages)
VESPERON_REPORT(PrintMarriagesByDateRange, Report::DateRange, Report::Fill::None, Reports::PrintMarriagesByDateRange)
