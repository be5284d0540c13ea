#pragma once

#include <QString>
#include <QtGlobal>

// How large a picture or file a record may store. A backup writes each row as one statement holding the bytes
// escaped (up to twice as many), which a restore sends to the server in one packet: a larger file would make a
// backup that can't be brought back, so it is refused when it is added, and nothing is stored.
namespace FileLimit {
constexpr qint64 MaxBytes = 64 * 1024 * 1024;
// The packet limit that holds such a row with room for the rest of it: the program's own server is configured
// with it ("myconf.dll"), the dump tool and the restore's session use it.
constexpr qint64 PacketBytes = 1024 * 1024 * 1024;
// Whether bytes of this size may be stored; otherwise the message saying why not in why (when given).
bool fits(qint64 size, QString* why);
}
