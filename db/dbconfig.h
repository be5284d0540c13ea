#pragma once

#include <QString>

// The connection settings of a workstation, kept in "server.cfg.dll" in the program folder.
class DbConfig {
public:
    // The port of this workstation's own server. Read or assigned as an int it is the value as
    // stored; called, setupPort() raises the stored value to at least 3306 and returns it.
    struct SetupPort {
        int value = 0;
        int operator()()
        {
            if (value < 3306)
                value = 3306;
            return value;
        }
        SetupPort& operator=(int port)
        {
            value = port;
            return *this;
        }
        operator int() const { return value; }
    };

    DbConfig();

    // Fills the record from the file; false (record unchanged) when it can't be read or parsed.
    bool load();
    // Writes the whole record, readable by its owner only; false when the file can't be written.
    bool save();
    bool isLocal() const;
    // Whether the address names this workstation (a loopback name or one of its own addresses).
    bool isThisWorkstation() const;

    // Settings for this workstation's own server, filled in where empty: the program's account
    // gets a new random password when it has none.
    void fillLocalDefaults();
    // Loads the file; a file that can't be parsed is kept aside as "server.cfg.dll.bad" and
    // replaced by settings for this workstation's server, missing settings get working defaults, and
    // ports outside 1-65535 are replaced by working ones. What was replaced is said in notice (empty when nothing was).
    // False when there is no file at all.
    bool loadChecked(QString* notice);

    // The host a connection is made to: "localhost" is this workstation's own server on its port,
    // reached as 127.0.0.1 (the client library would take the name for the system's default socket).
    QString connectHost() const;

    // Whether text is a port number 1-65535.
    static bool isValidPort(int port);
    // The port this workstation's server listens on when nothing else is set: preferredPort, or
    // the next one free when something else holds it.
    static constexpr int preferredPort = 3355;
    static int defaultPort();

    int port = 0;
    QString ip;
    QString database;
    QString dbuser;
    QString dbpwd;
    QString dbdriver;
    QString serverName;
    SetupPort setupPort;
};
