// The pledges printout, the salary summaries and the pay slips. None of them works out an
// amount: salary rows carry their gross, UIF, deductions and net from when they were captured.
#include "core/Picture.h"
#include "ReportParts.h"

namespace Reports {

namespace {

// kRange is the same key as kTitle, so the range text written in open lands in the string the
// title reads.
const QString kRange = kTitle;
const QString kParishioner = QStringLiteral("parishioner");
// Its own key, distinct from the letter file's, since each sits in its own file's unnamed
// namespace.
const QString kPoBox = QStringLiteral("pobox");

// The Picture is parsed once, when the value is built. Each print turns the cents into Money,
// formats it and trims the padding.
ValueFn money(const QString& picture, std::function<qint64(const ReportContext&)> cents) {
    const Picture p(picture);
    return [p, cents](const ReportContext& c) { return p.formatMoney(Money::fromCents(cents(c))).trimmed(); };
}

// id must come from addTotal on the same layout; the total is read in cents at the moment the band
// prints.
ValueFn totalOf(int id, const QString& picture) {
    return money(picture, [id](const ReportContext& c) { return c.total(id); });
}

// Reads the field from the record of the table the field itself names, so one helper serves both
// salary and staff fields.
ValueFn amount(const MoneyField& f, const QString& picture) {
    return money(picture, [f](const ReportContext& c) { return c.rec(f.table).get(f).cents(); });
}

// Both ends are inclusive. GLO's dates are read when the definition is built, not when it runs.
Cond rangeOf(const DateField& f) { return Cond::ge(f, GLO.StartDate) && Cond::le(f, GLO.EndDate); }

// Every row gets the same empty key, so the group never breaks and spans the whole run, which
// makes its footer the place for grand totals.
ValueFn constantKey() {
    return [](const ReportContext&) { return QString(); };
}

// ---- pledges ----

ReportDefinition PrintPledgesByDateRange(const Procedures::Args&) {
    // Pledges in the date range with a non-zero amount. KEYNUMBER order keeps each parishioner's
    // pledges together, which the per-parishioner group needs in order to break correctly.
    ReportDefinition s = reportOn(QStringLiteral("PrintPledgesByDateRange"), TableId::PLEDGE, PLE::KEYNUMBER,
                                  rangeOf(PLE::Date) && Cond::ne(PLE::Amount, Money()), QStringLiteral("Generating report......"));
    // The PARISHN row whose Number matches the pledge's NUMBER, found through KEY_NUMBER, supplies
    // the name.
    s.join = Join::on(PAR::Number, PLE::NUMBER, PAR::KEY_NUMBER);
    s.open = [](Database&, ReportContext::Run& run) {
        const Picture d10(QStringLiteral("@D10"));
        run.strings[kRange] = fit(QStringLiteral("PLEDGES RECEIVED FOR THE DATE RANGE ") + d10.formatDate(GLO.StartDate) + QStringLiteral(" TO ") +
                                      d10.formatDate(GLO.EndDate),
                                  93);
        return Status();
    };
    // Set for each pledge row. The group footer prints after the group's last row, by which point
    // the string holds that same parishioner's name.
    s.perRecord = [](ReportContext& c) {
        const Record& p = c.rec(TableId::PARISHN);
        c.setStr(kParishioner, fit(p.get(PAR::Surname).trimmed() + QStringLiteral(" - ") + p.get(PAR::FirstName).trimmed(), 40));
    };
    Layout& l = s.layout;
    const std::vector<Column> headings = {Column{QStringLiteral("Parishioner"), {}, 0, 4000},
                                          Column{QStringLiteral("Amount"), {}, 4200, 1500, Align::Right}};
    commonHeader(l, QStringLiteral("PLEDGES"), 1, headings);
    // sum resets at group level 1 (the parishioner group, pushed second), while grand never
    // resets. Both add the pledge amount in cents.
    const int sum = l.addTotal(Total{Total::Kind::Sum, Total::Reset::Group, 1, [](const ReportContext& c) { return c.rec(TableId::PLEDGE).get(PLE::Amount).cents(); }});
    const int grand = l.addTotal(Total{Total::Kind::Sum, Total::Reset::Never, 0, [](const ReportContext& c) { return c.rec(TableId::PLEDGE).get(PLE::Amount).cents(); }});
    // Pushed first, so this is the outer group, and its footer closes the report with the grand
    // total.
    Group run;
    run.key = constantKey();
    run.footer.setHeight(2 * kLine + 80);
    run.footer.line(4200, 20, 1500, 0);
    run.footer.font(arial(8, true));
    run.footer.text(1800, 60, 2300, QStringLiteral("Total amount received:"), Align::Right);
    run.footer.value(4200, 60, 1500, totalOf(grand, QStringLiteral("@N_13.2")), Align::Right);
    l.groups.push_back(std::move(run));
    Group parishioner;
    // The key is the pledge's parishioner number, so the group breaks whenever the number changes.
    parishioner.key = [](const ReportContext& c) { return QString::number(c.rec(TableId::PLEDGE).get(PLE::NUMBER)); };
    parishioner.footer.setHeight(kLine + 10);
    parishioner.footer.font(arial(8));
    parishioner.footer.value(0, 0, 4000, str(kParishioner));
    parishioner.footer.value(4200, 0, 1500, totalOf(sum, QStringLiteral("@N_13.2")), Align::Right);
    l.groups.push_back(std::move(parishioner));
    commonFooter(l);
    return s;
}

// ---- salary summaries ----

struct SumColumn {
    // Each column's heading, the salary field it sums, and the pictures for one employee's line
    // and for the grand total.
    const char* heading;
    MoneyField field;
    const char* picture;       // the employee's line
    const char* totalPicture;  // the grand totals, two positions wider
};

// Built once on first use. The order of the twelve entries sets each column's position, at index
// times step.
const std::vector<SumColumn>& sumColumns() {
    static const std::vector<SumColumn> c = {
        {"Salary", SAL::SALARY, "@N_9.2", "@N_11.2"},          {"Allowances", SAL::ALLOWANCES, "@n_9.2b", "@n_11.2b"},
        {"Other Income", SAL::OTHERINCOME, "@n_9.2b", "@n_11.2b"}, {"Gross", SAL::GROSS, "@n_10.2", "@n_12.2"},
        {"Deductions", SAL::DEDUCTIONS, "@n_9.2", "@n_11.2"},   {"Net Salary", SAL::NETSALARY, "@n_9.2", "@n_11.2"},
        {"UIF", SAL::UIF, "@N_8.2", "@N_10.2"},                  {"Tax", SAL::TAX, "@N_9.2b", "@N_11.2b"},
        {"Insurance", SAL::INSURANCE, "@N_8.2b", "@N_11.2b"},    {"Medical Aid", SAL::MEDICALAID, "@N_7.2b", "@N_9.2b"},
        {"Loans", SAL::LOANS, "@N_7.2b", "@N_9.2b"},             {"Other", SAL::OTHERDEDUCTION, "@N_7.2b", "@N_9.2b"},
    };
    return c;
}

Join employeeOf() {
    return Join::on(STA::Number, SAL::NUMBER, STA::KEY_NUMBER);
}

// Salary rows grouped by employee, with only footers of sums per column. totalsOnly names
// SAL::NUMBER and the same twelve fields as the columns.
ReportDefinition salarySummary(const QString& name, const Cond& filter, std::function<QString()> rangeText) {
    ReportDefinition s = reportOn(name, TableId::SALARIES, SAL::KEYNUMBER, filter, QStringLiteral("Generating report......"));
    s.join = employeeOf();
    ReportDefinition::Totals totals{SAL::NUMBER, {}};
    for (const SumColumn& c : sumColumns()) totals.sums.push_back(c.field);
    s.totalsOnly = totals;
    // rangeText is called when the run opens, so it reads GLO's dates as they are at that point.
    s.open = [rangeText](Database&, ReportContext::Run& run) {
        run.strings[kRange] = fit(rangeText(), 86);
        return Status();
    };
    Layout& l = s.layout;
    l.setLandscape();
    const int width = l.printableWidth();
    // Twelve equal slots. For example, a width of 11000 gives a step of 916, with each value 876
    // wide and right-aligned at i*916.
    const int step = width / 12;
    std::vector<Column> headings;
    for (size_t i = 0; i < sumColumns().size(); ++i)
        headings.push_back(Column{QString::fromLatin1(sumColumns()[i].heading), {}, int(i) * step, step - 40, Align::Right});
    commonHeader(l, QStringLiteral("SALARY SUMMARY"), 1, headings, arialNarrow(7, true));

    Group run;
    run.key = constantKey();
    Group employee;
    employee.key = [](const ReportContext& c) { return QString::number(c.rec(TableId::SALARIES).get(SAL::NUMBER)); };
    employee.header.setHeight(kLine + 20);
    employee.header.font(arial(8, true));
    // The employee line, made when the group's header prints rather than for every salary row.
    employee.header.value(0, 20, width, [](const ReportContext& c) {
        const Record& e = c.rec(TableId::STAFF);
        return fit(e.get(STA::Surname).trimmed() + QStringLiteral(" - ") + e.get(STA::Names).trimmed(), 60);
    });
    employee.footer.setHeight(kLine + 80);
    employee.footer.line(0, 10, width, 0);
    employee.footer.font(arialNarrow(7));
    // The later setHeight of 2*kLine + 120 overrides this one, leaving room for "Total:" at 40 and
    // the totals one line lower.
    run.footer.setHeight(kLine + 120);
    run.footer.line(0, 10, width, 0);
    run.footer.font(arialNarrow(7, true));
    run.footer.text(0, 40, step, QStringLiteral("Total:"));
    run.footer.setHeight(2 * kLine + 120);
    // Each column gets two totals: mine resets with the employee group (level 1) and all never
    // resets. Both read the same field's cents.
    for (size_t i = 0; i < sumColumns().size(); ++i) {
        const SumColumn& c = sumColumns()[i];
        const MoneyField f = c.field;
        // The field is copied into the lambda, so the total does not depend on the loop variables.
        auto value = [f](const ReportContext& ctx) { return ctx.rec(TableId::SALARIES).get(f).cents(); };
        const int mine = l.addTotal(Total{Total::Kind::Sum, Total::Reset::Group, 1, value});
        const int all = l.addTotal(Total{Total::Kind::Sum, Total::Reset::Never, 0, value});
        employee.footer.value(int(i) * step, 40, step - 40, totalOf(mine, QString::fromLatin1(c.picture)), Align::Right);
        run.footer.value(int(i) * step, 40 + kLine, step - 40, totalOf(all, QString::fromLatin1(c.totalPicture)), Align::Right);
    }
    // The order matters: run is the outer group and employee the inner, matching level 1 on the
    // per-employee totals.
    l.groups.push_back(std::move(run));
    l.groups.push_back(std::move(employee));
    commonFooter(l);
    return s;
}

ReportDefinition PrintSalarySummaryByDateRange(const Procedures::Args&) {
    return salarySummary(QStringLiteral("PrintSalarySummaryByDateRange"), rangeOf(SAL::Date),
                         [] { return rangeLine(QStringLiteral("For the date range : "), GLO.StartDate, GLO.EndDate); });
}

ReportDefinition PrintSalarySummaryByDate(const Procedures::Args&) {
    // Only rows dated exactly GLO.StartDate; EndDate is not used.
    return salarySummary(QStringLiteral("PrintSalarySummaryByDate"), Cond::eq(SAL::Date, GLO.StartDate), [] {
        return QStringLiteral("For the salary date : ") + Picture(QStringLiteral("@D10")).formatDate(GLO.StartDate);
    });
}

// ---- pay slips ----

ReportDefinition paySlips(const QString& name, const Cond& filter, bool logo) {
    // One slip per matching salary row: the whole slip is the detail band, with the employee
    // joined by number.
    ReportDefinition s = reportOn(name, TableId::SALARIES, SAL::KEYNUMBER, filter, QStringLiteral("Generating report......"));
    s.join = employeeOf();
    s.open = [](Database&, ReportContext::Run& run) {
        // The PO Box line is built each time the run opens, from GLO.POBOX.
        run.strings[kPoBox] = fit(QStringLiteral("PO Box ") + GLO.POBOX.trimmed(), 20);
        return Status();
    };
    Layout& l = s.layout;
    const int w = l.printableWidth();
    // Turns a Globals member pointer into a value that reads GLO when the band prints.
    auto global = [](QString Globals::*g) { return [g](const ReportContext&) { return GLO.*g; }; };
    Band d;
    // Letterhead.
    d.font(arial(12, true));
    d.value(0, 0, w, global(&Globals::PARISHNAME), Align::Center);
    d.font(arial(8));
    const int top = 300;
    const std::pair<const char*, QString Globals::*> left[] = {
        {"Tel No:", &Globals::TELNUMBER}, {"Fax No:", &Globals::FAXNUMBER}, {"Email:", &Globals::EMAILADDRESS}};
    for (int i = 0; i < 3; ++i) {
        d.text(0, top + i * kLine, 700, QString::fromLatin1(left[i].first));
        d.value(700, top + i * kLine, 2300, global(left[i].second));
    }
    // The logo is centred between the two address columns, and only the single slip passes true.
    if (logo) d.image(w / 2 - 600, top, 1200, 800, [](const ReportContext&) { return GLO.PARISHIMAGEPATH; });
    // The employer's address runs down the right edge, in the same rows as the phone lines on the
    // left.
    const ValueFn right[] = {global(&Globals::ADDRESS1), global(&Globals::ADDRESS2), str(kPoBox), global(&Globals::TOWN), global(&Globals::PCODE)};
    for (int i = 0; i < 5; ++i) d.value(w - 2300, top + i * kLine, 2300, right[i]);
    int y = top + 5 * kLine + 150;
    d.font(arial(9, true));
    d.text(0, y, 900, QStringLiteral("Wage Date"));
    d.font(arial(9));
    d.value(900, y, 1200, fieldValue(SAL::Date, QStringLiteral("@D10")));
    d.font(arial(12, true));
    // Centred across the full width, 20 above the Wage Date line, so both share one row.
    d.text(0, y - 20, w, QStringLiteral("SALARY SLIP"), Align::Center);
    y += 300;

    // The employee, in a ruled box.
    d.box(0, y, w, 3 * kLine + 120);
    d.font(arial(8, true));
    d.text(60, y + 40, 1000, QStringLiteral("EMPLOYEE"));
    d.font(arial(8));
    d.value(1100, y + 40, 800, fieldValue(STA::STAFFNUMBER, QStringLiteral("@s6")));
    const struct { const char* heading; FieldRef field; const char* picture; int x; int width; } employee[] = {
        {"Surname", STA::Surname, "@S25", 60, 1900},      {"Names", STA::Names, "@S25", 2000, 1900},
        {"ID Number", STA::IDNumber, "@s13", 3950, 1100}, {"Appointed", STA::Appointed, "@D10", 5100, 900},
        {"Position", STA::Position, "@S20", 6050, 1900},
    };
    for (const auto& e : employee) {
        d.font(arial(8, true));
        d.text(e.x, y + 40 + kLine, e.width, QString::fromLatin1(e.heading));
        d.font(arial(8));
        d.value(e.x, y + 40 + 2 * kLine, e.width, fieldValue(e.field, QString::fromLatin1(e.picture)));
    }
    y += 3 * kLine + 220;

    // Earnings and deductions side by side, in boxes.
    const int half = w / 2;
    // rows matches the six deductions; both boxes are sized for a heading plus six lines.
    const int rows = 6;
    d.box(0, y, half - 30, (rows + 1) * kLine + 100);
    d.box(half + 30, y, w - half - 30, (rows + 1) * kLine + 100);
    d.font(arial(9, true));
    d.text(60, y + 30, 2000, QStringLiteral("EARNINGS"));
    d.text(half + 90, y + 30, 2000, QStringLiteral("DEDUCTIONS"));
    d.font(arial(8));
    const struct { const char* label; MoneyField field; const char* picture; } earnings[] = {
        {"Salary", SAL::SALARY, "@N_12.2"}, {"Allowances", SAL::ALLOWANCES, "@n_10.2b"}, {"Other", SAL::OTHERINCOME, "@n_12.2b"}};
    for (int i = 0; i < 3; ++i) {
        d.text(60, y + 30 + (i + 1) * kLine, 1500, QString::fromLatin1(earnings[i].label));
        d.value(1600, y + 30 + (i + 1) * kLine, 1500, amount(earnings[i].field, QString::fromLatin1(earnings[i].picture)), Align::Right);
    }
    const struct { const char* label; MoneyField field; } deductions[] = {
        {"UIF", SAL::UIF}, {"Tax", SAL::TAX}, {"Insurance", SAL::INSURANCE}, {"Medical Aid", SAL::MEDICALAID}, {"Loans", SAL::LOANS}, {"Other", SAL::OTHERDEDUCTION}};
    for (int i = 0; i < rows; ++i) {
        // UIF, the first deduction, uses a picture without the trailing b; every other deduction
        // uses the b form.
        const QString picture = i == 0 ? QStringLiteral("@N_12.2") : QStringLiteral("@N_12.2b");
        d.text(half + 90, y + 30 + (i + 1) * kLine, 1000, QString::fromLatin1(deductions[i].label));
        d.value(half + 1100, y + 30 + (i + 1) * kLine, 1100, amount(deductions[i].field, picture), Align::Right);
    }
    // The reason sits beside the last deduction row (Other), to the right of its amount.
    d.value(half + 2300, y + 30 + rows * kLine, w - half - 2360, fieldValue(SAL::OTHERREASON, QStringLiteral("@s30")));
    y += (rows + 1) * kLine + 160;

    // Totals and net.
    d.font(arial(9, true));
    d.text(60, y, 1500, QStringLiteral("Total Earnings"));
    // These print the stored GROSS, DEDUCTIONS and NETSALARY, not sums of the lines above.
    d.value(1600, y, 1500, amount(SAL::GROSS, QStringLiteral("@n_10.2")), Align::Right);
    d.text(half + 90, y, 1400, QStringLiteral("Total Deductions"));
    d.value(half + 1100, y, 1100, amount(SAL::DEDUCTIONS, QStringLiteral("@n_8.2")), Align::Right);
    d.text(half + 90, y + kLine + 40, 1400, QStringLiteral("Net Salary"));
    d.value(half + 1100, y + kLine + 40, 1100, amount(SAL::NETSALARY, QStringLiteral("@n_8.2")), Align::Right);
    y += 2 * kLine + 160;
    d.font(arial(8));
    d.text(0, y, 2600, QStringLiteral("Employer UIF registration number: "));
    d.value(2600, y, 2000, global(&Globals::UIFREGNUMBER));
    y += kLine + 40;
    d.line(0, y, w, 0);
    // The band height includes 200 below the final rule, so consecutive slips are spaced apart.
    d.setHeight(y + 200);
    l.detail.push_back(std::move(d));

    // Footer: stamps and the credit line, no page number.
    commonFooter(l, true, false);
    l.printWhenEmpty = false;
    return s;
}

ReportDefinition PrintPaySlip(const Procedures::Args&) {
    // One salary row, chosen by its unique field matching GLO.UniqueSalaryRecord, with the logo
    // shown.
    ReportDefinition s = paySlips(QStringLiteral("PrintPaySlip"), Cond::eq(SAL::UniqueField, GLO.UniqueSalaryRecord), true);
    s.askTarget = false;
    return s;
}

ReportDefinition PrintAllPaySlipsByDateRange(const Procedures::Args&) {
    return paySlips(QStringLiteral("PrintAllPaySlipsByDateRange"), rangeOf(SAL::Date), false);
}

ReportDefinition PrintSalarySlipsSpecificDate(const Procedures::Args&) {
    return paySlips(QStringLiteral("PrintSalarySlipsSpecificDate"), Cond::eq(SAL::Date, GLO.StartDate), false);
}

}  // namespace

}  // namespace Reports

// The parameter kinds match the filters: DateRange for StartDate..EndDate, OneDate for StartDate
// only, and Unique for the single slip.
VESPERON_REPORT(PrintPledgesByDateRange, Report::DateRange, Report::Fill::None, Reports::PrintPledgesByDateRange)
VESPERON_REPORT(PrintSalarySummaryByDateRange, Report::DateRange, Report::Fill::None, Reports::PrintSalarySummaryByDateRange)
VESPERON_REPORT(PrintSalarySummaryByDate, Report::OneDate, Report::Fill::None, Reports::PrintSalarySummaryByDate)
VESPERON_REPORT(PrintPaySlip, Report::Unique, Report::Fill::None, Reports::PrintPaySlip)
VESPERON_REPORT(PrintAllPaySlipsByDateRange, Report::DateRange, Report::Fill::None, Reports::PrintAllPaySlipsByDateRange)
VESPERON_REPORT(PrintSalarySlipsSpecificDate, Report::OneDate, Report::Fill::None, Reports::PrintSalarySlipsSpecificDate)
