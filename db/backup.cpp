// Backing the database up and restoring it: the members of DbConnection that the desk program alone uses,
// in a library of their own with the backup judge and loader, so that the workshop screen links none of it.
#include "dbconnection.h"

#include "adminconnection.h"
#include "dbconfig.h"
#include "dbtools.h"
#include "dbupgrade.h"
#include "dumploader.h"
#include "dumpscript.h"
#include "filelimit.h"
#include "jobconnection.h"
#include "ordersummary.h"
#include "recordsql.h"
#include "restorecleanup.h"
#include "sessionsettings.h"
#include "shippedschema.h"
#include "sqltokenizer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <memory>
#include <mysql.h>
#include <unistd.h>

namespace {

// The folders of the option files start so, followed by the number of the process that made them.
const char* const kOptionsPrefix = "quarn-client-";

// Seconds a drop of the loading database waits for a table lock: a restore ends its own loader first, so a
// lock it meets is another program's, reported rather than waited out.
const int kStagingLockWaitSeconds = 10;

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

// The account in an option file readable by its owner only, so that the password never appears
// on a command line. The folder and the file go with the object.
class ClientOptions {
public:
    explicit ClientOptions(const JobAccount& account)
        : m_dir(QDir::tempPath()
            + QStringLiteral("/%1%2-XXXXXX").arg(QLatin1String(kOptionsPrefix), QString::number(getpid())))
    {
        if (!m_dir.isValid())
            return;
        QFile file(m_dir.filePath(QStringLiteral("client.cnf")));
        if (!file.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return;
        QString text = QStringLiteral("[client]\nuser=%1\n").arg(optionValue(account.user));
        if (!account.socket.isEmpty())
            text += QStringLiteral("protocol=socket\nsocket=%1\n").arg(optionValue(account.socket));
        if (account.socket.isEmpty() || !account.password.isEmpty())
            text += QStringLiteral("password=%1\n").arg(optionValue(account.password));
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

QStringList serverArguments(const JobAccount& account)
{
    QStringList args;
    if (account.socket.isEmpty()) {
        if (!account.host.isEmpty())
            args << QStringLiteral("--host=") + account.host;
        if (account.port > 0)
            args << QStringLiteral("--port=") + QString::number(account.port);
    }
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

bool isDumpHeader(const QByteArray& line)
{
    return line.startsWith("-- MariaDB dump") || line.startsWith("-- MySQL dump");
}

// Whether a line is one the dump tool writes at the start of a dump without its comments.
bool isDumpStatement(const QByteArray& line)
{
    for (const char* start : { "/*!", "/*M!", "SET ", "DROP TABLE", "CREATE TABLE", "CREATE DATABASE", "USE `",
             "LOCK TABLES", "INSERT INTO" })
        if (line.startsWith(start))
            return true;
    return false;
}

// An account that exists for one restore alone, with rights on the database the restore loads into
// and on nothing else: no other database, no right over the server or other accounts. Whatever a
// backup file holds, the server lets it change that database only. Made by the administrator's
// connection and dropped again with the object.
class LoadingAccount {
public:
    LoadingAccount(PrivateConnection& admin, const JobAccount& via, const QString& target, const QString& database)
        : m_admin(admin)
        , m_user(QStringLiteral("quarn_load_") + target)
    {
        // The host the server sees the administrator's connection come from is the one the loader
        // comes from too (the same socket or address).
        const QString self = admin.strings(QStringLiteral("SELECT USER()"), {}).value(0);
        m_host = self.mid(self.lastIndexOf(QLatin1Char('@')) + 1);
        if (m_host.isEmpty())
            return;
        // One left behind by a restore that never finished goes first.
        for (const QString& host :
            admin.strings(QStringLiteral("SELECT `Host` FROM mysql.`user` WHERE `User` = ?"), { m_user }))
            admin.exec(QStringLiteral("DROP USER %1@%2").arg(quotedText(m_user), quotedText(host)));
        QString password;
        static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
        for (int i = 0; i < 32; ++i)
            password += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet) - 1)]);
        // An underscore is a wildcard in a grant's database name: escaped, the name is exact.
        QString exact = database;
        exact.replace(QLatin1Char('_'), QLatin1String("\\_"));
        const QString who = quotedText(m_user) + QLatin1Char('@') + quotedText(m_host);
        if (!admin.exec(QStringLiteral("CREATE USER %1 IDENTIFIED BY ?").arg(who), { password }))
            return;
        m_created = true;
        if (!admin.exec(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE, CREATE, DROP, ALTER, INDEX, REFERENCES, "
                                       "CREATE TEMPORARY TABLES, LOCK TABLES ON %1.* TO %2")
                            .arg(quotedName(exact), who)))
            return;
        m_account = via;
        m_account.user = m_user;
        m_account.password = password;
        m_valid = true;
    }
    ~LoadingAccount()
    {
        if (m_created)
            m_admin.exec(QStringLiteral("DROP USER %1@%2").arg(quotedText(m_user), quotedText(m_host)));
    }
    LoadingAccount(const LoadingAccount&) = delete;
    LoadingAccount& operator=(const LoadingAccount&) = delete;

    bool isValid() const { return m_valid; }
    const JobAccount& account() const { return m_account; }

private:
    PrivateConnection& m_admin;
    QString m_user;
    QString m_host;
    JobAccount m_account;
    bool m_created = false;
    bool m_valid = false;
};
}

