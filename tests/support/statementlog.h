#pragma once

// What a save sent to the server, and how the server reads it: the statements one connection sends while
// the server's general log is on, and the tables a statement reads by a scan, by EXPLAIN.

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

class StatementLog {
public:
    // Starts logging; the statements of this program's default connection are read back.
    StatementLog()
    {
        QSqlQuery q;
        if (q.exec(QStringLiteral("SELECT CONNECTION_ID()")) && q.next())
            m_thread = q.value(0).toLongLong();
        q.exec(QStringLiteral("SET GLOBAL log_output = 'TABLE'"));
        q.exec(QStringLiteral("TRUNCATE TABLE mysql.general_log"));
        q.exec(QStringLiteral("SET GLOBAL general_log = ON"));
    }
    ~StatementLog() { stop(); }
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;

    void stop()
    {
        if (m_on)
            QSqlQuery().exec(QStringLiteral("SET GLOBAL general_log = OFF"));
        m_on = false;
    }

    QStringList statements() const
    {
        QStringList out;
        QSqlQuery q;
        q.prepare(
            QStringLiteral("SELECT CONVERT(`argument` USING utf8mb4) FROM mysql.general_log WHERE `thread_id` = ? "
                           "AND `command_type` IN ('Query', 'Execute')"));
        q.addBindValue(m_thread);
        if (q.exec())
            while (q.next())
                out << q.value(0).toString();
        return out;
    }

    // Whether the statement locks what it reads: a change, an insert or replace that reads rows, a
    // locking read (the subqueries of each included).
    static bool locks(const QString& sql)
    {
        static const QRegularExpression change(
            QStringLiteral(R"(^\s*(UPDATE|DELETE)\b)"), QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression insertSelect(QStringLiteral(R"(^\s*(INSERT|REPLACE)\b.*\bSELECT\b)"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression lockingRead(QStringLiteral(R"(\bFOR\s+UPDATE\b|\bLOCK\s+IN\s+SHARE\s+MODE\b)"),
            QRegularExpression::CaseInsensitiveOption);
        if (sql.contains(QLatin1String("general_log"))
            || sql.contains(QLatin1String("information_schema"), Qt::CaseInsensitive))
            return false;
        return change.match(sql).hasMatch() || insertSelect.match(sql).hasMatch() || lockingRead.match(sql).hasMatch();
    }

    // The tables (as the statement names them) it reads by a full scan of the table or of one of its
    // indexes, by EXPLAIN; derived tables and subquery results are the statement's own rows.
    static QStringList scans(const QString& sql)
    {
        QStringList out;
        QSqlQuery q;
        if (!q.exec(QStringLiteral("EXPLAIN ") + sql)) {
            out << QStringLiteral("(not explained: %1)").arg(q.lastError().text());
            return out;
        }
        const int table = q.record().indexOf(QStringLiteral("table"));
        const int type = q.record().indexOf(QStringLiteral("type"));
        while (q.next()) {
            const QString name = q.value(table).toString();
            const QString access = q.value(type).toString();
            if (!name.startsWith(QLatin1Char('<'))
                && (access == QLatin1String("ALL") || access == QLatin1String("index")))
                out << QStringLiteral("%1 %2").arg(name, access);
        }
        return out;
    }

    // Each locking statement logged that scans a table, with what it scans.
    QStringList scanningLocks(int* locking = nullptr) const
    {
        QStringList wrong;
        int seen = 0;
        for (const QString& sql : statements()) {
            if (!locks(sql))
                continue;
            ++seen;
            const QStringList scanned = scans(sql);
            if (!scanned.isEmpty())
                wrong << QStringLiteral("%1 in: %2").arg(scanned.join(QLatin1String(", ")), sql.simplified());
        }
        if (locking)
            *locking = seen;
        return wrong;
    }

private:
    qlonglong m_thread = -1;
    bool m_on = true;
};
