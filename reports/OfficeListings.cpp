// Listings of the office's smaller registers: contacts, tasks to do, employees.
#include "core/Clock.h"
#include "core/Picture.h"
#include "ReportParts.h"

namespace Reports {

namespace {
// Every TNUM row in KEYNAME order with no filter. The definition is built field by field instead
// of through reportOn.
ReportDefinition PrintAllContacts(const Procedures::Args&) {
    ReportDefinition s;
    s.name = QStringLiteral("PrintAllContacts");
    s.table = TableId::TNUM;
    s.key = TNU::KEYNAME;
    listing(s.layout, QStringLiteral("LISTING OF CONTACTS"), 0,
            {
                col(QStringLiteral("Contact"), TNU::Name, QStringLiteral("@s30"), 0, 1950),
                col(QStringLiteral("Work Tel Number"), TNU::WorkTelNumber, QStringLiteral("@s20"), 2000, 1150),
                col(QStringLiteral("Home Tel Number"), TNU::HomeTelNumber, QStringLiteral("@s20"), 3200, 1150),
                col(QStringLiteral("Fax Number"), TNU::FaxNumber, QStringLiteral("@s20"), 4400, 1100),
                col(QStringLiteral("Cell Number"), TNU::CellNumber, QStringLiteral("@s10"), 5550, 750),
                col(QStringLiteral("Email Address"), TNU::EmailAddress, QStringLiteral("@s28"), 6350, 1650),
            });
    return s;
}

ReportDefinition tasks(const QString& name, const QString& title, const Cond& filter, bool runOn) {
    ReportDefinition s = reportOn(name, TableId::TODO, TOD::KEYDATE, filter);
    Layout& l = s.layout;
    if (runOn) l.textPageLength = 0;
    // The Task column has no value function. It gives commonHeader its heading, but the loop below
    // skips it, and the block prints the task text in the same 1000..5700 span instead.
    const std::vector<Column> columns = {
        col(QStringLiteral("Date"), TOD::Date, QStringLiteral("@D10"), 0, 900),
        Column{QStringLiteral("Task"), {}, 1000, 4700, Align::Left, 0},
        num(QStringLiteral("Task Number"), TOD::NUMBER, QStringLiteral("@N_12"), 5800, 900),
        col(QStringLiteral("Day Of Week"), TOD::DayOfWeek, QStringLiteral("@s9"), 6900, 1100),
    };
    commonHeader(l, title, 0, columns);
    // The base row height is kLine + 60; the block below may make a row taller.
    Band d(kLine + 60);
    d.font(arial(8));
    // The null check matters: without it the empty Task column would get a value cell with no
    // function.
    for (const Column& c : columns)
        if (c.value) d.value(c.x, 0, c.w, c.value, c.align);
    // The task's text wraps in its column; the row grows to hold it.
    d.block(1000, 0, 4700, fieldValue(TOD::WhatToDo, QString()));
    l.detail.push_back(std::move(d));
    commonFooter(l);
    return s;
}

ReportDefinition PrintActiveTasks(const Procedures::Args&) {
    // Active means Done is empty. These listings keep the layout's page length.
    return tasks(QStringLiteral("PrintActiveTasks"), QStringLiteral("ACTIVE TASKS TO DO"), Cond::eq(TOD::Done, ""), false);
}

ReportDefinition PrnTaggedTasks(const Procedures::Args&) {
    // Only tasks whose Tag is exactly "*"; any other mark is left out.
    return tasks(QStringLiteral("PrnTaggedTasks"), QStringLiteral("TAGGED TASKS TO DO"), Cond::eq(TOD::Tag, "*"), true);
}

ReportDefinition PrintActiveStaff(const Procedures::Args&) {
    ReportDefinition s;
    s.name = QStringLiteral("PrintActiveStaff");
    s.table = TableId::STAFF;
    s.key = STA::KEYSURNAME;
    s.askTarget = false;
    // The subtitle is built when the report runs, so the date is the day of printing, not the day
    // the definition was made.
    s.open = [](Database&, ReportContext::Run& run) {
        run.strings[kTitle] = QStringLiteral("As on : ") + Picture(QStringLiteral("@D10")).formatDate(Clock::today());
        return Status();
    };
    Layout& l = s.layout;
    commonHeader(l, QStringLiteral("ACIVE EMPLOYEES"), 1, {});
    Band d;
    // Each pair prints a bold label 950 wide at x and a regular value 3000 wide at x + 1000. It
    // leaves the font regular after every call.
    auto pair = [&d](int x, int y, const QString& label, ValueFn v) {
        d.font(arial(8, true));
        d.text(x, y, 950, label);
        d.font(arial(8));
        d.value(x + 1000, y, 3000, std::move(v));
    };
    // Builds a value that reads both fields from the STAFF record at print time. For example,
    // surname X and names Y give "X - Y", fitted to width characters.
    auto joined = [](const TextField& a, const TextField& b, int width) {
        return [a, b, width](const ReportContext& c) {
            const Record& r = c.rec(TableId::STAFF);
            return fit(r.get(a) + QStringLiteral(" - ") + r.get(b), width);
        };
    };
    // Trims the padding from the formatted amount so it starts right after its label, like the
    // text values.
    auto money = [](const MoneyField& f) {
        return [v = fieldValue(f, QStringLiteral("@N_12.2"))](const ReportContext& c) { return v(c).trimmed(); };
    };
    // The second column of pairs starts at 4100, so its values span 5100..8100.
    const int right = 4100;
    pair(0, 0, QStringLiteral("Employed"), fieldValue(STA::Appointed, QStringLiteral("@D10")));
    pair(right, 0, QStringLiteral("ID Number"), fieldValue(STA::IDNumber, QStringLiteral("@s13")));
    pair(0, kLine, QStringLiteral("Employee"), joined(STA::Surname, STA::Names, 50));
    pair(0, 2 * kLine, QStringLiteral("Position"), fieldValue(STA::Position, QStringLiteral("@S20")));
    pair(right, 2 * kLine, QStringLiteral("Gender"), fieldValue(STA::Gender, QStringLiteral("@s6")));
    pair(0, 3 * kLine, QStringLiteral("Race"), fieldValue(STA::Race, QStringLiteral("@s8")));
    pair(right, 3 * kLine, QStringLiteral("TaxNo"), fieldValue(STA::INCOMETAXNO, QStringLiteral("@s20")));
    pair(0, 4 * kLine, QStringLiteral("Address"), joined(STA::Address1, STA::Address2, 54));
    pair(0, 5 * kLine, QStringLiteral("Town"), fieldValue(STA::TOWN, QStringLiteral("@S25")));
    pair(right, 5 * kLine, QStringLiteral("PCode"), fieldValue(STA::PCODE, QStringLiteral("@s4")));
    pair(0, 6 * kLine, QStringLiteral("TelNo"), fieldValue(STA::TELNO, QStringLiteral("@S15")));
    pair(right, 6 * kLine, QStringLiteral("CellNo"), fieldValue(STA::CELLNO, QStringLiteral("@s10")));
    pair(0, 7 * kLine, QStringLiteral("Allowances"), money(STA::ALLOWANCES));
    pair(right, 7 * kLine, QStringLiteral("Salary"), money(STA::SALARY));
    // A rule under the eight rows (0 to 7); the band height of 8*kLine + 120 leaves space below
    // the rule before the next employee.
    d.line(0, 8 * kLine + 40, l.printableWidth(), 0);
    d.setHeight(8 * kLine + 120);
    l.detail.push_back(std::move(d));
    commonFooter(l);
    return s;
}
}  // namespace

}  // namespace Reports

// None of these listings takes a parameter.
VESPERON_REPORT(PrintAllContacts, Report::NoParam, Report::Fill::None, Reports::PrintAllContacts)
VESPERON_REPORT(PrintActiveTasks, Report::NoParam, Report::Fill::None, Reports::PrintActiveTasks)
VESPERON_REPORT(PrnTaggedTasks, Report::NoParam, Report::Fill::None, Reports::PrnTaggedTasks)
VESPERON_REPORT(PrintActiveStaff, Report::NoParam, Report::Fill::None, Reports::PrintActiveStaff)