bool DbConnection::backup(const QString& file, const ProgressReport& progress)
{
    m_errorText.clear();
    const QString tool = findDatabaseTool(QStringLiteral("mariadb-dump"));
    const JobAccount account = JobAccount::fromSettings(*m_config);
    ClientOptions options(account);
    if (tool.isEmpty())
        return fail(tr("找不到数据库的备份程序 mariadb-dump。"));
    if (!options.isValid())
        return fail(tr("无法写入临时文件。"));
    int tables = 0;
    {
        // Opening the database first says in plain words why a dump could not run.
        PrivateConnection admin(account, RestoreStatementSeconds);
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
    process.setArguments(QStringList { options.argument() }
        + serverArguments(account)
        // The tool reads the largest row the program stores, and writes every row as a statement of its own
        // once it no longer fits the statement before it.
        + QStringList { QStringLiteral("--max-allowed-packet=%1").arg(FileLimit::PacketBytes),
            QStringLiteral("--single-transaction"), QStringLiteral("--verbose"), QStringLiteral("--databases"),
            m_config->database, QStringLiteral("--result-file=") + partial });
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
    // A cancel that came once the old tables were replaced could not stop the restore any more: the window says so.
    m_cancelTooLate = m_cancelled;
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
    QByteArray first;
    QByteArray last;
    int lineNo = 0;
    // Why a file without the dump's header is refused: a dump made without its comments, an export in XML,
    // or something else.
    const auto headless = [&]() {
        if (first.startsWith("<?xml") || first.startsWith("<mysqldump"))
            return refuse(
                tr("文件“%1”是 XML 格式的导出，不是 SQL 语句的备份，不能用来还原：请用不带 --xml 选项的备份。")
                    .arg(file));
        if (isDumpStatement(first))
            return refuse(tr("文件“%1”没有数据库备份开头的说明行和结尾的完成行（用 --compact 或 --skip-comments "
                             "选项做的备份没有这两行），无法确认它是完整的备份。不带这两个选项做的备份可以还原。")
                              .arg(file));
        return refuse(tr("文件“%1”不是数据库备份文件。").arg(file));
    };
    while (!in.atEnd()) {
        QByteArray line = in.readLine();
        ++lineNo;
        // A byte-order mark an editor put in front is no text of the dump.
        if (lineNo == 1 && line.startsWith("\xEF\xBB\xBF"))
            line.remove(0, 3);
        // The header is among the first lines; a newer dump tool writes one line before it.
        if (lineNo <= 3 && isDumpHeader(line))
            header = true;
        if (first.isEmpty() && !line.trimmed().isEmpty() && !line.startsWith("/*M!999999\\- "))
            first = line.left(64).trimmed();
        if (!header && lineNo > 3)
            return headless();
        if (line.startsWith("USE `"))
            databases.insert(line.trimmed());
        if (!line.trimmed().isEmpty())
            last = line.left(64);
    }
    if (!header)
        return headless();
    if (databases.size() > 1)
        return refuse(tr("备份文件中有不止一个数据库，不能还原到一个数据库里。"));
    // The dump tool writes this line last, after everything else: a file cut short lacks it.
    if (!last.startsWith("-- Dump completed"))
        return refuse(tr("备份文件不完整（可能在备份或复制时中断了）。"));
    return true;
}

// The largest statement the server takes from a session that logs in now.
static qint64 packetLimit(PrivateConnection& admin)
{
    return admin.strings(QStringLiteral("SELECT @@global.max_allowed_packet"), {}).value(0).toLongLong();
}

// Whether a statement of length bytes reaches the server whole; the limit is raised to the program's own
// when the account may, and the value it had is kept in raisedFrom, to be set back once the loader has logged in.
static bool fitsPacket(PrivateConnection& admin, qint64 length, qint64* raisedFrom)
{
    // The packet holds the command byte as well.
    const qint64 needed = length + 1024;
    const qint64 limit = packetLimit(admin);
    if (limit >= needed)
        return true;
    if (needed > FileLimit::PacketBytes
        || !admin.exec(QStringLiteral("SET GLOBAL max_allowed_packet = ?"), { FileLimit::PacketBytes }))
        return false;
    *raisedFrom = limit;
    return packetLimit(admin) >= needed;
}

// Who a restore logs in as.
static JobAccount restoreAccount(const DbConfig& config)
{
    // The server's administrator, when this workstation runs the server the settings name: the
    // workstations' shared account may not create or drop tables.
    if (config.isThisWorkstation() && QFileInfo::exists(AdminConnection::socket())) {
        PrivateConnection admin(JobAccount::administrator(), PrivateConnection::ConnectSeconds);
        if (admin.isOpen() && admin.strings(QStringLiteral("SELECT @@port"), {}).value(0).toInt() == config.port)
            return JobAccount::administrator();
    }
    return JobAccount::fromSettings(config);
}

// The statement that makes a table of the backup in the loading database, as this program ships it: the whole
// shipped table for a backup of this program's schema version; for an older one the shipped definitions of the
// columns the backup's table has, in its order, with the primary key, to which the upgrade adds the rest. Nothing
// of the file's own definition is taken. Empty for a table the program does not ship.
static QString stagedCreate(const ShippedTable& table, const QStringList& columns, bool current)
{
    if (current)
        return table.create;
    QStringList entries;
    for (const QString& column : columns) {
        const QString name = table.column(column);
        if (name.isEmpty())
            return QString();
        entries << table.columnEntry(name);
    }
    const bool keyed
        = std::all_of(table.primaryColumns.cbegin(), table.primaryColumns.cend(), [&columns](const QString& column) {
              return std::any_of(columns.cbegin(), columns.cend(),
                  [&column](const QString& c) { return c.compare(column, Qt::CaseInsensitive) == 0; });
          });
    if (keyed && !table.primaryKey.isEmpty())
        entries << QStringLiteral("PRIMARY KEY ") + table.primaryKey;
    return QStringLiteral("CREATE TABLE %1 (%2) %3")
        .arg(quotedName(table.name), entries.join(QStringLiteral(", ")), table.options);
}

// The columns of each base table of database, in their order.
static QHash<QString, QStringList> columnsOf(PrivateConnection& admin, const QString& database)
{
    QHash<QString, QStringList> out;
    const QStringList rows = admin.strings(
        QStringLiteral("SELECT CONCAT(c.`TABLE_NAME`, '/', c.`COLUMN_NAME`) FROM information_schema.`COLUMNS` c "
                       "JOIN information_schema.`TABLES` t ON t.`TABLE_SCHEMA` = c.`TABLE_SCHEMA` "
                       "AND t.`TABLE_NAME` = c.`TABLE_NAME` AND t.`TABLE_TYPE` = 'BASE TABLE' "
                       "WHERE c.`TABLE_SCHEMA` = ? ORDER BY c.`TABLE_NAME`, c.`ORDINAL_POSITION`"),
        { database });
    for (const QString& row : rows)
        out[row.section(QLatin1Char('/'), 0, 0)] << row.section(QLatin1Char('/'), 1);
    return out;
}

// The tables a backup makes, each with its columns in their order, and the schema version it records: read from
// the file before anything of it is sent, and from the loading database after.
struct BackupShape {
    QList<QPair<QString, QStringList>> tables;
    // Empty when the backup records none.
    QString version;
};

// The columns as the shipped table names them: a name written without quotes may be in another case.
static QStringList shippedNames(const ShippedSchema& shipped, const QString& table, const QStringList& columns)
{
    const ShippedTable& found = shipped.table(table);
    if (!found.isValid())
        return columns;
    QStringList out;
    for (const QString& column : columns) {
        const QString name = found.column(column);
        out << (name.isEmpty() ? column : name);
    }
    return out;
}

// Whether a backup of that shape holds the data of this system: its core tables, a schema version this program
// knows, and only tables of the shipped schema with their columns: at this program's schema version exactly those,
// in their order, and every table; in an older one some of them (the upgrade adds the rest). Otherwise why not.
static bool acceptedShape(const ShippedSchema& shipped, const BackupShape& shape, QString* why)
{
    static const QStringList core { QStringLiteral("customer"), QStringLiteral("order"), QStringLiteral("order_item"),
        QStringLiteral("parameter"), QStringLiteral("privilege"), QStringLiteral("role"), QStringLiteral("user") };
    QStringList tables;
    for (const auto& table : shape.tables)
        tables << table.first;
    QStringList missing;
    for (const QString& table : core)
        if (!tables.contains(table))
            missing << table;
    if (!missing.isEmpty()) {
        *why = DbConnection::tr("文件不是本系统的数据备份（其中没有数据表 %1）。")
                   .arg(missing.join(QStringLiteral("、")));
        return false;
    }
    // The program writes its version as a plain number. Anything else is no backup of it; a number past the range of
    // its versions comes from a newer program, however many digits it has.
    static const QRegularExpression plainNumber(QStringLiteral("^[0-9]+$"));
    if (!shape.version.isEmpty() && !plainNumber.match(shape.version).hasMatch()) {
        *why = DbConnection::tr(
            "备份文件中的数据库版本“%1”不是本程序写的版本号（应当是一个数），文件不是本系统的数据备份。")
                   .arg(shape.version);
        return false;
    }
    bool inRange = false;
    const int recorded = shape.version.toInt(&inRange);
    if (!shape.version.isEmpty() && (!inRange || recorded > CurrentSchemaVersion)) {
        *why = DbConnection::tr("备份来自较新版本的程序（数据库版本 %1，本程序的是 %2），请先升级本程序再还原。")
                   .arg(shape.version, QString::number(CurrentSchemaVersion));
        return false;
    }
    const bool current = !shape.version.isEmpty() && recorded == CurrentSchemaVersion;
    QHash<QString, QStringList> columns;
    for (const ShippedTable& table : shipped.tables())
        columns.insert(table.name, table.columns);
    QStringList foreign;
    QStringList changed;
    for (const auto& table : shape.tables) {
        if (!columns.contains(table.first)) {
            foreign << table.first;
            continue;
        }
        const QStringList& names = columns.value(table.first);
        bool same = current ? table.second == names : !table.second.isEmpty();
        for (const QString& column : table.second)
            same = same && names.contains(column) && table.second.count(column) == 1;
        if (!same)
            changed << table.first;
    }
    foreign.removeDuplicates();
    changed.removeDuplicates();
    foreign.sort();
    changed.sort();
    if (!foreign.isEmpty()) {
        *why
            = DbConnection::tr("备份文件中有本系统没有的数据表 %1，不能还原。").arg(foreign.join(QStringLiteral("、")));
        return false;
    }
    if (!changed.isEmpty()) {
        *why = DbConnection::tr("备份文件中数据表 %1 的列和本系统的不同，不能还原。")
                   .arg(changed.join(QStringLiteral("、")));
        return false;
    }
    // A backup of this program's own schema version holds every table of it: one left out of the dump
    // would be gone after the restore. An older one gets the tables it lacks from the upgrade.
    if (current) {
        for (const ShippedTable& table : shipped.tables())
            if (!tables.contains(table.name))
                missing << table.name;
        if (!missing.isEmpty()) {
            *why = DbConnection::tr("备份文件缺少数据表 %1（备份时可能跳过了这些表），还原后这些数据会丢失。")
                       .arg(missing.join(QStringLiteral("、")));
            return false;
        }
    }
    return true;
}

// The schema version database records; empty when it records none.
static QString recordedVersion(PrivateConnection& admin, const QString& database)
{
    return admin
        .strings(QStringLiteral("SELECT `pvalue` FROM %1.`parameter` WHERE `pname` = ? ORDER BY `id` LIMIT 1")
                     .arg(quotedName(database)),
            { schemaVersionKey() })
        .value(0);
}

// Whether database holds the data of this system with an account to log in with; otherwise why not.
static bool restorable(PrivateConnection& admin, const ShippedSchema& shipped, const QString& database, QString* why)
{
    BackupShape shape;
    QHash<QString, QStringList> columns = columnsOf(admin, database);
    for (const QString& table : admin.baseTables(database))
        shape.tables.append({ table, columns.value(table) });
    if (columns.contains(QStringLiteral("parameter")))
        shape.version = recordedVersion(admin, database);
    if (!acceptedShape(shipped, shape, why))
        return false;
    const QStringList accounts
        = admin.strings(QStringLiteral("SELECT COUNT(*) FROM %1.`user` WHERE `username` <> ? AND `password` <> ?")
                            .arg(quotedName(database)),
            { QString(QLatin1String("")), QString(QLatin1String("")) });
    if (accounts.value(0).toInt() < 1) {
        *why = DbConnection::tr("备份中没有可以登录的用户账号，还原后将无人能登录。");
        return false;
    }
    return true;
}

// Whether every table of database can take another row: an id at the top of its type's range leaves the next
// new row of that table without one. Otherwise why not, naming the tables.
static bool idsHaveRoom(PrivateConnection& admin, const QString& database, QString* why)
{
    const QSqlDatabase db = admin.database();
    QSqlQuery columns(db);
    if (!RecordSql::run(db, columns,
            QStringLiteral("SELECT `TABLE_NAME`, `COLUMN_NAME`, `DATA_TYPE`, `COLUMN_TYPE` FROM information_schema."
                           "`COLUMNS` WHERE `TABLE_SCHEMA` = ? AND `EXTRA` LIKE '%auto_increment%' "
                           "ORDER BY `TABLE_NAME`"),
            { database })) {
        *why = DbConnection::tr("无法检查还原的数据。");
        return false;
    }
    static const QHash<QString, int> bits { { QStringLiteral("tinyint"), 8 }, { QStringLiteral("smallint"), 16 },
        { QStringLiteral("mediumint"), 24 }, { QStringLiteral("int"), 32 }, { QStringLiteral("bigint"), 64 } };
    QStringList full;
    while (columns.next()) {
        const int width = bits.value(columns.value(2).toString().toLower());
        if (width == 0)
            continue;
        const bool unsignedType = columns.value(3).toString().contains(QLatin1String("unsigned"), Qt::CaseInsensitive);
        const quint64 top
            = unsignedType ? (width == 64 ? ~quint64(0) : (quint64(1) << width) - 1) : (quint64(1) << (width - 1)) - 1;
        const QString table = columns.value(0).toString();
        const QString highest
            = admin
                  .strings(QStringLiteral("SELECT MAX(%1) FROM %2.%3")
                               .arg(quotedName(columns.value(1).toString()), quotedName(database), quotedName(table)),
                      {})
                  .value(0);
        bool number = false;
        if (highest.toULongLong(&number) >= top && number)
            full << QStringLiteral("%1（%2）").arg(table, highest);
    }
    if (full.isEmpty())
        return true;
    *why = DbConnection::tr("备份文件中数据表 %1 的编号已经用到了最大值，还原后这些表不能再添加新的记录，不能还原。")
               .arg(full.join(QStringLiteral("、")));
    return false;
}

// Brings the tables loaded into database to today's tables, keys and version (an older backup), and checks that
// each can take new rows, so that the program never meets an older shape after the restore. Otherwise why not:
// the rows that stand in the way of a key of today, named.
static bool bringToToday(PrivateConnection& admin, const QString& database, bool current, QString* why)
{
    if (!current) {
        if (!admin.exec(QStringLiteral("USE %1").arg(quotedName(database)))) {
            *why = DbConnection::tr("无法检查还原的数据。");
            return false;
        }
        if (!upgradeTables(admin.database())) {
            QStringList rows;
            for (const KeyConflict& conflict : uniqueKeyConflicts(admin.database()))
                rows << DbConnection::tr("数据表 %1 中编号为 %2 的行的 %3 都是“%4”")
                            .arg(conflict.table, conflict.ids.join(QStringLiteral("、")),
                                conflict.columns.join(QStringLiteral("、")),
                                conflict.values.join(QStringLiteral("”、“")));
            *why = rows.isEmpty() ? DbConnection::tr("备份中的数据没有能升级到本程序的版本。")
                                  : DbConnection::tr("备份中的数据不能升级到本程序的版本：%1，本程序要求它们各不相同。"
                                                     "请在备份的数据中改正这些行后再还原。")
                                        .arg(rows.join(QStringLiteral("；")));
            return false;
        }
    }
    return idsHaveRoom(admin, database, why);
}

// What is wrong with a backup's rows that the server refused (code and words of the server), in the clerk's
// words, naming the table and the column or value where the server says which.
static QString rowFault(const QString& table, unsigned int code, const QString& server)
{
    const auto quoted = [&server](const QString& pattern, int group) {
        const QRegularExpressionMatch m = QRegularExpression(pattern).match(server);
        return m.hasMatch() ? m.captured(group) : QString();
    };
    // The last name of a column the server names ('name', `db`.`table`.`name`).
    const auto column = [&server]() {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("column\\s+(\\S+)")).match(server);
        QString name = m.hasMatch() ? m.captured(1) : QString();
        name = name.section(QLatin1Char('.'), -1);
        name.remove(QLatin1Char('`'));
        name.remove(QLatin1Char('\''));
        return name;
    };
    switch (code) {
    case 1062: {
        const QString value = quoted(QStringLiteral("Duplicate entry '(.*)' for key '([^']*)'"), 1);
        const QString key = quoted(QStringLiteral("Duplicate entry '(.*)' for key '([^']*)'"), 2);
        return DbConnection::tr("数据表 %1 中有重复的数据行：“%2”出现了不止一次，本系统的 %3 不允许重复。")
            .arg(table, value, key);
    }
    case 1406:
        return DbConnection::tr("数据表 %1 的列 %2 中有的值太长，本系统的这一列放不下。").arg(table, column());
    case 1264:
        return DbConnection::tr("数据表 %1 的列 %2 中有的数超出了本系统这一列的范围。").arg(table, column());
    case 1265:
        return DbConnection::tr("数据表 %1 的列 %2 中有的值太长或格式不对，存进本系统的这一列会被截断。")
            .arg(table, column());
    case 1292:
    case 1366:
        return DbConnection::tr("数据表 %1 的列 %2 中有的值不是这一列能存的（比如数字列里有文字）。")
            .arg(table, column());
    case 1048:
        return DbConnection::tr("数据表 %1 的列 %2 中有空值（NULL），本系统的这一列必须有值。")
            .arg(table, quoted(QStringLiteral("Column '([^']*)'"), 1));
    case 1054:
        return DbConnection::tr("数据表 %1 的数据行有本系统没有的列 %2。")
            .arg(table, quoted(QStringLiteral("Unknown column '([^']*)'"), 1));
    case 1136:
        return DbConnection::tr("数据表 %1 的数据行中值的个数和列的个数不一样。").arg(table);
    case 1180:
        // A commit refused with the unique checks off: a value that must be unique repeats.
        return DbConnection::tr("数据表 %1 中有重复的数据行：本系统要求不重复的值出现了不止一次。").arg(table);
    default:
        return DbConnection::tr("数据表 %1 的数据行放不进本系统的数据表。").arg(table);
    }
}

