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

// The work each new hash costs; a stored hash carries its own, so verifying is never affected. The program
// always hashes at Interactive. Least is for test runs that make accounts by the hundred on a busy
// machine, where what is tested is not the hash.
enum class Cost { Interactive, Least };
void setCost(Cost cost);
}
