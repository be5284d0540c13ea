/*
 * Reads and rewrites the stored tree of design groups. Reading relies on id order:
 * toIndentedText() rebuilds the lines from row number and level and never uses the parent row, so
 * rows have to be inserted in pre-order. A caller rewrites the tree with deleteAll() and
 * insertRow() between beginTransaction() and commit() or rollback(), which share one stack of open
 * transactions.
 */
#include "designgrouptable.h"

#include "recordsql.h"

#include "transactionguard.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <memory>
#include <vector>

namespace {
// The transactions begun here and not yet ended, the innermost last.
std::vector<std::unique_ptr<TransactionGuard>>& openTransactions()
{
    // One stack for the whole program, built on first use and without a lock, so a transaction has
    // to begin and end on the same thread.
    static std::vector<std::unique_ptr<TransactionGuard>> guards;
    return guards;
}
}

QString DesignGroupTable::toIndentedText()
{
    QSqlQuery q;
    q.setForwardOnly(true);
    // Rows come back in the order they were written, which is the tree's pre-order.
    if (!q.exec(QStringLiteral("SELECT `row_num`,`column_num`, `parent_row`, `name`, `level` FROM `design_group` "
                               "ORDER BY `id`")))
        return QString();
    QString text;
    const QString tabs(3, QLatin1Char('\t'));
    bool first = true;
    int current = 0;
    while (q.next()) {
        const int rowNum = q.value(0).toInt();
        const QString name = q.value(3).toString();
        const int level = q.value(4).toInt();
        // Header rows, numbered 1 or lower, are skipped until the first real row sets the counter.
        // Rows 1 H, 2 A at level 1 and 3 B at level 2 give A with three tabs, a line break, four
        // spaces, then B with three tabs.
        if (first) {
            if (rowNum <= 1)
                continue;
            text += name + tabs;
            current = rowNum;
            first = false;
            continue;
        }
        // A repeated row number is a further column of the same node and stays on its line.
        if (rowNum > current) {
            text += QLatin1Char('\n');
            current = rowNum;
        }
        if (level > 1)
            text += QString(4 * (level - 1), QLatin1Char(' '));
        text += name + tabs;
    }
    return text;
}

QStringList DesignGroupTable::names()
{
    QSqlQuery q;
    q.setForwardOnly(true);
    QStringList result;
    if (!q.exec(QStringLiteral("SELECT   `name`  FROM `design_group` ORDER BY `id`")))
        return result;
    while (q.next())
        result << q.value(0).toString();
    return result;
}

QString DesignGroupTable::firstName()
{
    for (const QString& name : names())
        if (!name.isEmpty())
            return name;
    return QString();
}

bool DesignGroupTable::insertRow(int rowNum, int columnNum, int parentRow, const QString& name, int level)
{
    return RecordSql::exec(QStringLiteral("INSERT INTO  `design_group` (`row_num`,  `column_num`,  `parent_row`,  "
                                          "`name`,  `level`) VALUES ( ? , ? , ? , ? , ? ) "),
        { rowNum, columnNum, parentRow, name, level });
}

bool DesignGroupTable::deleteAll()
{
    // A DELETE can still be rolled back with the open transaction, while TRUNCATE would commit it
    // in MySQL.
    return RecordSql::exec(QStringLiteral("DELETE FROM `design_group` "));
}

bool DesignGroupTable::beginTransaction()
{
    auto guard = std::make_unique<TransactionGuard>();
    // Nothing is pushed on failure, so a caller that got false must not call commit() or
    // rollback(): they would end an outer transaction instead.
    if (!guard->isActive())
        return false;
    openTransactions().push_back(std::move(guard));
    return true;
}

bool DesignGroupTable::commit()
{
    if (openTransactions().empty())
        return false;
    // Taken off the stack before the result is known. After a failed commit() this transaction is
    // gone from it, and a rollback() would reach the next outer one.
    const std::unique_ptr<TransactionGuard> guard = std::move(openTransactions().back());
    openTransactions().pop_back();
    return guard->commit();
}

bool DesignGroupTable::rollback()
{
    if (openTransactions().empty())
        return false;
    const std::unique_ptr<TransactionGuard> guard = std::move(openTransactions().back());
    openTransactions().pop_back();
    guard->rollback();
    return true;
}