bool DbConnection::cleanUpRestore(const QString& database)
{
    // Option files of a job whose program was killed hold a password.
    const QDir temp(QDir::tempPath());
    for (const QString& name : temp.entryList({ QLatin1String(kOptionsPrefix) + QLatin1Char('*') }, QDir::Dirs)) {
        const qint64 pid = name.mid(int(qstrlen(kOptionsPrefix))).section(QLatin1Char('-'), 0, 0).toLongLong();
        if (pid > 0 && pid != getpid() && kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            QDir(temp.filePath(name)).removeRecursively();
    }
    if (!isPlainDatabaseName(database))
        return true;
    // A login does not wait long for a server that stops answering: what is left stays for the next one.
    PrivateConnection admin(JobAccount::administrator(), 30);
    if (!admin.isOpen())
        return true;
    RestoreCleanup::Leftovers left;
    left.account = JobAccount::administrator();
    left.target = database;
    return RestoreCleanup::takeAway(admin, left, 0) != RestoreCleanup::Result::RestoreRunning;
}

void DbConnection::cancelRecover()
{
    m_cancelled = true;
    QMutexLocker lock(&m_loaderLock);
    if (m_loader)
        m_loader->cancel();
    // The checks and the upgrade of the loaded database ask for no cancel on the way, and change nothing live: their
    // connection is left at once, and the cleanup takes the loading database away.
    if (m_running && m_admin && (m_phase == RestorePhase::Check || m_phase == RestorePhase::Upgrade))
        m_admin->abort();
    if (m_running && !m_watchdog.joinable())
        m_watchdog = std::thread([this] { watchCancel(); });
}

void DbConnection::watchCancel()
{
    QElapsedTimer since;
    since.start();
    QMutexLocker lock(&m_loaderLock);
    while (m_running) {
        m_ended.wait(&m_loaderLock, 1000);
        if (!m_running)
            return;
        // A server that answers lets the restore end as it does (its cleanup a statement or two away); one that
        // does not answer, or takes too long about it, is left to the cleanup that waits for it.
        if (since.elapsed() < CancelSeconds * 1000) {
            const std::function<bool()> answers = m_serverAnswers;
            lock.unlock();
            const bool answered = !answers || answers();
            lock.relock();
            if (answered)
                continue;
        }
        m_abandoned = true;
        if (m_admin)
            m_admin->abort();
        if (m_loader)
            m_loader->abort();
        return;
    }
}

// One run of recover(), a member function a phase. What the phases share lives here, and the run's end (whatever ends
// it) is its destructor: the packet limit set back, and the restore's lock let go, or what it made left to the
// cleanup when its connection was lost.
class DbConnection::Restore {
    Q_DECLARE_TR_FUNCTIONS(DbConnection)
public:
    Restore(DbConnection& owner, const QString& file, const ProgressReport& progress)
        : c(owner)
        , m_file(file)
        , m_progress(progress)
        , m_in(file)
        , m_before(file)
        , m_target(owner.m_config->database)
        , m_staging(RestoreCleanup::stagingDatabase(m_target))
        , m_previous(RestoreCleanup::previousDatabase(m_target))
        , m_shipped(ShippedSchema::load())
    {
    }
    ~Restore();
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

    // Each phase returns false when the restore ends there, the owner's error said. Before the first phase the
    // file, the names and the shipped schema are checked, the administrator's connection opened and the restore's
    // lock taken (open()).
    bool open();
    bool judge();
    bool load();
    bool check();
    bool upgrade();
    bool swap();
    bool cleanup();

private:
    void enter(RestorePhase phase);
    void report(int percent);
    bool failCancelled();
    // Why the restore ends: the user's cancel, the connection, or what the caller says.
    bool refuse(const QString& text, const QString& details = QString());
    void dropStaging();
    // Sets the server's packet limit back once the loader has logged in; left to the cleanup when the server is lost.
    void lowerPacket();
    // "from.table TO to.table" for each base table of from.
    QStringList moves(const QString& from, const QString& to);

    DbConnection& c;
    const QString m_file;
    const ProgressReport m_progress;
    QFile m_in;
    const QFileInfo m_before;
    qint64 m_size = 1;
    int m_reported = -1;
    const QString m_target;
    const QString m_staging;
    const QString m_previous;
    const QString m_unchanged = tr("没有还原，数据库保持原样。");
    const QString m_lost = tr("还原时和数据库服务器的连接断了（服务器停止、重新启动或长时间没有回答），"
                              "没有还原，数据库保持原样。");
    const ShippedSchema m_shipped;
    JobAccount m_account;
    std::unique_ptr<PrivateConnection> m_admin;
    // What the restore made on the server, for the cleanup when the restore can't take it away itself.
    RestoreCleanup::Leftovers m_left;
    // Whether the restore's lock is held: from then on the run's end lets it go, or leaves its work to the cleanup.
    bool m_began = false;
    qint64 m_raisedFrom = 0;
    // The server's version, which decides how the file reads.
    int m_version = 0;
    qint64 m_longest = 0;
    BackupShape m_shape;
    bool m_current = false;
    QStringList m_renames;
};

DbConnection::Restore::~Restore()
{
    if (!m_admin)
        return;
    lowerPacket();
    // The server frees a closed session's locks only once it has seen the session go: a login right after the
    // restore would still find the restore running. The release is a wait on the server like any other: the
    // connection stays where the cancel's watch reaches it until it is answered.
    if (m_began && !m_admin->lost())
        m_admin->exec(QStringLiteral("DO RELEASE_LOCK(?)"), { restoreLockName(m_target) });
    {
        QMutexLocker lock(&c.m_loaderLock);
        c.m_admin = nullptr;
    }
    // A connection lost on the way (or left by the watch) left what was made, the lock included, to be taken away
    // once the server answers.
    if (m_began && m_admin->lost()) {
        m_left.packetFrom = m_raisedFrom;
        RestoreCleanup::later(m_left);
    }
}

void DbConnection::Restore::enter(RestorePhase phase)
{
    {
        QMutexLocker lock(&c.m_loaderLock);
        c.m_phase = phase;
    }
    if (c.m_phaseReport)
        c.m_phaseReport(phase);
}

void DbConnection::Restore::report(int percent)
{
    if (m_progress && percent != m_reported)
        m_progress(m_reported = percent);
}

bool DbConnection::Restore::failCancelled()
{
    c.m_endedByCancel = true;
    return c.fail(tr("还原已取消，数据库保持原样。"));
}

bool DbConnection::Restore::refuse(const QString& text, const QString& details)
{
    if (c.m_cancelled)
        return failCancelled();
    // Work that runs on the connection without its statement helper (the upgrade) does not mark it lost: asked.
    if (!m_admin->lost())
        m_admin->exec(QStringLiteral("DO 0"));
    if (m_admin->lost())
        return c.fail(m_lost, m_admin->error().text());
    return c.fail(text, details);
}

void DbConnection::Restore::dropStaging()
{
    m_admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quotedName(m_staging)));
}

