/*
 * Records in the database which jobs a fax server holds for the program and which received files
 * have been dealt with, each row tied to one server by m_server. A job row carries the fax itself,
 * so finishing needs only the database. Changes to a job go through lockJob inside a transaction,
 * and the caller's function runs while the row is still locked; its failure rolls the transaction
 * back. Outcome tells apart done, gone (no such job, or a fax already taken) and failed, and error
 * is filled by these functions only for a failure.
 */
#include "faxserverrecords.h"

#include "filelimit.h"
#include "programdir.h"
#include "recordsql.h"
#include "transactionguard.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>

namespace {
// 1062 is the MySQL and MariaDB code for a duplicate key; Qt hands native codes out as text, hence
// the string comparison.
bool duplicateKey(const QSqlError& error)
{
    return error.nativeErrorCode() == QLatin1String("1062");
}
}

FaxServerRecords::FaxServerRecords(const QString& connection, const QString& server)
    : m_connection(connection)
    , m_server(server)
{
}

// Stores the whole file in the row, so the job no longer depends on the local path once this
// returns true.
bool FaxServerRecords::addJob(const Job& job, const QString& file, QString* error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QCoreApplication::translate("FaxServerRecords", "无法读取传真文件 %1").arg(file);
        return false;
    }
    // Checked before readAll, so a file over the limit is never loaded into memory.
    if (!FileLimit::fits(f.size(), error))
        return false;
    const QByteArray bytes = f.readAll();
    const QSqlDatabase db = QSqlDatabase::database(m_connection);
    // A negative messageId is stored as NULL and read back as -1, while 0 is kept as a real id.
    if (RecordSql::exec(db,
            QStringLiteral("INSERT INTO `fax_server_job` (`server`, `job_id`, `fax_num`, `message_id`, "
                           "`draft_on_failure`, `fax_data`, `queued_time`) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            { m_server, job.job, job.number,
                job.messageId >= 0 ? QVariant(job.messageId) : QVariant(QMetaType::fromType<int>()),
                job.draftOnFailure ? 1 : 0, bytes, QDateTime::currentDateTime() }))
        return true;
    *error = RecordSql::failureText();
    return false;
}

// Oldest row first. A failed query gives the same empty list as a server without jobs.
QList<FaxServerRecords::Job> FaxServerRecords::jobs() const
{
    QList<Job> out;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    if (!RecordSql::execBound(q,
            QStringLiteral(
                "SELECT `job_id`, `fax_num`, `message_id`, `draft_on_failure` FROM `fax_server_job` WHERE `server` = ? "
                "ORDER BY `id`"),
            { m_server }))
        return out;
    while (q.next())
        out << Job { q.value(0).toString(), q.value(1).toString(), q.value(2).isNull() ? -1 : q.value(2).toInt(),
            q.value(3).toInt() != 0 };
    return out;
}

// False means either no such job or a failed query, and out is then untouched. The row is not
// locked, so it may change right after the read.
bool FaxServerRecords::job(const QString& id, Job* out) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    if (!RecordSql::execBound(q,
            QStringLiteral("SELECT `fax_num`, `message_id`, `draft_on_failure` FROM `fax_server_job` "
                           "WHERE `server` = ? AND `job_id` = ?"),
            { m_server, id })
        || !q.next())
        return false;
    *out = Job { id, q.value(0).toString(), q.value(1).isNull() ? -1 : q.value(1).toInt(), q.value(2).toInt() != 0 };
    return true;
}

// Must run inside the caller's open transaction: FOR UPDATE holds the row until commit or
// rollback, and that keeps a second workstation from handling the same job meanwhile. Pass null
// for data to leave the stored fax unread.
FaxServerRecords::Outcome FaxServerRecords::lockJob(
    const QString& id, Job* job, int* row, QByteArray* data, QString* error) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    // Through the unique key: the one row of this job, whatever else the office queued.
    const QString sql = data ? QStringLiteral("SELECT `id`, `fax_num`, `message_id`, `draft_on_failure`, `fax_data` "
                                              "FROM `fax_server_job` WHERE `server` = ? AND `job_id` = ? FOR UPDATE")
                             : QStringLiteral("SELECT `id`, `fax_num`, `message_id`, `draft_on_failure` "
                                              "FROM `fax_server_job` WHERE `server` = ? AND `job_id` = ? FOR UPDATE");
    if (!RecordSql::execBound(q, sql, { m_server, id })) {
        *error = q.lastError().text();
        return Outcome::Failed;
    }
    if (!q.next())
        return Outcome::Gone;
    *row = q.value(0).toInt();
    *job = Job { id, q.value(1).toString(), q.value(2).isNull() ? -1 : q.value(2).toInt(), q.value(3).toInt() != 0 };
    if (data)
        *data = q.value(4).toByteArray();
    return Outcome::Done;
}

