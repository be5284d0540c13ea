#pragma once

#include "progressjob.h"

#include <QCoreApplication>
#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <thread>

class DbConfig;
class DumpLoader;
class PrivateConnection;
class QSqlDatabase;
class QSqlError;

// Opens database connections from the connection settings; backs the database up and restores
// it with the MariaDB dump tool and command-line client. It shows nothing: what failed is in
// errorTitle() and errorText() for the window to show.
// Backup and restore (backup() to checkBackupFile()) are defined in backup.cpp, library quarn_backup, which
// the desk program links and the workshop screen does not.
class DbConnection {
    Q_DECLARE_TR_FUNCTIONS(DbConnection)
public:
    // Reads the settings file afresh into a record of its own.
    DbConnection();
    // Uses the given record; the caller keeps it.
    explicit DbConnection(DbConfig* config);
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    // Registers and opens the connection (empty name: the default one). A name already
    // registered returns true at once. A server that does not answer within ConnectSeconds is given up.
    bool connect(const QString& name = QString());
    static constexpr int ConnectSeconds = 10;
    // Whether the settings open a database; gives up after TestTimeoutSeconds. May run on any thread.
    bool test();
    static constexpr int TestTimeoutSeconds = 5;
    // Repairs every table of db's database that its engine can repair, and checks each InnoDB table (which the server
    // repairs itself as it starts) without holding up the other workstations. False, with why in error, when a table
    // could not be checked or repaired, is damaged, or the connection failed. May run on any thread, on a connection
    // of that thread's own.
    static bool repairTables(const QSqlDatabase& db, QString* error = nullptr);
    static bool repairTables(QString* error = nullptr);
    // What the repair says when its connection was lost (the server stopped, restarted, or the session was ended).
    static QString repairLinkLostText();
    // Dumps the settings' database into file; true when the dump is complete. A file of that
    // name is replaced only by a complete dump. May run on any thread.
    bool backup(const QString& file, const ProgressReport& progress = {});
    // Replaces the settings' database by the one in the backup file. The file is checked to be a
    // complete backup first, and its tables are loaded into a database of their own that takes the
    // place of the old tables only when everything loaded and it is a database of this system (its
    // tables, a schema version this program knows, an account to log in with). A failure before the
    // swap leaves the old data as it was; while the restore runs, saves of every workstation are refused,
    // saying why (they would be lost at the swap). The file is read whole first and refused when it holds anything a
    // backup of tables and rows would not (accounts, grants, plugins, files, server settings, other databases, commands
    // of the client), read as the server reads it; it is then sent one statement a request, each within a time limit,
    // through an account made for this restore alone, with rights on the loading database only. Each table is made as
    // this program ships it (for an older schema version the columns of that version), never as the file defines it:
    // the file gives rows only, and a row that does not fit stops the restore. An older backup is then brought to
    // today's tables, keys, column order and version in the loading database, before anything live changes: rows that
    // break a key of today stop the restore, named, and so does a table whose ids are at the top of their range.
    // However the restore ends, the loader's session ends first. One restore of a database runs at a time: a second is
    // refused while it runs. Every wait on the server has its limit. Runs as the server's administrator when this
    // workstation runs the server the settings name; the workstations' shared account can't restore. May run on any
    // thread.
    bool recover(const QString& file, const ProgressReport& progress = {});
    // The phases of a restore, in their order. Only the swap changes the live data, in one statement: before it
    // the old data is live and what the restore made is beside it; once the server has done it the restored data is
    // live for good, and nothing ever puts the old tables back (other workstations may have saved into the restored
    // ones). The restore's lock is held from the first phase on. Judge: the file is read and judged. Load: the rows go
    // into the loading database. Check: the loaded database is checked to be this system's. Upgrade: an older backup is
    // brought to today's tables there, and the database for the old tables is made ready. Swap: the loaded tables take
    // the place of the old ones, in one statement. Cleanup: what the restore made beside the live data goes.
    enum class RestorePhase { Judge, Load, Check, Upgrade, Swap, Cleanup };
    // Told on the restore's thread as each phase begins, before its first statement.
    void setPhaseReport(const std::function<void(RestorePhase)>& report) { m_phaseReport = report; }
    // From another thread while recover() runs: ends the restore, which fails and leaves the database as
    // it was, unless the data has been replaced already (recoverCancelTooLate()). Returns at once, and
    // recover() returns within seconds whatever the server does: a server that does not answer (or takes
    // longer than CancelSeconds) is left, and what the restore made there is taken away once it answers
    // again. The old data is kept then unless the swap had been sent (recoverOutcomeUnknown()): what the
    // server does with it stands.
    void cancelRecover();
    static constexpr int CancelSeconds = 10;
    // Whether the last recover() failed because cancelRecover() ended it (errorText() then says so).
    bool recoverCancelled() const { return m_endedByCancel; }
    // Whether cancelRecover() came when the last recover() had replaced the data already, too late to stop it.
    bool recoverCancelTooLate() const { return m_cancelTooLate; }
    // Whether the last recover() sent the swap and never heard whether the server made it (the server stopped
    // answering, or went away): errorText() then says that the data is either the old or the restored, and stays so.
    bool recoverOutcomeUnknown() const { return m_outcomeUnknown; }
    // The seconds one statement of a restore may take.
    static constexpr int RestoreStatementSeconds = 600;
    // Removes what a restore that never finished (the program killed) left on the server: its loading
    // account, its loading database, and the old tables of a swap the server made (the restored data stays
    // live). Run as the server's administrator at the start of the workstation that runs the server. False,
    // touching nothing, while a restore of that database runs.
    static bool cleanUpRestore(const QString& database);

    // Whether file is a complete backup of one database; otherwise says why in error.
    static bool checkBackupFile(const QString& file, QString* error = nullptr);

    // The title and the text (a Chinese sentence of what failed, then the driver's own words) of
    // the last failure.
    QString errorTitle() const { return m_errorTitle; }
    QString errorText() const { return m_errorText; }
    // The native error code of the last failed open ("1045" for a refused password).
    QString nativeError() const { return m_nativeError; }

    // A Chinese sentence saying why a connection with these settings failed.
    static QString describeError(const QSqlError& error, const DbConfig& config);
    // Whether the user can do nothing about that failure from what the sentence says.
    static bool needsSupport(const QSqlError& error);

    DbConfig* config() const { return m_config; }

private:
    // One run of recover(), a member function a phase.
    class Restore;
    bool fail(const QString& text, const QString& details = QString());
    // On a thread of its own after a cancel: leaves the restore's connections when the server does not answer.
    void watchCancel();

    DbConfig* m_config;
    bool m_ownsConfig;
    // Guards what follows to m_watchdog: what a cancel from another thread reaches.
    QMutex m_loaderLock;
    DumpLoader* m_loader = nullptr;
    PrivateConnection* m_admin = nullptr;
    // Whether the server answers a login and a statement within a few seconds.
    std::function<bool()> m_serverAnswers;
    bool m_running = false;
    bool m_abandoned = false;
    QWaitCondition m_ended;
    std::thread m_watchdog;
    std::atomic<bool> m_cancelled { false };
    bool m_endedByCancel = false;
    bool m_cancelTooLate = false;
    bool m_outcomeUnknown = false;
    // The phase the running restore is in; guarded by m_loaderLock.
    RestorePhase m_phase = RestorePhase::Judge;
    std::function<void(RestorePhase)> m_phaseReport;
    QString m_errorTitle;
    QString m_errorText;
    QString m_nativeError;
};
