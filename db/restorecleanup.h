#pragma once

#include "jobconnection.h"

#include <QList>
#include <QString>

// What a restore of a database makes on the server beside it, and how it is taken away again when the restore
// could not do so itself: its program killed, or the server stopped answering while it ran.
//
// One restore of a database at a time: a restore holds the server's named lock restoreLockName() for as long as
// it runs, on the connection that does its work, so the server lets go of it when that session ends, however it
// ends. A second restore and a cleanup ask for the lock, and leave alone what a running restore has made.
//
// What the server holds says how far a restore came, whatever ended it: the database for the old tables is made
// empty before the swap is sent, and holds tables only once the server has made the swap. A swap the server made
// stands, answered or not: the restored data is live from that moment and other workstations may save into it, so
// the cleanup never puts the old tables back; it drops them, as the restore itself does once the swap is answered.
namespace RestoreCleanup {
// The database the rows of a backup are loaded into, the one the old tables are moved to while the loaded ones
// take their place, and the account the load logs in with.
QString stagingDatabase(const QString& target);
QString previousDatabase(const QString& target);
QString loadingUser(const QString& target);

// What a restore leaves to be taken away.
struct Leftovers {
    JobAccount account;
    QString target;
    // Sessions of the restore to be ended first: they may hold locks on what goes.
    QList<qulonglong> sessions;
    // The server's packet limit before the restore raised it; 0 when it did not.
    qint64 packetFrom = 0;
};

enum class Result { Done, Retry, RestoreRunning };

// Takes away what is left, on admin, once no restore of the database runs (its sessions ended, so a swap it sent
// can no longer happen): drops the loading database, the old tables of a swap the server made (or the empty
// database made for them), and the loading account, and sets the packet limit back. Tables in both the loading
// database and the one for the old tables are no state a restore leaves: both are kept, and the log says so.
// RestoreRunning, changing nothing, when another restore holds the lock after lockWaitSeconds; Retry when the
// connection failed on the way.
Result takeAway(PrivateConnection& admin, const Leftovers& left, int lockWaitSeconds);

// Takes away what is left on a thread of its own, trying again until the server answers; returns at once.
// What is still left when the program ends is taken away at the next start of the server's workstation.
void later(const Leftovers& left);
// Whether such a cleanup has not finished yet.
bool pending();
}
