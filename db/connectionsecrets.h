#pragma once

#include <QString>

// Database passwords of the recent connections live in the desktop keyring under the
// connection's server name, never in the settings file.
namespace ConnectionSecrets {
QString read(const QString& serverName);
// An empty password forgets it.
void write(const QString& serverName, const QString& password);
}
