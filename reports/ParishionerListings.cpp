// The parishioner listings. Five of them let the user choose the order (surname or number).
#include "ReportParts.h"

namespace Reports {

namespace {
// PARISHN rows in the given key order, filtered. With sortChoice set, the user can pick surname or
// number order, using these two fields.
ReportDefinition parishioners(const QString& name, const KeyRef& key, const Cond& filter, bool sortChoice) {
    ReportDefinition s = reportOn(name, TableId::PARISHN, key, filter, QStringLiteral("Generating Report....."));
    if (sortChoice) {
        s.sortChoice = true;
        s.surnameSort = PAR::Surname;
        s.numberSort = PAR::Number;
    }
    return s;
}

// A parishioner counts as active when the Inactive field is empty.
Cond active() { return Cond::eq(PAR::Inactive, ""); }

// Two lines per parishioner: the names and numbers, then the address.
std::vector<Column> wardColumns() {
    // Columns whose last argument is 1 go on the second line. The "Address:" label uses a fixed
    // value because it has no field, and the second-line columns have no headings.
    return {
        num(QStringLiteral("Number"), PAR::Number, QStringLiteral("@n_7"), 0, 550),
        col(QStringLiteral("Surname"), PAR::Surname, QStringLiteral("@s20"), 650, 1500),
        col(QStringLiteral("First Name"), PAR::FirstName, QStringLiteral("@s20"), 2200, 1500),
        col(QStringLiteral("Tel Number"), PAR::TelNumber, QStringLiteral("@s20"), 3750, 1400),
        col(QStringLiteral("Cell Number"), PAR::CellNumber, QStringLiteral("@s12"), 5200, 1000),
        col(QStringLiteral("Born"), PAR::Born, QStringLiteral("@s6"), 6300, 700),
        col(QStringLiteral("Wed Anniv"), PAR::WedAnn, QStringLiteral("@s6"), 7100, 900),
        Column{QString(), [](const ReportContext&) { return QStringLiteral("Address:"); }, 650, 600, Align::Left, 1},
        col(QString(), PAR::HomeAddress1, QStringLiteral("@s30"), 1250, 1900, 1),
        col(QString(), PAR::HomeAddress2, QStringLiteral("@s30"), 3200, 1900, 1),
        col(QString(), PAR::Town, QStringLiteral("@s20"), 5150, 1300, 1),
        col(QString(), PAR::PostOffice, QStringLiteral("@s25"), 6500, 1150, 1),
        col(QString(), PAR::PCode, QStringLiteral("@s4"), 7700, 300, 1),
    };
}

// Ward-style listings share number order with a sort choice, a textPageLength of 0 and the
// two-line columns. The title is a ValueFn so the ward report can supply a run-time title.
ReportDefinition wardStyle(const QString& name, const ValueFn& title, const Cond& filter) {
    ReportDefinition s = parishioners(name, PAR::KEY_NUMBER, filter, true);
    s.layout.textPageLength = 0;
    listing(s.layout, title, 0, wardColumns());
    return s;
}

ReportDefinition PrintParishionerListing(const Procedures::Args&) {
    // Active parishioners on one landscape line each. The header is narrower than the listing()
    // layout so that eleven columns fit.
    ReportDefinition s = parishioners(QStringLiteral("PrintParishionerListing"), PAR::KEY_NUMBER, active(), true);
    Layout& l = s.layout;
    l.setLandscape();
    const std::vector<Column> columns = {
        num(QStringLiteral("Rec No"), PAR::Number, QStringLiteral("@n_7"), 0, 450),
        col(QStringLiteral("Surname"), PAR::Surname, QStringLiteral("@s20"), 520, 1150),
        col(QStringLiteral("First Name"), PAR::FirstName, QStringLiteral("@s20"), 1720, 1150),
        col(QStringLiteral("Tel Number"), PAR::TelNumber, QStringLiteral("@s14"), 2920, 900),
        col(QStringLiteral("Cell No"), PAR::CellNumber, QStringLiteral("@s12"), 3870, 800),
        col(QStringLiteral("Born"), PAR::Born, QStringLiteral("@s6"), 4720, 420),
        col(QStringLiteral("W/Ann"), PAR::WedAnn, QStringLiteral("@s6"), 5180, 420),
        col(QStringLiteral("Address1"), PAR::HomeAddress1, QStringLiteral("@s30"), 5640, 1550),
        col(QStringLiteral("Address2"), PAR::HomeAddress2, QStringLiteral("@s30"), 7230, 1550),
        col(QStringLiteral("Town"), PAR::Town, QStringLiteral("@s20"), 8820, 1000),
        col(QStringLiteral("Email Address"), PAR::EmailAddress, QStringLiteral("@s60"), 9860, 1560),
    };
    commonHeader(l, QStringLiteral("PARISHIONER LISTING"), 0, columns, arialNarrow(7, true));
    Band d(130);
    d.font(arialNarrow(7));
    // Every column here has a value, so unlike the task listing there is no null check.
    for (const Column& c : columns) d.value(c.x, 0, c.w, c.value, c.align);
    l.detail.push_back(std::move(d));
    commonFooter(l);
    // The count of parishioners printed so far, never reset.
    const int count = l.addTotal(Total{Total::Kind::Count, Total::Reset::Never, 0, {}});
    l.pageFooter.font(arial(8));
    // The count sits 2700 in from the right edge, 1700 wide, in the page footer.
    l.pageFooter.value(l.printableWidth() - 2700, 60, 1700, [count](const ReportContext& c) { return QString::number(c.total(count)) + QStringLiteral("  Parishioners"); });
    return s;
}

ReportDefinition PrintTaggedParishioners(const Procedures::Args&) {
    // Any non-empty Tag counts, not only "*".
    return wardStyle(QStringLiteral("PrintTaggedParishioners"), fixed(QStringLiteral("PARISHIONER LISTING")), active() && Cond::ne(PAR::Tag, ""));
}

ReportDefinition PrintMaleParishioners(const Procedures::Args&) {
    return wardStyle(QStringLiteral("PrintMaleParishioners"), fixed(QStringLiteral("MALE PARISHIONER LISTING")), active() && Cond::eq(PAR::Gender, "Male"));
}

ReportDefinition PrintFemaleParishioners(const Procedures::Args&) {
    return wardStyle(QStringLiteral("PrintFemaleParishioners"), fixed(QStringLiteral("FEMALE PARISHIONER LISTING")), active() && Cond::eq(PAR::Gender, "Female"));
}

ReportDefinition PrintParishionersByWardName(const Procedures::Args& a) {
    // Only the low 8 bits are kept, so 261 becomes 5. Text that is not a number gives 0, which
    // then selects ward 0.
    const qint64 ward = a.value(Arg::ward()).toLongLong() & 0xFF;  // a ward number is one byte
    // The filter gets the ward value now, when the definition is built; the title is read from
    // kTitle, which open fills.
    ReportDefinition s = wardStyle(QStringLiteral("PrintParishionersByWardName"), str(kTitle), active() && Cond::eq(PAR::WardNo, ward));
    s.open = [ward](Database&, ReportContext::Run& run) {
        // The lambda captured ward by value, so the title always names the same ward the filter
        // uses.
        run.strings[kTitle] = fit(QStringLiteral("PARISHIONERS IN WARD : ") + QString::number(ward), 61);
        return Status();
    };
    return s;
}

ReportDefinition PrnParishionerByBirthDate(const Procedures::Args&) {
    // Birth-date key order with no filter, so inactive parishioners are listed too, and there is
    // no sort choice.
    ReportDefinition s = parishioners(QStringLiteral("PrnParishionerByBirthDate"), PAR::KEY_BIRTHDATES, Cond(), false);
    s.userText = QStringLiteral("Generating Report......");
    listing(s.layout, QStringLiteral("PARISHIONERS LISTED BY BIRTH DATE"), 0,
            {
                col(QStringLiteral("Surname"), PAR::Surname, QStringLiteral("@s20"), 0, 1450),
                col(QStringLiteral("First Name"), PAR::FirstName, QStringLiteral("@s20"), 1500, 1450),
                col(QStringLiteral("Born"), PAR::Born, QStringLiteral("@s6"), 3000, 550),
                col(QStringLiteral("Tel Number"), PAR::TelNumber, QStringLiteral("@s15"), 3600, 1100),
                col(QStringLiteral("Cell Number"), PAR::CellNumber, QStringLiteral("@s12"), 4750, 950),
                col(QStringLiteral("Email Address"), PAR::EmailAddress, QStringLiteral("@s80"), 5750, 2250),
            });
    return s;
}

ReportDefinition PrnTelNumbers(const Procedures::Args&) {
    // Surname order over every parishioner, inactive included.
    ReportDefinition s = parishioners(QStringLiteral("PrnTelNumbers"), PAR::KEY_SURNAME, Cond(), false);
    s.userText = QStringLiteral("Generating Report......");
    listing(s.layout, QStringLiteral("TELEPHONE  LISTING"), 0,
            {
                num(QStringLiteral("Number"), PAR::Number, QStringLiteral("@n_5"), 0, 550),
                col(QStringLiteral("Surname"), PAR::Surname, QStringLiteral("@s20"), 650, 1500),
                col(QStringLiteral("First Name"), PAR::FirstName, QStringLiteral("@s20"), 2200, 1500),
                col(QStringLiteral("Tel Number"), PAR::TelNumber, QStringLiteral("@s15"), 3750, 1200),
                col(QStringLiteral("Cell Number"), PAR::CellNumber, QStringLiteral("@s12"), 5000, 1000),
                col(QStringLiteral("Born"), PAR::Born, QStringLiteral("@s6"), 6100, 700),
                col(QStringLiteral("Wed Ann"), PAR::WedAnn, QStringLiteral("@s6"), 6900, 900),
            });
    return s;
}
}  // namespace

}  // namespace Reports

// Only the ward listing takes a parameter (Report::Ward); the others take none.
VESPERON_REPORT(PrintParishionerListing, Report::NoParam, Report::Fill::None, Reports::PrintParishionerListing)
VESPERON_REPORT(PrintTaggedParishioners, Report::NoParam, Report::Fill::None, Reports::PrintTaggedParishioners)
VESPERON_REPORT(PrintMaleParishioners, Report::NoParam, Report::Fill::None, Reports::PrintMaleParishioners)
VESPERON_REPORT(PrintFemaleParishioners, Report::NoParam, Report::Fill::None, Reports::PrintFemaleParishioners)
VESPERON_REPORT(PrintParishionersByWardName, Report::Ward, Report::Fill::None, Reports::PrintParishionersByWardName)
VESPERON_REPORT(PrnParishionerByBirthDate, Report::NoParam, Report::Fill::None, Reports::PrnParishionerByBirthDate)
VESPERON_REPORT(PrnTelNumbers, Report::NoParam, Report::Fill::None, Reports::PrnTelNumbers)
