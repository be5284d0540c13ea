#pragma once

#include <QString>

class QSqlQuery;

// The account that report templates read through. A template is text that anybody with the right to
// manage templates may write and that every workstation runs, so its queries log in with an account that
// can only read the work database's business tables: SELECT on each of its tables, the accounts' table
// without its password column, nothing on the server's own schemas (the server then lists only that
// account's own statements and tables), no right to write, lock or change anything, and a statement time
// limit the server enforces. Its name and password follow from those of the program's account, so every
// workstation that has the one has the other without a file of its own.
namespace ReportAccount {
// The account's name for the program's account name.
QString userName(const QString& programUser);
// Its password for the program's account password.
QString password(const QString& programPassword);
// Creates or repairs the account on the administrator's connection: from every address the program's
// account logs in from, with SELECT on the tables of that database as they are now. False (error says
// why) when a statement failed.
bool grant(QSqlQuery& admin, const QString& database, const QString& programUser, const QString& programPassword,
    QString* error = nullptr);
// Opens the connection of that name as the report account, with the server, port and database of the
// default connection. False when it cannot log in (the connection is then not registered).
bool connect(const QString& connectionName, const QString& programUser, const QString& programPassword);
}
