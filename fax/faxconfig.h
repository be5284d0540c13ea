#pragma once

#include <QString>

// The fax modem settings in the program folder's "fax.dll" (an XML document; the older name "fax.cfg.dll" is
// renamed on first read). The engine is either a modem on a port, which names the simulated modem whose spool
// folder is "faxmodem/<port>" in the program folder when that folder exists (otherwise there is no device), or
// the modems of an office fax server. The fax server's password is needed by the device without a user at hand,
// so it is kept in this file, which is readable by its owner only, like the database password.
class FaxConfig {
public:
    FaxConfig();

    // True when the file was read; the fields stay as they were otherwise.
    bool load();
    // Replaces the file as a whole; false (the old file untouched) when it cannot be written.
    bool save() const;

    static QString filePath();
    static QString legacyFilePath();
    // The port as the engine gets it: the first five characters, when they are letters and digits only.
    QString enginePort() const;

    bool useServer() const { return engine == QLatin1String("server"); }

    QString port;
    QString initString;
    QString faxClass;
    QString engine; // "server" for the fax server, otherwise the modem on the port
    QString serverHost;
    int serverPort = 4559;
    QString serverUser;
    QString serverPassword;
    QString serverModem;
};
