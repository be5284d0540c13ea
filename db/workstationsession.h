#pragma once

#include <QString>
#include <QStringList>

// This run of the program, as the database server knows it: a named lock that the default
// connection holds while the program runs. Rows a run leaves unfinished (the lines of an order
// entry before its order is saved) are marked with its name; the server drops the lock when the
// program's connection goes, a crash included, so a later start tells the rows of a run that is
// gone from those of a run still working on another workstation.
namespace WorkstationSession {
// Takes the lock on the default connection; called after the login and again after a reconnect.
// False when the server refused it.
bool hold();
// The name of this run's lock.
QString name();
// Whether some connection holds the lock of that name.
bool isAlive(const QString& name);
// Marks a temporary id (of an order, a line or a sale being entered) with this run; false when the
// mark could not be stored.
bool markTempId(int tempId);
// The runs that marked temporary ids and are gone (neither this run nor alive elsewhere).
QStringList goneRuns();
// A condition for a statement: whether the id in that column (a column name from code) is a temporary id marked
// by a run that still works, this one or one on another workstation. What is stored under such an id is an entry
// in the making, whatever the id looks like.
QString markedByLiveRunSql(const QString& idColumn);
}
