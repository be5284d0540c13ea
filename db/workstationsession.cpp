/*
 * Ties a run of the program to a named lock on the server, so that rows of an unfinished entry can
 * be judged by whether their run still lives. markTempId() stores the run's name beside a
 * temporary id; goneRuns() and markedByLiveRunSql() compare such names with the locks in use.
 */
#include "workstationsession.h"

#include "recordsql.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

QString WorkstationSession::name()
{
    // Made once per process, so a lock taken again after a reconnect still matches the marks
    // already stored. The name has 42 characters: 10 of prefix and 32 hex digits.
    static const QString run = QStringLiteral("quarn_run_") + QUuid::createUuid().toString(QUuid::Id128);
    return run;
}

bool WorkstationSession::hold()
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT GET_LOCK(?, 0)"));
    q.addBindValue(name());
    // The timeout of 0 makes the server answer at once. Only 1 means taken; a NULL answer becomes
    // 0 here and counts as refused.
    if (q.exec() && q.next() && q.value(0).toInt() == 1)
        return true;
    qWarning("session lock not taken: %s", qPrintable(q.lastError().text()));
    return false;
}

bool WorkstationSession::isAlive(const QString& name)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT IS_USED_LOCK(?)"));
    q.addBindValue(name);
    // When the server can't be asked, the run counts as alive: its rows are kept.
    return !q.exec() || !q.next() || !q.value(0).isNull();
}

bool WorkstationSession::markTempId(int tempId)
{
    return RecordSql::exec(QStringLiteral("INSERT INTO `entry_temp_id` (`temp_id`, `session`) VALUES (?, ?) "
                                          "ON DUPLICATE KEY UPDATE `session` = VALUES(`session`)"),
        { tempId, name() });
}

QStringList WorkstationSession::goneRuns()
{
    QStringList gone;
    for (const QString& run : RecordSql::column(QStringLiteral("SELECT DISTINCT `session` FROM `entry_temp_id`")))
        if (run != name() && !isAlive(run))
            gone << run;
    return gone;
}

QString WorkstationSession::markedByLiveRunSql(const QString& idColumn)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM `entry_temp_id` m WHERE m.`temp_id` = %1 AND "
                          "IS_USED_LOCK(m.`session`) IS NOT NULL)")
        .arg(idColumn);
}
