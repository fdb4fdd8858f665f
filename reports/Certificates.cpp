// The baptism, confirmation and marriage certificates: one page per tagged record, the body in
// the page header so that it carries the record the page starts with.
#include "ReportParts.h"
#include "core/Picture.h"
#include <QRect>

namespace Reports {

namespace {
// Keys shared by the steps that store strings (open once per run, perRecord once per record) and
// the str() values in the bands that print them.
const QString kName = QStringLiteral("name");
const QString kGroom = QStringLiteral("groom");
const QString kBride = QStringLiteral("bride");
const QString kGodparent = QStringLiteral("godparent");
const QString kIssuedBy = QStringLiteral("issuedBy");

// Built as a function, so the path is read from GLO each time the image is drawn; it goes through
// fit with 80 like the other strings here.
ValueFn logo() {
    return [](const ReportContext&) { return fit(GLO.PARISHIMAGEPATH, 80); };
}

// The open step of every certificate. It stores the footer's line once per run, the parish name
// after the fixed prefix through fit with 117, and returns a default Status as the other open
// steps do when they succeed.
Status issuedBy(Database&, ReportContext::Run& run) {
    run.strings[kIssuedBy] = fit(QStringLiteral("Issued By: ") + GLO.PARISHNAME, 117);
    return {};
}

// What the three share: the marked records of their register, the issuing parish, the page's
// geometry (body from 0.25 in, details from detailTop, footer at 10.5 in) and the logo over the
// opening words.
ReportDefinition certificate(const QString& name, TableId table, const KeyRef& key, const Cond& filter, int bodyHeight, int detailTop, int detailHeight,
                       const QRect& logoAt) {
    ReportDefinition s = reportOn(name, table, key, filter);
    s.open = issuedBy;
    Layout& l = s.layout;
    l.top = 250;
    l.pageHeader.setHeight(bodyHeight);
    l.detailTop = detailTop;
    // Each caller makes the detail area end at the footer: 9500 + 1000, 7115 + 3385 and 9500 +
    // 1000 all give 10500, the footerTop set below.
    l.detailBottom = detailTop + detailHeight;
    l.footerTop = 10500;
    l.printWhenEmpty = false;
    Band& f = l.pageFooter;
    f.setHeight(600);
    f.font(arial(10, true));
    // The footer reads the issuedBy string stored by open, so every page of a run shows the same
    // line; the font drops to arial(8) before the credit line.
    f.value(188, 135, 7302, str(kIssuedBy), Align::Center);
    f.font(arial(8));
    f.text(188, 406, 7302, creditLine(), Align::Center);
    Band& h = l.pageHeader;
    // The logo's place differs per certificate, so it comes from the caller's rectangle. The
    // heading's verdana(12, true) is the last font set on the header, and the marriage
    // certificate's first line inherits it.
    h.image(logoAt.x(), logoAt.y(), logoAt.width(), logoAt.height(), logo());
    h.font(verdana(12, true));
    h.text(2292, 927, 3406, QStringLiteral("IT IS HEREBY CERTIFIED THAT"), Align::Center);
    return s;
}

// A blank first name still leaves the space: names "" and surname "Smith" give " Smith" before fit
// with 60.
QString fullName(const QString& names, const QString& surname) { return fit(names + QLatin1Char(' ') + surname, 60); }

// Resets the font every time, so wording after a name in the script font never prints in that
// font; a caller that needs the script font again must set it anew.
void wording(Band& b, int y, const QString& text) {
    b.font(verdana(10));
    b.text(0, y, kFullWidth, text, Align::Center);
}

ReportDefinition PrintBaptismCertificate(const Procedures::Args&) {
    ReportDefinition s = certificate(QStringLiteral("PrintBaptismCertificate"), TableId::BAPTISM, BAP::KEYDATE, Cond::eq(BAP::Tag, "*"), 9271, 9500, 1000,
                               QRect(615, 208, 1156, 1521));
    // The join brings in the godparent rows, and the detail band prints one of them per row under
    // the group header.
    s.join = godparentsOf();
    s.perRecord = [](ReportContext& c) {
        const Record& b = c.rec(TableId::BAPTISM);
        c.setStr(kName, fullName(b.get(BAP::Names), b.get(BAP::Surname)));
        // The godparent line goes through fit with 120, then is cut with 100 before it is stored.
        c.setStr(kGodparent, Record::cutText(fit(godparentLine(c.rec(TableId::GPARENTS)), 120), 100));
    };
    Layout& l = s.layout;
    Band& h = l.pageHeader;
    h.font(script(18));
    h.value(0, 1865, kFullWidth, str(kName), Align::Center);
    wording(h, 2573, QStringLiteral("was baptised by me"));
    wording(h, 3229, QStringLiteral("on"));
    h.field(0, 4000, kFullWidth, BAP::Date, QStringLiteral("@D4"), Align::Center);
    h.line(1188, 6438, 2719, 0);
    // Keyed by baptism number with newPage, so each baptism starts its own page, and its "God
    // Parents:" heading comes once before that baptism's rows.
    Group g;
    g.key = baptismNumber();
    g.newPage = true;
    g.header.setHeight(200);
    g.header.font(verdana(10, true));
    g.header.text(542, 0, 2000, QStringLiteral("God Parents:"));
    l.groups.push_back(std::move(g));
    // Each godparent row is 180 high, inside the 1000-high detail area that starts at 9500.
    Band d(180);
    d.font(verdana(9));
    d.value(542, 0, 7354, str(kGodparent));
    l.detail.push_back(std::move(d));
    return s;
}

ReportDefinition PrintConfirmationCertificate(const Procedures::Args&) {
    ReportDefinition s = certificate(QStringLiteral("PrintConfirmationCertificate"), TableId::CONFIRM, CON::KEYSURNAME, Cond::eq(CON::Tag, "*"), 6833, 7115,
                               3385, QRect(833, 302, 1323, 1469));
    s.perRecord = [](ReportContext& c) {
        const Record& r = c.rec(TableId::CONFIRM);
        c.setStr(kName, fullName(r.get(CON::Name), r.get(CON::Surname)));
    };
    Layout& l = s.layout;
    Band& h = l.pageHeader;
    h.font(script(18));
    h.value(0, 1906, kFullWidth, str(kName), Align::Center);
    wording(h, 3031, QStringLiteral("was confirmed by me"));
    wording(h, 3688, QStringLiteral("on"));
    h.field(0, 4448, kFullWidth, CON::Date, QStringLiteral("@D4"), Align::Center);
    h.line(1188, 6438, 2719, 0);
    // The detail is taller than half the detail area, so every confirmation gets a page.
    l.detail.emplace_back(3240);
    return s;
}

ReportDefinition PrintMarriageCertificate(const Procedures::Args&) {
    ReportDefinition s = certificate(QStringLiteral("PrintMarriageCertificate"), TableId::MARRIAGE, MAR::KEYNUMBER, Cond::ne(MAR::Tag, ""), 9271, 9500, 1000,
                               QRect(917, 365, 1156, 1521));
    s.perRecord = [](ReportContext& c) {
        const Record& r = c.rec(TableId::MARRIAGE);
        c.setStr(kGroom, fullName(r.get(MAR::GroomNames), r.get(MAR::GroomSurname)));
        c.setStr(kBride, fullName(r.get(MAR::BrideNames), r.get(MAR::BrideSurname)));
    };
    Layout& l = s.layout;
    Band& h = l.pageHeader;
    // Printed in the verdana(12, true) left by certificate, since no font is set before it.
    h.text(3000, 1313, 3000, QStringLiteral("THE MARRIAGE OF"));
    h.font(script(14));
    h.value(0, 1969, kFullWidth, str(kGroom), Align::Center);
    wording(h, 2510, QStringLiteral("and"));
    // Set again because wording switched the header to verdana(10) for "and".
    h.font(script(14));
    h.value(0, 3042, kFullWidth, str(kBride), Align::Center);
    wording(h, 3646, QStringLiteral("was performed by me"));
    wording(h, 4208, QStringLiteral("on"));
    h.field(0, 4750, kFullWidth, MAR::Date, QStringLiteral("@D4"), Align::Center);
    // The rule sits lower than on the other two certificates (7021 against 6438), below the extra
    // lines of the marriage body.
    h.line(1188, 7021, 2719, 0);
    // A detail as tall as the detail area: one marriage to a page.
    l.detail.emplace_back(1000);
    return s;
}
}  // namespace

}  // namespace Reports

VESPERON_REPORT(PrintBaptismCertificate, Report::NoParam, Report::Fill::None, Reports::PrintBaptismCertificate)
VESPERON_REPORT(PrintConfirmationCertificate, Report::NoParam, Report::Fill::None, Reports::PrintConfirmationCertificate)
VESPERON_REPORT(PrintMarriageCertificate, Report::NoParam, Report::Fill::None, Reports::PrintMarriageCertificate)
