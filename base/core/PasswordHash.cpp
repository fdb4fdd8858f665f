/*
 * Makes and checks Argon2id password hashes through libsodium, which is initialised once, on first
 * use. make returns empty text and verify returns false when that initialisation failed.
 */
#include "core/PasswordHash.h"
#include <sodium.h>

namespace PasswordHash {

namespace {
bool ready() {
    static const bool ok = sodium_init() >= 0;
    return ok;
}
}  // namespace

QString make(const QString& password) {
    if (!ready()) return QString();
    char out[crypto_pwhash_STRBYTES];
    const QByteArray pw = password.toUtf8();
    if (crypto_pwhash_str_alg(out, pw.constData(), quint64(pw.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return QString();
    return QString::fromLatin1(out);
}

bool verify(const QString& hash, const QString& typed) {
    // A stored value without the Argon2id prefix, such as empty text, is rejected before libsodium
    // sees it.
    if (!ready() || !looksHashed(hash)) return false;
    const QByteArray h = hash.toLatin1();
    const QByteArray pw = typed.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), pw.constData(), quint64(pw.size())) == 0;
}

bool looksHashed(const QString& stored) {
    return stored.startsWith(QLatin1String("$argon2id$"));
}

}  // namespace PasswordHash
