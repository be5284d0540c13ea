#include "screentables.h"

#include "recordsql.h"

#include "shippedschema.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace workshop {

namespace {

    // The screen program's own tables, as the shipped schema defines them.
    const QStringList& screenTables()
    {
        static const QStringList tables { QStringLiteral("screen"), QStringLiteral("screen_label"),
            QStringLiteral("screen_param") };
        return tables;
    }

    // The tables of the database: the workstation's account may not create tables (the statement is refused
    // even when the table exists), so only a missing one is asked for.
    QSet<QString> existingTables(QSqlQuery& q)
    {
        QSet<QString> tables;
        if (q.exec(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()")))
            while (q.next())
                tables.insert(q.value(0).toString().toLower());
        return tables;
    }

    bool dueDayExists(QSqlQuery& q)
    {
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                                 "AND TABLE_NAME = ? AND COLUMN_NAME = ?"));
        q.addBindValue(QStringLiteral("step_define"));
        q.addBindValue(QStringLiteral("due_day"));
        return q.exec() && q.next() && q.value(0).toInt() > 0;
    }

} // namespace

bool createScreenTables(QString* error, const QString& connection)
{
    QString first;
    auto failed = [&first](const QString& what, const QSqlError& e) {
        qWarning("screen set-up: %s failed: %s", qPrintable(what.simplified().left(80)), qPrintable(e.text()));
        if (first.isEmpty())
            first = e.text();
    };
    const QSqlDatabase db = connection.isEmpty() ? QSqlDatabase::database() : QSqlDatabase::database(connection, false);
    QSqlQuery q(db);
    const ShippedSchema shipped = ShippedSchema::load();
    // CREATE TABLE of the tables missing, and the seed of caption row 1, harmless where it exists.
    const QSet<QString> tables = existingTables(q);
    for (const QString& name : screenTables()) {
        const ShippedTable& table = shipped.table(name);
        if (!table.isValid()) {
            if (first.isEmpty())
                first = QStringLiteral("the shipped schema has no table %1").arg(name);
            continue;
        }
        if (!tables.contains(name) && !RecordSql::run(db, q, table.create))
            failed(table.create, q.lastError());
        for (const QString& seed : table.seeds)
            if (!RecordSql::run(db, q, seed))
                failed(seed, q.lastError());
    }
    // Looked at first: an ALTER of a shared table waits for every open transaction on it.
    const ShippedTable& steps = shipped.table(QStringLiteral("step_define"));
    const QString dueDay = QStringLiteral("due_day");
    if (!dueDayExists(q)
        && !RecordSql::run(db, q,
            QStringLiteral("ALTER TABLE `step_define` ADD COLUMN IF NOT EXISTS %1 %2")
                .arg(steps.columnEntry(dueDay), steps.place(dueDay))))
        failed(dueDay, q.lastError());
    if (error)
        *error = first;
    return first.isEmpty();
}

} // namespace workshop
