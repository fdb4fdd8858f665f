// The giving statement (what a parishioner gave in a period, one donor a page) and the donation
// receipt as issued (one receipt a page). Both print the parish's letterhead from the setup.
#include "core/AmountInWords.h"
#include "core/Picture.h"
#include "reports/GivingReports.h"
#include "ReportParts.h"
#include <algorithm>

namespace Reports {

namespace {

// Keys for the strings stored per run (by letterhead or open) and per record (by perRecord), read
// back through str() in the bands.
const QString kParish = QStringLiteral("parish");
const QString kAddress = QStringLiteral("parishAddress");
const QString kContact = QStringLiteral("parishContact");
const QString kPeriod = QStringLiteral("period");
const QString kApproval = QStringLiteral("approval");
const QString kSignature = QStringLiteral("signature");
const QString kMarker = QStringLiteral("marker");
const QString kDonor = QStringLiteral("donor");
const QString kDonorLines = QStringLiteral("donorLines");
const QString kDonorNumber = QStringLiteral("donorNumber");
const QString kFigures = QStringLiteral("figures");
const QString kWords = QStringLiteral("words");
const QString kGifts = QStringLiteral("gifts");
const QString kTaxNumber = QStringLiteral("taxNumber");

// Date and amount pictures shared by both reports.
const Picture kDate(QStringLiteral("@D10"));
const Picture kAmount(QStringLiteral("@n-15.2"));

// Trims every part and drops blank ones before joining: {" A ", "", "B"} with ", " gives "A, B",
// and parts that are all blank give an empty string.
QString joined(const QStringList& parts, const QString& separator) {
    QStringList kept;
    for (const QString& p : parts)
        if (!p.trimmed().isEmpty()) kept << p.trimmed();
    return kept.join(separator);
}

// "P O Box 12" for a box typed as its number; a box typed with its words stays as typed.
QString poBox(const QString& box) {
    // Trimmed first, so " 12" also becomes "P O Box 12"; an empty box stays empty.
    const QString b = box.trimmed();
    return b.isEmpty() || !b.front().isDigit() ? b : QStringLiteral("P O Box ") + b;
}

// The parish's name, address and contact lines from the setup, for the letterhead.
Status letterhead(Database& db, ReportContext::Run& run) {
    // The setup record's status is checked before any string is stored; on failure that status
    // becomes the open step's result.
    Status st;
    const Record d = defaultsRecord(db, &st);
    if (!st.ok()) return st;
    run.strings[kParish] = d.get(DEF::PARISHNAME).trimmed();
    // Town and postal code are joined with a space first, then the address parts with commas, so a
    // blank part leaves no empty ", ".
    run.strings[kAddress] = joined({d.get(DEF::ADDRESS1), d.get(DEF::ADDRESS2), poBox(d.get(DEF::POBOX)),
                                    joined({d.get(DEF::TOWN), d.get(DEF::PCODE)}, QStringLiteral(" "))},
                                   QStringLiteral(", "));
    const QString tel = d.get(DEF::TELNO).trimmed();
    // "Tel: " is added only when a number is there, so a blank number drops out of the join.
    run.strings[kContact] = joined({tel.isEmpty() ? QString() : QStringLiteral("Tel: ") + tel, d.get(DEF::EMAILADDRESS)}, QStringLiteral("   "));
    run.strings[kApproval] = d.get(DEF::APPROVALNUMBER).trimmed();
    // Stored as a path; the receipt prints it as the signature image.
    run.strings[kSignature] = d.get(DEF::SIGNATUREPATH).trimmed();
    return Status();
}

// The letterhead from top down; returns where it ends.
int printLetterhead(Band& b, int top, int width) {
    // Every line is placed relative to top, so the statement draws it at 0 and the receipt at 400;
    // the rule ends at top + 640.
    b.font(arial(14, true));
    b.value(0, top, width, str(kParish), Align::Center);
    b.font(arial(9));
    b.value(0, top + 280, width, str(kAddress), Align::Center);
    b.value(0, top + 440, width, str(kContact), Align::Center);
    b.line(0, top + 640, width, 0);
    return top + 700;
}

// Where a donor's address lines go: the lines given, in order, without blank ones.
void setLines(ReportContext& c, const QString& prefix, const QStringList& lines) {
    QStringList kept;
    for (const QString& l : lines)
        if (!l.trimmed().isEmpty()) kept << l.trimmed();
    // Always sets all four keys, because kept.value(i) gives an empty string past the end. A donor
    // with two lines therefore clears the third and fourth left by the previous donor, and any
    // lines past the fourth are dropped.
    for (int i = 0; i < 4; ++i) c.setStr(prefix + QString::number(i), kept.value(i));
}

// The donors or receipts asked for as one condition: OR-ed in pairs so that a long list stays
// a shallow expression.
template <class V>
Cond anyOf(const TypedField<V>& f, const QVariantList& values, size_t from, size_t to) {
    // Works on the half-open range [from, to), which must hold at least one value; each value is
    // converted through toLongLong into V. Five values split into [0, 2) and [2, 5), giving a tree
    // three levels deep.
    if (to - from == 1) return Cond::eq(f, V(values[qsizetype(from)].toLongLong()));
    const size_t mid = from + (to - from) / 2;
    return anyOf(f, values, from, mid) || anyOf(f, values, mid, to);
}

// Takes the list of numbers and adds the single number if one is given. With neither, it returns a
// default Cond, the value the other reports pass when they filter nothing.
template <class V>
Cond chosen(const TypedField<V>& f, const Procedures::Args& args) {
    QVariantList values = args.value(Giving::Arg::numbers()).toList();
    if (args.contains(Arg::number())) values << args.value(Arg::number());
    if (values.isEmpty()) return Cond();
    return anyOf(f, values, 0, size_t(values.size()));
}

}  // namespace

ReportDefinition PrintGivingStatements(const Procedures::Args& args) {
    // The dates are read from GLO once, so the filter and the period line written by open use the
    // same two.
    const Date start = GLO.StartDate, end = GLO.EndDate;
    // A gift of nothing is no gift; a correction (a negative row) belongs in the total.
    ReportDefinition s = reportOn(QStringLiteral("PrintGivingStatements"), TableId::PLEDGE, PLE::KEYNUMBERDATE,
                                  Cond::between(PLE::Date, start, end) && Cond::ne(PLE::Amount, Money()) && chosen(PLE::NUMBER, args),
                                  QStringLiteral("Generating statements......"));
    // Joins the parish record on the gift's number.
    s.join = Join::on(PAR::Number, PLE::NUMBER, PAR::KEY_NUMBER);
    s.layout.printWhenEmpty = false;
    s.open = [start, end](Database& db, ReportContext::Run& run) {
        // Both dates are trimmed after the @D10 picture, so no spaces pad the sentence.
        run.strings[kPeriod] = QStringLiteral("For the period %1 to %2").arg(kDate.formatDate(start).trimmed(), kDate.formatDate(end).trimmed());
        return letterhead(db, run);
    };
    s.perRecord = [](ReportContext& c) {
        const Record& p = c.rec(TableId::PARISHN);
        const Record& g = c.rec(TableId::PLEDGE);
        // A gift whose parishioner has gone keeps the name it was booked under.
        const QString name = p.get(PAR::Number) ? joined({p.get(PAR::Title), p.get(PAR::FirstName), p.get(PAR::Surname)}, QStringLiteral(" "))
                                                : g.get(PLE::PARISHIONER).trimmed();
        c.setStr(kDonor, name);
        c.setStr(kDonorNumber, QStringLiteral("Parishioner No: %1").arg(g.get(PLE::NUMBER)));
        // The PO box and post office share one line, town and code another, and setLines drops any
        // line that comes out blank.
        setLines(c, kDonorLines,
                 {p.get(PAR::HomeAddress1), p.get(PAR::HomeAddress2), joined({poBox(p.get(PAR::POBox)), p.get(PAR::PostOffice)}, QStringLiteral(" ")),
                  joined({p.get(PAR::Town), p.get(PAR::PCode)}, QStringLiteral(" "))});
    };
    Layout& l = s.layout;
    const int w = l.printableWidth();
    // Reset per group, so each donor's footer shows only that donor's gifts, summed in cents.
    const int sum = l.addTotal(Total{Total::Kind::Sum, Total::Reset::Group, 0, [](const ReportContext& c) { return c.rec(TableId::PLEDGE).get(PLE::Amount).cents(); }});
    Group donor;
    // The group changes whenever the number changes, and with newPage each donor starts a page
    // that opens with the letterhead and address header.
    donor.key = [](const ReportContext& c) { return QString::number(c.rec(TableId::PLEDGE).get(PLE::NUMBER)); };
    donor.newPage = true;
    Band& h = donor.header;
    // The letterhead ends at 700, so the column headings land at 2430 with the rule at 2620, and
    // the header is 2690 high.
    int y = printLetterhead(h, 0, w);
    h.font(arial(12, true));
    h.text(0, y + 100, w, QStringLiteral("GIVING STATEMENT"), Align::Center);
    h.font(arial(9));
    h.value(0, y + 330, w, str(kPeriod), Align::Center);
    y += 650;
    h.font(arial(10, true));
    h.value(300, y, 5000, str(kDonor));
    h.font(arial(9));
    h.value(5400, y, 2300, str(kDonorNumber), Align::Right);
    // Four address lines, 170 apart, start 200 below the name; lines set empty by setLines print
    // nothing.
    for (int i = 0; i < 4; ++i) h.value(300, y + 200 + i * 170, 5000, str(kDonorLines + QString::number(i)));
    y += 200 + 4 * 170 + 200;
    h.font(arial(9, true));
    h.text(300, y, 1500, QStringLiteral("Date"));
    h.text(2000, y, 2500, QStringLiteral("Mode"));
    h.text(5200, y, 1800, QStringLiteral("Amount"), Align::Right);
    h.line(300, y + 190, 6700, 0);
    h.setHeight(y + 260);
    Band detail(kLine + 20);
    detail.font(arial(9));
    detail.field(300, 0, 1500, PLE::Date, QStringLiteral("@D10"));
    detail.field(2000, 0, 2500, PLE::Mode, QStringLiteral("@s13"));
    detail.field(5200, 0, 1800, PLE::Amount, QStringLiteral("@n-15.2"), Align::Right);
    l.detail.push_back(std::move(detail));
    Band& f = donor.footer;
    f.setHeight(2 * kLine + 120);
    f.line(5200, 30, 1800, 0);
    f.font(arial(9, true));
    f.text(2000, 80, 3000, QStringLiteral("Total given:"), Align::Right);
    // Totals are kept in cents.
    f.value(5200, 80, 1800, [sum](const ReportContext& c) { return kAmount.formatMoney(Money::fromCents(c.total(sum))).trimmed(); }, Align::Right);
    l.groups.push_back(std::move(donor));
    commonFooter(l);
    return s;
}

ReportDefinition PrintDonationReceipts(const Procedures::Args& args) {
    // When true, every receipt in this run is marked as a copy.
    const bool copy = args.value(Giving::Arg::copy()).toBool();
    ReportDefinition s = reportOn(QStringLiteral("PrintDonationReceipts"), TableId::RECEIPTS, REC::KEYNUMBER, chosen(REC::NUMBER, args),
                                  QStringLiteral("Generating receipts......"));
    s.layout.printWhenEmpty = false;
    s.open = [](Database& db, ReportContext::Run& run) { return letterhead(db, run); };
    s.perRecord = [copy](ReportContext& c) {
        const Record& r = c.rec(TableId::RECEIPTS);
        // A cancelled receipt says so on every copy; any print after the first is a copy.
        const bool cancelled = r.get(REC::Cancelled) == QLatin1String("Yes");
        c.setStr(kMarker, cancelled ? QStringLiteral("CANCELLED") : copy ? QStringLiteral("COPY") : QString());
        c.setStr(kDonor, r.get(REC::DonorName));
        setLines(c, kDonorLines, {r.get(REC::Address1), r.get(REC::Address2), joined({r.get(REC::Town), r.get(REC::PCode)}, QStringLiteral(" "))});
        const QString tax = r.get(REC::TaxNumber).trimmed();
        c.setStr(kTaxNumber, tax.isEmpty() ? QString() : QStringLiteral("Identity / tax number: ") + tax);
        const Date first = r.get(REC::FirstGift), last = r.get(REC::LastGift);
        const qint64 gifts = r.get(REC::Gifts);
        // One date when the first and last gift match; otherwise the range and the number of
        // gifts.
        c.setStr(kGifts, first == last ? QStringLiteral("Date of donation: %1").arg(kDate.formatDate(first).trimmed())
                                       : QStringLiteral("Dates of donation: %1 to %2 (%3 payments)")
                                             .arg(kDate.formatDate(first).trimmed(), kDate.formatDate(last).trimmed())
                                             .arg(gifts));
        // Figures and words come from the same amount, the figures with an "R " prefix.
        c.setStr(kFigures, QStringLiteral("R ") + kAmount.formatMoney(r.get(REC::Amount)).trimmed());
        c.setStr(kWords, amountInWords(r.get(REC::Amount)));
    };
    Layout& l = s.layout;
    const int w = l.printableWidth();
    // Has no bands of its own; it only forces a new page for each receipt number, since the whole
    // receipt is one detail band.
    Group receipt;
    receipt.key = [](const ReportContext& c) { return QString::number(c.rec(TableId::RECEIPTS).get(REC::NUMBER)); };
    receipt.newPage = true;
    l.groups.push_back(std::move(receipt));
    Band b;
    // "COPY" or "CANCELLED" on a line of its own above the letterhead.
    b.font(arial(16, true));
    b.value(w - 3000, 0, 3000, str(kMarker), Align::Right);
    // The letterhead drawn from 400 ends at 1100, so y is 1500, and the approval line at 1200 sits
    // between the two.
    int y = printLetterhead(b, 400, w) + 400;
    b.font(arial(9));
    b.value(0, y - 300, w, [](const ReportContext& c) {
        const QString n = c.str(kApproval);
        // Without an approval number the line prints nothing.
        return n.isEmpty() ? QString() : QStringLiteral("Public benefit organisation, approval reference number: ") + n;
    }, Align::Center);
    b.font(arial(14, true));
    b.text(0, y, w, QStringLiteral("DONATION RECEIPT"), Align::Center);
    y += 450;
    b.font(arial(10, true));
    b.text(300, y, 1800, QStringLiteral("Receipt No:"));
    b.field(2100, y, 1500, REC::NUMBER, QStringLiteral("@n06"));
    b.text(4300, y, 1500, QStringLiteral("Date issued:"));
    b.field(5800, y, 1500, REC::Issued, QStringLiteral("@D10"));
    y += 400;
    b.font(arial(10));
    b.text(300, y, 1800, QStringLiteral("Received from:"));
    b.font(arial(10, true));
    b.value(2100, y, 5500, str(kDonor));
    b.font(arial(10));
    for (int i = 0; i < 4; ++i) b.value(2100, y + 200 + i * 180, 5500, str(kDonorLines + QString::number(i)));
    y += 200 + 4 * 180 + 60;
    b.value(2100, y, 5500, str(kTaxNumber));
    y += 380;
    b.value(300, y, 7300, str(kGifts));
    y += 260;
    b.text(300, y, 1800, QStringLiteral("Amount:"));
    b.font(arial(10, true));
    b.value(2100, y, 3000, str(kFigures));
    y += 220;
    b.font(arial(10));
    b.text(300, y, 1800, QStringLiteral("In words:"));
    b.block(2100, y, 5500, str(kWords));
    y += 500;
    b.block(300, y, 7300, fixed(QStringLiteral("This receipt is issued for the purposes of section 18A of the Income Tax Act, 1962. "
                                                "The donation will be used solely for the approved public benefit activities of the "
                                                "organisation named above.")));
    y += 900;
    b.image(300, y, 2500, 800, str(kSignature));
    y += 850;
    b.line(300, y, 2500, 0);
    b.font(arial(9));
    b.text(300, y + 40, 2500, QStringLiteral("Authorised signature"));
    // Adding up the steps puts y at 6440 by the signature rule, so the band is 6740 high.
    b.setHeight(y + 300);
    l.detail.push_back(std::move(b));
    commonFooter(l, true, false);
    return s;
}

}  // namespace Reports

VESPERON_REPORT(PrintGivingStatements, Report::DateRange, Report::Fill::None, Reports::PrintGivingStatements)
VESPERON_REPORT(PrintDonationReceipts, Report::NoParam, Report::Fill::None, Reports::PrintDonationReceipts)
