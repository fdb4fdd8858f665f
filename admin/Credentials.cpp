/*
 * Validates a typed name and password against a table's name key and password hash. checkUser and
 * checkManager differ only in the table, key and fields passed to the shared check. hashFor and
 * matches both normalise the password first, so a hash stored from one typing verifies against the
 * same text typed later.
 */
#include "Credentials.h"
#include "core/PasswordHash.h"

namespace Credentials {

namespace {
// Trailing blanks never counted in a password; they are dropped before hashing and checking.
QString normalised(const QString& typed) { return Record::cutText(typed, int(typed.size())); }

Outcome check(Database& db, const KeyRef& key, const TextField& nameField, const TextField& passwordField,
              const QString& name, const QString& typed, Record& rec, Status* st) {
    // Cut to the width of the name field, so an over-long name is looked up by what the field can
    // hold. A name that is blank after cutting fails without a query.
    const QString wanted = Record::cutText(name, nameField.def().width);
    if (wanted.isEmpty()) return Outcome::UnknownName;
    const Status s = db.fetch(key, {wanted}, rec);
    // A missing record is reported as UnknownName, the same as a case mismatch, so the caller
    // cannot tell the two apart.
    if (s.code() == Status::NotFound) return Outcome::UnknownName;
    if (!s.ok()) {
        if (st) *st = s;
        return Outcome::Failed;
    }
    // The key is case-blind; the name a user types is not.
    if (rec.get(nameField) != wanted) return Outcome::UnknownName;
    return matches(rec.get(passwordField), typed) ? Outcome::Accepted : Outcome::WrongPassword;
}
}  // namespace

Outcome checkUser(Database& db, const QString& name, const QString& typedPassword, Record* user, Status* st) {
    Record rec(TableId::USERS);
    const Outcome o = check(db, USE::KEYUSERNAME, USE::USERNAME, USE::USERPASSWD, name, typedPassword, rec, st);
    // The record is copied out only on success, so a failed attempt leaves the caller's record
    // untouched.
    if (o == Outcome::Accepted && user) *user = rec;
    return o;
}

Outcome checkManager(Database& db, const QString& name, const QString& typedPassword, Status* st) {
    Record rec(TableId::MAINCON);
    return check(db, MAI::KEYMANAGER, MAI::MANAGER, MAI::PASSWD, name, typedPassword, rec, st);
}

// Uses the same normalisation as matches; otherwise a password stored with trailing blanks could
// never verify.
QString hashFor(const QString& typedPassword) { return PasswordHash::make(normalised(typedPassword)); }

bool matches(const QString& stored, const QString& typedPassword) {
    return PasswordHash::verify(stored, normalised(typedPassword));
}

}  // namespace Credentials
