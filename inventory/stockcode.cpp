#include "stockcode.h"

#include "recordsql.h"
#include "stockclaim.h"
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

// What the day's numbers stand at: the next number by the day's documents (the day's first when it has
// none), and the day's counter row and the number it handed out last, when there is one.
struct Day {
    int byDocuments = -1;
    QVariant counter;
    QVariant issued;
};

// Reads the day's documents and its counter with one statement; false when it fails, the day read as
// empty.
bool readDay(StockCode::Kind kind, const QDate& date, Day* day)
{
    const int first = kind == StockCode::StockIn ? 1 : 2;
    day->byDocuments = first;
    // Every document of the day counts, and every code carrying the day, whatever date it was given. The
    // counter's row comes with them, told apart by the first column.
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!RecordSql::run(q,
            QStringLiteral("SELECT 0, `code`, NULL, NULL FROM `%1` WHERE `%2` = ? OR `code` LIKE ? UNION ALL "
                           "SELECT 1, NULL, `id`, `number` FROM `stock_code` WHERE `kind` = ? AND `day` = ?")
                .arg(table(kind), dateColumn(kind)),
            { date, prefix(date) + QLatin1Char('%'), kindKey(kind), date }))
        return false;
    int highest = -1;
    while (q.next()) {
        if (q.value(0).toInt() == 1) {
            day->counter = q.value(2);
            day->issued = q.value(3);
            continue;
        }
        const QString code = q.value(1).toString();
        if (!code.isEmpty())
            highest = std::max(highest, code.split(QLatin1Char('-')).last().toInt(nullptr, 10));
    }
    day->byDocuments = highest >= 0 ? highest + 1 : first;
    return true;
}

// The next number by the documents of the day and the numbers handed out.
int nextNumber(StockCode::Kind kind, const QDate& date)
{
    Day day;
    readDay(kind, date, &day);
    return day.issued.isValid() && !day.issued.isNull() ? std::max(day.byDocuments, day.issued.toInt() + 1)
                                                        : day.byDocuments;
}
}

namespace StockCode {

QString propose(Kind kind, const QDate& date)
{
    return prefix(date) + QString::number(nextNumber(kind, date));
}

QString take(Kind kind, const QDate& date)
{
    StockClaim::noteCode(kind, date);
    // In the caller's transaction, or in one of its own: the counter row stays locked from the count
    // up to the read of the number, so a second workstation waits here, then counts on from it. Without
    // a transaction the two statements would each commit, and two workstations could read one number.
    TransactionGuard guard;
    // The statement that counts on tells the number it stored: a row counted on hands its number back as
    // LAST_INSERT_ID, a new row holds the candidate, so the counter needs no read of its own. A day's
    // counter that exists is counted on through its primary key alone: through the day's key it would be
    // locked with the gap before it, and while a save waits there for another workstation's code, the
    // other kind's first code of the day (in that gap) would wait too.
    Day day;
    if (!readDay(kind, date, &day))
        return QString();
    const int candidate = day.byDocuments;
    const QVariant counter = day.counter;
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

bool hold(Kind kind, const QDate& date)
{
    // A counter made here holds no number: take() counts on from the day's documents, as for a day without one. A
    // counter that is there is locked as it is, through the day's key (the unique search locks the row alone).
    return RecordSql::exec(QStringLiteral("INSERT INTO `stock_code` (`kind`, `day`, `number`) VALUES (?, ?, 0) "
                                          "ON DUPLICATE KEY UPDATE `number` = `number`"),
        { kindKey(kind), date });
}
}
