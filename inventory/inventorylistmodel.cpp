/*
 * Builds the SELECT behind an item list so that picture bytes are never read, and chooses how its
 * rows arrive. With paging on, select() hands that statement to ListPages; otherwise the base
 * class runs it. fetchMore() offers later rows to ListPages first and falls back to the base class
 * when it declines.
 */
#include "inventorylistmodel.h"

#include "listpages.h"

#include <QSqlDriver>
#include <QSqlRecord>
#include <QStringList>

InventoryListModel::InventoryListModel(QObject* parent)
    : InventoryModel(parent)
{
}

QString InventoryListModel::selectStatement() const
{
    const QSqlRecord columns = record();
    if (columns.isEmpty())
        return InventoryModel::selectStatement();
    QSqlDriver* driver = database().driver();
    QStringList names;
    for (int i = 0; i < columns.count(); ++i) {
        const QString name = driver->escapeIdentifier(columns.fieldName(i), QSqlDriver::FieldName);
        // NULL takes the picture's place under the same name, so the later columns keep the
        // positions that InventoryModel::data() reads by number.
        names << (columns.fieldName(i) == QLatin1String("picture") ? QStringLiteral("NULL AS ") + name : name);
    }
    QString sql = QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
        + driver->escapeIdentifier(tableName(), QSqlDriver::TableName);
    if (!filter().isEmpty())
        sql += QStringLiteral(" WHERE ") + filter();
    const QString order = orderByClause();
    if (!order.isEmpty())
        sql += QLatin1Char(' ') + order;
    return sql;
}

bool InventoryListModel::select()
{
    return inPages ? ListPages::select(this, selectStatement()) : InventoryModel::select();
}

void InventoryListModel::fetchMore(const QModelIndex& parent)
{
    if (!ListPages::fetchMoreElsewhere(this, parent))
        InventoryModel::fetchMore(parent);
}
