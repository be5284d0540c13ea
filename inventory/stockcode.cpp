#include "stockcode.h"

#include "recordsql.h"
#include "stockmove.h"
#include "transactionguard.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>

namespace {
QString table(StockCode::Kind kind)
{
    return kind == StockCode::StockIn ? QStringLiteral("stock_in") : QStringLiteral("stock_out");
}

QString dateColumn(StockCode::Kind kind)
{
    return kind == StockCode::StockIn ? QStringLiteral("in_date") : QStringLiteral("out_date");
}

QString kindKey(StockCode::Kind kind)
{
    return kind == StockCode::StockIn ? QStringLiteral("in") : QStringLiteral("out");
}

QString prefix(const QDate& date)
{
    return date.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-');
}

// The next number by the documents of the day; the day's first number when it has none.
int nextByDocuments(StockCode::Kind kind, const QDate& date)
{
    // Every document of the day counts, and every code carrying the day, whatever date it was given.
    const QStringList codes = RecordSql::column(
        QStringLiteral("SELECT `code` FROM `%1` WHERE `%2` = ? OR `code` LIKE ?").arg(table(kind), dateColumn(kind)),
        { date, prefix(date) + QLatin1Char('%') });
    int highest = -1;
    for (const QString& code : codes) {
        if (code.isEmpty())
            continue;
        highest = std::max(highest, code.split(QLatin1Char('-')).last().toInt(nullptr, 10));
    }
    if (highest < 0)
        return kind == StockCode::StockIn ? 1 : 2;
    return highest + 1;
}

// The next number by the documents of the day and the numbers handed out.
int nextNumber(StockCode::Kind kind, const QDate& date)
{
    const int byDocuments = nextByDocuments(kind, date);
    const QVariant issued = RecordSql::value(
        QStringLiteral("SELECT `number` FROM `stock_code` WHERE `kind` = ? AND `day` = ?"), { kindKey(kind), date });
    return issued.isValid() ? std::max(byDocuments, issued.toInt() + 1) : byDocuments;
}
}

namespace StockCode {

QString propose(Kind kind, const QDate& date)
{
    return prefix(date) + QString::number(nextNumber(kind, date));
}

QString take(Kind kind, const QDate& date)
{
    // In the caller's transaction, or in one of its own: the counter row stays locked from the count
    // up to the read of the number, so a second workstation waits here, then counts on from it. Without
    // a transaction the two statements would each commit, and two workstations could read one number.
    TransactionGuard guard;
    // The statement that counts on tells the number it stored: a row counted on hands its number back as
    // LAST_INSERT_ID, a new row holds the candidate, so the counter needs no read of its own. A day's
    // counter that exists is counted on through its primary key alone: through the day's key it would be
    // locked with the gap before it, and while a save waits there for another workstation's code, the
    // other kind's first code of the day (in that gap) would wait too.
    const int candidate = nextByDocuments(kind, date);
    const QVariant counter = RecordSql::value(
        QStringLiteral("SELECT `id` FROM `stock_code` WHERE `kind` = ? AND `day` = ?"), { kindKey(kind), date });
    if (!counter.isValid() && RecordSql::lastStatementFailed())
        return QString();
    QSqlQuery q;
    if (counter.isValid()
        && !RecordSql::run(q,
            QStringLiteral(
                "UPDATE `stock_code` SET `number` = LAST_INSERT_ID(GREATEST(`number` + 1, ?)) WHERE `id` = ?"),
            { candidate, counter }))
        return QString();
    QVariant number = counter.isValid() && q.numRowsAffected() == 1 ? q.lastInsertId() : QVariant();
    if (!number.isValid()) {
        if (!RecordSql::run(q,
                QStringLiteral(
                    "INSERT INTO `stock_code` (`kind`, `day`, `number`) VALUES (?, ?, ?) "
                    "ON DUPLICATE KEY UPDATE `number` = LAST_INSERT_ID(GREATEST(`number` + 1, VALUES(`number`)))"),
                { kindKey(kind), date, candidate }))
            return QString();
        // One row changed: inserted; two: a row another workstation made meanwhile was counted on.
        number = q.numRowsAffected() == 1 ? QVariant(candidate)
            : q.numRowsAffected() == 2    ? q.lastInsertId()
                                          : QVariant();
    }
    if (!number.isValid() || !guard.commit())
        return QString();
    return prefix(date) + QString::number(number.toInt());
}
}
