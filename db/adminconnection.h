#pragma once

#include <QSqlDatabase>
#include <QString>

// A connection of the server's own administrator: the machine user of this workstation on the
// local socket of the program folder's database server. Schema changes, upgrades, restores and
// new databases run through it, so that the account the workstations share (whose password any
// workstation's settings file gives) never needs the right to create, alter or drop anything.
// Only the workstation that runs the server has it. The connection goes with the object.
class AdminConnection {
public:
    // Opens the connection, with database selected when one is given.
    explicit AdminConnection(const QString& database = QString());
    ~AdminConnection();
    AdminConnection(const AdminConnection&) = delete;
    AdminConnection& operator=(const AdminConnection&) = delete;

    bool isOpen() const { return m_open; }
    QSqlDatabase database() const;
    QString connectionName() const { return m_name; }
    // Whether this connection reaches the same server as other (both open).
    bool sameServerAs(const QSqlDatabase& other) const;

    // The account and socket it logs in with, for the database tools.
    static QString user();
    static QString socket();

private:
    QString m_name;
    bool m_open = false;
};

// The data folder of the server that db is connected to; empty when it can't be asked.
QString serverDataFolder(const QSqlDatabase& db);
