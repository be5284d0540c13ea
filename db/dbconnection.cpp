#include "dbconnection.h"

#include "dbconfig.h"
#include "dbtools.h"
#include "recordsql.h"
#include "serverwaitlimit.h"
#include "sessionsettings.h"
#include "version.h"

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

namespace {

void applySettings(QSqlDatabase& db, const DbConfig& config)
{
    db.setPort(config.port);
    db.setHostName(config.connectHost());
    db.setDatabaseName(config.database);
    db.setUserName(config.dbuser);
    db.setPassword(config.dbpwd);
}
}

DbConnection::DbConnection()
    : m_config(new DbConfig)
    , m_ownsConfig(true)
{
    m_config->load();
}

DbConnection::DbConnection(DbConfig* config)
    : m_config(config)
    , m_ownsConfig(false)
{
}

DbConnection::~DbConnection()
{
    if (m_ownsConfig)
        delete m_config;
}

bool DbConnection::fail(const QString& text, const QString& details)
{
    m_errorTitle = tr("数据库错误");
    m_errorText = text;
    if (!details.isEmpty())
        m_errorText += QLatin1Char('\n') + tr("详细信息：") + details;
    return false;
}

QString DbConnection::describeError(const QSqlError& error, const DbConfig& config)
{
    const QString port = QString::number(config.port);
    const QString wrongName
        = tr("数据库名填错了：应与服务器电脑上显示的相同（默认 quarn），请点“登录选项”改正“数据库”。");
    switch (error.nativeErrorCode().toInt()) {
    case 1045:
        return tr(
            "数据库服务器拒绝了账号“%1”的登录：数据库用户名或数据库密码不正确。这不是登录本软件的用户名和密码："
            "请点“登录选项”，改正“数据库用户名”和“数据库密码”（在服务器电脑上点“复制连接信息”，把密码原样粘贴过来）。")
            .arg(config.dbuser);
    case 1044:
        // The workstations' account may use the business database only: a name typed wrong is refused
        // as if it were a database of someone else.
        return tr("数据库服务器上没有名为“%1”的数据库，或者数据库账号“%2”不能使用它。")
                   .arg(config.database, config.dbuser)
            + wrongName;
    case 1049:
        return tr("数据库服务器上没有名为“%1”的数据库。").arg(config.database) + wrongName;
    case 1130:
        return tr("数据库服务器 %1 不允许从本机以账号“%2”连接。").arg(config.ip, config.dbuser);
    case 1040:
        return tr("数据库服务器的连接数已满，请稍后再试。");
    case 2002:
    case 2003:
        return tr("无法连接到数据库服务器 %1 的端口 %2：服务器没有运行，地址或端口不对，或者被防火墙拦住了。"
                  "请确认服务器电脑开着本软件，并在“登录选项”中核对服务器IP地址和端口。")
            .arg(config.ip, port);
    case 2005:
        return tr("找不到数据库服务器的地址“%1”。请在“登录选项”中核对服务器IP地址。").arg(config.ip);
    case 2006:
    case 2013:
        return tr("与数据库服务器 %1 的端口 %2 的连接中断了，或者服务器在限定的时间内没有回答。").arg(config.ip, port);
    default:
        return tr("无法打开数据库服务器 %1 端口 %2 上的数据库“%3”。").arg(config.ip, port, config.database);
    }
}

bool DbConnection::needsSupport(const QSqlError& error)
{
    static const QList<int> explained { 1040, 1044, 1045, 1049, 1130, 2002, 2003, 2005 };
    return !explained.contains(error.nativeErrorCode().toInt());
}

