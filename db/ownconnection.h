#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>

// A connection of the calling thread's own, opened like the program's connection (read by its name, which
// may be another thread's connection), under the session settings every connection of the program gets.
// A connection belongs to the thread that opened it: work off the window's thread speaks through one of
// these, never through the program's. Closed and removed when the object goes, on the thread that made it.
class OwnConnection {
public:
    explicit OwnConnection(const QString& programConnection = QLatin1String(QSqlDatabase::defaultConnection));
    ~OwnConnection();
    OwnConnection(const OwnConnection&) = delete;
    OwnConnection& operator=(const OwnConnection&) = delete;

    // Whether it is open under the program's session settings (when not, why was logged).
    bool isOpen() const { return m_open; }
    QSqlDatabase& database() { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
    bool m_open = false;
};

// Runs work with a connection of the calling thread's own, closed when work is done. False, without
// running work, when that connection cannot be opened or set.
bool withOwnConnection(const QString& programConnection, const std::function<bool(QSqlDatabase& db)>& work);

// Opens a connection of the calling thread's own under that name, as OwnConnection opens its own, and leaves
// it open for the caller, who removes it on the same thread. False (why logged) when it cannot be opened or
// set; the name is then still to be removed.
bool openKeptConnection(const QString& programConnection, const QString& name);

// Whether the server ended the session of the open connection while it was idle (its idle limit, a restart, an
// administrator's KILL): anything that reached an idle connection is the server's end, or its last word before it,
// never an answer. Asks the server nothing, so it is only as good as the link: a link cut without a word shows
// at the next statement.
bool sessionEndedWhileIdle(const QSqlDatabase& db);
