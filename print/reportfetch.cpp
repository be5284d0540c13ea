#include "reportfetch.h"

#include "dbconnection.h"
#include "recordsql.h"
#include "serverwaitlimit.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <mysql.h>

namespace {
// The server's code for a statement stopped by max_statement_time.
const char* const timeLimitCode = "1969";

QString uniqueName(const char* prefix)
{
    return QLatin1String(prefix) + QUuid::createUuid().toString(QUuid::Id128);
}

// The client library's handle under the toolkit's connection, null when the driver is another.
MYSQL* handleOf(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "MYSQL*") != 0 && qstrcmp(handle.typeName(), "st_mysql*") != 0))
        return nullptr;
    return *static_cast<MYSQL* const*>(handle.constData());
}

QSqlError errorOf(MYSQL* mysql, const char* what)
{
    return QSqlError(QLatin1String(what), QString::fromUtf8(mysql_error(mysql)), QSqlError::StatementError,
        QString::number(mysql_errno(mysql)));
}

// The type the toolkit's driver gives a column of that kind, so that a template reads its values as before:
// a time as text (it may pass 24 hours), a text of a binary collation as bytes.
QMetaType typeOf(const MYSQL_FIELD& field)
{
    const bool isUnsigned = field.flags & UNSIGNED_FLAG;
    switch (field.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
        return QMetaType(isUnsigned ? QMetaType::UInt : QMetaType::Int);
    case MYSQL_TYPE_YEAR:
        return QMetaType(QMetaType::Int);
    case MYSQL_TYPE_LONGLONG:
        return QMetaType(isUnsigned ? QMetaType::ULongLong : QMetaType::LongLong);
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return QMetaType(QMetaType::Double);
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        return QMetaType(QMetaType::QDate);
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return QMetaType(QMetaType::QDateTime);
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_GEOMETRY:
        return QMetaType(field.flags & BINARY_FLAG ? QMetaType::QByteArray : QMetaType::QString);
    default:
        return QMetaType(QMetaType::QString);
    }
}

// One value as the server sent it in text, of the column's type; a text longer than the fetch keeps is read
// only as far as it is kept, bytes likewise.
QVariant valueOf(QMetaType type, const char* data, unsigned long length, bool* cut)
{
    if (!data)
        return QVariant(type);
    if (type.id() == QMetaType::QByteArray) {
        const auto kept = qsizetype(qMin<unsigned long>(length, ReportFetch::MaxResultChars));
        *cut = *cut || kept < qsizetype(length);
        return QByteArray(data, kept);
    }
    // A character takes at most four bytes: the bytes of one more character than is kept are enough.
    const auto read = qsizetype(qMin<unsigned long>(length, (ReportFetch::MaxValueChars + 1) * 4));
    const QString text = QString::fromUtf8(data, read);
    switch (type.id()) {
    case QMetaType::Int:
        return text.toInt();
    case QMetaType::UInt:
        return text.toUInt();
    case QMetaType::LongLong:
        return text.toLongLong();
    case QMetaType::ULongLong:
        return text.toULongLong();
    case QMetaType::Double: {
        bool ok = false;
        const double number = text.toDouble(&ok);
        return ok ? QVariant(number) : QVariant();
    }
    case QMetaType::QDate:
        return QDate::fromString(text, Qt::ISODate);
    case QMetaType::QDateTime:
        return QDateTime::fromString(text, Qt::ISODate);
    default:
        if (text.size() > ReportFetch::MaxValueChars) {
            // A copy of the kept part: the text read holds more.
            *cut = true;
            return QString(text.first(ReportFetch::MaxValueChars) + QStringLiteral("…"));
        }
        return text;
    }
}

// Runs one statement and reads its rows one at a time as the server sends them: at most one row is held
// whole, whatever the result's size, and of each row only what the report keeps.
QSqlError read(MYSQL* mysql, const QSqlDriver* driver, const ReportFetch::Statement& statement,
    ReportFetch::Result* result, qsizetype* total, int rowLimit)
{
    const QString text = RecordSql::withLiterals(driver, statement.sql, statement.values);
    if (text.isEmpty())
        return QSqlError(
            QStringLiteral("the values do not match the placeholders"), QString(), QSqlError::StatementError);
    const QByteArray utf8 = text.toUtf8();
    if (mysql_real_query(mysql, utf8.constData(), static_cast<unsigned long>(utf8.size())) != 0)
        return errorOf(mysql, "QMYSQL: Unable to execute query");
    MYSQL_RES* rows = mysql_use_result(mysql);
    if (!rows)
        return mysql_field_count(mysql) == 0 ? QSqlError()
                                             : errorOf(mysql, "QMYSQL: Unable to store statement results");
    const unsigned int count = mysql_num_fields(rows);
    const MYSQL_FIELD* fields = mysql_fetch_fields(rows);
    QList<QMetaType> types;
    for (unsigned int c = 0; c < count; ++c) {
        result->columns << QString::fromUtf8(fields[c].name, fields[c].name_length);
        types << typeOf(fields[c]);
    }
    while (MYSQL_ROW row = mysql_fetch_row(rows)) {
        if (result->rows.size() >= rowLimit) {
            result->truncated = true;
            break;
        }
        if (*total > ReportFetch::MaxResultChars) {
            result->cut = true;
            break;
        }
        const unsigned long* lengths = mysql_fetch_lengths(rows);
        QVariantList values;
        values.reserve(count);
        for (unsigned int c = 0; c < count; ++c) {
            const QVariant value = valueOf(types.at(c), row[c], lengths[c], &result->cut);
            if (value.metaType().id() == QMetaType::QString)
                *total += value.toString().size();
            else if (value.metaType().id() == QMetaType::QByteArray)
                *total += value.toByteArray().size();
            values << value;
        }
        result->rows << values;
    }
    // What the server still sends is read and dropped, a row at a time; a stopped or timed-out statement
    // ends the rows with its error.
    const QSqlError error = mysql_errno(mysql) != 0 ? errorOf(mysql, "QMYSQL: Unable to fetch data") : QSqlError();
    mysql_free_result(rows);
    if (!error.isValid() && mysql_errno(mysql) != 0)
        return errorOf(mysql, "QMYSQL: Unable to fetch data");
    return error;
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
        if (!ServerWaitLimit::open(db, DbConnection::ConnectSeconds)
            || !q.exec(QStringLiteral("KILL CONNECTION %1").arg(id)))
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
        bool settled = false;
        if (!ServerWaitLimit::open(db, DbConnection::ConnectSeconds, nullptr, &settled) || !settled
            || !q.exec(QStringLiteral("SELECT CONNECTION_ID()")) || !q.next()) {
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
                MYSQL* mysql = handleOf(db);
                qsizetype total = 0;
                for (const Statement& statement : statements) {
                    const QSqlError error = m_cancelled ? QSqlError()
                        : mysql
                        ? read(mysql, db.driver(), statement, &m_results[statement.name], &total, m_rowLimit)
                        : QSqlError(QStringLiteral("QMYSQL: no client handle"), QString(), QSqlError::ConnectionError);
                    if (m_cancelled || error.isValid()) {
                        failed(&statement, error);
                        break;
                    }
                }
                q.exec(QStringLiteral("COMMIT"));
            }
        }
        m_serverThread = 0;
        db.close();
    }
}
