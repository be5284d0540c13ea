#pragma once

#include <QString>
#include <qnamespace.h>

#include <functional>

class QProgressDialog;
class QSqlDatabase;
class QWidget;

// How far a long job is, in percent.
using ProgressReport = std::function<void(int percent)>;

// Runs work on a thread of its own while a progress dialog over parent shows how far it is; the
// window keeps painting and answering meanwhile. Returns what work returned.
// Work must not touch widgets or the program's default database connection. The dialog blocks parent's
// window; a job that no other window may work beside (a restore) blocks them all with Qt::ApplicationModal.
// With cancel the dialog has a 取消 button: pressing it (or closing the dialog) calls cancel on this thread,
// and the dialog stays until work has returned.
bool runWithProgress(QWidget* parent, const QString& label, const std::function<bool(const ProgressReport&)>& work,
    Qt::WindowModality modality = Qt::WindowModal, const std::function<void()>& cancel = {});

// The same, handing work a connection of the job's own thread, opened like the program's default
// connection, with the session settings every connection of the program gets, and closed when work is
// done (the road below). False, without running work, when that connection cannot be opened or set.
bool runWithConnection(
    QWidget* parent, const QString& label, const std::function<bool(QSqlDatabase& db, const ProgressReport&)>& work);

// Ends a progress dialog made with new for good, before the next box opens: hide() alone leaves its show
// delay running, which brings it up again over that box, and a deferred delete waits for an event loop
// the box's own does not stand in for. Safe from the dialog's own signals (its 停止 may be what ended the
// run). Does nothing with null.
void endProgressDialog(QProgressDialog* dialog);

// How a job gets a connection of its thread's own, opened like the program's connection (given by name) and
// closed when work is done: set once by the layer that owns the connections (the database layer, when it is
// loaded). A job runs work only when the road gives it a connection.
using OwnConnectionRoad
    = std::function<bool(const QString& programConnection, const std::function<bool(QSqlDatabase& db)>& work)>;
void setOwnConnectionRoad(const OwnConnectionRoad& road);

// How a reader that keeps its connection between reads (a list's page reader) opens one of its thread's own
// under a name of its choosing, opened like the program's connection and left open for the caller, who
// removes it on the same thread: set once by the database layer, as the road above.
using KeptConnectionRoad = std::function<bool(const QString& programConnection, const QString& name)>;
void setKeptConnectionRoad(const KeptConnectionRoad& road);
// Opens that connection through the road; false when it cannot be opened or set, or no road is set.
bool openOwnConnection(const QString& programConnection, const QString& name);
// How such a reader tells, before it reads, that the server ended its connection's session while it waited for
// the next read (the server's idle limit, a restart, an administrator's KILL): told without a statement, from what
// reached the connection since its last answer; set once by the database layer, as the road above.
using IdleEndRoad = std::function<bool(const QSqlDatabase& db)>;
void setIdleEndRoad(const IdleEndRoad& road);
// Through that road; false when no road is set.
bool endedWhileIdle(const QSqlDatabase& db);