// Rebuilds the fax as a scratch file, hands it to the caller's function, and deletes the row only
// when that succeeds. After a failure the row is still there, so the job can be finished later.
FaxServerRecords::Outcome FaxServerRecords::finishJob(
    const QString& id, const std::function<bool(const Job&, const QString& file, QString* error)>& file, QString* error)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    TransactionGuard guard(db);
    if (!guard.isActive()) {
        *error = db.lastError().text();
        return Outcome::Failed;
    }
    Job job;
    int row = -1;
    QByteArray bytes;
    const Outcome locked = lockJob(id, &job, &row, &bytes, error);
    if (locked != Outcome::Done) {
        guard.rollback();
        return locked;
    }
    // The scratch file is removed when this object goes out of scope, so the function must copy or
    // consume it before returning.
    QTemporaryFile scratch(scratchDir() + QStringLiteral("/faxjob-XXXXXX.tif"));
    // A short write counts as failure, and the flush brings buffered bytes to disk before the file
    // is opened by name.
    if (!scratch.open() || scratch.write(bytes) != bytes.size() || !scratch.flush()) {
        *error = QCoreApplication::translate("FaxServerRecords", "无法写入传真文件 %1").arg(scratch.fileName());
        guard.rollback();
        return Outcome::Failed;
    }
    scratch.close();
    if (!file(job, scratch.fileName(), error)) {
        guard.rollback();
        return Outcome::Failed;
    }
    QSqlQuery remove(db);
    // The delete and whatever the function wrote over this connection are committed together. If
    // the delete itself went well, the reason comes from the connection, as the commit failed.
    if (!RecordSql::execBound(remove, QStringLiteral("DELETE FROM `fax_server_job` WHERE `id` = ?"), { row })
        || !guard.commit()) {
        *error = remove.lastError().isValid() ? remove.lastError().text() : db.lastError().text();
        guard.rollback();
        return Outcome::Failed;
    }
    return Outcome::Done;
}

// Like finishJob, but the row stays and the stored fax is not loaded.
FaxServerRecords::Outcome FaxServerRecords::updateJob(
    const QString& id, const std::function<bool(const Job&, QString* error)>& work, QString* error)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    TransactionGuard guard(db);
    if (!guard.isActive()) {
        *error = db.lastError().text();
        return Outcome::Failed;
    }
    Job job;
    int row = -1;
    const Outcome locked = lockJob(id, &job, &row, nullptr, error);
    if (locked != Outcome::Done) {
        guard.rollback();
        return locked;
    }
    if (!work(job, error)) {
        guard.rollback();
        return Outcome::Failed;
    }
    if (!guard.commit()) {
        *error = db.lastError().text();
        return Outcome::Failed;
    }
    return Outcome::Done;
}

// Lists refused faxes as well as filed ones; a failed query gives an empty list.
QStringList FaxServerRecords::takenFaxes() const
{
    QStringList out;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    if (!RecordSql::execBound(
            q, QStringLiteral("SELECT `file_name` FROM `fax_server_received` WHERE `server` = ?"), { m_server }))
        return out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// A failed query also answers false, so this is only a hint; the insert in takeReceived decides.
bool FaxServerRecords::isTaken(const QString& file) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    return RecordSql::execBound(q,
               QStringLiteral("SELECT 1 FROM `fax_server_received` WHERE `server` = ? AND `file_name` = ?"),
               { m_server, file })
        && q.next();
}

// The filed flag only chooses the word recorded. With an empty store function just the mark is
// written, which is enough to keep the fax from being taken again.
FaxServerRecords::Outcome FaxServerRecords::takeReceived(
    const QString& file, bool filed, const std::function<bool(QString* error)>& store, QString* error)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    TransactionGuard guard(db);
    if (!guard.isActive()) {
        *error = db.lastError().text();
        return Outcome::Failed;
    }
    // The key is taken first: a second workstation waits here for the first one's transaction, then meets its
    // row and files nothing.
    QSqlQuery q(db);
    if (!RecordSql::run(db, q,
            QStringLiteral("INSERT INTO `fax_server_received` (`server`, `file_name`, `taken`, `taken_time`) "
                           "VALUES (?, ?, ?, ?)"),
            { m_server, file, filed ? QStringLiteral("filed") : QStringLiteral("refused"),
                QDateTime::currentDateTime() })) {
        guard.rollback();
        // A duplicate key means the fax already has its row, so it is reported as gone, without an
        // error text.
        if (duplicateKey(q.lastError()))
            return Outcome::Gone;
        *error = RecordSql::failureText();
        return Outcome::Failed;
    }
    // Rolling back removes the mark too, so a fax that could not be stored can be taken again.
    if (store && !store(error)) {
        guard.rollback();
        return Outcome::Failed;
    }
    if (!guard.commit()) {
        *error = db.lastError().text();
        return Outcome::Failed;
    }
    return Outcome::Done;
}
