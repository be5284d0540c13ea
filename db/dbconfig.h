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

    int port = 0;
    QString ip;
    QString database;
    QString dbuser;
    QString dbpwd;
    QString dbdriver;
    QString serverName;
    SetupPort setupPort;
};
