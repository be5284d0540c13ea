#include "stocklinemodel.h"

#include "inventorymodel.h"
#include "listpages.h"
#include "recordsql.h"
#include "sqlfilter.h"
#include "stockmove.h"
#include "transactionguard.h"

#include <QSqlDatabase>

StockLineModel::StockLineModel(
    const Tables& tables, const QList<QPair<const char*, QString>>& ownCaptions, QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
    , m_tables(tables)
{
    setTable(m_tables.lines);
    const QList<QPair<const char*, QString>> shared {
        { "inventory_id", QStringLiteral("InventoryId") },
        { "name", tr("名称") },
        { "spec", tr("规格") },
        { "color", tr("颜色") },
        { "quantity", tr("数量") },
        { "unit", tr("单位") },
        { "price", tr("单价") },
        { "money", tr("金额") },
    };
    for (const auto& c : shared + ownCaptions)
        setHeaderData(fieldIndex(QLatin1String(c.first)), Qt::Horizontal, c.second);
}

StockLineModel::StockLineModel(const Tables& tables)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
    , m_tables(tables)
{
}

StockLineModel::~StockLineModel() = default;

void StockLineModel::describeColumns(RecordColumns& c)
{
    c("inventory_id", inventory_id)("name", name)("spec", spec)("color", color)("length", length)("quantity", quantity)(
        "unit", unit)("price", price)("money", money)("note", note);
}

void StockLineModel::load(int id)
{
    this->id = id;
    loadRecord(id);
}

bool StockLineModel::saveRecord()
{
    return Record::saveRecord();
}

bool StockLineModel::lockStoredRow(const QString& columns, QVariantList* stored)
{
    if (RecordSql::loadRow(QStringLiteral("SELECT %1 FROM `%2` WHERE `id` = ? FOR UPDATE").arg(columns, m_tables.lines),
            { id }, stored))
        return true;
    setSaveError(RecordSql::rowExists(recordTable(), id) ? DatabaseError : RowMissing);
    return false;
}

bool StockLineModel::saveMoving(
    TransactionGuard& guard, bool unchanged, const std::function<bool(bool* reached)>& moves)
{
    // A new line is written under its item's lock, as the document roads take it first: a stock check
    // reading where the item's books stand then sees the line whole or not yet written.
    if (id < 0 && !lockStockObject()) {
        setSaveError(DatabaseError);
        return false;
    }
    if (!Record::saveRecord())
        return false;
    bool reached = true;
    if (!moves(&reached)) {
        setSaveError(DatabaseError);
        return false;
    }
    if (!reached && !unchanged) {
        guard.rollback();
        setItemGone();
        return false;
    }
    if (!guard.commit()) {
        setSaveError(DatabaseError);
        return false;
    }
    return true;
}

double StockLineModel::quantitySum(const Tables& tables, const QString& condition, int inventoryId, const QDate& from,
    const QDate& until, int afterLine, int upToLine)
{
    // Through the item's key, whose entries hold the line ids: the bounds by id read the item's lines only.
    QString sql = QStringLiteral("SELECT COALESCE(SUM(`quantity`), 0) FROM `%1` WHERE `inventory_id` = ? AND `id` > ? "
                                 "AND `id` <= ?")
                      .arg(tables.lines);
    QVariantList values { inventoryId, afterLine, upToLine };
    if (!condition.isEmpty())
        sql += QStringLiteral(" AND ") + condition;
    QStringList dated;
    if (from.isValid()) {
        dated << QStringLiteral("`%1` >= ?").arg(tables.dateColumn);
        values << from;
    }
    if (until.isValid()) {
        dated << QStringLiteral("`%1` < ?").arg(tables.dateColumn);
        values << until;
    }
    if (!dated.isEmpty())
        sql += QStringLiteral(" AND `%1` IN (SELECT `id` FROM `%2` WHERE %3)")
                   .arg(tables.documentColumn, tables.documents, dated.join(QStringLiteral(" AND ")));
    return RecordSql::value(sql, values).toDouble();
}

bool StockLineModel::lockStockObject()
{
    return StockMove::lockItems({ inventory_id });
}

QString StockLineModel::failureText() const
{
    return m_refusal.isEmpty() ? saveErrorText() : m_refusal;
}

bool StockLineModel::removeRecord()
{
    return removeLine(m_tables, id);
}

bool StockLineModel::removeLine(const Tables& tables, int id)
{
    return Record::removeRow(tables.lines, id);
}

double StockLineModel::storedQuantityOf(const Tables& tables, int id)
{
    return RecordSql::value(QStringLiteral("SELECT `quantity` FROM `%1` WHERE `id` = ?").arg(tables.lines), { id })
        .toDouble();
}

void StockLineModel::takeOutByName()
{
    InventoryModel::addQuantity(name, spec, color, -quantity);
}

void StockLineModel::putInByName()
{
    InventoryModel::addQuantity(name, spec, color, quantity);
}

QList<int> StockLineModel::idsByDocument(const Tables& tables, int documentId)
{
    return RecordSql::ids(
        QStringLiteral("SELECT `id` FROM `%1` WHERE `%2` = ?").arg(tables.lines, tables.documentColumn),
        { documentId });
}

void StockLineModel::filterByDocument(int documentId)
{
    ListPages::filterElsewhere(
        this, QStringLiteral("`%1` = %2").arg(m_tables.documentColumn, QString::number(documentId)));
}

void StockLineModel::search(const QString& keyword, const QDate& first, const QDate& last)
{
    // The table and column names come from code; the dates and the keyword enter as literals.
    QString filter
        = QStringLiteral("`%1` IN (SELECT `%2`.`id` FROM `%2` WHERE `%3` >= %4 AND `%3` <= %5)")
              .arg(m_tables.documentColumn, m_tables.documents, m_tables.dateColumn,
                  SqlFilter::literal(first.toString(Qt::ISODate)), SqlFilter::literal(last.toString(Qt::ISODate)));
    if (!keyword.isEmpty())
        filter = QLatin1Char('(') + SqlFilter::contains({ "name", "spec", "color" }, keyword) + QStringLiteral(") AND ")
            + filter;
    ListPages::filterElsewhere(this, filter);
}

bool StockLineModel::select()
{
    return inPages ? ListPages::select(this, selectStatement()) : QSqlTableModel::select();
}

void StockLineModel::fetchMore(const QModelIndex& parent)
{
    if (!ListPages::fetchMoreElsewhere(this, parent))
        QSqlTableModel::fetchMore(parent);
}
