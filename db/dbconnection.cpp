#include "dbconnection.h"

#include "dbconfig.h"
#include "dbtools.h"
#include "xinfodlg.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {
const char* const kSupportSite = "www.vantrel.cn";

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

// Runs the tool to its end; true when it exited normally with status 0.
bool runTool(QProcess& process, const QString& what)
{
    process.start(QIODevice::ReadWrite);
    if (!process.waitForStarted(30000)) {
        qWarning("%s did not start: %s", qPrintable(what), qPrintable(process.errorString()));
        return false;
    }
    process.closeWriteChannel();
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString error = QString::fromUtf8(process.readAllStandardError()).simplified();
        qWarning("%s failed (exit %d): %s", qPrintable(what), process.exitCode(), qPrintable(error));
        return false;
    }
    return true;
}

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

bool DbConnection::connect(const QString& name)
{
    if (!name.isEmpty() && QSqlDatabase::contains(name))
        return true;
    const QString connectionName = name.isEmpty() ? QString::fromLatin1(QSqlDatabase::defaultConnection) : name;
    // A named connection that failed is not left registered: the next call would take it for
    // an open one.
    auto forget = [&]() {
        if (!name.isEmpty())
            QSqlDatabase::removeDatabase(connectionName);
    };
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(m_config->dbdriver, connectionName);
        if (!db.isValid()) {
            db = QSqlDatabase();
            forget();
            XInfoDlg::information(
                nullptr, QString(), QCoreApplication::translate("DbConnection", "加载数据库驱动失败."));
            return false;
        }
        applySettings(db, *m_config);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool opened = db.open();
        QApplication::restoreOverrideCursor();
        if (opened)
            return true;
        const QString text = db.lastError().text() + QLatin1Char('\n')
            + QCoreApplication::translate("DbConnection", "请联系Vantrel获取技术支持  ") + QLatin1String(kSupportSite);
        qWarning("database connection failed: %s", qPrintable(db.lastError().text()));
        db = QSqlDatabase();
        forget();
        XInfoDlg::information(nullptr, QCoreApplication::translate("DbConnection", "数据库错误"), text);
    }
    return false;
}

bool DbConnection::test()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(m_config->dbdriver);
    applySettings(db, *m_config);
    const bool opened = db.open();
    db.close();
    return opened;
}

bool DbConnection::repairTables()
{
    QSqlDatabase db = QSqlDatabase::database();
    const QStringList tables = db.tables(QSql::Tables);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QSqlQuery q(db);
    for (QString table : tables) {
        table.replace(QLatin1Char('`'), QLatin1String("``"));
        if (!q.exec(QStringLiteral("REPAIR TABLE `%1`").arg(table)))
            qWarning("repair of %s failed: %s", qPrintable(table), qPrintable(q.lastError().text()));
    }
    QApplication::restoreOverrideCursor();
    return true;
}

bool DbConnection::backup(const QString& file)
{
    const QString tool = findDatabaseTool(QStringLiteral("mariadb-dump"));
    ClientOptions options(*m_config);
    if (tool.isEmpty() || !options.isValid()) {
        qWarning("backup not possible: %s", tool.isEmpty() ? "mariadb-dump not found" : "no option file");
        return false;
    }
    // Dump beside the target and replace it only once the dump is complete, so a failed
    // backup leaves an earlier file of the same name intact.
    const QString partial = file + QStringLiteral(".part");
    QProcess process;
    process.setProgram(tool);
    process.setArguments(QStringList { options.argument() } + serverArguments(*m_config)
        + QStringList { QStringLiteral("--single-transaction"), QStringLiteral("--databases"), m_config->database,
            QStringLiteral("--result-file=") + partial });
    if (!runTool(process, QStringLiteral("mariadb-dump"))) {
        QFile::remove(partial);
        return false;
    }
    QFile::remove(file);
    if (!QFile::rename(partial, file)) {
        qWarning("backup not moved to %s", qPrintable(file));
        QFile::remove(partial);
        return false;
    }
    return true;
}

bool DbConnection::recover(const QString& file)
{
    const QString tool = findDatabaseTool(QStringLiteral("mariadb"));
    ClientOptions options(*m_config);
    if (tool.isEmpty() || !options.isValid() || !QFileInfo(file).isReadable()) {
        qWarning("restore not possible: %s", qPrintable(tool.isEmpty() ? QStringLiteral("mariadb not found") : file));
        return false;
    }
    QProcess process;
    process.setProgram(tool);
    // The file itself selects its database.
    process.setArguments(QStringList { options.argument() } + serverArguments(*m_config));
    process.setStandardInputFile(file);
    return runTool(process, QStringLiteral("mariadb"));
}
