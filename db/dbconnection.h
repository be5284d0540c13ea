#pragma once

#include <QString>

class DbConfig;

// Opens database connections from the connection settings; backs the database up and restores
// it with the MariaDB dump tool and command-line client.
class DbConnection {
public:
    // Reads the settings file afresh into a record of its own.
    DbConnection();
    // Uses the given record; the caller keeps it.
    explicit DbConnection(DbConfig* config);
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    // Registers and opens the connection (empty name: the default one). A name already
    // registered returns true at once. Shows its own error messages.
    bool connect(const QString& name = QString());
    // Whether the settings open a database; shows nothing.
    bool test();
    // Runs REPAIR TABLE on every table of the default connection.
    static bool repairTables();
    // Dumps the settings' database into file; true when the dump succeeded.
    bool backup(const QString& file);
    // Feeds file to the command-line client; true when every statement of it ran.
    bool recover(const QString& file);

    DbConfig* config() const { return m_config; }

private:
    DbConfig* m_config;
    bool m_ownsConfig;
};
