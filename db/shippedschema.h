#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The business database as it ships: every table with its indexes and seed rows, kept as
// "schema.sql" in the program folder.
class ShippedSchema {
public:
    // The schema script of the program folder.
    static QString scriptPath();

    // Splits an SQL script into statements where the server would: at semicolons outside texts, quoted names and
    // comments. Plain comments go; executable ones stay, as the server runs them.
    static QStringList splitStatements(const QString& script);

    // The statement of the schema script that creates that table; empty when the script has none or
    // cannot be read.
    static QString createStatement(const QString& table);

    // Runs the whole schema script on db (whose database must be selected) and adds the
    // super-user with a salted hash of the given password when it has no account yet.
    // On failure returns false and says which statement failed in error.
    static bool create(QSqlDatabase db, const QString& superUserPassword, QString* error = nullptr);

    // Creates those tables, where they are missing, as the schema script defines them; stops at the first
    // statement that fails. False too when the script defines one of them not.
    static bool createTables(const QStringList& tables, QSqlDatabase db = QSqlDatabase::database());

    // The name of the built-in super-user account.
    static QString superUserName();
};
