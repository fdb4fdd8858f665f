/*
 * Builds the browse over the RECEIPTS table and adds what belongs to receipts: detail fields, grey
 * rows for cancelled receipts, and the Reprint and Cancel Receipt buttons. Both buttons act on the
 * highlighted record. reprint passes its number to the print procedure with the copy flag.
 * cancelReceipt goes through Giving::cancelReceipt and then refreshes, so the row shows its new
 * state. The CSV layout comes from Giving, so the browse's export matches the year's list.
 */
#include "IssuedReceipts.h"
#include "Giving.h"
#include "core/Clock.h"
#include "core/ErrorManager.h"
#include "core/Messages.h"
#include "reports/GivingReports.h"

namespace {
// Cancelled is held as text; this value decides both a row's colour and whether Cancel Receipt is
// enabled.
const QString kYes = QStringLiteral("Yes");
}

BrowseDefinition IssuedReceipts::definition() {
    BrowseDefinition d;
    d.procedure = QStringLiteral("IssuedReceipts");
    d.title = QStringLiteral("Issued Receipts");
    d.listName = QStringLiteral("Browsing the Receipts file");
    d.table = TableId::RECEIPTS;
    // Each tab pairs a key with the field its locator entry looks up: the receipt number or the
    // parishioner number.
    d.tabs = {{QStringLiteral("By &Number"), {QStringLiteral("In the order of the receipt numbers")}, REC::KEYNUMBER, Cond(), LocatorKind::Entry, REC::NUMBER,
               QStringLiteral("Receipt No:")},
              {QStringLiteral("By &Donor"), {QStringLiteral("Each donor's receipts together")}, REC::KEYDONOR, Cond(), LocatorKind::Entry, REC::Donor,
               QStringLiteral("Parishioner No:")}};
    d.columns = {{REC::NUMBER, QStringLiteral("Receipt No"), QStringLiteral("@n06")},
                 {REC::Issued, QStringLiteral("Issued"), QStringLiteral("@d10")},
                 {REC::Donor, QStringLiteral("Parishioner"), QStringLiteral("@n_7")},
                 {REC::DonorName, QStringLiteral("Donor"), QStringLiteral("@s40")},
                 {REC::Amount, QStringLiteral("Amount"), QStringLiteral("@N_13.2")},
                 {REC::Cancelled, QStringLiteral("Cancelled"), QStringLiteral("@s3")}};
    d.csv = Giving::receiptsCsv();
    return d;
}

IssuedReceipts::IssuedReceipts(QWidget* parent) : BrowseWindow(definition(), parent) {
    resize(760, 520);
    addDetail(QStringLiteral("Gifts from:"), REC::FirstGift, QStringLiteral("@d10"));
    addDetail(QStringLiteral("Gifts to:"), REC::LastGift, QStringLiteral("@d10"));
    addDetail(QStringLiteral("Tax number:"), REC::TaxNumber);
    addDetail(QStringLiteral("Cancelled on:"), REC::CancelledOn, QStringLiteral("@d10b"));
    // Cancelled rows get grey text with a default QColor as the second colour; every other row
    // gets default RowColours.
    setRowColours([](const Record& r) { return r.get(REC::Cancelled) == kYes ? RowColours{QColor(Qt::gray), QColor()} : RowColours{}; });
    // Reprint is enabled only while a record is highlighted.
    auto record = [this] { return hasRecord(); };
    addButton(QStringLiteral("&Reprint"), {QStringLiteral("Print the highlighted receipt again,"), QStringLiteral("marked COPY")}, [this] { reprint(); }, record);
    addButton(QStringLiteral("&Cancel Receipt"), {QStringLiteral("Mark the highlighted receipt cancelled;"), QStringLiteral("it stays listed with its number")},
              [this] { cancelReceipt(); }, [this] { return current() && current()->get(REC::Cancelled) != kYes; });
    addStandardButton(BrowseAction::Export, {QStringLiteral("The receipts as a CSV file")});
    addHelpButton(QStringLiteral("&Help"), {QStringLiteral("Help on this window")}, QStringLiteral("HelpIssuedReceipts"));
    addStandardButton(BrowseAction::Close);
}

void IssuedReceipts::reprint() {
    if (!current()) return;
    Procedures::start(QStringLiteral("PrintDonationReceipts"), {{QStringLiteral("number"), current()->get(REC::NUMBER)}, {Giving::Arg::copy(), true}});
}

void IssuedReceipts::cancelReceipt() {
    if (!current()) return;
    const qint64 n = current()->get(REC::NUMBER);
    if (!Messages::askYesNo(QStringLiteral("Cancel Receipt"),
                            QStringLiteral("Cancel receipt number %1?|It stays in the register, marked cancelled, and its number is not given again.").arg(n),
                            Messages::No))
        return;
    Status st;
    // The program's current connection is used here, unlike issuing, which opens its own.
    Database* db = Database::current(&st);
    if (db) st = Giving::cancelReceipt(*db, n, Clock::today());
    if (!st.ok()) Messages::error(QStringLiteral("Cancel Receipt"), st.message());
    // The refresh runs whatever the outcome, so the list shows the register as stored.
    refresh();
}

VESPERON_PROCEDURE(IssuedReceipts, [](const Procedures::Args&) { Procedures::show(new IssuedReceipts); })
