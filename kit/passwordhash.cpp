/*
 * Makes and checks password hashes through libsodium, which is initialised before the first use.
 * Hashing takes its work from a process-wide atomic setting, while checking reads it from the
 * stored string.
 */
#include "passwordhash.h"

#include <QByteArray>
#include <atomic>
#include <sodium.h>

namespace {
std::atomic<PasswordHash::Cost> g_cost { PasswordHash::Cost::Interactive };

bool sodiumReady()
{
    // The static runs the initialisation once, even with several threads; a negative result means
    // the library cannot be used.
    static const bool ready = sodium_init() >= 0;
    return ready;
}
}

QString PasswordHash::hash(const QString& password)
{
    if (!sodiumReady())
        return QString();
    const QByteArray utf8 = password.toUtf8();
    const bool least = g_cost == Cost::Least;
    // The library ends the string with a zero byte, so it converts without a length.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
            least ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
            least ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return QString();
    return QString::fromLatin1(out);
}

bool PasswordHash::verify(const QString& stored, const QString& typed)
{
    if (!sodiumReady() || !isHash(stored))
        return false;
    const QByteArray s = stored.toLatin1();
    const QByteArray utf8 = typed.toUtf8();
    return crypto_pwhash_str_verify(s.constData(), utf8.constData(), static_cast<unsigned long long>(utf8.size())) == 0;
}

bool PasswordHash::isHash(const QString& stored)
{
    // The size constant counts the terminating zero, so a valid string is strictly shorter.
    return stored.startsWith(QLatin1String("$argon2")) && stored.size() < crypto_pwhash_STRBYTES;
}

void PasswordHash::setCost(Cost cost)
{
    g_cost = cost;
}
