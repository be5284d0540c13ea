#pragma once

#include <QString>

// Remembered secrets in the desktop keyring. Where no keyring answers, nothing is remembered.
namespace SecretStore {
// The secret, or an empty text when there is none or no keyring.
QString read(const QString& service, const QString& key);
// Stores the secret; an empty one removes it. False when no keyring took it.
bool write(const QString& service, const QString& key, const QString& secret);
}
