#include "createusertables.h"

#include "shippedschema.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

bool createUserTables()
{
    // The definitions are the shipped schema's, so the tables made here are the tables a new
    // database gets.
    QFile file(ShippedSchema::scriptPath());
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("cannot read the schema script %s", qPrintable(file.fileName()));
        return false;
    }
    static const QRegularExpression access(
        QStringLiteral("^\\s*CREATE\\s+TABLE\\s+IF\\s+NOT\\s+EXISTS\\s+`(user|privilege|role)`"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList wanted { QStringLiteral("user"), QStringLiteral("privilege"), QStringLiteral("role") };
    QSqlQuery q;
    for (const QString& statement : ShippedSchema::splitStatements(QString::fromUtf8(file.readAll()))) {
        const QRegularExpressionMatch match = access.match(statement);
        if (!match.hasMatch())
            continue;
        if (!q.exec(statement)) {
            qWarning("cannot create access table: %s", qPrintable(q.lastError().text()));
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
