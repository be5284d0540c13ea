#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// One table as a CREATE TABLE statement defines it.
struct ShippedTable {
    QString name;
    // The statement that creates the table, without its comments.
    QString create;
    // The columns in their order, and each one's definition: what follows its name in the column list.
    QStringList columns;
    QHash<QString, QString> definitions;
    // The column list of the primary key ("(`id`)") and the columns it names; empty when there is none.
    QString primaryKey;
    QStringList primaryColumns;
    // The other keys in their order, each with its column list; those among them that are unique.
    QStringList keys;
    QHash<QString, QString> keyColumns;
    QSet<QString> uniqueKeys;
    // What follows the column list: the engine, the character set and collation.
    QString options;
    // The script's seed rows of the table (INSERT IGNORE, so running them again is harmless).
    QStringList seeds;

    bool isValid() const { return !name.isEmpty(); }
    // The column as the table names it, matched without regard to case (a name written without quotes may
    // be in another case); empty when the table has no such column.
    QString column(const QString& name) const;
    // The entry of the column list that defines that column: its quoted name and its definition.
    QString columnEntry(const QString& column) const;
    // Where a column added to the table goes: "FIRST", or "AFTER" the column before it.
    QString place(const QString& column) const;
};

// The business database as it ships: every table with its columns, keys, options and seed rows, kept as
// "schema.sql" in the program folder. The one reader of that script: the install, the upgrade, the
// restore and the workshop screen's set-up all take the tables from here.
class ShippedSchema {
public:
    // Reads a schema script.
    explicit ShippedSchema(const QString& script);
    // The schema script of the program folder; an empty schema (isValid() false) when it cannot be read.
    static ShippedSchema load();
    // The schema script of the program folder.
    static QString scriptPath();

    bool isValid() const { return !m_tables.isEmpty(); }
    // Every statement of the script in its order, without comments.
    const QStringList& statements() const { return m_statements; }
    // The tables in the order the script creates them.
    const QList<ShippedTable>& tables() const { return m_tables; }
    QStringList tableNames() const;
    bool contains(const QString& table) const { return m_index.contains(table); }
    // That table; an invalid one when the script creates no such table.
    const ShippedTable& table(const QString& name) const;

    // Splits an SQL script into statements where the server would: at semicolons outside texts, quoted names and
    // comments. Plain comments go; executable ones stay, as the server runs them.
    static QStringList splitStatements(const QString& script);
    // The table a CREATE TABLE statement (such as SHOW CREATE TABLE gives) defines; an invalid one for another
    // statement.
    static ShippedTable readCreate(const QString& statement);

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

private:
    QStringList m_statements;
    QList<ShippedTable> m_tables;
    QHash<QString, qsizetype> m_index;
};
