#include <QCoreApplication>
#include <QFileInfo>

namespace {
const char* const kZoneFile = "/etc/localtime";

// Every time the database hands over is made a local time by the C library. With no zone named in TZ, the
// C library looks at the zone file again at each of them: a file system call for every time a list reads,
// two for each row of a list of steps. The system's zone named once is read once; the C library and Qt take
// the named file to be the system's zone, as they take an unset TZ. A zone the user names stays.
void nameLocalTimeZone()
{
    if (!qEnvironmentVariableIsSet("TZ") && QFileInfo::exists(QString::fromLatin1(kZoneFile)))
        qputenv("TZ", QByteArray(":") + kZoneFile);
}
}

Q_COREAPP_STARTUP_FUNCTION(nameLocalTimeZone)
