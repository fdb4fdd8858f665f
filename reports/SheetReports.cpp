// One-record sheets and the family list: the parishioner's details, a sermon, the selected
// confirmation record, the parishioners by family.
#include "ReportParts.h"
#include "core/IdentityNumber.h"

namespace Reports {

namespace {
// Names of run strings that open and perRecord hooks set and that bands print through str().
const QString kHeading = QStringLiteral("heading");
const QString kFamily = QStringLiteral("family");
const QString kMember = QStringLiteral("member");

// A 300-high header holding only the centred parish name: no title, headings or rule.
void parishNameHeader(Layout& l) {
    l.pageHeader.setHeight(300);
    l.pageHeader.font(arial(10, true));
    l.pageHeader.value(0, 0, kFullWidth, [](const ReportContext&) { return GLO.PARISHNAME; }, Align::Center);
}

QString parishionerHeading(const Record& p) {
    return fit(QStringLiteral("Detail on parishioner : ") + p.get(PAR::Surname) + QStringLiteral(" - ") + p.get(PAR::FirstName) + QStringLiteral(", ") +
                   p.get(PAR::SecondName) + QStringLiteral(", ") + p.get(PAR::ThirdName),
               120);
}

ReportDefinition PrnOneParishioner(const Procedures::Args& a) {
    const qint64 number = a.value(Arg::number()).toLongLong();
    ReportDefinition s = reportOn(QStringLiteral("PrnOneParishioner"), TableId::PARISHN, PAR::KEY_NUMBER, Cond::eq(PAR::Number, number),
                            QStringLiteral("Generating report....."));
    // Fetches the same parishioner by key before printing, to build the heading. NotFound leaves
    // the heading empty instead of failing the run, while any other error is returned and stops
    // it.
    s.open = [number](Database& db, ReportContext::Run& run) {
        Record p(TableId::PARISHN);
        const Status st = db.fetch(PAR::KEY_NUMBER, {number}, p);
        if (!st.ok() && st.code() != Status::NotFound) return st;
        run.strings[kHeading] = st.ok() ? parishionerHeading(p) : QString();
        return Status();
    };
    Layout& l = s.layout;
    parishNameHeader(l);
    Band d;
    d.font(arial(10, true));
    // The heading sits at the top of the detail band, and the labelled rows start below it at 350.
    d.value(94, 0, 7615, str(kHeading));
    struct Row { const char* label; FieldRef field; const char* picture; };
    const Row rows[] = {
        {"Parishioner Number:", PAR::Number, "@n_7"}, {"Surname", PAR::Surname, "@s20"},
        {"First Name", PAR::FirstName, "@s20"},       {"Second Name", PAR::SecondName, "@s20"},
        {"Third Name", PAR::ThirdName, "@s20"},       {"ID Number", PAR::IDNumber, IdentityNumber::kPicture},
        {"Date Of Birth", PAR::DATEOFBIRTH, "@d10b"}, {"Home Address 1", PAR::HomeAddress1, "@s30"},
        {"Home Address 2", PAR::HomeAddress2, "@s30"}, {"Town", PAR::Town, "@s20"},
        {"Tel Number", PAR::TelNumber, "@s20"},       {"Cell Number", PAR::CellNumber, "@s12"},
        {"PO Box", PAR::POBox, "@s10"},               {"Post Office", PAR::PostOffice, "@s25"},
        {"Postal code", PAR::PCode, "@s4"},           {"Date Baptised", PAR::DateBaptised, "@d10b"},
        {"Where Baptised", PAR::WhereBaptised, "@s20"}, {"Date Confirmed", PAR::DateConfirmed, "@d10b"},
        {"Where Confirmed", PAR::WhereConfirmed, "@s20"},
    };
    d.font(arial(9));
    int y = 350;
    // There are 19 rows, 198 apart: the last sits at 3914, and the band ends 100 past the next
    // slot, at 4212. Values are trimmed so picture padding does not push them right.
    for (const Row& r : rows) {
        d.text(94, y, 2900, QLatin1String(r.label));
        d.value(3135, y, 4500, [v = fieldValue(r.field, QLatin1String(r.picture))](const ReportContext& c) { return v(c).trimmed(); });
        y += 198;
    }
    d.setHeight(y + 100);
    l.detail.push_back(std::move(d));
    commonFooter(l);
    return s;
}

ReportDefinition PrnSelectedSermon(const Procedures::Args& a) {
    // Prints the one sermon whose number is passed as the argument.
    ReportDefinition s = reportOn(QStringLiteral("PrnSelectedSermon"), TableId::SERMON, SER::KEYNUMBER, Cond::eq(SER::Number, a.value(Arg::number()).toLongLong()),
                            QStringLiteral("Generating report......"));
    Layout& l = s.layout;
    parishNameHeader(l);
    Band top;
    const FontStyle labelFont = arial(9, true);
    const QString labels[] = {QStringLiteral("Date"), QStringLiteral("Attendance"), QStringLiteral("Sermon Number")};
    // The values start a little after the widest label, wherever the font puts its end.
    int valueX = 927;
    // Example: if "Sermon Number" measures 900 in bold Arial 9, valueX becomes 21+900+120 = 1041.
    // Any label under 786 wide leaves it at 927.
    for (const QString& label : labels) valueX = qMax(valueX, 21 + textWidth(label, labelFont) + 120);
    top.font(labelFont);
    // Each label box stops 60 short of valueX.
    for (int i = 0; i < 3; ++i) top.text(21, 198 * i, valueX - 21 - 60, labels[i]);
    top.font(arial(9));
    top.field(valueX, 0, 1500, SER::DATE, QStringLiteral("@D10"));
    top.value(valueX, 198, 1500, [v = fieldValue(SER::ATTENDANCE, QStringLiteral("@N_4"))](const ReportContext& c) { return v(c).trimmed(); });
    top.value(valueX, 396, 1500, [v = fieldValue(SER::Number, QStringLiteral("@N_6"))](const ReportContext& c) { return v(c).trimmed(); });
    top.line(0, 640, l.printableWidth(), 0);
    top.setHeight(700);
    l.detail.push_back(std::move(top));
    struct Text { const char* caption; MemoField field; };
    const Text texts[] = {{"Theme", SER::THEME},           {"First reading", SER::FIRSTREADING}, {"Second reading", SER::SECONDREADING},
                          {"Gospel reading", SER::GOSPELREADING}, {"Collect", SER::THECOLLECT},   {"Sermon", SER::SERMON}};
    // Each of the six texts gets its own 420-high band: the caption at 0 and the memo block
    // starting at 190.
    for (const Text& t : texts) {
        Band b(420);
        b.font(arial(9, true));
        b.text(21, 0, 3000, QLatin1String(t.caption));
        b.font(arial(9));
        b.block(21, 190, 7656, fieldValue(t.field, QString()));
        l.detail.push_back(std::move(b));
    }
    commonFooter(l);
    return s;
}

ReportDefinition PrintSelectedConfRecord(const Procedures::Args&) {
    // The record is chosen by GLO.ConfirmationNumber when the definition is built, not by the
    // procedure's arguments.
    ReportDefinition s = reportOn(QStringLiteral("PrintSelectedConfRecord"), TableId::CONFIRM, CON::KEYSURNAME, Cond::eq(CON::Number, GLO.ConfirmationNumber));
    Layout& l = s.layout;
    l.textPageLength = 0;
    // The header is built by hand rather than by commonHeader: Verdana parish name and title, then
    // fixed headings over the detail's three fields.
    Band& h = l.pageHeader;
    h.font(verdana(8, true));
    h.value(0, 0, kFullWidth, [](const ReportContext&) { return GLO.PARISHNAME; }, Align::Center);
    h.font(verdana(9, true));
    h.text(0, 200, kFullWidth, QStringLiteral("Listing of Confirmations"), Align::Center);
    h.font(arial(8, true));
    h.text(0, 460, 2000, QStringLiteral("Surname"));
    h.text(2100, 460, 2000, QStringLiteral("Name"));
    h.text(4200, 460, 1200, QStringLiteral("Date"));
    h.line(0, 640, l.printableWidth(), 0);
    h.setHeight(700);
    // The detail band is kLine plus 10, that is 160, for one line.
    Band d(kLine + 10);
    d.font(arial(8));
    d.field(0, 0, 2000, CON::Surname, QStringLiteral("@S20"));
    d.field(2100, 0, 2000, CON::Name, QStringLiteral("@S20"));
    d.field(4200, 0, 1200, CON::Date, QStringLiteral("@D10"));
    l.detail.push_back(std::move(d));
    commonFooter(l);
    return s;
}

ReportDefinition PrintFamilyTree(const Procedures::Args&) {
    // The family number is a number: "not blank" means not zero.
    ReportDefinition s = reportOn(QStringLiteral("PrintFamilyTree"), TableId::PARISHN, PAR::KEYFAMILIES,
                            Cond::eq(PAR::Inactive, "") && Cond::ne(PAR::FamilyNumber, qint64(0)), QStringLiteral("Generating Report....."));
    // Sets the family and member strings for every record. The group header and detail band print
    // them through str().
    s.perRecord = [](ReportContext& c) {
        const Record& p = c.rec(TableId::PARISHN);
        c.setStr(kFamily, fit(QStringLiteral("The ") + p.get(PAR::FAMILYNAME) + QStringLiteral(" family"), 40));
        c.setStr(kMember, fit(p.get(PAR::FirstName) + QStringLiteral(" - ") + p.get(PAR::Surname), 50));
    };
    Layout& l = s.layout;
    l.textPageLength = 0;
    // With no extra lines and no headings, commonHeader leaves no rule and a height of 590. The
    // two lines below replace these with a rule at 460 and a height of 540.
    commonHeader(l, QStringLiteral("PARISHIONER LISTING - BY FAMILIES"), 0, {});
    l.pageHeader.line(0, 460, l.printableWidth(), 0);
    l.pageHeader.setHeight(540);
    Group g;
    // The group breaks when the family number changes, so "The ... family" prints once above its
    // members.
    g.key = [](const ReportContext& c) { return QString::number(c.rec(TableId::PARISHN).get(PAR::FamilyNumber)); };
    g.header.setHeight(220);
    g.header.font(arial(9, true));
    g.header.value(115, 40, 3500, str(kFamily));
    l.groups.push_back(std::move(g));
    Band d(kLine + 10);
    d.font(arial(8));
    d.value(1677, 0, 4000, str(kMember));
    l.detail.push_back(std::move(d));
    commonFooter(l);
    return s;
}
}  // namespace

}  // namespace Reports

// The three one-record sheets are registered with Report::Number, and the family list with
// Report::NoParam.
VESPERON_REPORT(PrnOneParishioner, Report::Number, Report::Fill::None, Reports::PrnOneParishioner)
VESPERON_REPORT(PrnSelectedSermon, Report::Number, Report::Fill::None, Reports::PrnSelectedSermon)
VESPERON_REPORT(PrintSelectedConfRecord, Report::Number, Report::Fill::None, Reports::PrintSelectedConfRecord)
VESPERON_REPORT(PrintFamilyTree, Report::NoParam, Report::Fill::None, Reports::PrintFamilyTree)