void DbConnection::Restore::lowerPacket()
{
    if (m_raisedFrom > 0 && !m_admin->exec(QStringLiteral("SET GLOBAL max_allowed_packet = ?"), { m_raisedFrom })) {
        qWarning("restore: the server's packet limit was not set back to %lld: %s", m_raisedFrom,
            qPrintable(m_admin->error().text()));
        // Left to the cleanup, which sets it back when the server answers again.
        if (m_admin->lost())
            return;
    }
    m_raisedFrom = 0;
}

QStringList DbConnection::Restore::moves(const QString& from, const QString& to)
{
    QStringList out;
    for (const QString& table : m_admin->baseTables(from))
        out << QStringLiteral("%1.%2 TO %3.%2").arg(quotedName(from), quotedName(table), quotedName(to));
    return out;
}

bool DbConnection::Restore::open()
{
    QString why;
    if (!checkBackupFile(m_file, &why))
        return c.fail(m_unchanged + why);
    if (!isPlainDatabaseName(m_target) || m_previous.size() > 64)
        return c.fail(tr("数据库名称“%1”不能用于还原。").arg(m_target));
    if (!m_in.open(QIODevice::ReadOnly))
        return c.fail(m_unchanged + tr("无法读取文件“%1”。").arg(m_file));
    m_size = qMax<qint64>(1, m_in.size());
    if (!m_shipped.isValid())
        return c.fail(m_unchanged + tr("无法读取数据库脚本 %1。").arg(ShippedSchema::scriptPath()));

    m_account = restoreAccount(*c.m_config);
    if (c.m_cancelled)
        return failCancelled();
    {
        // Asked by the cancel's watch: a login and a statement, each within a few seconds.
        const DumpLoader::Login probe { m_account.host, m_account.port, m_account.socket, m_account.user,
            m_account.password, {} };
        QMutexLocker lock(&c.m_loaderLock);
        c.m_serverAnswers = [probe] {
            QString error;
            st_mysql* mysql = DumpLoader::connect(probe, 2, 2, &error);
            const bool answered = mysql && mysql_query(mysql, "SELECT 1") == 0;
            if (mysql) {
                if (MYSQL_RES* result = mysql_store_result(mysql))
                    mysql_free_result(result);
                mysql_close(mysql);
            }
            return answered;
        };
    }
    m_admin = std::make_unique<PrivateConnection>(m_account, RestoreStatementSeconds + 30);
    if (!m_admin->isOpen()) {
        if (c.m_cancelled)
            return failCancelled();
        return c.fail(describeError(m_admin->error(), *c.m_config), m_admin->error().text());
    }
    m_left.account = m_account;
    m_left.target = m_target;
    m_left.sessions << m_admin->sessionId();
    {
        QMutexLocker lock(&c.m_loaderLock);
        c.m_admin = m_admin.get();
        if (c.m_abandoned)
            m_admin->abort();
    }
    // One restore of a database at a time: the lock is the server's, and goes with this session however it ends.
    // While it is held, every workstation's save is refused, saying why.
    const QString locked
        = m_admin->strings(QStringLiteral("SELECT GET_LOCK(?, 0)"), { restoreLockName(m_target) }).value(0);
    if (locked != QLatin1String("1"))
        return refuse(
            m_unchanged + tr("另一个还原正在替换这个数据库的数据（在这台或另一台电脑上），请等它结束后再还原。"),
            m_admin->error().text());
    m_began = true;
    return true;
}

