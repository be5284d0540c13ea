#include "dbconnection.h"

#include "dbconfig.h"
#include "dbtools.h"
#include "version.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

namespace {

// Suffixes of the databases a restore loads into and moves the old tables to.
const char* const kStagingSuffix = "_restore";
const char* const kPreviousSuffix = "_previous";

QString tr(const char* text)
{
    return QCoreApplication::translate("DbConnection", text);
}

void applySettings(QSqlDatabase& db, const DbConfig& config)
{
    db.setPort(config.port);
    db.setHostName(config.ip);
    db.setDatabaseName(config.database);
    db.setUserName(config.dbuser);
    db.setPassword(config.dbpwd);
}

// A value of an option file, quoted so that any character stands for itself.
QString optionValue(QString value)
{
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    value.replace(QLatin1Char('"'), QLatin1String("\\\""));
    value.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    value.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    value.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    return QLatin1Char('"') + value + QLatin1Char('"');
}

// The account of the settings in an option file readable by its owner only, so that the
// password never appears on a command line. The folder and the file go with the object.
class ClientOptions {
public:
    explicit ClientOptions(const DbConfig& config)
    {
        if (!m_dir.isValid())
            return;
        QFile file(m_dir.filePath(QStringLiteral("client.cnf")));
        if (!file.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return;
        const QString text = QStringLiteral("[client]\nuser=%1\npassword=%2\n")
                                 .arg(optionValue(config.dbuser), optionValue(config.dbpwd));
        if (file.write(text.toUtf8()) > 0)
            m_path = file.fileName();
    }
    bool isValid() const { return !m_path.isEmpty(); }
    // Must be the first argument of the tool.
    QString argument() const { return QStringLiteral("--defaults-extra-file=") + m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

QStringList serverArguments(const DbConfig& config)
{
    QStringList args;
    if (!config.ip.isEmpty())
        args << QStringLiteral("--host=") + config.ip;
    if (config.port > 0)
        args << QStringLiteral("--port=") + QString::number(config.port);
    args << QStringLiteral("--default-character-set=utf8mb4");
    return args;
}

// What a tool wrote to its error channel, without the lines of its progress report.
QString toolErrors(const QByteArray& text)
{
    QStringList lines;
    for (const QByteArray& line : text.split('\n'))
        if (!line.trimmed().isEmpty() && !line.startsWith("-- "))
            lines << QString::fromUtf8(line).trimmed();
    return lines.join(QLatin1Char('\n'));
}

// A connection of its own for this thread with the account of the settings and no database
// selected; removed again with the object.
class PrivateConnection {
public:
    explicit PrivateConnection(const DbConfig& config)
        : m_name(QStringLiteral("quarn_job_") + QUuid::createUuid().toString(QUuid::Id128))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(config.dbdriver, m_name);
        applySettings(db, config);
        db.setDatabaseName(QString());
        m_open = db.open();
        if (!m_open)
            m_error = db.lastError();
    }
    ~PrivateConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    PrivateConnection(const PrivateConnection&) = delete;
    PrivateConnection& operator=(const PrivateConnection&) = delete;

    bool isOpen() const { return m_open; }
    QSqlError error() const { return m_error; }
    // Runs a statement with bound values; false (error kept) when it fails.
    bool exec(const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        q.prepare(sql);
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (q.exec())
            return true;
        m_error = q.lastError();
        qWarning("%s: %s", qPrintable(sql.left(200)), qPrintable(m_error.text()));
        return false;
    }
    QStringList strings(const QString& sql, const QVariantList& values)
    {
        QStringList out;
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        q.prepare(sql);
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (!q.exec()) {
            m_error = q.lastError();
            return out;
        }
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    QStringList baseTables(const QString& database)
    {
        return strings(QStringLiteral("SELECT `TABLE_NAME` FROM information_schema.`TABLES` WHERE `TABLE_SCHEMA` = ? "
                                      "AND `TABLE_TYPE` = 'BASE TABLE' ORDER BY `TABLE_NAME`"),
            { database });
    }

private:
    QString m_name;
    bool m_open = false;
    QSqlError m_error;
};

QString quoted(QString identifier)
{
    return QLatin1Char('`') + identifier.replace(QLatin1Char('`'), QLatin1String("``")) + QLatin1Char('`');
}

bool isDumpHeader(const QByteArray& line)
{
    return line.startsWith("-- MariaDB dump") || line.startsWith("-- MySQL dump");
}

// Statements of a dump that choose its database; a restore loads the tables into a database of its own.
bool selectsDatabase(const QByteArray& line)
{
    return line.startsWith("CREATE DATABASE ") || line.startsWith("USE `");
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
    switch (error.nativeErrorCode().toInt()) {
    case 1045:
        return tr("数据库服务器拒绝了账号“%1”的登录：用户名或密码不正确。").arg(config.dbuser);
    case 1044:
        return tr("数据库账号“%1”没有使用数据库“%2”的权限。").arg(config.dbuser, config.database);
    case 1049:
        return tr("数据库服务器上没有名为“%1”的数据库。").arg(config.database);
    case 1130:
        return tr("数据库服务器 %1 不允许从本机以账号“%2”连接。").arg(config.ip, config.dbuser);
    case 1040:
        return tr("数据库服务器的连接数已满，请稍后再试。");
    case 2002:
    case 2003:
        return tr("无法连接到数据库服务器 %1 的端口 %2：服务器没有运行，地址或端口不对，或者被防火墙拦住了。")
            .arg(config.ip, port);
    case 2005:
        return tr("找不到数据库服务器的地址“%1”。").arg(config.ip);
    case 2006:
    case 2013:
        return tr("与数据库服务器 %1 的端口 %2 的连接中断了。").arg(config.ip, port);
    default:
        return tr("无法打开数据库服务器 %1 端口 %2 上的数据库“%3”。").arg(config.ip, port, config.database);
    }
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
    QSqlDatabase db = QSqlDatabase::addDatabase(m_config->dbdriver, connectionName);
    if (!db.isValid()) {
        db = QSqlDatabase();
        forget();
        m_errorText = tr("加载数据库驱动失败.");
        return false;
    }
    applySettings(db, *m_config);
    // A server that does not answer must not keep the program waiting for minutes.
    db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=10"));
    const bool showWait = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        && QThread::currentThread() == QCoreApplication::instance()->thread();
    if (showWait)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    const bool opened = db.open();
    if (showWait)
        QGuiApplication::restoreOverrideCursor();
    if (opened)
        return true;
    const QSqlError error = db.lastError();
    qWarning("database connection failed: %s", qPrintable(error.text()));
    m_nativeError = error.nativeErrorCode();
    db = QSqlDatabase();
    forget();
    fail(describeError(error, *m_config), error.text());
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
            db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=10"));
            opened = db.open();
            if (!opened) {
                m_nativeError = db.lastError().nativeErrorCode();
                fail(describeError(db.lastError(), *m_config), db.lastError().text());
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return opened;
}

bool DbConnection::repairTables()
{
    QSqlDatabase db = QSqlDatabase::database();
    const QStringList tables = db.tables(QSql::Tables);
    QSqlQuery q(db);
    for (const QString& table : tables) {
        if (!q.exec(QStringLiteral("REPAIR TABLE %1").arg(quoted(table))))
            qWarning("repair of %s failed: %s", qPrintable(table), qPrintable(q.lastError().text()));
    }
    return true;
}

bool DbConnection::backup(const QString& file, const ProgressReport& progress)
{
    m_errorText.clear();
    const QString tool = findDatabaseTool(QStringLiteral("mariadb-dump"));
    ClientOptions options(*m_config);
    if (tool.isEmpty())
        return fail(tr("找不到数据库的备份程序 mariadb-dump。"));
    if (!options.isValid())
        return fail(tr("无法写入临时文件。"));
    int tables = 0;
    {
        // Opening the database first says in plain words why a dump could not run.
        PrivateConnection admin(*m_config);
        if (!admin.isOpen())
            return fail(describeError(admin.error(), *m_config), admin.error().text());
        const QStringList existing = admin.strings(
            QStringLiteral("SELECT `SCHEMA_NAME` FROM information_schema.`SCHEMATA` WHERE `SCHEMA_NAME` = ?"),
            { m_config->database });
        if (existing.isEmpty())
            return fail(tr("数据库服务器上没有名为“%1”的数据库。").arg(m_config->database));
        tables = int(admin.baseTables(m_config->database).size());
    }
    if (progress)
        progress(0);
    // Dump beside the target and replace it only once the dump is complete, so a failed
    // backup leaves an earlier file of the same name intact.
    const QString partial = file + QStringLiteral(".part");
    QProcess process;
    process.setProgram(tool);
    process.setArguments(QStringList { options.argument() } + serverArguments(*m_config)
        + QStringList { QStringLiteral("--single-transaction"), QStringLiteral("--verbose"),
            QStringLiteral("--databases"), m_config->database, QStringLiteral("--result-file=") + partial });
    process.setStandardInputFile(QProcess::nullDevice());
    process.setReadChannel(QProcess::StandardError);
    process.start();
    if (!process.waitForStarted(30000))
        return fail(tr("备份程序无法启动。"), process.errorString());
    QByteArray errors;
    int done = 0;
    auto readReport = [&]() {
        while (process.canReadLine()) {
            const QByteArray line = process.readLine();
            errors += line;
            if (line.contains("Retrieving table structure for table")) {
                ++done;
                if (progress && tables > 0)
                    progress(qMin(99, done * 100 / (tables + 1)));
            }
        }
    };
    while (process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(200);
        readReport();
    }
    readReport();
    errors += process.readAll();
    bool complete = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (complete && !checkBackupFile(partial)) {
        complete = false;
        errors += "the dump is incomplete";
    }
    if (!complete) {
        QFile::remove(partial);
        qWarning("mariadb-dump failed (exit %d): %s", process.exitCode(), qPrintable(toolErrors(errors)));
        return fail(tr("数据库备份没有完成，备份文件没有写入。"), toolErrors(errors));
    }
    QFile::remove(file);
    if (!QFile::rename(partial, file)) {
        QFile::remove(partial);
        return fail(tr("无法写入备份文件“%1”。").arg(file));
    }
    if (progress)
        progress(100);
    return true;
}

bool DbConnection::checkBackupFile(const QString& file, QString* error)
{
    auto refuse = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return refuse(tr("无法读取文件“%1”。").arg(file));
    bool header = false;
    QSet<QByteArray> databases;
    QByteArray last;
    int lineNo = 0;
    while (!in.atEnd()) {
        const QByteArray line = in.readLine();
        ++lineNo;
        // The header is among the first lines; a newer dump tool writes one line before it.
        if (lineNo <= 3 && isDumpHeader(line))
            header = true;
        if (!header && lineNo > 3)
            return refuse(tr("文件“%1”不是数据库备份文件。").arg(file));
        if (line.startsWith("USE `"))
            databases.insert(line.trimmed());
        if (!line.trimmed().isEmpty())
            last = line;
    }
    if (!header)
        return refuse(tr("文件“%1”不是数据库备份文件。").arg(file));
    if (databases.size() > 1)
        return refuse(tr("备份文件中有不止一个数据库，不能还原到一个数据库里。"));
    // The dump tool writes this line last, after everything else: a file cut short lacks it.
    if (!last.startsWith("-- Dump completed"))
        return refuse(tr("备份文件不完整（可能在备份或复制时中断了）。"));
    return true;
}

bool DbConnection::recover(const QString& file, const ProgressReport& progress)
{
    m_errorText.clear();
    QString why;
    if (!checkBackupFile(file, &why))
        return fail(tr("没有还原，数据库保持原样。") + why);
    const QString target = m_config->database;
    if (!isPlainDatabaseName(target) || target.size() > 64 - int(qstrlen(kPreviousSuffix)))
        return fail(tr("数据库名称“%1”不能用于还原。").arg(target));
    const QString staging = target + QLatin1String(kStagingSuffix);
    const QString previous = target + QLatin1String(kPreviousSuffix);
    const QString tool = findDatabaseTool(QStringLiteral("mariadb"));
    ClientOptions options(*m_config);
    if (tool.isEmpty())
        return fail(tr("找不到数据库的客户程序 mariadb。"));
    if (!options.isValid())
        return fail(tr("无法写入临时文件。"));

    PrivateConnection admin(*m_config);
    if (!admin.isOpen())
        return fail(describeError(admin.error(), *m_config), admin.error().text());
    // Loads go into a database of their own; what an earlier failed run left there goes first.
    if (!admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoted(staging)))
        || !admin.exec(
            QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci").arg(quoted(staging))))
        return fail(tr("无法在数据库服务器上建立还原用的数据库。"), admin.error().text());
    auto dropStaging = [&]() { admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoted(staging))); };

    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        dropStaging();
        return fail(tr("无法读取文件“%1”。").arg(file));
    }
    const qint64 size = qMax<qint64>(1, in.size());
    QProcess process;
    process.setProgram(tool);
    process.setArguments(QStringList { options.argument() } + serverArguments(*m_config) + QStringList { staging });
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(30000)) {
        dropStaging();
        return fail(tr("数据库客户程序无法启动。"), process.errorString());
    }
    if (progress)
        progress(0);
    int reported = 0;
    while (!in.atEnd() && process.state() == QProcess::Running) {
        const QByteArray line = in.readLine();
        if (selectsDatabase(line))
            continue;
        process.write(line);
        while (process.bytesToWrite() > (1 << 20) && process.state() == QProcess::Running)
            process.waitForBytesWritten(1000);
        const int percent = int(in.pos() * 90 / size);
        if (progress && percent != reported)
            progress(reported = percent);
    }
    while (process.bytesToWrite() > 0 && process.state() == QProcess::Running)
        process.waitForBytesWritten(1000);
    process.closeWriteChannel();
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString errors = QString::fromUtf8(process.readAllStandardError()).trimmed();
        qWarning("restore failed (exit %d): %s", process.exitCode(), qPrintable(errors));
        dropStaging();
        return fail(tr("备份文件没有能完整地读入，数据库保持原样。"), errors);
    }

