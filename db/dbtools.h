#pragma once

#include <QString>

// The MariaDB programs (server, install, dump, client) from the system's package. The server
// tools lie in sbin, which is not on a user's PATH, so the usual folders are searched first.
QString findDatabaseTool(const QString& name);

// Whether a database or account name is plain (letters, digits, underscores): such names are
// written into statements as identifiers, so nothing else is taken.
bool isPlainDatabaseName(const QString& name);