bool DbConnection::Restore::judge()
{
    enter(RestorePhase::Judge);
    // A lock of the restore's own loader is never waited for (the loader's session ends before what it loaded is
    // dropped).
    m_admin->exec(QStringLiteral("SET SESSION lock_wait_timeout = ?"), { kStagingLockWaitSeconds });
    // The file is read as the server that runs it reads it: its version decides which executable comments
    // hold statements.
    m_version = SqlTokenizer::versionNumber(m_admin->strings(QStringLiteral("SELECT VERSION()"), {}).value(0));
    if (m_admin->lost())
        return refuse(QString());
    // The whole file is judged before any of it reaches the server: its statements, and the tables it makes with
    // the schema version it records.
    DumpScript script(&m_in, m_version);
    QByteArray statement;
    DumpScript::Step step;
    QStringList parameterColumns;
    bool versionSeen = false;
    while ((step = script.next(&statement)) == DumpScript::Statement) {
        if (c.m_cancelled)
            return failCancelled();
        m_longest = qMax<qint64>(m_longest, statement.size());
        report(int(script.position() * 10 / m_size));
        if (script.kind() == DumpScript::CreateTable) {
            m_shape.tables.append({ script.table(), shippedNames(m_shipped, script.table(), script.columns()) });
            if (script.table() == QLatin1String("parameter"))
                parameterColumns = m_shape.tables.last().second;
        } else if (script.kind() == DumpScript::Rows && script.table() == QLatin1String("parameter") && !versionSeen) {
            const QStringList columns = script.columns().isEmpty()
                ? parameterColumns
                : shippedNames(m_shipped, script.table(), script.columns());
            const qsizetype name = columns.indexOf(QLatin1String("pname"));
            const qsizetype value = columns.indexOf(QLatin1String("pvalue"));
            for (const QByteArrayList& row : script.rows()) {
                if (name < 0 || value < 0 || row.value(name) != schemaVersionKey().toUtf8())
                    continue;
                m_shape.version = QString::fromUtf8(row.value(value));
                versionSeen = true;
                break;
            }
        }
    }
    if (step == DumpScript::Refused)
        return c.fail(m_unchanged + script.refusal());
    if (script.tablesCreated() == 0)
        return c.fail(m_unchanged + tr("备份文件中没有数据表（只有数据行，没有建表语句），不能用来还原。"));
    m_current = !m_shape.version.isEmpty() && m_shape.version.toInt() == CurrentSchemaVersion;
    if (!m_in.seek(0))
        return c.fail(m_unchanged + tr("无法读取文件“%1”。").arg(m_file));
    report(10);
    return true;
}

