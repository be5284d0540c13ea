#include "shippedschema.h"

#include "passwordhash.h"
#include "programdir.h"
#include "sqltokenizer.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

QString ShippedSchema::scriptPath()
{
    return programDir() + QStringLiteral("/schema.sql");
}

QString ShippedSchema::superUserName()
{
    return QStringLiteral("tramb");
}

QStringList ShippedSchema::splitStatements(const QString& script)
{
    QStringList out;
    QString current;
    auto flush = [&]() {
        const QString s = current.trimmed();
        if (!s.isEmpty())
            out << s;
        current.clear();
    };
    // Cut where the server cuts: the text of an executable comment is statement text, a plain comment is not.
    SqlTokenizer tokenizer;
    SqlToken token;
    for (qsizetype at = 0; at < script.size(); at += token.length) {
        tokenizer.next(script, at, &token);
        if (token.kind == SqlToken::Comment)
            current += QLatin1Char(' ');
        else if (token.isSymbol(';', script) && !tokenizer.inExecutable())
            flush();
        else
            current += QStringView(script).mid(token.position, token.length);
    }
    flush();
    return out;
}

QString ShippedSchema::createStatement(const QString& table)
{
    QFile file(scriptPath());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QRegularExpression create(
        QStringLiteral("^CREATE\\s+TABLE\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?`%1`").arg(QRegularExpression::escape(table)),
        QRegularExpression::CaseInsensitiveOption);
    for (const QString& statement : splitStatements(QString::fromUtf8(file.readAll())))
        if (create.match(statement).hasMatch())
            return statement;
    return QString();
}

bool ShippedSchema::create(QSqlDatabase db, const QString& superUserPassword, QString* error)
{
    QFile file(scriptPath());
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法读取数据库脚本 %1").arg(file.fileName());
        return false;
    }
    const QString script = QString::fromUtf8(file.readAll());
    QSqlQuery query(db);
    for (const QString& statement : splitStatements(script)) {
        if (!query.exec(statement)) {
            if (error)
                *error = query.lastError().text() + QLatin1Char('\n') + statement.left(200);
            return false;
        }
    }
    QSqlQuery check(db);
    check.prepare(QStringLiteral("SELECT COUNT(*) FROM `user` WHERE `username` = ?"));
    check.addBindValue(superUserName());
    if (!check.exec() || !check.next()) {
        if (error)
            *error = check.lastError().text();
        return false;
    }
    if (check.value(0).toInt() > 0)
        return true;
    const QString hashed = PasswordHash::hash(superUserPassword);
    if (hashed.isEmpty()) {
        if (error)
            *error = QStringLiteral("password hashing failed");
        return false;
    }
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO `user` (`username`, `password`, `pri`, `role`) VALUES (?, ?, ?, ?)"));
    insert.addBindValue(superUserName());
    insert.addBindValue(hashed);
    insert.addBindValue(-1);
    insert.addBindValue(QString());
    if (!insert.exec()) {
        if (error)
            *error = insert.lastError().text();
        return false;
    }
    return true;
}

bool ShippedSchema::createTables(const QStringList& tables, QSqlDatabase db)
{
    QFile file(scriptPath());
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("cannot read the schema script %s", qPrintable(file.fileName()));
        return false;
    }
    static const QRegularExpression createTable(
        QStringLiteral("^\\s*CREATE\\s+TABLE\\s+IF\\s+NOT\\s+EXISTS\\s+`([^`]+)`"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList wanted = tables;
    QSqlQuery q(db);
    for (const QString& statement : splitStatements(QString::fromUtf8(file.readAll()))) {
        const QRegularExpressionMatch match = createTable.match(statement);
        if (!match.hasMatch() || !tables.contains(match.captured(1)))
            continue;
        if (!q.exec(statement)) {
            qWarning("cannot create table %s: %s", qPrintable(match.captured(1)), qPrintable(q.lastError().text()));
            return false;
        }
        wanted.removeAll(match.captured(1));
    }
    if (!wanted.isEmpty()) {
        qWarning("the schema script defines no table %s", qPrintable(wanted.join(QLatin1Char(','))));
        return false;
    }
    return true;
}
