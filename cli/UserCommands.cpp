/*
 * Sets or adds the password of a user or an administrator from the command line. Both commands
 * share setPassword, which differs only by the Account describing the table, key and fields. The
 * name is checked, then looked up, and only then is the new password read from standard input and
 * hashed. The record is updated when found and inserted when missing. Users added here start with
 * no rights unless --all-rights is given.
 */
#include "CliCommand.h"
#include "core/Database.h"
#include "admin/Credentials.h"
#include "admin/UserRights.h"
#include "PasswordInput.h"

// Setting passwords from the machine that holds the data: the way back in for an office that has
// lost every password. The new password is read from standard input, never from the command line
// (where other users of the machine could see it).
namespace {

// Describes one kind of log-in record: the word used in messages, the table, the key that finds a
// name, and the name and password fields.
struct Account {
    const char* what;          // "user", "administrator"
    TableId table;
    KeyRef key;
    TextField name;
    TextField password;
};

int setPassword(const Account& acc, const CliArgs& a, QTextStream& out, QTextStream& err, bool allRights) {
    const QStringList& p = a.positional();
    // Expects the positional words "<command> passwd NAME", where NAME is not blank. The usage
    // line shows --all-rights only for users.
    if (p.size() != 3 || p[1] != QLatin1String("passwd") || p[2].trimmed().isEmpty()) {
        err << Cli::usagePrefix() << p.value(0) << " passwd NAME" << (acc.table == TableId::USERS ? " [--all-rights]" : "") << "\n";
        return 2;
    }
    // The name goes through Record::cutText at its own length before it is compared with the field
    // width.
    const QString name = Record::cutText(p[2], int(p[2].size()));
    const int width = acc.name.def().width;
    if (name.size() > width) {
        err << "vesperon-cli: " << acc.what << " names have at most " << width << " characters\n";
        return 2;
    }
    Database* db = Cli::open(a, err);
    if (!db) return 1;

    Record rec(acc.table);
    Status st = db->fetch(acc.key, {name}, rec);
    const bool exists = st.ok();
    // NotFound means the name is new and will be added. Any other failure stops the command before
    // a password is asked for.
    if (!exists && st.code() != Status::NotFound) {
        err << "vesperon-cli: " << st.message() << "\n";
        return 1;
    }
    // Log-in names are exact, case included; the key that keeps them unique is not.
    if (exists && rec.get(acc.name) != name) {
        err << "vesperon-cli: there is already " << (acc.table == TableId::USERS ? "a user" : "an administrator") << " \"" << rec.get(acc.name)
            << "\"; give the name exactly as it is stored\n";
        return 1;
    }

    const auto typed = Cli::readNewPassword(QString(), err);
    if (!typed) return 1;
    // A password of only spaces is refused too, although the untrimmed text is what gets hashed.
    if (typed->trimmed().isEmpty()) {
        err << "vesperon-cli: an empty password is not accepted\n";
        return 1;
    }
    const QString hash = Credentials::hashFor(*typed);
    // An empty hash is treated as failure, so nothing is stored.
    if (hash.isEmpty()) {
        err << "vesperon-cli: the password could not be hashed\n";
        return 1;
    }

    // A new record starts cleared with only the name set, and a new user starts with every right
    // off.
    if (!exists) {
        rec.clear();
        rec.set(acc.name, name);
        if (acc.table == TableId::USERS) UserRights::setAll(rec, false);
    }
    rec.set(acc.password, hash);
    // Applied after the new-user defaults, so --all-rights grants every right to a new or an
    // existing user.
    if (allRights) UserRights::setAll(rec, true);
    st = exists ? db->update(rec) : db->insert(rec);
    if (!st.ok()) {
        err << "vesperon-cli: " << st.message() << "\n";
        return 1;
    }
    out << acc.what << " \"" << name << "\": " << (exists ? "password changed" : "added");
    if (!exists && acc.table == TableId::USERS) out << (allRights ? " with all rights" : " with no rights (grant them under Maintenance, Setup Users)");
    else if (allRights) out << ", all rights granted";
    out << "\n";
    return 0;
}

int runUser(const CliArgs& a, QTextStream& out, QTextStream& err) {
    return setPassword({"user", TableId::USERS, USE::KEYUSERNAME, USE::USERNAME, USE::USERPASSWD}, a, out, err,
                       a.flag(QStringLiteral("--all-rights")));
}

int runAdmin(const CliArgs& a, QTextStream& out, QTextStream& err) {
    // The admin command is registered with --all-rights, so the parser accepts the flag and this
    // clearer message is shown instead of a parser error.
    if (a.flag(QStringLiteral("--all-rights"))) {
        err << "vesperon-cli: administrators have no rights to grant; --all-rights is for \"user passwd\"\n";
        return 2;
    }
    return setPassword({"administrator", TableId::MAINCON, MAI::KEYMANAGER, MAI::MANAGER, MAI::PASSWD}, a, out, err, false);
}

}  // namespace

VESPERON_CLI_COMMAND(userPasswd, QStringLiteral("user"),
                     QStringLiteral("user passwd NAME [--all-rights]   (new password on standard input; adds the user, with no rights unless --all-rights, when missing)"),
                     runUser, {Cli::flag("--all-rights")})
VESPERON_CLI_COMMAND(adminPasswd, QStringLiteral("admin"),
                     QStringLiteral("admin passwd NAME   (administrator of Setup Users; new password on standard input; added when missing)"),
                     runAdmin, {Cli::flag("--all-rights")})
