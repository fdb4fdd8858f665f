#pragma once
#include "core/Database.h"
#include "core/Date.h"
#include "core/Money.h"
#include "ui/BrowseDefinition.h"
#include <vector>

// What the parish gives back to its donors: who gave in a period, the receipts issued for tax
// purposes (numbered once, across workstations, never again), and the statements and receipts as
// PDF files. Windows and the command line both work through here.
namespace Giving {

struct Period {
    Date start, end;
};
// The tax year that holds the day: 1 March to the end of February.
Period taxYear(Date day);

struct Donor {
    qint64 number = 0;       // the parishioner's
    QString name;            // "Title FirstName Surname", or the name the gifts were booked under
    QString email;
    Money total;
    qint64 gifts = 0;
    Date first, last;        // the first and the last gift in the period
};
// Everyone with a gift in the period (only the parishioner given, when number is not 0), in
// number order. A parishioner without a gift in it is not listed.
std::vector<Donor> donors(Database& db, const Period& period, qint64 number, Status* st);

struct Issued {
    std::vector<qint64> receipts;          // the numbers given, in order
    std::vector<qint64> alreadyReceipted;  // donors whose gifts of the period have a receipt already
};
// A receipt for each donor of the period whose gifts come to more than nothing, numbered in one
// transaction under the numbering lock. A donor who holds a receipt (not cancelled) for a period
// that overlaps this one gets none: a gift is receipted once.
Status issueReceipts(Database& db, const Period& period, qint64 number, Date issued, Issued* out);
// Marks a receipt cancelled; it keeps its number and stays in the register.
Status cancelReceipt(Database& db, qint64 receipt, Date today);
// The receipts (not cancelled) of a donor whose period lies within the one given.
std::vector<qint64> receiptsOf(Database& db, qint64 donor, const Period& period, Status* st);

// The covering text of the mail to donors: the setup's, or the program's own while it has none.
QString coveringText(Database& db, Status* st);
// The setup's text from now on.
Status setCoveringText(Database& db, const QString& text);

// "Statement-000042.pdf", "Receipt-000123.pdf".
QString statementFileName(qint64 donor);
QString receiptFileName(qint64 receipt);
// The statement of one donor for the period, or receipts by number, as a PDF file.
Status writeStatement(Database& db, const Period& period, qint64 donor, const QString& file);
Status writeReceipts(Database& db, const std::vector<qint64>& receipts, bool copy, const QString& file);

// The register's columns as a CSV file has them: the browse's export and the year's list.
CsvLayout receiptsCsv();
// The receipts whose last gift falls in the tax year ending in February of year, as CSV, read
// through the calling thread's connection (as every CSV export).
Status exportReceipts(int year, const QString& file, qint64* written);

}  // namespace Giving
