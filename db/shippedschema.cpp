#include "shippedschema.h"

#include "passwordhash.h"
#include "programdir.h"

#include <QFile>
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
    const int n = script.size();
    int i = 0;
    auto flush = [&]() {
        const QString s = current.trimmed();
        if (!s.isEmpty())
            out << s;
        current.clear();
    };
    while (i < n) {
        const QChar c = script.at(i);
        const QChar next = i + 1 < n ? script.at(i + 1) : QChar();
        if (c == QLatin1Char('-') && next == QLatin1Char('-') && (i + 2 >= n || script.at(i + 2).isSpace())) {
            while (i < n && script.at(i) != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('#')) {
            while (i < n && script.at(i) != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const int end = script.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            current += QLatin1Char(' ');
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            current += c;
            ++i;
            while (i < n) {
                const QChar q = script.at(i);
                current += q;
                ++i;
                if (q == QLatin1Char('\\') && c != QLatin1Char('`') && i < n) {
                    current += script.at(i);
                    ++i;
                } else if (q == c) {
                    if (i < n && script.at(i) == c) { // doubled quote inside the literal
                        current += c;
                        ++i;
                    } else {
                        break;
                    }
                }
            }
            continue;
        }
        if (c == QLatin1Char(';')) {
            flush();
            ++i;
            continue;
        }
        current += c;
        ++i;
    }
    flush();
    return out;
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
