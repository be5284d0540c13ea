#pragma once

#include <QString>

// The fax modem settings in the program folder's "fax.dll" (an XML document; the older name "fax.cfg.dll" is
// renamed on first read). The port also chooses the modem engine: a port names the simulated modem whose spool
// folder is "faxmodem/<port>" in the program folder when that folder exists; otherwise there is no device.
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

    QString port;
    QString initString;
    QString faxClass;
};
