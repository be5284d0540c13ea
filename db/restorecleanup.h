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
namespace RestoreCleanup {
// The database the rows of a backup are loaded into, the one the old tables are moved to while the loaded ones
// take their place, and the account the load logs in with.
QString stagingDatabase(const QString& target);
QString previousDatabase(const QString& target);
QString loadingUser(const QString& target);
QString restoreLockName(const QString& target);

// What a restore leaves to be taken away.
struct Leftovers {
    JobAccount account;
    QString target;
    // Sessions of the restore to be ended first: they may hold locks on what goes.
    QList<qulonglong> sessions;
    // How far the restore came with putting the loaded tables in place of the old ones: not sent; sent without
    // an answer (the server may have done it, and then does it when it answers again); done and answered.
    enum Swap { NotSent, Unanswered, Done };
    Swap swap = NotSent;
    // The server's packet limit before the restore raised it; 0 when it did not.
    qint64 packetFrom = 0;
};

enum class Result { Done, Retry, RestoreRunning };

// Takes away what is left, on admin, once no restore of the database runs: ends the sessions, puts the old
// tables back when a swap that was never answered (said so here, or by an earlier run of the program) happened
// after all, drops the loading database, the old tables of a swap that was answered (or an empty database for
// them), and the loading account, and sets the packet limit back. RestoreRunning, changing nothing, when another restore holds the lock after
// lockWaitSeconds; Retry when the connection failed on the way.
Result takeAway(PrivateConnection& admin, const Leftovers& left, int lockWaitSeconds);

// Takes away what is left on a thread of its own, trying again until the server answers; returns at once.
// What is still left when the program ends is taken away at the next start of the server's workstation.
void later(const Leftovers& left);
// Whether such a cleanup has not finished yet.
bool pending();
}
