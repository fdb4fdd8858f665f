// The two blank forms handed to parishioners. Each is all page header, printed once per record
// of DUMMY (three records to a page), so the forms print only while that table holds a record.
#include "ReportParts.h"

namespace Reports {

namespace {
// Keys for the two strings that open stores per run and the header prints.
const QString kHeading = QStringLiteral("heading");
const QString kPurpose = QStringLiteral("purpose");


// Reads the given Globals member through the pointer each time the value is printed, so the bank
// details come from GLO at print time.
ValueFn global(QString Globals::*member) {
    return [member](const ReportContext&) { return GLO.*member; };
}

// What both forms share: the DUMMY view, the heading lines and the detail rule at the right edge.
ReportDefinition form(const QString& name, const QString& heading, int headingWidth) {
    // Every DUMMY record is read with no condition; the forms print no field of those records.
    ReportDefinition s = reportOn(name, TableId::DUMMY, DUM::KEYPRINTNUMBER, Cond(), QStringLiteral("Generating report......"));
    s.askTarget = false;
    s.open = [heading, headingWidth](Database&, ReportContext::Run& run) {
        // The heading is the caller's words followed by GLO.DYear, through fit with the caller's
        // width (16 for the joiner form, 45 for the other); the purpose line always uses 57.
        run.strings[kHeading] = fit(heading + GLO.DYear, headingWidth);
        run.strings[kPurpose] = fit(QStringLiteral("the running costs of the Church for the year ") + GLO.DYear, 57);
        return Status();
    };
    Layout& l = s.layout;
    l.printWhenEmpty = false;
    // The detail area runs from 9604 to 10500. At 250 a row, three rows take 750, and a fourth
    // would need 1000, more than the 896 available.
    l.detailTop = 9604;
    l.detailBottom = 9604 + 896;
    Band& h = l.pageHeader;
    // 9300 tall, so the header ends above the detail area at 9604.
    h.setHeight(9300);
    h.font(verdana(9));
    h.value(0, 100, kFullWidth, [](const ReportContext&) { return GLO.PARISHNAME; }, Align::Center);
    h.font(verdana(8));
    h.value(0, 300, kFullWidth, str(kHeading), Align::Center);
    Band d(250);
    // Each DUMMY record prints only this vertical rule, 250 long, 20 inside the printable width.
    d.line(l.printableWidth() - 20, 0, 0, 250);
    l.detail.push_back(std::move(d));
    return s;
}

ReportDefinition JoinerForm(const Procedures::Args&) {
    ReportDefinition s = form(QStringLiteral("JoinerForm"), QStringLiteral("DEDICATION "), 16);
    Layout& l = s.layout;
    Band& h = l.pageHeader;
    const int right = l.printableWidth();
    const char* const lines[] = {"SURNAME:", "FULL NAMES:", "DATE OF BIRTH:", "RESIDENTIAL ADDRESS:", "POSTAL ADDRESS:", "EMAIL ADDRESS:",
                                 "TELEPHONE NUMBER (H):", "TELEPHONE NUMBER (W):", "CELLULAR NUMBER:"};
    h.font(verdana(10));
    int y = 656;
    for (const char* label : lines) {
        h.text(438, y, 2300, QLatin1String(label));
        // A leader from 2800 to the right edge, in the current font, follows each label; the nine
        // labels, 396 apart, run from 656 to 3824.
        h.text(2800, y, right - 2800, leader(right - 2800, h.currentFont()));
        y += 396;
    }
    h.font(verdana(11, true));
    h.text(0, 4250, kFullWidth, QStringLiteral("FAMILY INFORMATION"), Align::Center);
    h.font(verdana(10));
    h.text(0, 4480, kFullWidth, QStringLiteral("(in respect of those living at the above address)"), Align::Center);
    // The family grid: 6.2 in wide, a heading row and seven empty rows.
    const int gx = (right - 6200) / 2, top = 4792, bottom = 6625, row = 230;
    // The grid is 1833 high. Seven rows of 230 (1610) leave a heading row of 223, and the last
    // rule falls at top + 1603, one row above the box's bottom.
    const int headingRow = (bottom - top) - 7 * row;
    h.box(gx, top, 6200, bottom - top);
    for (int r = 0; r < 7; ++r) h.line(gx, top + headingRow + r * row, 6200, 0);
    // The column dividers sit at fixed x, not offset by gx, and the heading cells take their
    // widths from them.
    h.line(3948, top, 0, bottom - top);
    h.line(5302, top, 0, bottom - top);
    h.font(verdana(8, true));
    h.text(gx, top + 30, 3948 - gx, QStringLiteral("NAME"), Align::Center);
    h.text(3948, top + 30, 5302 - 3948, QStringLiteral("Date of Birth"), Align::Center);
    h.text(5302, top + 30, gx + 6200 - 5302, QStringLiteral("Wedding Anniversary"), Align::Center);
    h.font(verdana(11, true));
    h.text(0, 6800, kFullWidth, QStringLiteral("DEDICATED  GIVING"), Align::Center);
    h.font(verdana(10));
    h.text(438, 7100, right - 438, QStringLiteral("I / We hereby pledge to give an amount of R ................. per month towards"));
    h.value(438, 7300, right - 438, str(kPurpose));
    // Empty tick boxes, 240 by 188, one for each way of giving.
    h.box(1917, 7620, 240, 188);
    h.text(2300, 7620, 3000, QStringLiteral("Pledge Envelopes"));
    h.box(1917, 7920, 240, 188);
    h.text(2300, 7920, 3000, QStringLiteral("Stop Order"));
    h.text(438, 8250, 1500, QStringLiteral("Bank details:"));
    // Pairs each label with the Globals member that global() reads for it.
    const struct { const char* label; QString Globals::*value; } bank[] = {
        {"Bank:", &Globals::Bank}, {"Type of Account:", &Globals::TypeAcc}, {"Account Number:", &Globals::AccNo}, {"Branch Code:", &Globals::BCode}};
    y = 8450;
    for (const auto& b : bank) {
        h.text(1625, y, 1550, QLatin1String(b.label));
        h.value(3219, y, 3000, global(b.value));
        y += 200;
    }
    return s;
}

ReportDefinition DedicationOfGiftsAndTalents(const Procedures::Args&) {
    ReportDefinition s = form(QStringLiteral("DedicationOfGiftsAndTalents"), QStringLiteral("DEDICATION OF GIFTS AND TALENTS "), 45);
    Layout& l = s.layout;
    Band& h = l.pageHeader;
    const int x = 1125, right = l.printableWidth();
    // One line per ministry: the name, a 700-wide leader, "Name:" and a leader to the right edge.
    auto ministryLine = [&](int y, const char* name) {
        h.text(x, y, 2600, QLatin1String(name));
        h.text(3800, y, 700, leader(700, h.currentFont()));
        h.text(4600, y, 500, QStringLiteral("Name:"));
        h.text(5150, y, right - 5150, leader(right - 5150, h.currentFont()));
    };
    h.font(verdana(10, true));
    h.text(x, 700, 4000, QStringLiteral("TO GROW  :  MINISTRY"));
    h.font(verdana(10));
    const char* const grow[] = {"Bible study / Teachings", "Worship / Liturgical Team", "Visitor's Team", "Sidesperson", "Altar Server",
                                "Prayer Ministry", "Sacristan"};
    int y = 1000;
    // (y += 300) - 300 passes the current y and then advances it. The seven rows print at 1000 to
    // 2800, leaving y at 3100, so "TO SERVE:" lands at 3200 and its three rows at 3500, 3800 and
    // 4100.
    for (const char* m : grow) ministryLine((y += 300) - 300, m);
    h.font(verdana(10, true));
    h.text(x, y + 100, 4000, QStringLiteral("TO SERVE:"));
    h.font(verdana(10));
    y += 400;
    const char* const serve[] = {"Sunday Tea", "Soup Kitchen", "Maintenance"};
    for (const char* m : serve) ministryLine((y += 300) - 300, m);
    y += 200;
    // The full-width leader at y 4600 marks where the slip below is torn off.
    h.text(0, y, kFullWidth, leader(right, h.currentFont()));
    h.text(x, y + 250, right - x, QStringLiteral("Please tear off and keep for your own records:"));
    h.text(x, y + 600, right - x, QStringLiteral("I have pledged to give R ............... to the Church as part of my dedicated giving"));
    h.text(x, y + 900, 1200, QStringLiteral("Bank Details: "));
    // The slip repeats the four bank details from GLO.
    h.value(2350, y + 900, 1700, global(&Globals::Bank));
    h.value(4100, y + 900, 1100, global(&Globals::TypeAcc));
    h.value(5250, y + 900, 1700, global(&Globals::AccNo));
    h.value(7000, y + 900, 800, global(&Globals::BCode));
    h.text(x, y + 1250, right - x, QStringLiteral("I have also pledged to share my gifts, time and talents in the following way............."));
    h.text(x, y + 1550, right - x, leader(right - x, h.currentFont()));
    h.text(x, y + 1850, right - x, leader(right - x, h.currentFont()));
    return s;
}
}  // namespace

}  // namespace Reports

VESPERON_REPORT(JoinerForm, Report::NoParam, Report::Fill::None, Reports::JoinerForm)
VESPERON_REPORT(DedicationOfGiftsAndTalents, Report::NoParam, Report::Fill::None, Reports::DedicationOfGiftsAndTalents)
