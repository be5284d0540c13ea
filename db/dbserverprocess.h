#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class DbConfig;
class QLockFile;
class QProcess;
class QSqlDatabase;

// The workstation's own MariaDB server, run from the "server" folder of the program folder.
// The folder holds the data and "my.ini", written from the template "myconf.dll".
class DbServerProcess {
public:
    enum class StartResult {
        Started,
        // Another running copy of the program on this folder runs the server; it is used.
        Shared,
        // Something else listens on the port: nothing was started (see problem()).
        PortTaken,
        // Another copy of the program on this folder was starting the server, and no server came.
        OtherCopyFailed,
    };
    // How long a start waits for the server another copy is starting.
    static constexpr int OtherCopyWaitMs = 30000;

    // The server of the program folder as it is now.
    DbServerProcess();
    ~DbServerProcess();
    DbServerProcess(const DbServerProcess&) = delete;
    DbServerProcess& operator=(const DbServerProcess&) = delete;

    // Makes sure "server" exists: the spare copy "server_b" becomes "server"; on a machine that
    // has neither, the spare copy is made first (see prepareSpareFolder).
    void restoreServerFolder(const std::function<void(const QString&)>& step = {});
    // Writes "server/my.ini" from "myconf.dll", every "$app" (any case) replaced by the program folder.
    void writeMyIni();
    // Writes the configuration and starts the server on the port (at least 3306); does not wait
    // for it to accept connections. A server left running on our data folder by an ended run is
    // stopped first; one that another running copy of the program owns is shared instead. A port
    // that something else holds starts nothing.
    StartResult start(int port);
    // Stops the server in an orderly way and waits for its process to end.
    void stop();
    // Whether the server started by start() (or the shared one) accepts connections within timeoutMs.
    bool waitForReady(int timeoutMs) const;
    // Whether this object's own server process runs.
    bool isRunning() const;
    // Whether a server works on this folder's data: our own or the shared one.
    bool isServing() const;
    bool isShared() const { return m_shared != 0; }
    // The port the server was last started with (0 before the first start).
    int port() const { return m_port; }
    // Why the last start did not give a server, as a sentence for the user; empty when it did.
    QString problem() const { return m_problem; }

    // Whether the open connection db talks to the server of this folder's data, not to another
    // server that answers on the same port.
    bool serves(const QSqlDatabase& db) const;
    // Gives the program's database account of config its password and privileges, through the
    // administrator's account on the local socket. False (with the reason) when that can't be done;
    // *unanswered says whether that was because the server gave no answer within AccountWaitSeconds.
    bool repairAccount(const DbConfig& config, QString* error = nullptr, bool* unanswered = nullptr) const;
    static constexpr int AccountWaitSeconds = 10;

    // The command-line arguments of mariadbd for a start on that port.
    QStringList arguments(int port) const;
    static QStringList serverArguments(int port);
    // The port the server is started on for the requested one.
    static int listenPort(int requested);
    // Whether nothing listens on the port at the address our server would use.
    static bool portFree(int port);
    // A sentence for the user: the port is held by another program, and how to choose another.
    static QString portTakenText(int port);
    // This workstation's address on the local network, or an empty text.
    static QString lanAddress();
    // The last address among these whose text contains "192.168".
    static QString pickLanAddress(const QList<QHostAddress>& addresses);
    // The first of these addresses in a private network range (10.x, 172.16-31.x, 192.168.x), where an
    // office network lies; empty when there is none.
    static QString officeAddress(const QStringList& addresses);
    // Every IPv4 address of this workstation other workstations may reach it at.
    static QStringList lanAddresses();

    // Builds "server_b": an initialised data folder holding the business database named in the
    // connection settings (defaults to this workstation's server when there are none), with the
    // super-user, the connection account and the machine user's administrative account on the
    // local socket. Made under a temporary name and renamed when complete.
    static bool prepareSpareFolder(QString* error = nullptr, const std::function<void(const QString&)>& step = {});

    enum class RemoveResult {
        Removed,
        // A database server, or a copy of the program that runs one, uses the folder: nothing was touched.
        InUse,
        Failed,
    };
    // Whether a database server, or a copy of the program that runs one, uses the server folder.
    static bool serverFolderInUse();
    // The bytes the files of the server folder take.
    static qint64 serverFolderBytes();
    // Removes the server folder, which a workstation set to another workstation's server no longer
    // uses; one a server uses is left alone. On failure *left names what is still to be removed.
    static RemoveResult removeServerFolder(QString* left = nullptr);

    // Files of the server folder of the program folder.
    static QString serverFolder();
    static QString socketPath();
    static QString pidFilePath();
    // Whether other workstations may reach this server (listens on every address, not only 127.0.0.1).
    static bool lanAccess();
    static void setLanAccess(bool on);

private:
    void stopProcess();
    QString folder() const { return m_dir + QStringLiteral("/server"); }
    QString socket() const { return folder() + QStringLiteral("/mysqld.sock"); }
    QString pidFile() const { return folder() + QStringLiteral("/mysqld.pid"); }

    QString m_dir;
    QProcess* m_process;
    int m_port = 0;
    QString m_problem;
    // The server of another running copy of the program in this folder, when it runs it.
    qint64 m_shared = 0;
    // Held by the copy of the program that runs the folder's server.
    std::unique_ptr<QLockFile> m_runLock;
};
