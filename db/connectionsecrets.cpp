/*
 * Hands password reads and writes to SecretStore under one shared service string.
 */
#include "connectionsecrets.h"

#include "secretstore.h"

namespace {
QString service()
{
    // Changing this string would leave passwords saved earlier unfound.
    return QStringLiteral("korvel/quarn/connections");
}
}

QString ConnectionSecrets::read(const QString& serverName)
{
    return SecretStore::read(service(), serverName);
}

void ConnectionSecrets::write(const QString& serverName, const QString& password)
{
    SecretStore::write(service(), serverName, password);
}