bool DbConnection::Restore::load()
{
    // Loads go into a database of their own; what an earlier failed run left there goes first.
    enter(RestorePhase::Load);
    PrivateConnection& admin = *m_admin;
    if (!admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quotedName(m_staging)))
        || !admin.exec(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci")
                           .arg(quotedName(m_staging)))) {
        const int code = admin.error().nativeErrorCode().toInt();
        if (code == 1044 || code == 1045 || code == 1142)
            return c.fail(m_unchanged
                    + tr("数据库账号“%1”不能建立或删除数据表，还原只能在数据库服务器所在的电脑上进行："
                         "请在那台电脑上启动本程序，再用“文件→还原”。")
                          .arg(m_account.user),
                admin.error().text());
        return refuse(tr("无法在数据库服务器上建立还原用的数据库。"), admin.error().text());
    }
    // Only a backup of this system's tables is loaded at all.
    QString why;
    if (!acceptedShape(m_shipped, m_shape, &why)) {
        dropStaging();
        return refuse(m_unchanged + why);
    }
    // The server takes each statement in one packet: a server started with a smaller limit than the program's
    // own configuration gets it for the loader's session, which takes the server's value when it logs in. The
    // server's own value comes back as soon as the loader has logged in, and whatever ends the restore.
    if (!fitsPacket(admin, m_longest, &m_raisedFrom)) {
        dropStaging();
        return refuse(m_unchanged
                + tr("备份文件中最长的一条语句有 %1 MB，数据库服务器只接受 %2 MB 以内的语句（max_allowed_packet），"
                     "请在数据库服务器的设置里调大这个值后再还原。")
                      .arg(QString::number(double(m_longest) / (1024 * 1024), 'f', 1),
                          QString::number(packetLimit(admin) / (1024 * 1024))),
            admin.error().text());
    }

    LoadingAccount loader(admin, m_account, m_target, m_staging);
    if (!loader.isValid()) {
        dropStaging();
        return refuse(m_unchanged + tr("无法建立还原用的数据库账号。"), admin.error().text());
    }
    DumpLoader load;
    {
        QMutexLocker lock(&c.m_loaderLock);
        c.m_loader = &load;
    }
    const auto unregisterLoader = qScopeGuard([this] {
        QMutexLocker lock(&c.m_loaderLock);
        c.m_loader = nullptr;
    });
    // However the load ends, the loader's session ends first: it may hold a table's lock, which the drop
    // would wait for.
    const auto abandon = [&]() {
        load.close();
        dropStaging();
    };
    const JobAccount& via = loader.account();
    const bool opened = !c.m_cancelled
        && load.open({ via.host, via.port, via.socket, via.user, via.password, m_staging }, RestoreStatementSeconds);
    m_left.sessions << load.session();
    {
        QMutexLocker lock(&c.m_loaderLock);
        if (c.m_abandoned)
            load.abort();
    }
    lowerPacket();
    if (!opened) {
        abandon();
        if (c.m_cancelled)
            return failCancelled();
        if (load.lostConnection())
            return c.fail(m_lost, load.error());
        return refuse(tr("备份文件没有能完整地读入，数据库保持原样。"), load.error());
    }
    // The file is judged again as it is sent: only what passed the first reading reaches the server,
    // even if the file was changed meanwhile. Each table is made as this program ships it, never as the
    // file defines it; the file gives its rows, which must fit.
    DumpScript script(&m_in, m_version);
    QByteArray statement;
    DumpScript::Step step;
    // The table whose rows were sent last: a commit that fails fails for its rows.
    QString rowsTable;
    while ((step = script.next(&statement)) == DumpScript::Statement) {
        bool ran = false;
        if (script.kind() == DumpScript::CreateTable) {
            const QString table = script.table();
            const ShippedTable& shippedTable = m_shipped.table(table);
            const QStringList columns = shippedNames(m_shipped, table, script.columns());
            const QString create = !shippedTable.isValid() || (m_current && columns != shippedTable.columns)
                ? QString()
                : stagedCreate(shippedTable, columns, m_current);
            if (create.isEmpty()) {
                abandon();
                return refuse(m_unchanged + tr("备份文件中数据表 %1 的列和本系统的不同，不能还原。").arg(table));
            }
            ran = load.run(create.toUtf8());
        } else {
            if (script.kind() == DumpScript::Rows)
                rowsTable = script.table();
            ran = load.run(statement, script.kind() == DumpScript::Rows);
        }
        if (!ran) {
            qWarning("restore failed: %s", qPrintable(load.error()));
            abandon();
            if (load.cancelled() || c.m_cancelled)
                return failCancelled();
            if (load.lostConnection())
                return c.fail(m_lost, load.error());
            if (script.kind() == DumpScript::Rows || load.errorCode() == 1180)
                return refuse(tr("备份文件没有能完整地读入，数据库保持原样：")
                        + rowFault(script.kind() == DumpScript::Rows ? script.table() : rowsTable, load.errorCode(),
                            load.error()),
                    load.error());
            return refuse(tr("备份文件没有能完整地读入，数据库保持原样。"), load.error());
        }
        report(10 + int(script.position() * 79 / m_size));
    }
    if (step == DumpScript::Refused || !script.complete()) {
        abandon();
        return refuse(m_unchanged
            + (step == DumpScript::Refused ? script.refusal() : tr("备份文件不完整（可能在备份或复制时中断了）。")));
    }
    load.close();
    report(90);
    if (c.m_cancelled) {
        dropStaging();
        return failCancelled();
    }
    return true;
}