    // The loaded tables take the place of the old ones in one statement: other workstations see
    // either the old tables or the restored ones, never a mixture.
    admin.exec(QStringLiteral("SET SESSION lock_wait_timeout = 60"));
    if (!admin.exec(QStringLiteral("CREATE DATABASE IF NOT EXISTS %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci")
                        .arg(quoted(target)))
        || !admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoted(previous)))
        || !admin.exec(QStringLiteral("CREATE DATABASE %1").arg(quoted(previous)))) {
        dropStaging();
        return fail(tr("无法在数据库服务器上建立还原用的数据库。"), admin.error().text());
    }
    QStringList renames;
    for (const QString& table : admin.baseTables(target))
        renames << QStringLiteral("%1.%2 TO %3.%2").arg(quoted(target), quoted(table), quoted(previous));
    for (const QString& table : admin.baseTables(staging))
        renames << QStringLiteral("%1.%2 TO %3.%2").arg(quoted(staging), quoted(table), quoted(target));
    if (!renames.isEmpty() && !admin.exec(QStringLiteral("RENAME TABLE ") + renames.join(QStringLiteral(", ")))) {
        const QString details = admin.error().text();
        dropStaging();
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoted(previous)));
        return fail(tr("还原的数据无法替换原来的数据（可能有其他电脑正在使用），数据库保持原样。"), details);
    }
    admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoted(previous)));
    dropStaging();
    if (progress)
        progress(100);
    return true;
}
