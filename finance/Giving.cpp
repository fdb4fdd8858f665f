/*
 * Gathers the data behind giving statements and donation receipts and turns them into PDF files.
 * donors() folds the period's non-zero gifts into one total per parishioner, then adds each
 * parishioner's name and e-mail address. issueReceipts() writes one receipt per donor inside a
 * transaction, skipping donors already receipted for an overlapping range. writeStatement() and
 * writeReceipts() run the registered reports through runToPdf(). The covering text for donor mail
 * is read from and saved to the last settings record.
 */
#include "Giving.h"
#include "core/Globals.h"
#include "core/Installation.h"
#include "core/Query.h"
#include "report/PdfOutput.h"
#include "report/ReportProcess.h"
#include "reports/GivingReports.h"
#include "ui/CsvExport.h"
#include <QVariantList>
#include <map>

namespace Giving {

namespace {

const QString kYes = QStringLiteral("Yes");

// Joins the trimmed title, first name and surname with single spaces and skips blank parts; "Mr",
// "", "Smith " gives "Mr Smith".
QString fullName(const Record& p) {
    QStringList parts;
    for (const QString& s : {p.get(PAR::Title), p.get(PAR::FirstName), p.get(PAR::Surname)})
        if (!s.trimmed().isEmpty()) parts << s.trimmed();
    return parts.join(QLatin1Char(' '));
}

Status runToPdf(Database& db, const QString& report, const Procedures::Args& args, const QString& file) {
    const Report::ReportEntry* e = Report::Registry::find(report);
    if (!e) return Status::error(QStringLiteral("The report %1 is not available.").arg(report));
    const Report::ReportDefinition definition = e->make(args);
    Report::PdfOutput pdf(file);
    const Status st = Report::ReportProcess::run(definition, db, pdf);
    // A run that succeeds but prints no page is reported as NotFound, so callers treat an empty
    // file as a failure.
    if (st.ok() && pdf.pages() == 0) return Status::error(QStringLiteral("There is nothing to print for %1.").arg(file), Status::NotFound);
    return st;
}

}  // namespace

// The tax year runs from 1 March to the end of February. 15 Feb 2024 gives 1 Mar 2023 to 29 Feb
// 2024, and 3 Mar 2024 gives 1 Mar 2024 to 28 Feb 2025.
Period taxYear(Date day) {
    const int year = day.month() >= 3 ? day.year() : day.year() - 1;
    return {Date::fromYmd(year, 3, 1), Date::fromYmd(year + 1, 3, 1).addDays(-1)};
}

std::vector<Donor> donors(Database& db, const Period& period, qint64 number, Status* st) {
    std::vector<Donor> out;
    // Zero-amount gifts are excluded; a number of 0 takes every parishioner.
    Cond c = Cond::between(PLE::Date, period.start, period.end) && Cond::ne(PLE::Amount, Money());
    if (number) c = c && Cond::eq(PLE::NUMBER, number);
    bool overflow = false;
    // Grouping compares each row only with the last donor, so it relies on this key order keeping
    // each parishioner's gifts together; first is the first row met and last the latest.
    Status s = Query(db, TableId::PLEDGE).where(c).orderBy(PLE::KEYNUMBERDATE).forEach([&](const Record& g) {
        const qint64 n = g.get(PLE::NUMBER);
        if (out.empty() || out.back().number != n) {
            Donor d;
            d.number = n;
            d.name = g.get(PLE::PARISHIONER).trimmed();
            d.first = g.get(PLE::Date);
            out.push_back(d);
        }
        Donor& d = out.back();
        const std::optional<Money> sum = Money::checkedAdd(d.total, g.get(PLE::Amount));
        // An overflowing total stops the whole scan, because returning false ends forEach; the
        // error is set just below.
        if (!sum) {
            overflow = true;
            return false;
        }
        d.total = *sum;
        ++d.gifts;
        d.last = g.get(PLE::Date);
        return true;
    });
    if (s.ok() && overflow) s = Status::error(QStringLiteral("The gifts of one parishioner add up to more than can be printed."));
    // When the parishioner record is missing, the name from the gift row stays and the e-mail
    // stays empty; any other fetch error stops the loop.
    for (Donor& d : out) {
        if (!s.ok()) break;
        Record p(TableId::PARISHN);
        const Status found = db.fetch(PAR::KEY_NUMBER, {d.number}, p);
        if (found.ok()) {
            d.name = fullName(p);
            d.email = p.get(PAR::EmailAddress).trimmed();
        } else if (found.code() != Status::NotFound) {
            s = found;
        }
    }
    if (st) *st = s;
    // On any error the caller gets no donors rather than a partial list.
    if (!s.ok()) out.clear();
    return out;
}

std::vector<qint64> receiptsOf(Database& db, qint64 donor, const Period& period, Status* st) {
    std::vector<qint64> out;
    // Only uncancelled receipts lying wholly inside the period are listed.
    const Cond c = Cond::eq(REC::Donor, donor) && Cond::ne(REC::Cancelled, kYes) && Cond::ge(REC::RangeStart, period.start) &&
                   Cond::le(REC::RangeEnd, period.end);
    const Status s = Query(db, TableId::RECEIPTS).where(c).orderBy(REC::KEYDONOR).forEach([&](const Record& r) {
        out.push_back(r.get(REC::NUMBER));
        return true;
    });
    if (st) *st = s;
    return out;
}

Status issueReceipts(Database& db, const Period& period, qint64 number, Date issued, Issued* out) {
    Status st;
    const std::vector<Donor> all = donors(db, period, number, &st);
    if (!st.ok()) return st;
    // Everything below runs in one transaction; each early return leaves it uncommitted.
    Transaction tx(db);
    if (!tx.status().ok()) return tx.status();
    Issued made;
    for (const Donor& d : all) {
        // Donors whose total is zero or negative get no receipt.
        if (d.total <= Money()) continue;
        // Read inside the write transaction, so that another workstation's receipts of the same
        // gifts, issued a moment before, are seen.
        const Cond overlapping = Cond::eq(REC::Donor, d.number) && Cond::ne(REC::Cancelled, kYes) && Cond::le(REC::RangeStart, period.end) &&
                                 Cond::ge(REC::RangeEnd, period.start);
        // This tests overlap, not containment. A receipt for 1 Jan–31 Mar blocks a new one for 1
        // Mar–31 May, while receiptsOf() lists only receipts inside the period.
        const qint64 held = Query(db, TableId::RECEIPTS).where(overlapping).count(&st);
        if (!st.ok()) return st;
        if (held > 0) {
            made.alreadyReceipted.push_back(d.number);
            continue;
        }
        Record r(TableId::RECEIPTS);
        r.set(REC::Issued, issued);
        r.set(REC::Donor, d.number);
        r.set(REC::DonorName, d.name);
        Record p(TableId::PARISHN);
        const Status found = db.fetch(PAR::KEY_NUMBER, {d.number}, p);
        // A missing parishioner still gets a receipt, with the name but no address; other fetch
        // errors abort the whole run.
        if (!found.ok() && found.code() != Status::NotFound) return found;
        if (found.ok()) {
            r.set(REC::Address1, p.get(PAR::HomeAddress1));
            r.set(REC::Address2, p.get(PAR::HomeAddress2));
            r.set(REC::Town, p.get(PAR::Town));
            r.set(REC::PCode, p.get(PAR::PCode));
            // An ID number of 0 leaves the tax number empty.
            if (const qint64 id = p.get(PAR::IDNumber)) r.set(REC::TaxNumber, QString::number(id));
        }
        r.set(REC::RangeStart, period.start);
        r.set(REC::RangeEnd, period.end);
        r.set(REC::FirstGift, d.first);
        r.set(REC::LastGift, d.last);
        r.set(REC::Gifts, d.gifts);
        r.set(REC::Amount, d.total);
        if (!(st = db.insert(r)).ok()) return st;
        made.receipts.push_back(r.get(REC::NUMBER));
    }
    // out is filled only after a successful commit, so a failed run leaves the caller's Issued as
    // it was.
    if (!(st = tx.commit()).ok()) return st;
    if (out) *out = std::move(made);
    return st;
}

Status cancelReceipt(Database& db, qint64 receipt, Date today) {
    Record r(TableId::RECEIPTS);
    Status st = db.fetch(REC::KEYNUMBER, {receipt}, r);
    if (st.code() == Status::NotFound) return Status::error(QStringLiteral("There is no receipt number %1.").arg(receipt), Status::NotFound);
    if (!st.ok()) return st;
    if (r.get(REC::Cancelled) == kYes) return Status::error(QStringLiteral("Receipt number %1 is cancelled already.").arg(receipt), Status::Invalid);
    r.set(REC::Cancelled, kYes);
    r.set(REC::CancelledOn, today);
    return db.update(r);
}

namespace {
// The parish's settings record: the last one, as log-in reads them.
Record settings(Database& db, Status* st) {
    Record out(TableId::DEFAULTS);
    *st = Query(db, TableId::DEFAULTS).orderBy(DEF::NUMBER).forEach([&](const Record& r) {
        out = r;
        return true;
    });
    return out;
}
}  // namespace

QString coveringText(Database& db, Status* st) {
    const QString text = settings(db, st).get(DEF::DONORMAILTEXT).trimmed();
    // A blank or unreadable text falls back to the installation's default; st tells the caller
    // whether the read failed.
    return text.isEmpty() ? Installation::donorMailText() : text;
}

Status setCoveringText(Database& db, const QString& text) {
    Status st;
    Record r = settings(db, &st);
    if (!st.ok()) return st;
    // A row id of 0 means no settings row was found, so there is nothing to update.
    if (r.rowId() == 0) return Status::error(QStringLiteral("The setup has no record yet; complete the setup first."), Status::NotFound);
    r.set(DEF::DONORMAILTEXT, text);
    return db.update(r);
}

// The number is zero-padded to six digits; donor 42 gives Statement-000042.pdf.
QString statementFileName(qint64 donor) { return QStringLiteral("Statement-%1.pdf").arg(donor, 6, 10, QLatin1Char('0')); }

QString receiptFileName(qint64 receipt) { return QStringLiteral("Receipt-%1.pdf").arg(receipt, 6, 10, QLatin1Char('0')); }

Status writeStatement(Database& db, const Period& period, qint64 donor, const QString& file) {
    // The report takes its range from the globals, so this overwrites the current StartDate and
    // EndDate for everything that reads them later.
    GLO.StartDate = period.start;
    GLO.EndDate = period.end;
    return runToPdf(db, QStringLiteral("PrintGivingStatements"), {{Report::Arg::number(), donor}}, file);
}

Status writeReceipts(Database& db, const std::vector<qint64>& receipts, bool copy, const QString& file) {
    // An empty list is refused before the report runs.
    if (receipts.empty()) return Status::error(QStringLiteral("No receipt was chosen."), Status::NotFound);
    QVariantList numbers;
    for (qint64 n : receipts) numbers << n;
    return runToPdf(db, QStringLiteral("PrintDonationReceipts"), {{Giving::Arg::numbers(), numbers}, {Giving::Arg::copy(), copy}}, file);
}

CsvLayout receiptsCsv() {
    CsvLayout layout;
    layout.defaultFileName = QStringLiteral("\\Receipts.CSV");
    layout.fields = {REC::NUMBER, REC::Issued, REC::Donor, REC::DonorName, REC::TaxNumber, REC::Address1, REC::Address2, REC::Town,
                     REC::PCode, REC::FirstGift, REC::LastGift, REC::Amount, REC::Cancelled};
    layout.headers = {QStringLiteral("Receipt Number"), QStringLiteral("Date Issued"), QStringLiteral("Donor Number"), QStringLiteral("Donor Name"),
                      QStringLiteral("Identity or Tax Number"), QStringLiteral("Address 1"), QStringLiteral("Address 2"), QStringLiteral("Town"),
                      QStringLiteral("Postal Code"), QStringLiteral("First Donation"), QStringLiteral("Last Donation"), QStringLiteral("Amount"),
                      QStringLiteral("Cancelled")};
    return layout;
}

Status exportReceipts(int year, const QString& file, qint64* written) {
    // Passing 1 February picks the tax year ending in that year: 2024 exports receipts whose last
    // gift lies between 1 Mar 2023 and 29 Feb 2024.
    const Period p = taxYear(Date::fromYmd(year, 2, 1));
    BrowseView view;
    view.table = TableId::RECEIPTS;
    view.key = REC::KEYNUMBER;
    view.filter = Cond::between(REC::LastGift, p.start, p.end);
    const CsvLayout layout = receiptsCsv();
    CsvExport csv(view, layout);
    Status st = csv.start(file);
    bool finished = false;
    while (st.ok() && !finished) st = csv.writeBatch(500, &finished);
    if (st.ok()) st = csv.finish();
    // written is set even on failure and then gives the rows written so far.
    if (written) *written = csv.written();
    return st;
}

}  // namespace Giving