bool DbConnection::Restore::check()
{
    // Only a backup of this system takes the place of its data: a dump of some other database
    // would leave nobody able to log in. The tables were made for the schema version the file recorded when it
    // was first read: the loaded one must be that.
    enter(RestorePhase::Check);
    QString why;
    if (!restorable(*m_admin, m_shipped, m_staging, &why)) {
        dropStaging();
        return refuse(m_unchanged + why);
    }
    const QString loadedVersion = recordedVersion(*m_admin, m_staging);
    if (loadedVersion != m_shape.version) {
        dropStaging();
        const QFileInfo after(m_file);
        if (after.size() != m_before.size() || after.lastModified() != m_before.lastModified())
            return refuse(m_unchanged + tr("备份文件在还原时被改动了（数据库版本和先读到的不同）。"));
        return refuse(m_unchanged
            + tr("备份文件中数据库版本的写法不对：读作“%1”，存进数据库却成了“%2”。")
                  .arg(m_shape.version, loadedVersion));
    }
    return true;
}

bool DbConnection::Restore::upgrade()
{
    // An older backup becomes today's where it was loaded, before anything live changes. An upgrade that a cancel or
    // a lost server stopped says so, not that the backup can't be brought to this version.
    enter(RestorePhase::Upgrade);
    PrivateConnection& admin = *m_admin;
    QString why;
    if (!bringToToday(admin, m_staging, m_current, &why)) {
        dropStaging();
        return refuse(m_unchanged + why);
    }
    // The per-order summary is computed from the restored lines and rows, whatever the backup held of it, before
    // the tables take the place of the old ones.
    if (!admin.exec(QStringLiteral("USE %1").arg(quotedName(m_staging))) || !OrderSummary::refreshAll(admin.database()))
        qWarning("restore: the order summary was not brought up to date: %s", qPrintable(RecordSql::lastError()));

    // The database for the old tables is made empty before the swap: once it holds tables, the server has made the
    // swap, which is how a cleanup knows how far a restore came, whatever ended it (a program killed as the swap is
    // sent included).
    admin.exec(QStringLiteral("SET SESSION lock_wait_timeout = ?"), { 60 });
    if (!admin.exec(QStringLiteral("CREATE DATABASE IF NOT EXISTS %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci")
                        .arg(quotedName(m_target)))
        || !admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quotedName(m_previous)))
        || !admin.exec(QStringLiteral("CREATE DATABASE %1").arg(quotedName(m_previous)))) {
        dropStaging();
        return refuse(tr("无法在数据库服务器上建立还原用的数据库。"), admin.error().text());
    }
    m_renames = moves(m_target, m_previous) + moves(m_staging, m_target);
    return true;
}

