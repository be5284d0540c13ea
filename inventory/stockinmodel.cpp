#include "stockinmodel.h"

#include "listpages.h"
#include "recordsql.h"
#include "sqlfilter.h"
#include "stockcode.h"
#include "stockinitemmodel.h"
#include "transactionguard.h"
#include "xsqltabelmodel.h"

#include <QSqlDatabase>

StockInModel::StockInModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    setTable(QStringLiteral("stock_in"));
    setHeaderData(fieldIndex(QStringLiteral("code")), Qt::Horizontal, tr("入库单号"));
    setHeaderData(fieldIndex(QStringLiteral("handler")), Qt::Horizontal, tr("经手人"));
    setHeaderData(fieldIndex(QStringLiteral("money")), Qt::Horizontal, tr("金额"));
    setHeaderData(fieldIndex(QStringLiteral("in_date")), Qt::Horizontal, tr("入库日期"));
    setHeaderData(fieldIndex(QStringLiteral("note")), Qt::Horizontal, tr("备注"));
}

StockInModel::StockInModel(int id)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    if (id >= 0)
        load(id);
}

StockInModel::~StockInModel()
{
    qDeleteAll(items);
}

bool StockInModel::load(int id)
{
    this->id = id;
    if (id >= 0)
        return loadRecord(id);
    forgetStoredRow();
    return true;
}

bool StockInModel::save()
{
    // An empty code is no code: the unique key on codes counts it once, NULL not at all.
    if (code.trimmed().isEmpty())
        code = QString();
    return saveRecord();
}

bool StockInModel::remove(int id)
{
    TransactionGuard guard;
    removeItems(id);
    return Record::removeRow(QStringLiteral("stock_in"), id) && guard.commit();
}

bool StockInModel::remove()
{
    return remove(id);
}

void StockInModel::removeItems(int id)
{
    RecordSql::exec(QStringLiteral("DELETE FROM `stock_in_item` WHERE `stock_in_id` = ?"), { id });
}

QList<int> StockInModel::itemIds() const
{
    return StockInItemModel::idsByStockIn(id);
}

void StockInModel::loadItems()
{
    if (id < 0)
        return;
    qDeleteAll(items);
    items.clear();
    for (int line : itemIds())
        items << new StockInItemModel(line);
}

QString StockInModel::newCode(const QDate& date)
{
    return StockCode::propose(StockCode::StockIn, date);
}

bool StockInModel::takeNewCode(const QDate& date)
{
    const QString taken = StockCode::take(StockCode::StockIn, date);
    if (taken.isEmpty())
        return false;
    code = taken;
    return true;
}

void StockInModel::search(const QString& keyword, const QDate& first, const QDate& last)
{
    QString filter
        = QStringLiteral("`in_date` >= %1 AND `in_date` <= %2")
              .arg(SqlFilter::literal(first.toString(Qt::ISODate)), SqlFilter::literal(last.toString(Qt::ISODate)));
    if (!keyword.isEmpty())
        filter = QLatin1Char('(') + SqlFilter::contains({ "code", "handler", "note" }, keyword)
            + QStringLiteral(") AND (") + filter + QLatin1Char(')');
    ListPages::filterElsewhere(this, filter);
}

double StockInModel::stockInSum(int inventoryId, const QDate& from, const QDate& until, int afterLine, int upToLine)
{
    return StockLineModel::quantitySum({ QStringLiteral("stock_in_item"), QStringLiteral("stock_in_id"),
                                           QStringLiteral("stock_in"), QStringLiteral("in_date") },
        QString(), inventoryId, from, until, afterLine, upToLine);
}

bool StockInModel::select()
{
    if (!inPages)
        return QSqlTableModel::select();
    // A period's documents by day, as entered within a day: the order of the date key, which holds the
    // ids, so a page's ids are found on that key alone and only the rows shown are read. In the order of
    // the ids the server walked every document before the period to find the first page.
    QString statement = selectStatement();
    if (orderByClause().isEmpty())
        statement += QStringLiteral(" ORDER BY `stock_in`.`in_date`, `stock_in`.`id`");
    return ListPages::select(this, statement, false, true);
}

void StockInModel::fetchMore(const QModelIndex& parent)
{
    if (!ListPages::fetchMoreElsewhere(this, parent))
        QSqlTableModel::fetchMore(parent);
}
