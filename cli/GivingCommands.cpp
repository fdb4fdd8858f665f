/*
 * Implements the statements and receipts commands, which share readRun to parse the period and to
 * choose between --pdf and --mail. statements either writes one PDF per donor into the folder or
 * hands the period to mailAll. receipts dispatches on its second word to issue, list or cancel,
 * and issue either writes the new receipts as PDFs or mails only them. mailAll copies the parish
 * settings into the globals, builds and prepares a DonorMailing, sends each letter and prints a
 * tally. Every path exits with 2 for a usage error, 1 for a failure and 0 for success.
 */
#include "CliCommand.h"
#include "admin/ParishSettings.h"
#include "core/Clock.h"
#include "core/Globals.h"
#include "core/IniManager.h"
#include "core/Picture.h"
#include "core/Query.h"
#include "finance/DonorMailing.h"
#include "reports/Scrivel.h"
#include <QDir>

// vesperon-cli statements and receipts: the donors' giving statements and their donation
// receipts, as PDF files in a folder or mailed to each donor, without windows.
namespace {

// The usage text is passed to readRun, so its message names the command that was run.
const char* const kStatementsUsage = "statements --start YYYY/MM/DD --end YYYY/MM/DD [--number N] (--pdf DIR | --mail)\n";
const char* const kReceiptsUsage =
    "receipts issue --start YYYY/MM/DD --end YYYY/MM/DD [--number N] (--pdf DIR | --mail) | receipts list [--year Y] [--csv FILE] | "
    "receipts cancel N\n";

// Exactly one of the two is chosen: folder is set only for --pdf, and mail only for --mail.
struct Output {
    QString folder;   // --pdf
    bool mail = false;
};

// The period and the output of statements and receipts issue; false after the message.
bool readRun(const CliArgs& a, const char* usage, Giving::Period* period, Output* output, QTextStream& err) {
    const auto start = a.date(QStringLiteral("--start"));
    const auto end = a.date(QStringLiteral("--end"));
    const auto pdf = a.option(QStringLiteral("--pdf"));
    output->mail = a.flag(QStringLiteral("--mail"));
    // bool(pdf) == mail rejects both "--pdf DIR --mail" and neither of them, as well as a missing
    // start or end.
    if (!start || !end || bool(pdf) == output->mail) {
        err << Cli::usagePrefix() << usage;
        return false;
    }
    // Equal dates pass, which makes a one-day period.
    if (*end < *start) {
        err << "vesperon-cli: the start date cannot be later than the end date\n";
        return false;
    }
    *period = {*start, *end};
    if (pdf) {
        output->folder = *pdf;
        // The folder must already exist; it is never created here.
        if (!QDir(*pdf).exists()) {
            err << "vesperon-cli: there is no folder " << QDir::toNativeSeparators(*pdf) << "\n";
            return false;
        }
    }
    return true;
}

// Sends every letter of the run; says what went and what did not. Exit 0 when every letter went.
int mailAll(Database& db, DonorMailing::Options options, QTextStream& out, QTextStream& err) {
    // Any failure to copy the settings stops the run before any letter is built.
    if (const Status st = ParishSettings::copyToGlobals(db); !st.ok()) {
        err << "vesperon-cli: " << st.message() << "\n";
        return 1;
    }
    Status st;
    // The covering text is put into options before DonorMailing is constructed, because the run
    // takes its options at construction.
    options.text = Giving::coveringText(db, &st);
    DonorMailing run(db, options);
    if (!(st = run.prepare()).ok()) {
        err << "vesperon-cli: " << st.message() << "\n";
        return 1;
    }
    // Log-in settings are read from Vesperon.INI in the current working directory, not from the
    // executable's folder.
    const Mail::Server server = Mail::parishServer(QStringLiteral("Hello"), Mail::Settings::fromIni(IniManager(QDir::current().filePath(QStringLiteral("Vesperon.INI")))));
    for (DonorMailing::Letter& l : run.letters()) {
        // send records each letter's outcome in l.state, so one failed letter does not stop the
        // others.
        run.send(server, l);
        if (l.state == DonorMailing::Letter::State::Sent) out << "sent " << l.donor.number << " " << l.donor.email << "\n";
        else out << "failed " << l.donor.number << " " << l.donor.email << ": " << l.error << "\n";
    }
    for (const Giving::Donor& d : run.unaddressed()) out << "no address " << d.number << " " << d.name << "\n";
    out << run.sent() << " sent, " << run.failed() << " failed, " << run.unaddressed().size() << " without an e-mail address\n";
    // Donors without an e-mail address are listed but do not make the exit code 1; only failed
    // sends do.
    return run.failed() ? 1 : 0;
}

int runStatements(const CliArgs& a, QTextStream& out, QTextStream& err) {
    // Called before anything else in this command, with two null arguments.
    Scrivel::INIT(nullptr, nullptr);
    // Only the word "statements" is allowed; any extra word is a usage error.
    if (a.positional().size() != 1) {
        err << Cli::usagePrefix() << kStatementsUsage;
        return 2;
    }
    Giving::Period period;
    Output output;
    if (!readRun(a, kStatementsUsage, &period, &output, err)) return 2;
    // 0 stands for "no --number given".
    const qint64 number = a.whole(QStringLiteral("--number")).value_or(0);
    Database* db = Cli::open(a, err, Cli::Access::ReadOnly);
    if (!db) return 1;
    if (output.mail) {
        DonorMailing::Options o;
        o.period = period;
        o.number = number;
        return mailAll(*db, o, out, err);
    }
    Status st;
    // A failed donor lookup leaves st not ok, so the loop below breaks at once and the same error
    // path reports it.
    const std::vector<Giving::Donor> donors = Giving::donors(*db, period, number, &st);
    const QDir dir(output.folder);
    for (const Giving::Donor& d : donors) {
        // Stops after the first statement that fails; files already written stay in the folder.
        if (!st.ok()) break;
        st = Giving::writeStatement(*db, period, d.number, dir.filePath(Giving::statementFileName(d.number)));
    }
    if (!st.ok()) {
        err << "vesperon-cli: " << st.message() << "\n";
        return 1;
    }
    // Reached only when every donor's statement was written, so the count equals the donors found.
    out << donors.size() << " statements written\n";
    return 0;
}

int issue(const CliArgs& a, QTextStream& out, QTextStream& err) {
    Giving::Period period;
    Output output;
    if (!readRun(a, kReceiptsUsage, &period, &output, err)) return 2;
    const qint64 number = a.whole(QStringLiteral("--number")).value_or(0);
    // Opened with the default access, because issuing receipts writes to the database.
    Database* db = Cli::open(a, err);
    if (!db) return 1;
    Giving::Issued issued;
    // Receipts are issued with today's date. Donors reported in alreadyReceipted are printed but
    // are not an error.
    Status st = Giving::issueReceipts(*db, period, number, Clock::today(), &issued);
    if (!st.ok()) {
        err << "vesperon-cli: " << st.message() << "\n";
        return 1;
    }
    for (qint64 donor : issued.alreadyReceipted) out << "already receipted " << donor << "\n";
    out << issued.receipts.size() << " receipts issued";
    // For example "3 receipts issued (120 to 122)" shows the first and last numbers in
    // issued.receipts.
    if (!issued.receipts.empty()) out << " (" << issued.receipts.front() << " to " << issued.receipts.back() << ")";
    out << "\n";
    // When nothing was issued, the command exits 0 with no files written and no mail sent.
    if (issued.receipts.empty()) return 0;
    if (output.mail) {
        DonorMailing::Options o;
        o.period = period;
        o.number = number;
        // The mailing carries receipts only, restricted to the numbers just issued, so receipts
        // issued earlier for the same period are not sent again.
        o.statements = false;
        o.receipts = true;
        o.onlyReceipts = issued.receipts;
        return mailAll(*db, o, out, err);
    }
    const QDir dir(output.folder);
    for (qint64 r : issued.receipts) {
        // One PDF per receipt, named by receiptFileName. If one fails, the rest are not written,
        // but every receipt stays issued in the database.
        if (!(st = Giving::writeReceipts(*db, {r}, false, dir.filePath(Giving::receiptFileName(r)))).ok()) {
            err << "vesperon-cli: " << st.message() << "\n";
            return 1;
        }
    }
    return 0;
}

int list(const CliArgs& a, QTextStream& out, QTextStream& err) {
    // The default is the year in which the current tax year ends.
    const qint64 year = a.whole(QStringLiteral("--year")).value_or(Giving::taxYear(Clock::today()).end.year());
    Database* db = Cli::open(a, err, Cli::Access::ReadOnly);
    if (!db) return 1;
    if (const auto csv = a.option(QStringLiteral("--csv"))) {
        qint64 written = 0;
        // With --csv, the receipts of that year are exported to the file instead of being listed.
        if (const Status st = Giving::exportReceipts(int(year), *csv, &written); !st.ok()) {
            err << "vesperon-cli: " << st.message() << "\n";
            return 1;
        }
        out << written << " receipts written\n";
        return 0;
    }
    // The tax year is taken as the one containing 1 February of the given year, and receipts are
    // chosen by whether their last gift falls inside it.
    const Giving::Period p = Giving::taxYear(Date::fromYmd(int(year), 2, 1));
    const Picture date(QStringLiteral("@D10")), amount(QStringLiteral("@N_13.2"));
    // Prints one tab-separated line per receipt in key-number order: number, issue date, donor,
    // donor name and amount, plus "cancelled" when Cancelled holds "Yes". The callback returns
    // true so every record is visited.
    const Status st = Query(*db, TableId::RECEIPTS).where(Cond::between(REC::LastGift, p.start, p.end)).orderBy(REC::KEYNUMBER).forEach([&](const Record& r) {
        out << r.get(REC::NUMBER) << "\t" << date.formatDate(r.get(REC::Issued)) << "\t" << r.get(REC::Donor) << "\t" << r.get(REC::DonorName) << "\t"
            << amount.formatMoney(r.get(REC::Amount)).trimmed() << (r.get(REC::Cancelled) == QLatin1String("Yes") ? "\tcancelled" : "") << "\n";
        return true;
    });
    if (!st.ok()) {
        err << "vesperon-cli: " << st.message() << "\n";
        return 1;
    }
    return 0;
}

int cancel(const CliArgs& a, QTextStream& out, QTextStream& err) {
    bool ok = false;
    // For "receipts cancel N", N is positional 2. value(2) gives an empty string when it is
    // missing, which leaves ok false.
    const qint64 n = a.positional().value(2).toLongLong(&ok);
    // Extra words, a value that is not a number, zero and negative numbers are all usage errors.
    if (a.positional().size() != 3 || !ok || n <= 0) {
        err << Cli::usagePrefix() << kReceiptsUsage;
        return 2;
    }
    Database* db = Cli::open(a, err);
    if (!db) return 1;
    // The cancellation is dated today.
    if (const Status st = Giving::cancelReceipt(*db, n, Clock::today()); !st.ok()) {
        err << "vesperon-cli: " << st.message() << "\n";
        return 1;
    }
    out << "receipt " << n << " cancelled\n";
    return 0;
}

int runReceipts(const CliArgs& a, QTextStream& out, QTextStream& err) {
    Scrivel::INIT(nullptr, nullptr);
    const QString what = a.positional().value(1);
    // issue and list take no further words; cancel checks its own word count.
    if (what == QLatin1String("issue") && a.positional().size() == 2) return issue(a, out, err);
    if (what == QLatin1String("list") && a.positional().size() == 2) return list(a, out, err);
    if (what == QLatin1String("cancel")) return cancel(a, out, err);
    err << Cli::usagePrefix() << kReceiptsUsage;
    return 2;
}

}  // namespace

VESPERON_CLI_COMMAND(statements, QStringLiteral("statements"),
                     QStringLiteral("statements --start YYYY/MM/DD --end YYYY/MM/DD [--number N] (--pdf DIR | --mail)   (each donor's giving statement)"),
                     runStatements, {Cli::date("--start"), Cli::date("--end"), Cli::whole("--number", 1), Cli::text("--pdf", "DIR"), Cli::flag("--mail")})
VESPERON_CLI_COMMAND(receipts, QStringLiteral("receipts"),
                     QStringLiteral("receipts issue --start YYYY/MM/DD --end YYYY/MM/DD [--number N] (--pdf DIR | --mail) | receipts list [--year Y] "
                                    "[--csv FILE] | receipts cancel N   (donation receipts)"),
                     runReceipts,
                     {Cli::date("--start"), Cli::date("--end"), Cli::whole("--number", 1), Cli::text("--pdf", "DIR"), Cli::flag("--mail"),
                      Cli::whole("--year", 1900, 9999), Cli::text("--csv", "FILE")})
