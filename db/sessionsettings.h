#pragma once

#include <QSqlDatabase>
#include <QString>

// The session settings every statement of the program is written for, pinned on each connection it
// opens (workstations, the report account, the workshop screen, worker threads), whatever the server's
// own defaults are: values are quoted on the client, which holds only while a backslash escapes; a value
// too long for its column is refused, not cut; and a statement waits a few seconds for a lock, not the
// server's fifty, so that the transaction road's retries end within about ten seconds; and a list the
// server gathers into one value (the leftover pieces of a material) is not cut at the default megabyte.
namespace SessionSettings {
// Seconds a statement waits for a row lock before the server gives up (error 1205).
constexpr int kLockWaitSeconds = 3;
// Bytes a GROUP_CONCAT may hold: a value as large as the server's default packet.
constexpr int kListBytes = 16 * 1024 * 1024;

// The SQL mode: strict for transactional tables, backslash escapes on, no ONLY_FULL_GROUP_BY.
QString sqlMode();

// Sets them on the open connection; false (logged) when the server refused.
bool apply(const QSqlDatabase& db = QSqlDatabase::database());
}
