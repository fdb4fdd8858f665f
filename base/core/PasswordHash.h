#pragma once
#include "core/BaseExport.h"
#include <QString>

// Passwords are kept only as salted Argon2id hashes; a typed password is checked against one.
namespace PasswordHash {
BASE_EXPORT QString make(const QString& password);                 // empty on failure
BASE_EXPORT bool verify(const QString& hash, const QString& typed);
BASE_EXPORT bool looksHashed(const QString& stored);
}
