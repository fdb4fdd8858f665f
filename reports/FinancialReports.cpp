// The books' printouts: the four day books by date range, the general ledger and the trial
// balance with its check against the bank.
#include "ReportParts.h"
#include "TrialBalanceCheck.h"
#include "core/Picture.h"

namespace Reports {

namespace {

// A sum of amounts kept in cents, through a money picture.
ValueFn money(int totalId, const QString& picture) {
    // The picture is built once and copied into the function. Each call turns the total's cents
    // into Money, formats it and trims surrounding spaces.
    const Picture p(picture);
    return [p, totalId](const ReportContext& c) { return p.formatMoney(Money::fromCents(c.total(totalId))).trimmed(); };
}

// A day book between the two dates of GLO, both included, with the grand total of its amount
// under a short rule once the last row has printed.
ReportDefinition dayBook(const QString& name, TableId table, const KeyRef& key, const DateField& date, const MoneyField& amount,
                         const QString& title, int rangeWidth, const std::vector<Column>& columns, int amountX, const QString& totalLabel) {
    // The filter takes the two GLO dates when the definition is built. Open reads the same globals
    // to word the title and passes it through fit with the caller's width (58 for cheques, 70 or
    // 65 for the others).
    ReportDefinition s = reportOn(name, table, key, Cond::between(date, GLO.StartDate, GLO.EndDate), QStringLiteral("Generating report......"));
    s.open = [rangeWidth](Database&, ReportContext::Run& run) {
        run.strings[kTitle] = fit(rangeLine(QStringLiteral("For the date range : "), GLO.StartDate, GLO.EndDate), rangeWidth);
        return Status();
    };
    Layout& l = s.layout;
    listing(l, title, 1, columns);
    // A Sum that is never reset, so it adds every row's amount in cents across the whole run.
    // addTotal returns the id that money() later reads back through c.total.
    const int total = l.addTotal(Total{Total::Kind::Sum, Total::Reset::Never, 0, [amount](const ReportContext& c) {
                                           return c.rec(amount.table).get(amount).cents();
                                       }});
    Group g;
    g.key = fixed(QString());   // never changes: the footer closes the run
    g.footer.setHeight(3 * kLine);
    // Everything in the footer is placed relative to the amount column's x. For cheques (amountX
    // 4300) both rules run from 3900 to 5300, the value box from 3700 ends with them, and the
    // label starts at 3400.
    g.footer.line(amountX - 400, 30, 1400, 0);
    g.footer.font(arial(8, true));
    // qMax keeps the label from starting left of 0 when the amount column lies within 900 of the
    // margin. For income (amountX 1000) the label starts at 100.
    g.footer.text(qMax(0, amountX - 900), 80, 500, totalLabel);
    // Room for the largest total there is (21 characters, "-92233720368547758.08") on paper and on
    // the text grid, so that no total is ever cut short of its cents.
    g.footer.value(amountX - 600, 80, 1600, money(total, QStringLiteral("@N_14.2")), Align::Right);
    // A second rule under the total, placed one line plus 20 below the value's top at 80.
    g.footer.line(amountX - 400, 80 + kLine + 20, 1400, 0);
    l.groups.push_back(std::move(g));
    return s;
}

// The amountX passed last equals the Amount column's x (4300), so the footer total lines up under
// that column; each day book below does the same.
ReportDefinition PrintChequesByDateRange(const Procedures::Args&) {
    return dayBook(QStringLiteral("PrintChequesByDateRange"), TableId::CHEQUES, CHE::KEYDATE, CHE::Date, CHE::Amount, QStringLiteral("CHEQUES ISSUED"), 58,
                   {
                       col(QStringLiteral("Date"), CHE::Date, QStringLiteral("@D10"), 0, 900),
                       col(QStringLiteral("Cheque Number"), CHE::ChequeNumber, QStringLiteral("@s10"), 1000, 1000),
                       col(QStringLiteral("Issued To"), CHE::IssuedTo, QStringLiteral("@S30"), 2100, 2200),
                       num(QStringLiteral("Amount"), CHE::Amount, QStringLiteral("@N_12.2"), 4300, 1000),
                       col(QStringLiteral("Reason"), CHE::Reason, QStringLiteral("@S30"), 5500, 2400),
                   },
                   4300, QStringLiteral("Total:"));
}

ReportDefinition PrintExpensesByDateRange(const Procedures::Args&) {
    return dayBook(QStringLiteral("PrintExpensesByDateRange"), TableId::EXPENCES, EXS::KEYDATE, EXS::Date, EXS::Amount, QStringLiteral("EXPENSES"), 70,
                   {
                       col(QStringLiteral("Date"), EXS::Date, QStringLiteral("@D10"), 0, 900),
                       col(QStringLiteral("Mode"), EXS::Mode, QStringLiteral("@S10"), 1000, 900),
                       num(QStringLiteral("Amount"), EXS::Amount, QStringLiteral("@N_12.2"), 2000, 1000),
                       col(QStringLiteral("Reason"), EXS::Reason, QStringLiteral("@S30"), 3200, 2600),
                   },
                   2000, QStringLiteral("Total"));
}

ReportDefinition PrintIncomeByDateRange(const Procedures::Args&) {
    return dayBook(QStringLiteral("PrintIncomeByDateRange"), TableId::INCOME, INK::KEYDATE, INK::Date, INK::Amount, QStringLiteral("INCOME"), 70,
                   {
                       col(QStringLiteral("Date"), INK::Date, QStringLiteral("@D10"), 0, 900),
                       num(QStringLiteral("Amount"), INK::Amount, QStringLiteral("@N_12.2"), 1000, 1000),
                       col(QStringLiteral("Description"), INK::ReceivedFrom, QStringLiteral("@S30"), 2200, 2600),
                   },
                   1000, QStringLiteral("Total"));
}

ReportDefinition PrintBankingByDateRange(const Procedures::Args&) {
    return dayBook(QStringLiteral("PrintBankingByDateRange"), TableId::BANKING, BAN::KEYDATE, BAN::Date, BAN::Amount, QStringLiteral("BANKING OF MONEY"), 65,
                   {
                       col(QStringLiteral("Date"), BAN::Date, QStringLiteral("@D10"), 0, 900),
                       num(QStringLiteral("Amount"), BAN::Amount, QStringLiteral("@N_12.2"), 1000, 1000),
                       col(QStringLiteral("Description"), BAN::Description, QStringLiteral("@S20"), 2200, 1800),
                   },
                   1000, QStringLiteral("Total"));
}

// Reads one money field of the current record as cents, for the Sum totals below.
std::function<qint64(const ReportContext&)> cents(const MoneyField& f) {
    return [f](const ReportContext& c) { return c.rec(f.table).get(f).cents(); };
}

// The ledger lines of one run, grouped per account with the account's totals, and the totals
// of each page in its footer.
ReportDefinition PrintGLReport(const Procedures::Args& a) {
    ReportDefinition s = reportOn(QStringLiteral("PrintGLReport"), TableId::GLEDGER, GLE::KEY_GLCODE, Cond(), QStringLiteral("Generating Report ......"));
    s.runId = a.value(Arg::run()).toLongLong();
    s.askTarget = false;
    // Both GLO dates go through the @D10 picture, and the whole title goes through fit with 120.
    s.open = [](Database&, ReportContext::Run& run) {
        const Picture d10(QStringLiteral("@D10"));
        run.strings[kTitle] =
            fit(QStringLiteral("GENERAL LEDGER FOR THE DATE RANGE ") + d10.formatDate(GLO.StartDate) + QStringLiteral(" TO ") + d10.formatDate(GLO.EndDate), 120);
        return Status();
    };
    Layout& l = s.layout;
    // One column list feeds both the page heading (commonHeader) and the detail band below, so
    // headings and values share x and widths.
    const std::vector<Column> columns = {
        col(QStringLiteral("Date"), GLE::DATE, QStringLiteral("@D10"), 0, 900),
        col(QStringLiteral("Rec From"), GLE::RECFROM, QStringLiteral("@s30"), 1000, 2200),
        num(QStringLiteral("Income Amount"), GLE::INCOMEAMOUNT, QStringLiteral("@n-14.2b"), 3250, 1100),
        col(QStringLiteral("Paid To"), GLE::PAIDTO, QStringLiteral("@s30"), 4500, 2200),
        num(QStringLiteral("Expense Amount"), GLE::EXPENSEAMOUNT, QStringLiteral("@n-14.2b"), 6750, 1200),
    };
    commonHeader(l, str(kTitle), 0, columns);
    // Four sums over the same two fields. The Group pair restarts at each account and feeds the
    // group footer; the Page pair restarts at each page and feeds the page footer.
    const int incomeGroup = l.addTotal(Total{Total::Kind::Sum, Total::Reset::Group, 0, cents(GLE::INCOMEAMOUNT)});
    const int expenseGroup = l.addTotal(Total{Total::Kind::Sum, Total::Reset::Group, 0, cents(GLE::EXPENSEAMOUNT)});
    const int incomePage = l.addTotal(Total{Total::Kind::Sum, Total::Reset::Page, 0, cents(GLE::INCOMEAMOUNT)});
    const int expensePage = l.addTotal(Total{Total::Kind::Sum, Total::Reset::Page, 0, cents(GLE::EXPENSEAMOUNT)});

    Group g;
    // Codes that differ only in case are one account, as the ledger's key orders them.
    g.key = [](const ReportContext& c) { return c.rec(TableId::GLEDGER).get(GLE::GLCODE).toUpper(); };
    g.header.setHeight(kLine + 80);
    g.header.font(arial(8, true));
    // The header prints the code and description from the first ledger line of each account group.
    g.header.field(0, 40, 900, GLE::GLCODE, QStringLiteral("@s7"));
    g.header.field(1000, 40, 3000, GLE::GLDESCRIPTION, QStringLiteral("@s30"));
    g.footer.setHeight(kLine + 120);
    g.footer.line(3250, 20, 4700, 0);
    g.footer.font(arial(8, true));
    g.footer.text(1000, 60, 1000, QStringLiteral("Totals:"));
    g.footer.value(3250, 60, 1100, money(incomeGroup, QStringLiteral("@n-14.2b")), Align::Right);
    g.footer.value(6750, 60, 1200, money(expenseGroup, QStringLiteral("@n-14.2b")), Align::Right);
    l.groups.push_back(std::move(g));

    Band d(kLine);
    d.font(arial(8));
    // Each detail value takes the column's own value function, x, width and alignment.
    for (const Column& c : columns) d.value(c.x, 0, c.w, c.value, c.align);
    l.detail.push_back(std::move(d));

    // The page totals are added to the band after commonFooter, one line below 60, and the height
    // is raised to 260 + kLine to hold them.
    commonFooter(l, false);
    l.pageFooter.setHeight(260 + kLine);
    l.pageFooter.font(arial(8, true));
    l.pageFooter.text(1000, 60 + kLine, 1500, QStringLiteral("Page Totals:"));
    l.pageFooter.value(3250, 60 + kLine, 1100, money(incomePage, QStringLiteral("@n-14.2")), Align::Right);
    l.pageFooter.value(6750, 60 + kLine, 1200, money(expensePage, QStringLiteral("@n-14.2")), Align::Right);
    return s;
}

// The trial balance of one run with the bank balances its window was given (in cents), and
// the check whether they agree, shown before the preview.
ReportDefinition PrintTrialBalancexx(const Procedures::Args& a) {
    // No condition is given; s.runId picks the run from the arguments, as in the ledger.
    ReportDefinition s = reportOn(QStringLiteral("PrintTrialBalancexx"), TableId::TBTPS, TBT::KEYGLCODE, Cond(), QStringLiteral("Generating Report ......"));
    s.runId = a.value(Arg::run()).toLongLong();
    // Both balances arrive as cents and are turned into Money once; the lambdas below capture
    // these copies.
    const Money opening = Money::fromCents(a.value(Arg::opening()).toLongLong());
    const Money closing = Money::fromCents(a.value(Arg::closing()).toLongLong());
    s.open = [](Database&, ReportContext::Run& run) {
        const Picture d10(QStringLiteral("@D10"));
        // Unlike the ledger's title, this one is not passed through fit.
        run.strings[kTitle] =
            QStringLiteral("TRIAL BALANCE FOR THE PERIOD ") + d10.formatDate(GLO.StartDate) + QStringLiteral(" TO ") + d10.formatDate(GLO.EndDate);
        return Status();
    };
    Layout& l = s.layout;
    const std::vector<Column> columns = {
        col(QString(), TBT::GLCode, QStringLiteral("@s7"), 0, 800),
        col(QString(), TBT::GLCodeAndDescription, QStringLiteral("@S45"), 900, 3600),
        num(QStringLiteral("Debit"), TBT::Debit, QStringLiteral("@N_12.2b"), 4700, 1300),
        num(QStringLiteral("Credit"), TBT::Credit, QStringLiteral("@N_12.2b"), 6200, 1300),
    };
    listing(l, str(kTitle), 0, columns);
    // Never reset, so both sums span the whole run; the summary rows and beforePreview read their
    // final values.
    const int debits = l.addTotal(Total{Total::Kind::Sum, Total::Reset::Never, 0, cents(TBT::Debit)});
    const int credits = l.addTotal(Total{Total::Kind::Sum, Total::Reset::Never, 0, cents(TBT::Credit)});

    // An amount the check could not work out without wrapping says so instead of a number.
    auto amount = [](std::function<std::optional<Money>(const ReportContext&)> v) {
        return [v](const ReportContext& c) {
            const std::optional<Money> m = v(c);
            // A missing amount prints "(too large)" in place of a number; every other amount goes
            // through @n-14.2 and is trimmed.
            return m ? Picture(QStringLiteral("@n-14.2")).formatMoney(*m).trimmed() : QStringLiteral("(too large)");
        };
    };
    // Wraps a total id as a function of the context that gives its Money, which converts to the
    // optional that amount expects.
    auto total = [](int id) { return [id](const ReportContext& c) { return Money::fromCents(c.total(id)); }; };
    // The credits total is passed before the debits total, the same order beforePreview uses. The
    // summary rows below list credits as income and debits as expenses.
    auto check = [opening, closing, debits, credits](const ReportContext& c) {
        return TrialBalanceCheck{opening, closing, Money::fromCents(c.total(credits)), Money::fromCents(c.total(debits))};
    };

    Group g;
    g.key = fixed(QString());   // never changes: the summary closes the run
    Band& f = g.footer;
    f.font(arial(8, true));
    f.line(4700, 20, 2800, 0);
    f.text(900, 60, 1500, QStringLiteral("Totals:"));
    f.value(4700, 60, 1300, money(debits, QStringLiteral("@N_12.2")), Align::Right);
    f.value(6200, 60, 1300, money(credits, QStringLiteral("@N_12.2")), Align::Right);
    // y runs down the footer: totals at 60, SUMMARY two lines lower, then one line plus 40 to the
    // first row.
    int y = 60 + 2 * kLine;
    f.text(900, y, 2000, QStringLiteral("SUMMARY"));
    y += kLine + 40;
    f.font(arial(8));
    // Captures y by reference and moves it down one line per call, so rows print in the order the
    // calls are made.
    auto row = [&](const QString& label, ValueFn v) {
        f.text(900, y, 2500, label);
        f.value(3500, y, 1300, std::move(v), Align::Right);
        y += kLine;
    };
    row(QStringLiteral("Opening Bank Balance:"), amount([opening](const ReportContext&) { return opening; }));
    row(QStringLiteral("Plus Income:"), amount(total(credits)));
    row(QStringLiteral("Minus Expenses:"), amount(total(debits)));
    row(QStringLiteral("Movement:"), amount([check](const ReportContext& c) { return check(c).movement(); }));
    row(QStringLiteral("Closing Bank Balance:"), amount([closing](const ReportContext&) { return closing; }));
    // A 40 gap separates the bank rows from the three check rows.
    y += 40;
    row(QStringLiteral("Closing balance should be:"), amount([check](const ReportContext& c) { return check(c).closingShouldBe(); }));
    row(QStringLiteral("Total debits:"), amount(total(debits)));
    row(QStringLiteral("Total credits:"), amount(total(credits)));
    // The height follows y. With eight rows, y ends at 140 + 11 × kLine, so the footer is 200 + 11
    // × kLine high.
    f.setHeight(y + 60);
    l.groups.push_back(std::move(g));

    // Rebuilds the same check from run.totals, indexed by the ids addTotal returned, so the window
    // shown uses the totals the footer prints.
    s.beforePreview = [opening, closing, debits, credits](const ReportContext::Run& run) {
        TrialBalanceCheck{opening, closing, Money::fromCents(run.totals[size_t(credits)]), Money::fromCents(run.totals[size_t(debits)])}.show();
    };
    return s;
}

}  // namespace

}  // namespace Reports

VESPERON_REPORT(PrintChequesByDateRange, Report::DateRange, Report::Fill::None, Reports::PrintChequesByDateRange)
VESPERON_REPORT(PrintExpensesByDateRange, Report::DateRange, Report::Fill::None, Reports::PrintExpensesByDateRange)
VESPERON_REPORT(PrintIncomeByDateRange, Report::DateRange, Report::Fill::None, Reports::PrintIncomeByDateRange)
VESPERON_REPORT(PrintBankingByDateRange, Report::DateRange, Report::Fill::None, Reports::PrintBankingByDateRange)
VESPERON_REPORT(PrintGLReport, Report::DateRange, Report::Fill::GeneralLedger, Reports::PrintGLReport)
// Started by the trial-balance window over its own run; on the command line, trial-balance.
VESPERON_REPORT(PrintTrialBalancexx, Report::NoParam, Report::Fill::None, Reports::PrintTrialBalancexx)