bool DbConnection::connect(const QString& name)
{
    m_errorTitle.clear();
    m_errorText.clear();
    m_nativeError.clear();
    if (!name.isEmpty() && QSqlDatabase::contains(name))
        return true;
    const QString connectionName = name.isEmpty() ? QString::fromLatin1(QSqlDatabase::defaultConnection) : name;
    // A named connection that failed is not left registered: the next call would take it for
    // an open one.
    auto forget = [&]() {
        if (!name.isEmpty())
            QSqlDatabase::removeDatabase(connectionName);
    };
    // A login that replaces the program's connection closes the one it replaces: the toolkit only drops its
    // name, and the link with its buffers would stay open until the program ends.
    if (name.isEmpty() && QSqlDatabase::contains(connectionName)) {
        ProgramLink::closing();
        QSqlDatabase::database(connectionName, false).close();
        QSqlDatabase::removeDatabase(connectionName);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(m_config->dbdriver, connectionName);
    if (!db.isValid()) {
        db = QSqlDatabase();
        forget();
        m_errorText = tr("加载数据库驱动失败.");
        return false;
    }
    applySettings(db, *m_config);
    // Kept by the copies other threads open of it.
    db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(ConnectSeconds));
    const bool showWait = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        && QThread::currentThread() == QCoreApplication::instance()->thread();
    if (showWait)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // A server that stops answering at any step of the opening (the connect, the login, what the driver sends,
    // the session settings) must not hold the program: each is given up after ConnectSeconds.
    bool noAnswer = false;
    const bool opened = ServerWaitLimit::open(db, ConnectSeconds, &noAnswer);
    if (showWait)
        QGuiApplication::restoreOverrideCursor();
    if (opened && name.isEmpty())
        ProgramLink::opened(db);
    if (opened)
        return true;
    if (noAnswer) {
        const QString details = db.lastError().text();
        db.close();
        db = QSqlDatabase();
        forget();
        return fail(ServerWaitLimit::noAnswerText(ConnectSeconds), details.trimmed());
    }
    const QSqlError error = db.lastError();
    qWarning("database connection failed: %s", qPrintable(error.text()));
    m_nativeError = error.nativeErrorCode();
    db = QSqlDatabase();
    forget();
    fail(describeError(error, *m_config), error.text());
    // A failure the sentence says how to put right needs no support.
    if (needsSupport(error))
        m_errorText += QLatin1Char('\n') + tr("请联系Vantrel获取技术支持  ") + QLatin1String(Version::webAddress);
    return false;
}

bool DbConnection::test()
{
    m_errorTitle.clear();
    m_errorText.clear();
    m_nativeError.clear();
    // A connection of its own: testing other settings leaves the program's connection as it is.
    const QString name = QStringLiteral("quarn_test_") + QUuid::createUuid().toString(QUuid::Id128);
    bool opened = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(m_config->dbdriver, name);
        if (!db.isValid()) {
            m_errorText = tr("加载数据库驱动失败.");
        } else {
            applySettings(db, *m_config);
            // Reading the server's greeting is limited too: a program on that port that accepts the
            // connection and never answers would otherwise hold the test for as long as it likes.
            db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=%1;"
                                                "MYSQL_OPT_WRITE_TIMEOUT=%1")
                                     .arg(TestTimeoutSeconds));
            QElapsedTimer elapsed;
            elapsed.start();
            opened = db.open();
            if (!opened) {
                m_nativeError = db.lastError().nativeErrorCode();
                QString why = describeError(db.lastError(), *m_config);
                if (elapsed.elapsed() >= TestTimeoutSeconds * 1000 - 500)
                    why = tr(
                        "数据库服务器 %1 的端口 %2 在 %3 秒内没有回答：这个端口上的程序可能不是本软件的数据库服务器，"
                        "或者服务器正忙。请核对服务器IP地址和端口。")
                              .arg(m_config->ip, QString::number(m_config->port), QString::number(TestTimeoutSeconds));
                fail(why, db.lastError().text());
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return opened;
}

QString DbConnection::repairLinkLostText()
{
    return tr("修复没有完成：和数据库服务器的连接断了（服务器停止、重新启动或连接被中断）。"
              "请在连接恢复后再修复一次。");
}

bool DbConnection::repairTables(QString* error)
{
    return repairTables(QSqlDatabase::database(), error);
}

