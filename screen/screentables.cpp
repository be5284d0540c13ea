#include "screentables.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace workshop {

namespace {

    // The statements of the shipped schema file of the screen tables, compiled into the program: each
    // ends with a semicolon at the end of a line; comment lines are left out.
    QStringList shippedStatements()
    {
        QFile file(QStringLiteral(":/schema/screen.sql"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList statements;
        QString current;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            const QString trimmed = line.trimmed();
            if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("--")))
                continue;
            current += line + QLatin1Char('\n');
            if (trimmed.endsWith(QLatin1Char(';'))) {
                statements << current.trimmed().chopped(1);
                current.clear();
            }
        }
        return statements;
    }

    // The tables of the database that a CREATE TABLE of the schema would make: the workstation's account
    // may not create tables (the statement is refused even when the table exists), so only a missing
    // one is asked for.
    QSet<QString> existingTables(QSqlQuery& q)
    {
        QSet<QString> tables;
        if (q.exec(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()")))
            while (q.next())
                tables.insert(q.value(0).toString().toLower());
        return tables;
    }

    // The table a CREATE TABLE statement makes; empty for another statement.
    QString createdTable(const QString& sql)
    {
        static const QRegularExpression create(
            QStringLiteral("^CREATE TABLE (?:IF NOT EXISTS )?`([^`]+)`"), QRegularExpression::CaseInsensitiveOption);
        return create.match(sql).captured(1).toLower();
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

bool createScreenTables(QString* error)
{
    QString first;
    auto failed = [&first](const QString& what, const QSqlError& e) {
        qWarning("screen set-up: %s failed: %s", qPrintable(what.simplified().left(80)), qPrintable(e.text()));
        if (first.isEmpty())
            first = e.text();
    };
    QSqlQuery q(QSqlDatabase::database());
    const QStringList statements = shippedStatements();
    if (statements.isEmpty())
        first = QStringLiteral("screen schema missing");
    // CREATE TABLE of the tables missing, and INSERT IGNORE of caption row 1, harmless where it exists.
    const QSet<QString> tables = existingTables(q);
    for (const QString& sql : statements) {
        if (tables.contains(createdTable(sql)))
            continue;
        if (!q.exec(sql))
            failed(sql, q.lastError());
    }
    // Looked at first: an ALTER of a shared table waits for every open transaction on it.
    if (!dueDayExists(q)
        && !q.exec(QStringLiteral("ALTER TABLE `step_define` ADD COLUMN IF NOT EXISTS `due_day` int(11) DEFAULT NULL "
                                  "AFTER `default_worker`")))
        failed(QStringLiteral("due_day"), q.lastError());
    if (error)
        *error = first;
    return first.isEmpty();
}

} // namespace workshop
