#pragma once

#include <QString>

// Account passwords are kept as salted hashes in the libsodium string format.
namespace PasswordHash {
// A new salted hash of the password; empty when hashing failed (out of memory).
QString hash(const QString& password);
// Whether the typed password matches a stored hash. A stored value that is not a hash never matches.
bool verify(const QString& stored, const QString& typed);
// Whether the stored value is a hash of ours rather than an older clear-text password.
bool isHash(const QString& stored);
}