bool DbConnection::repairTables(const QSqlDatabase& db, QString* error)
{
    const auto failed = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // A statement the server did not answer, or ended, says so: the repair is not done, whatever came before.
    const auto statementFailed = [&failed](const QString& table, const QSqlError& why) {
        // Beside the client's own words for a lost connection: the session ended by KILL, the server shutting down.
        const QString code = why.nativeErrorCode();
        if (RecordSql::isUnreachable(why) || code == QLatin1String("1927") || code == QLatin1String("1053"))
            return failed(repairLinkLostText() + QLatin1Char('\n') + tr("详细信息：") + why.text());
        return failed((table.isEmpty() ? tr("修复没有完成：数据库服务器拒绝了修复。")
                                       : tr("修复没有完成：数据表 %1 没有能检查或修复。").arg(table))
            + QLatin1Char('\n') + tr("详细信息：") + why.text());
    };
    // Listed by a statement whose failure is seen: a lost connection lists no table, as an empty database would.
    QSqlQuery list(db);
    list.setForwardOnly(true);
    if (!RecordSql::run(db, list,
            QStringLiteral("SELECT `TABLE_NAME`, `ENGINE` FROM information_schema.`TABLES` WHERE `TABLE_SCHEMA` = "
                           "DATABASE() AND `TABLE_TYPE` = 'BASE TABLE' ORDER BY `TABLE_NAME`")))
        return statementFailed(QString(), list.lastError());
    QList<QPair<QString, QString>> tables;
    while (list.next())
        tables.append({ list.value(0).toString(), list.value(1).toString() });
    // A table another station holds (LOCK TABLES, a long ALTER) is waited for as a row is, not for the server's
    // year: the table is then named as not repaired.
    QSqlQuery bound(db);
    if (!RecordSql::run(
            db, bound, QStringLiteral("SET SESSION lock_wait_timeout = ?"), { SessionSettings::kLockWaitSeconds }))
        return statementFailed(QString(), bound.lastError());
    const auto unbound
        = qScopeGuard([&db] { RecordSql::exec(db, QStringLiteral("SET SESSION lock_wait_timeout = DEFAULT")); });
    QStringList damaged;
    for (const auto& [table, engine] : std::as_const(tables)) {
        // InnoDB brings its tables back from its log as the server starts: REPAIR TABLE repairs nothing there, but
        // waits for every open transaction on the table and makes every statement on it wait behind it. CHECK TABLE
        // reads it beside the other workstations' work and tells a damaged one. The other engines are repaired.
        const bool innodb = engine.compare(QLatin1String("InnoDB"), Qt::CaseInsensitive) == 0;
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!RecordSql::run(db, q,
                QStringLiteral("%1 TABLE %2")
                    .arg(innodb ? QLatin1String("CHECK") : QLatin1String("REPAIR"), quotedName(table))))
            return statementFailed(table, q.lastError());
        // The server answers with rows (table, operation, kind, text); a refusal (a lock waited out, a damaged
        // table) is an error row there, with a status other than OK, not a failed statement.
        bool fine = false;
        QStringList said;
        while (q.next()) {
            const QString kind = q.value(2).toString();
            const QString text = q.value(3).toString();
            if (kind.compare(QLatin1String("error"), Qt::CaseInsensitive) == 0)
                said << text;
            else if (kind.compare(QLatin1String("status"), Qt::CaseInsensitive) == 0) {
                fine = text == QLatin1String("OK") || text == QLatin1String("Table is already up to date");
                if (!fine)
                    said << text;
            }
        }
        if (q.lastError().isValid())
            return statementFailed(table, q.lastError());
        if (!fine || !said.isEmpty())
            damaged << QStringLiteral("%1：%2").arg(table, said.join(QStringLiteral("；")));
    }
    if (!damaged.isEmpty())
        return failed(
            tr("修复没有完成，这些数据表没有能检查或修复：") + QLatin1Char('\n') + damaged.join(QLatin1Char('\n')));
    return true;
}
