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
    // Starts logging; the statements of this program's default connection from now on are read back, also
    // after stop(). The general log is the test server's, shared by every test program running beside this
    // one: under a server-wide lock, a log switches it on, the last log to stop switches it off, and it is
    // emptied only when no log that may still read it is left.
    StatementLog()
    {
        QSqlQuery q;
        if (q.exec(QStringLiteral("SELECT CONNECTION_ID() /* quarn_statementlog */")) && q.next())
            m_thread = q.value(0).toLongLong();
        const Guard guard;
        q.exec(QStringLiteral("CREATE DATABASE IF NOT EXISTS `quarn_statementlog`"));
        q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS `quarn_statementlog`.`logs` (`id` INT AUTO_INCREMENT "
                              "PRIMARY KEY, `connection` BIGINT NOT NULL, `active` BOOL NOT NULL) ENGINE=InnoDB"));
        // A test program that ended while it logged leaves its rows: its connection is gone.
        q.exec(QStringLiteral("DELETE FROM `quarn_statementlog`.`logs` WHERE `connection` NOT IN (SELECT `ID` FROM "
                              "information_schema.`PROCESSLIST`)"));
        if (q.exec(QStringLiteral("SELECT COUNT(*) FROM `quarn_statementlog`.`logs`")) && q.next()
            && q.value(0).toInt() == 0)
            q.exec(QStringLiteral("TRUNCATE TABLE mysql.general_log /* quarn_statementlog */"));
        q.prepare(QStringLiteral("INSERT INTO `quarn_statementlog`.`logs` (`connection`, `active`) VALUES (?, 1)"));
        q.addBindValue(m_thread);
        if (q.exec())
            m_id = q.lastInsertId().toInt();
        q.exec(QStringLiteral("SET GLOBAL log_output = 'TABLE' /* quarn_statementlog */"));
        q.exec(QStringLiteral("SET GLOBAL general_log = ON /* quarn_statementlog */"));
        if (q.exec(QStringLiteral("SELECT CAST(NOW(6) AS CHAR) /* quarn_statementlog */")) && q.next())
            m_start = q.value(0).toString();
    }
    ~StatementLog()
    {
        stop();
        const Guard guard;
        QSqlQuery q;
        q.prepare(QStringLiteral("DELETE FROM `quarn_statementlog`.`logs` WHERE `id` = ?"));
        q.addBindValue(m_id);
        q.exec();
    }
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;

    void stop()
    {
        if (!m_on)
            return;
        m_on = false;
        const Guard guard;
        QSqlQuery q;
        if (q.exec(QStringLiteral("SELECT CAST(NOW(6) AS CHAR) /* quarn_statementlog */")) && q.next())
            m_end = q.value(0).toString();
        q.prepare(QStringLiteral("UPDATE `quarn_statementlog`.`logs` SET `active` = 0 WHERE `id` = ?"));
        q.addBindValue(m_id);
        q.exec();
        if (q.exec(QStringLiteral("SELECT COUNT(*) FROM `quarn_statementlog`.`logs` WHERE `active`")) && q.next()
            && q.value(0).toInt() == 0)
            q.exec(QStringLiteral("SET GLOBAL general_log = OFF /* quarn_statementlog */"));
    }

    QStringList statements() const
    {
        QStringList out;
        QSqlQuery q;
        q.prepare(QStringLiteral(
            "SELECT CONVERT(`argument` USING utf8mb4) FROM mysql.general_log WHERE `thread_id` = ? "
            "AND `event_time` > CAST(? AS DATETIME(6)) AND `event_time` < CAST(? AS DATETIME(6)) "
            "AND `command_type` IN ('Query', 'Execute') AND `argument` NOT LIKE '%quarn_statementlog%'"));
        q.addBindValue(m_thread);
        q.addBindValue(m_start);
        q.addBindValue(m_end);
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
    // Holds the server-wide lock under which the general log is switched, for its scope.
    class Guard {
    public:
        Guard() { QSqlQuery().exec(QStringLiteral("SELECT GET_LOCK('quarn_statementlog', 600)")); }
        ~Guard() { QSqlQuery().exec(QStringLiteral("SELECT RELEASE_LOCK('quarn_statementlog')")); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
    };

    qlonglong m_thread = -1;
    int m_id = -1;
    // The log's span: statements between are its own.
    QString m_start = QStringLiteral("1970-01-01");
    QString m_end = QStringLiteral("9999-12-31");
    bool m_on = true;
};
