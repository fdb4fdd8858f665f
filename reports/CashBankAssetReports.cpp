// The printouts of the smaller books: petty cash and bank statement lines for a date range,
// and the two asset registers.
#include "core/Picture.h"
#include "ReportParts.h"

namespace Reports {

namespace {

// "... FOR THE DATE RANGE 2026/01/01 TO 2026/01/31", from the range the date window set.
std::function<Status(Database&, ReportContext::Run&)> rangeTitle(const QString& lead) {
    // Captures lead by copy and reads GLO.StartDate and GLO.EndDate only when the report opens, so
    // the title shows the range in force at that moment.
    return [lead](Database&, ReportContext::Run& run) {
        const Picture d10(QStringLiteral("@D10"));
        run.strings[kTitle] = lead + d10.formatDate(GLO.StartDate) + QStringLiteral(" TO ") + d10.formatDate(GLO.EndDate);
        return Status();
    };
}

// A money total shown with its two places; totals are kept in cents.
ValueFn moneyTotal(int total, const QString& picture) {
    const Picture p(picture);
    // trimmed drops the picture's padding, so the band's own alignment decides where the figure
    // sits.
    return [p, total](const ReportContext& c) { return p.formatNumber(c.total(total), 2).trimmed(); };
}

// Registers a running sum that is never reset and adds each record's amount in whole cents, so the
// total is kept as an integer; the returned index is what moneyTotal reads.
int sumOf(Layout& l, TableId table, const MoneyField& f) {
    return l.addTotal(Total{Total::Kind::Sum, Total::Reset::Never, 0, [table, f](const ReportContext& c) { return c.rec(table).get(f).cents(); }});
}

// A "Totals" line after the last record: a group whose key never changes prints its footer
// once, at the end of the run.
Band& closingBand(Layout& l) {
    Group g;
    g.key = fixed(QString());
    g.footer.setHeight(2 * kLine + 60);
    l.groups.push_back(std::move(g));
    // The caller draws the totals line into this footer.
    return l.groups.back().footer;
}

// A book of amounts in and out for a date range: its columns, then the totals of the two
// amount columns under them.
ReportDefinition dateRangeBook(const QString& name, TableId table, const KeyRef& key, const Cond& filter, const QString& titleLead,
                               const std::vector<Column>& columns, const std::vector<std::pair<MoneyField, const Column*>>& summed) {
    // Each summed pair names a money field and the column its total prints under; the column
    // pointers are read only during this call, for their x and width.
    ReportDefinition s = reportOn(name, table, key, filter, QStringLiteral("Generating report......"));
    s.open = rangeTitle(titleLead);
    Layout& l = s.layout;
    listing(l, str(kTitle), 0, columns);
    Band& f = closingBand(l);
    // The footer is 2*kLine+60 high: a rule at 20 across the printable width, then the Totals
    // label and the sums at 60.
    f.line(0, 20, l.printableWidth(), 0);
    f.font(arial(8, true));
    f.text(0, 60, 900, QStringLiteral("Totals"));
    for (const auto& [field, column] : summed) f.value(column->x, 60, column->w, moneyTotal(sumOf(l, table, field), QStringLiteral("@N_12.2")), Align::Right);
    return s;
}

ReportDefinition PrintPettyCash(const Procedures::Args&) {
    const std::vector<Column> columns = {
        col(QStringLiteral("Date"), PET::Date, QStringLiteral("@D10"), 0, 1000),
        num(QStringLiteral("Top Up"), PET::TOPUPAMOUNT, QStringLiteral("@N_12.2b"), 1100, 1100),
        num(QStringLiteral("Expense"), PET::EXPENSEAMOUNT, QStringLiteral("@N_12.2b"), 2300, 1100),
        col(QStringLiteral("Income/Expense Description"), PET::EXPENSEDESCRIPTION, QStringLiteral("@S25"), 3600, 2500),
    };
    // Columns 1 and 2 are the top-up and expense amounts, so their totals line up under them.
    return dateRangeBook(QStringLiteral("PrintPettyCash"), TableId::PETTYCAS, PET::KEYDATE, Cond::between(PET::Date, GLO.StartDate, GLO.EndDate),
                         QStringLiteral("PETTY CASH RECCORDS FOR THE DATE RANGE "), columns,
                         {{PET::TOPUPAMOUNT, &columns[1]}, {PET::EXPENSEAMOUNT, &columns[2]}});
}

ReportDefinition BankTransactionsPrintout(const Procedures::Args& a) {
    // The bank number from the arguments limits the lines to that bank's LinkNumber, on top of the
    // date range.
    const qint64 bank = a.value(Arg::bank()).toLongLong();
    const std::vector<Column> columns = {
        col(QStringLiteral("Date"), BANT::Date, QStringLiteral("@D10"), 0, 1000),
        num(QStringLiteral("Credit Amount"), BANT::CREDITAMOUNT, QStringLiteral("@N_12.2b"), 1050, 1100),
        col(QStringLiteral("Credit Description"), BANT::CREDITDESCRIPTION, QStringLiteral("@S20"), 2250, 1800),
        num(QStringLiteral("Debit Amount"), BANT::DEBITAMOUNT, QStringLiteral("@N_12.2b"), 4100, 1100),
        col(QStringLiteral("Debit Description"), BANT::DEBITDESCRIPTION, QStringLiteral("@S20"), 5300, 1800),
    };
    // Credit and debit totals print under columns 1 and 3.
    return dateRangeBook(QStringLiteral("BankTransactionsPrintout"), TableId::BANKTRAN, BANT::KEY_DATE,
                         Cond::between(BANT::Date, GLO.StartDate, GLO.EndDate) && Cond::eq(BANT::LinkNumber, bank),
                         QStringLiteral("BANK TRANSACTIONS FOR THE DATE RANGE "), columns,
                         {{BANT::CREDITAMOUNT, &columns[1]}, {BANT::DEBITAMOUNT, &columns[3]}});
}

// The two registers differ only in their title and the Tag value they match; rows come in
// purchase-date order.
ReportDefinition assetRegister(const QString& name, const QString& title, const QString& tag) {
    ReportDefinition s = reportOn(name, TableId::ASSETREG, ASS::KEYDATEPURCHASED, Cond::eq(ASS::Tag, tag), QStringLiteral("Generating Report ......"));
    Layout& l = s.layout;
    const std::vector<Column> columns = {
        col(QStringLiteral("Date Purchased"), ASS::DATEPURCHASED, QStringLiteral("@D10"), 0, 950),
        col(QStringLiteral("Supplier"), ASS::SUPPLIER, QStringLiteral("@S30"), 1000, 1700),
        col(QStringLiteral("Invoice Number"), ASS::INVOICENUMBER, QStringLiteral("@S20"), 2750, 1050),
        col(QStringLiteral("Description"), ASS::DESCRIPTION, QStringLiteral("@S35"), 3850, 1900),
        num(QStringLiteral("Pur Price"), ASS::PURPRICE, QStringLiteral("@N_12.2"), 5800, 850),
        col(QStringLiteral("Serial Number"), ASS::SERIALNUMBER, QStringLiteral("@S25"), 6700, 1300),
    };
    commonHeader(l, title, 0, columns);
    // One detail band per asset: the columns on its first line, then the memo from the second line
    // on.
    Band d(kLine + 80);
    d.font(arial(8));
    for (const Column& c : columns) d.value(c.x, 0, c.w, c.value, c.align);
    // The memo wraps under the item across the page; the row grows to hold it.
    d.block(1000, kLine, l.printableWidth() - 1000, fieldValue(ASS::ASSETMEMO, QString()));
    l.detail.push_back(std::move(d));
    // A band 40 high, with a rule at 20, separates each asset from the next.
    Band rule(40);
    rule.line(0, 20, l.printableWidth(), 0);
    l.detail.push_back(std::move(rule));
    // The page number only.
    Band& f = l.pageFooter;
    f.setHeight(200);
    f.font(arial(8));
    const int w = l.printableWidth();
    f.text(w - 900, 40, 400, QStringLiteral("Page"));
    const Picture n3(QStringLiteral("@n3"));
    // The page number in its @n3 picture, trimmed, fills the last 500 of the width, after the
    // "Page" label at w-900.
    f.value(w - 500, 40, 500, [n3](const ReportContext& c) { return n3.formatInt(c.page()).trimmed(); });
    return s;
}

ReportDefinition PrintAssetManager(const Procedures::Args&) {
    return assetRegister(QStringLiteral("PrintAssetManager"), QStringLiteral("ASSET REGISTER"), QString());
}

ReportDefinition PrintInactiveAssetRegister(const Procedures::Args&) {
    return assetRegister(QStringLiteral("PrintInactiveAssetRegister"), QStringLiteral("INACTIVE ASSET REGISTER"), QStringLiteral(">"));
}

}  // namespace

}  // namespace Reports

// All four read their tables directly with Fill::None; petty cash asks for a date range, the bank
// printout for a range and a bank, and the registers for nothing.
VESPERON_REPORT(PrintPettyCash, Report::DateRange, Report::Fill::None, Reports::PrintPettyCash)
VESPERON_REPORT(BankTransactionsPrintout, Report::DateRange | Report::Bank, Report::Fill::None, Reports::BankTransactionsPrintout)
VESPERON_REPORT(PrintAssetManager, Report::NoParam, Report::Fill::None, Reports::PrintAssetManager)
VESPERON_REPORT(PrintInactiveAssetRegister, Report::NoParam, Report::Fill::None, Reports::PrintInactiveAssetRegister)
