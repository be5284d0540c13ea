#include "reportfetch.h"

#include "sessionsettings.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace {
// The server's code for a statement stopped by max_statement_time.
const char* const timeLimitCode = "1969";

QString uniqueName(const char* prefix)
{
    return QLatin1String(prefix) + QUuid::createUuid().toString(QUuid::Id128);
}
}

ReportFetch::ReportFetch(const QString& connection, int rowLimit, double timeLimitSeconds)
    : m_connection(connection)
    , m_rowLimit(qMax(1, rowLimit))
    , m_timeLimit(qMax(0.001, timeLimitSeconds))
{
}

ReportFetch::~ReportFetch() = default;

bool ReportFetch::run(const QList<Statement>& statements)
{
    m_results.clear();
    m_error.clear();
    if (!QSqlDatabase::contains(m_connection)) {
        m_error = tr("数据库连接 %1 没有打开").arg(m_connection);
        return false;
    }
    const QString name = uniqueName("quarn_report_fetch_");
    fetch(name, statements);
    QSqlDatabase::removeDatabase(name);
    return m_error.isEmpty();
}

void ReportFetch::cancel()
{
    m_cancelled = true;
    const qint64 id = m_serverThread;
    if (id <= 0)
        return;
    // The whole connection goes: a statement about to start fails as well as the one running.
    const QString name = uniqueName("quarn_report_stop_");
    {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(m_connection, name);
        QSqlQuery q(db);
        if (!db.open() || !q.exec(QStringLiteral("KILL CONNECTION %1").arg(id)))
            qWarning("report statement not stopped: %s", qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(name);
}

void ReportFetch::fetch(const QString& name, const QList<Statement>& statements)
{
    {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(m_connection, name);
        QSqlQuery q(db);
        const auto failed = [&](const Statement* statement, const QSqlError& error) {
            if (m_cancelled)
                m_error = tr("报表已停止");
            else if (statement && error.nativeErrorCode() == QLatin1String(timeLimitCode))
                m_error = tr("第%1行: 查询 %2 超过了%3秒的时限，已停止")
                              .arg(QString::number(statement->line), statement->name, QString::number(m_timeLimit));
            else if (statement)
                m_error = tr("第%1行: 查询 %2 出错: %3").arg(statement->line).arg(statement->name, error.text());
            else
                m_error = tr("数据库连接 %1 没有打开: %2").arg(m_connection, error.text());
        };
        // Each statement ends at the time limit and sends at most one row past the cap, whatever it asks.
        if (!db.open() || !SessionSettings::apply(db) || !q.exec(QStringLiteral("SELECT CONNECTION_ID()"))
            || !q.next()) {
            failed(nullptr, db.isOpen() ? q.lastError() : db.lastError());
        } else {
            m_serverThread = q.value(0).toLongLong();
            if (m_cancelled) {
                failed(nullptr, QSqlError());
            } else if (!q.exec(QStringLiteral("SET SESSION max_statement_time = %1, sql_select_limit = %2")
                                   .arg(m_timeLimit, 0, 'f', 3)
                                   .arg(qint64(m_rowLimit) + 1))
                // Every statement of one run reads one state of the data and can change nothing.
                || !q.exec(QStringLiteral("START TRANSACTION READ ONLY"))) {
                failed(nullptr, q.lastError());
            } else {
                qsizetype total = 0;
                for (const Statement& statement : statements) {
                    if (m_cancelled) {
                        failed(&statement, QSqlError());
                        break;
                    }
                    QSqlQuery select(db);
                    select.setForwardOnly(true);
                    if (!select.prepare(statement.sql)) {
                        failed(&statement, select.lastError());
                        break;
                    }
                    for (const QVariant& v : statement.values)
                        select.addBindValue(v);
                    if (!select.exec()) {
                        failed(&statement, select.lastError());
                        break;
                    }
                    Result& result = m_results[statement.name];
                    const QSqlRecord record = select.record();
                    for (int c = 0; c < record.count(); ++c)
                        result.columns << record.fieldName(c);
                    while (select.next()) {
                        if (result.rows.size() >= m_rowLimit) {
                            result.truncated = true;
                            break;
                        }
                        if (total > MaxResultChars) {
                            result.cut = true;
                            break;
                        }
                        QVariantList row;
                        row.reserve(record.count());
                        for (int c = 0; c < record.count(); ++c) {
                            QVariant value = select.value(c);
                            if (value.metaType().id() == QMetaType::QString) {
                                QString text = value.toString();
                                if (text.size() > MaxValueChars) {
                                    text.truncate(MaxValueChars);
                                    text += QStringLiteral("…");
                                    value = text;
                                    result.cut = true;
                                }
                                total += text.size();
                            } else if (value.metaType().id() == QMetaType::QByteArray) {
                                // Pictures keep their bytes, up to what a whole run may hold.
                                if (value.toByteArray().size() > MaxResultChars) {
                                    value = value.toByteArray().left(MaxResultChars);
                                    result.cut = true;
                                }
                                total += value.toByteArray().size();
                            }
                            row << value;
                        }
                        result.rows << row;
                    }
                }
                q.exec(QStringLiteral("COMMIT"));
            }
        }
        m_serverThread = 0;
        db.close();
    }
}