bool DbConnection::Restore::swap()
{
    // The loaded tables take the place of the old ones in one statement: other workstations see either the old
    // tables or the restored ones, never a mixture.
    enter(RestorePhase::Swap);
    report(95);
    // The last moment a cancel still leaves the data as it was.
    if (c.m_cancelled) {
        dropStaging();
        m_admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quotedName(m_previous)));
        return failCancelled();
    }
    if (m_admin->lost())
        return refuse(QString());
    if (m_renames.isEmpty() || m_admin->exec(QStringLiteral("RENAME TABLE ") + m_renames.join(QStringLiteral(", "))))
        return true;
    // Sent without an answer, the swap may have happened, or may still happen until the session ends: that is
    // for the server to decide, and it stands either way.
    if (m_admin->lost()) {
        c.m_outcomeUnknown = true;
        return c.fail(tr("还原的结果现在还不知道：用备份中的数据替换现在数据的命令已经发给了数据库服务器，"
                         "服务器却没有回答（停止、重新启动或长时间没有回答）。服务器恢复后，数据库中或者仍是原来的"
                         "数据，或者已经全部换成了备份中的数据，不会是两者的混合，也不会再变回去；之后各台电脑保存的"
                         "内容都会保留。请在服务器恢复后查看数据。"),
            m_admin->error().text());
    }
    const QString details = m_admin->error().text();
    dropStaging();
    m_admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quotedName(m_previous)));
    return c.fail(tr("还原的数据无法替换原来的数据（可能有其他电脑正在使用），数据库保持原样。"), details);
}

bool DbConnection::Restore::cleanup()
{
    // The restored data is live: from here on nothing puts the old data back. A cancel that comes now can't stop
    // the restore any more: the window says so. What is left to take away is the cleanup's when the server does not
    // answer.
    enter(RestorePhase::Cleanup);
    m_admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quotedName(m_previous)));
    dropStaging();
    if (m_progress)
        m_progress(100);
    c.m_cancelTooLate = c.m_cancelled;
    return true;
}

bool DbConnection::recover(const QString& file, const ProgressReport& progress)
{
    m_errorText.clear();
    m_endedByCancel = false;
    m_cancelTooLate = false;
    m_outcomeUnknown = false;
    {
        QMutexLocker lock(&m_loaderLock);
        m_running = true;
        m_abandoned = false;
        m_phase = RestorePhase::Judge;
    }
    // Whatever ends the restore ends the cancel's watch first. A cancel counts from the moment the caller may
    // give it (its dialog shows before the restore's thread runs) to the end of the restore.
    const auto endWatch = qScopeGuard([this] {
        {
            QMutexLocker lock(&m_loaderLock);
            m_running = false;
            m_cancelled = false;
            m_serverAnswers = {};
            m_ended.wakeAll();
        }
        if (m_watchdog.joinable())
            m_watchdog.join();
    });
    Restore run(*this, file, progress);
    return run.open() && run.judge() && run.load() && run.check() && run.upgrade() && run.swap() && run.cleanup();
}
