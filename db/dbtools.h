#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The MariaDB programs (server, install, dump, client) from the system's package. The server
// tools lie in sbin, which is not on a user's PATH, so the usual folders are searched first.
QString findDatabaseTool(const QString& name);

// Whether a database or account name is plain (letters, digits, underscores): such names are
// written into statements as identifiers, so nothing else is taken.
bool isPlainDatabaseName(const QString& name);

// A table or database name of the schema between backquotes, as a statement's identifier.
QString quotedName(QString identifier);

// What the program's database account may do: work with the rows of the business database (and of
// those the new database dialog makes); no schema change, nothing on the server as a whole. Each entry is one GRANT
// statement for the account (written 'name'@'host').
QStringList accountGrants(const QString& database, const QString& account);

// The name of the server's lock a restore of database holds for as long as it runs: a second restore waits for it,
// a cleanup leaves alone what a running restore made, and a save refuses while it is held (the save would be lost
// when the restore replaces the data).
QString restoreLockName(const QString& database);
// The lock a cleanup of what a killed restore left holds around its hold of the restore's lock: a save that finds the
// restore's lock held by the session that holds this one meets a cleanup (a login on the server's workstation), not a
// restore, and goes on.
QString restoreCleanupLockName(const QString& database);
// What a save refused because a restore runs tells its user (whether one runs is asked where every change goes out:
// RecordSql::restoreRuns).
QString restoreRunningText();
