#include "CliCommand.h"
#include "core/Database.h"
#include "finance/PledgeRules.h"

// vesperon-cli pledges auto --date D: books every parishioner's pledge on one date, as the
// auto-enter window does. A date that already has pledges is refused unless --again is given,
// since every parishioner would get a second row.
namespace {

int runPledges(const CliArgs& a, QTextStream& out, QTextStream& err) {
    const QStringList& p = a.positional();
    if (p.size() != 2 || p[1] != QLatin1String("auto")) {
        err << Cli::usagePrefix() << "pledges auto --date YYYY/MM/DD [--again]\n";
        return 2;
    }
    const auto date = a.date(QStringLiteral("--date"));
    if (!date) {
        err << "vesperon-cli: pledges auto needs --date YYYY/MM/DD\n";
        return 2;
    }
    Database* db = Cli::open(a, err);
    if (!db) return 1;
    Status st;
    const qint64 existing = PledgeRules::rowsOn(*db, *date, &st);
    if (!st.ok()) {
        err << "vesperon-cli: " << st.message() << "\n";
        return 1;
    }
    if (existing > 0 && !a.flag(QStringLiteral("--again"))) {
        err << "vesperon-cli: there are already " << existing << " pledges dated " << date->toQDate().toString(QStringLiteral("yyyy/MM/dd"))
            << "; running again adds another pledge for every parishioner (give --again to do so)\n";
        return 1;
    }
    const PledgeRules::Outcome r = PledgeRules::run(*db, *date);
    if (!r.status.ok()) {
        err << "vesperon-cli: " << r.status.message() << "\n";
        return 1;
    }
    out << r.written << "\n";
    return 0;
}

}  // namespace

VESPERON_CLI_COMMAND(pledges, QStringLiteral("pledges"), QStringLiteral("pledges auto --date YYYY/MM/DD [--again]   (a pledge row for every parishioner)"), runPledges,
                     {Cli::date("--date"), Cli::flag("--again")})
