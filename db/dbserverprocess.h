#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

class QProcess;

// The workstation's own MariaDB server, run from the "server" folder of the program folder.
// The folder holds the data and "my.ini", written from the template "myconf.dll".
class DbServerProcess {
public:
    DbServerProcess();
    ~DbServerProcess();
    DbServerProcess(const DbServerProcess&) = delete;
    DbServerProcess& operator=(const DbServerProcess&) = delete;

    // Makes sure "server" exists: the spare copy "server_b" becomes "server"; on a machine that
    // has neither, the spare copy is made first (see prepareSpareFolder).
    void restoreServerFolder();
    // Writes "server/my.ini" from "myconf.dll", every "$app" (any case) replaced by the program folder.
    void writeMyIni();
    // Writes the configuration and starts the server on the port (at least 3306); does not wait
    // for it to accept connections. A server left running on our data folder by an ended run is
    // stopped first; one that another running copy of the program owns is shared instead.
    void start(int port);
    // Stops the server in an orderly way and waits for its process to end.
    void stop();
    // Whether the server started by start() accepts connections within timeoutMs.
    bool waitForReady(int timeoutMs) const;
    bool isRunning() const;
    // The port the server was last started with.
    int port() const { return m_port; }

    // The command-line arguments of mariadbd for a start on that port.
    static QStringList serverArguments(int port);
    // The port the server is started on for the requested one.
    static int listenPort(int requested);
    // This workstation's address on the local network, or an empty text.
    static QString lanAddress();
    // The last address among these whose text contains "192.168".
    static QString pickLanAddress(const QList<QHostAddress>& addresses);

    // Builds "server_b": an initialised data folder holding the business database named in the
    // connection settings (defaults to this workstation's server when there are none), with the
    // super-user and the connection account. Made under a temporary name and renamed when complete.
    static bool prepareSpareFolder(QString* error = nullptr);

    // Files of the server folder.
    static QString serverFolder();
    static QString socketPath();
    static QString pidFilePath();
    // Whether other workstations may reach this server (listens on every address, not only 127.0.0.1).
    static bool lanAccess();
    static void setLanAccess(bool on);

private:
    // Stops a server that a previous run left on our data folder (found by its pid file).
    static void stopLeftover();

    QProcess* m_process;
    int m_port = 0;
    // The server of another running copy of the program in this folder, when it runs it.
    qint64 m_shared = 0;
};
