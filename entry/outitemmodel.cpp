/*
 * Keeps the cutting-list rows of order items, both as an editable list and as single records. In
 * the list, a typed size, area, count or total moves the other measures according to how the row's
 * material is counted in stock, and rows whose material is known there are tinted; both rest on
 * one cache of material kinds that is renewed with each select. As records, rows are read and
 * written in bulk by order item. Removing a record gives back the stock it took first, which the
 * plain deletes by SQL do not do.
 */
#include "outitemmodel.h"

#include "listpages.h"
#include "xsqltabelmodel.h"

#include "autostockout.h"
#include "globalparam.h"
#include "inventorymodel.h"
#include "materialstock.h"
#include "numberfield.h"
#include "recordsql.h"
#include "retryingtransaction.h"
#include "rowmemory.h"
#include "stockoutitemmodel.h"
#include "transactionguard.h"
#include "workstationsession.h"

#include <QColor>
#include <QCoreApplication>
#include <QIntValidator>
#include <QScopedValueRollback>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>
#include <utility>

namespace {
// insertAll binds its values in this order and loadByOrderItem hands them to takeRow in it; both
// also count on there being 11 columns, so a change here has to be made there too.
const QString Columns = QStringLiteral("`order_item_id`, `name`, `size`, `area`, `count`, `total`, `note`, `color`, "
                                       "`spec`, `item_name`, `stock_flag`");

// The columns' captions in the lists and in messages.
const struct {
    // A column without an entry, such as stock_flag, keeps its database name as caption.
    const char* column;
    const char* caption;
} kCaptions[] = { { "order_item_id", "OrderItemId" }, { "name", "名称" }, { "size", "尺寸" }, { "area", "面积" },
    { "count", "数量" }, { "total", "小计" }, { "note", "备注" }, { "color", "颜色" }, { "spec", "规格/编号" },
    { "item_name", "物料名称" } };

QString trOut(const char* text)
{
    return QCoreApplication::translate("OutItemModel", text);
}

// "(?, ...)" repeated n times, for one row of `width` values each.
QString rowMarks(int n, int width)
{
    QStringList one;
    for (int i = 0; i < width; ++i)
        one << QStringLiteral("?");
    const QString row = QLatin1Char('(') + one.join(QStringLiteral(", ")) + QLatin1Char(')');
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << row;
    return out.join(QStringLiteral(", "));
}

// The null character between the parts keeps "ab" + "c" apart from "a" + "bc". The order is color,
// spec, item name, while MaterialStock::add takes the item name first.
QString materialKey(const QString& color, const QString& spec, const QString& itemName)
{
    return color + QChar(0) + spec + QChar(0) + itemName;
}

// The sentence of a failed stock test, empty when the row names no material.
QString stockDescription(const QString& itemName, const QString& spec, const QString& color)
{
    QString description;
    if (!itemName.isEmpty())
        description += trOut("名称为【%1】").arg(itemName);
    if (!spec.isEmpty())
        description += trOut("规格为【%1】").arg(spec);
    if (!color.isEmpty())
        description += trOut("颜色为【%1】").arg(color);
    return description;
}

// True means the stock does not suffice and message has been written; with enough stock message is
// left as it was.
bool stockMessage(const QString& description, int state, QString& message)
{
    if (state == InventoryModel::StockEnough)
        return false;
    message = description + (state == InventoryModel::StockUnknown ? trOut(" 的库存不存在") : trOut(" 的库存不足"))
        + QLatin1Char('\n') + trOut("必须颜色、规格、物料名称一一匹配");
    return true;
}
}

OutItemModel::OutItemModel(QObject* parent)
    : QSqlTableModel(parent, QSqlDatabase::database())
{
    setTable(QStringLiteral("out_item"));
    for (const auto& c : kCaptions)
        setHeaderData(fieldIndex(QLatin1String(c.column)), Qt::Horizontal, trOut(c.caption));
    watchRows();
}

// A negative id reads nothing and leaves a blank record, which the bulk loaders below fill with
// takeRow.
OutItemModel::OutItemModel(int id)
    : QSqlTableModel(nullptr, QSqlDatabase::database())
{
    if (id >= 0)
        load(id);
}

OutItemModel::~OutItemModel() = default;

// Tints are kept by row number, so they must be forgotten when rows change. One callback drops
// them all, the other sets a range back to -1 (not known) and stops at the end of the cache, which
// may be shorter than the list.
void OutItemModel::watchRows()
{
    RowMemory::follow(
        this, [this] { tints.clear(); },
        [this](int first, int last) {
            for (int row = first; row <= last && row < tints.size(); ++row)
                tints[row] = -1;
        });
}

bool OutItemModel::select()
{
    // Kinds handed in by knowStockItems serve exactly one select: they become the new cache and
    // the waiting set is left empty.
    stockKinds = std::exchange(stockItemsAhead, {});
    tints.clear();
    // A new number makes an answer still on its way for the earlier rows be dropped, and clearing
    // lookingUpAside lets the new rows ask for their own.
    ++selects;
    lookingUpAside = false;
    return inPages ? ListPages::select(this, selectStatement(), keyOrder, keysFirst) : QSqlTableModel::select();
}

void OutItemModel::fetchMore(const QModelIndex& parent)
{
    // The base class fetches only when ListPages has not taken the request.
    if (!ListPages::fetchMoreElsewhere(this, parent))
        QSqlTableModel::fetchMore(parent);
}

namespace {
// Columns of `out_item` whose typing moves the cells that follow it.
enum TypedColumn { TypedId = 0, TypedSize = 3, TypedArea = 4, TypedCount = 5, TypedTotal = 6 };
}

// Takes the row's measures as they stand, applies the typed one, lets CutMeasure::follow work out
// the rest and writes the cells that differ. Other columns, other roles and calls made while
// following is set go straight to the base class, so a cell set as a consequence does not start
// another round.
bool OutItemModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int column = index.column();
    if (role != Qt::EditRole || !index.isValid() || following
        || (column != TypedSize && column != TypedArea && column != TypedCount && column != TypedTotal))
        return QSqlTableModel::setData(index, value, role);
    const int row = index.row();
    const auto cell = [this, row](int c) { return data(this->index(row, c), Qt::EditRole); };
    // Read before anything is written, since both the per-piece total and the tests for changed
    // cells need the old values.
    const CutMeasure::Cells before { cell(TypedSize).toString(), cell(TypedArea).toDouble(), cell(TypedCount).toInt(),
        cell(TypedTotal).toDouble() };
    CutMeasure::Cells typed = before;
    int which = 0;
    // A number handed over as text is read as typed numbers are; one that does not read is refused naming
    // its column, and changes nothing.
    double number = value.toDouble();
    // Only text for the number columns goes through the reader; the size is text by nature. The
    // count gets an integer validator in addition.
    if (column != TypedSize && value.typeId() == QMetaType::QString) {
        const QIntValidator pieces;
        if (!NumberField::readTyped(nullptr, headerData(column, Qt::Horizontal).toString(), value.toString(), &number,
                column == TypedCount ? &pieces : nullptr))
            return false;
    }
    if (column == TypedSize) {
        typed.size = value.toString();
        which = CutMeasure::SizeTyped;
    } else if (column == TypedArea) {
        typed.area = number;
        which = CutMeasure::AreaTyped;
    } else if (column == TypedCount) {
        typed.count = int(number);
        which = CutMeasure::CountTyped;
    } else {
        typed.total = number;
        which = CutMeasure::TotalTyped;
    }
    const int id = cell(TypedId).toInt();
    // A total of 6 for 4 pieces is remembered as 1.5 per piece under the row's id. It is renewed
    // only while both are above zero, so after a count was set to 0 the next typed count still
    // finds the last usable figure.
    if (before.count > 0 && before.total > 0)
        perPieceBefore.insert(id, before.total / before.count);
    const CutMeasure::Cells after
        = CutMeasure::follow(stockKindOf(row), before, typed, which, perPieceBefore.value(id, 0));
    // The cell typed takes what it reads as; the cells that follow it are set here all the same.
    const QScopedValueRollback<bool> setting(following, true);
    const auto put = [&](int c, const QVariant& now, bool changed) {
        return !changed || QSqlTableModel::setData(this->index(row, c), now, role);
    };
    // The typed cell is written first and in any case, the others only when their value moved. The
    // chain stops at the first cell that is refused. The count is written only when it was typed
    // itself; it does not follow other cells.
    return put(column,
               column == TypedSize        ? QVariant(after.size)
                   : column == TypedArea  ? QVariant(after.area)
                   : column == TypedCount ? QVariant(after.count)
                                          : QVariant(after.total),
               true)
        && put(TypedSize, after.size, column != TypedSize && after.size != before.size)
        && put(TypedArea, after.area, column != TypedArea && after.area != before.area)
        && put(TypedTotal, after.total, column != TypedTotal && after.total != before.total);
}

// Columns 8, 9 and 10 are color, spec and item name. A material not in the cache is looked up at
// once on the calling thread, together with those of all rows fetched so far, so the next rows
// find theirs ready.
CutMeasure::Kind OutItemModel::stockKindOf(int row) const
{
    const QString key = materialKey(QSqlTableModel::data(index(row, 8)).toString(),
        QSqlTableModel::data(index(row, 9)).toString(), QSqlTableModel::data(index(row, 10)).toString());
    auto known = stockKinds.constFind(key);
    if (known == stockKinds.constEnd()) {
        lookUpStockItems();
        known = stockKinds.constFind(key);
    }
    return known == stockKinds.constEnd() ? CutMeasure::Unknown : *known;
}

QVariant OutItemModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::BackgroundRole || !index.isValid())
        return QSqlTableModel::data(index, role);
    if (rowTinted(index.row()))
        return QColor(210, 230, 210);
    return QSqlTableModel::data(index, role);
}

// The cache holds -1 for not known, 0 for untinted and 1 for tinted. It grows as rows are fetched,
// new places starting at -1. While an answer is awaited nothing is stored for the row, so it is
// asked again at the next painting.
bool OutItemModel::rowTinted(int row) const
{
    if (tints.size() <= row)
        tints.resize(qMax(rowCount(), row + 1), -1);
    if (tints.at(row) >= 0)
        return tints.at(row) == 1;
    const QString key = materialKey(QSqlTableModel::data(index(row, 8)).toString(),
        QSqlTableModel::data(index(row, 9)).toString(), QSqlTableModel::data(index(row, 10)).toString());
    // Until the answer comes from the list's own thread the row shows untinted.
    if (!stockKinds.contains(key) && lookUpStockItemsAside())
        return false;
    // Tinted means that the material was found in stock with a kind that is known.
    const bool tinted = stockKindOf(row) != CutMeasure::Unknown;
    tints[row] = tinted ? 1 : 0;
    return tinted;
}

// Collects each material of the fetched rows once, then reads them all together: 200 rows over 5
// materials add 5 entries. Every material asked for ends up in the cache, found or not, which is
// why stockKindOf can search again right after.
void OutItemModel::lookUpStockItems() const
{
    MaterialStock stock;
    QHash<QString, int> handles;
    for (int row = 0; row < rowCount(); ++row) {
        const QString color = QSqlTableModel::data(index(row, 8)).toString();
        const QString spec = QSqlTableModel::data(index(row, 9)).toString();
        const QString itemName = QSqlTableModel::data(index(row, 10)).toString();
        const QString key = materialKey(color, spec, itemName);
        if (!stockKinds.contains(key) && !handles.contains(key))
            handles.insert(key, stock.add(itemName, spec, color));
    }
    const bool read = stock.load(false);
    // A failed read tints nothing and is not tried again until the next select.
    for (auto it = handles.cbegin(); it != handles.cend(); ++it)
        stockKinds.insert(it.key(), read ? stock.kind(it.value()) : CutMeasure::Unknown);
}

// True means an answer is on its way and the caller should wait for it. False means there is no
// list thread to ask or nothing left to ask about, and the caller goes on to the direct lookup.
bool OutItemModel::lookUpStockItemsAside() const
{
    ListPages* pages = inPages ? ListPages::of(this) : nullptr;
    if (!pages)
        return false;
    // One read runs at a time. Rows fetched meanwhile stay untinted until the answer's repaint
    // brings them here again to ask for their own materials.
    if (lookingUpAside)
        return true;
    // One stored row per material not known yet: the database matches its texts to the stock items as
    // MaterialStock does, and says how the first item of each is counted.
    QHash<QString, int> asked;
    for (int row = 0; row < rowCount(); ++row) {
        const QString key = materialKey(QSqlTableModel::data(index(row, 8)).toString(),
            QSqlTableModel::data(index(row, 9)).toString(), QSqlTableModel::data(index(row, 10)).toString());
        if (!stockKinds.contains(key) && !asked.contains(key))
            asked.insert(key, QSqlTableModel::data(index(row, 0)).toInt());
    }
    if (asked.isEmpty())
        return false;
    QStringList ids;
    for (int id : std::as_const(asked))
        ids << QString::number(id);
    // COALESCE makes a null text match an empty one, in line with materialKey, where a null cell
    // also reads as empty. The sort by inventory id puts the first item of a material ahead of its
    // duplicates.
    const QString statement
        = QStringLiteral("SELECT o.`color`, o.`spec`, o.`item_name`, i.`unit`, i.`warehouse` FROM `out_item` o "
                         "JOIN `inventory` i ON i.`name` = COALESCE(o.`item_name`, '') AND i.`spec` = "
                         "COALESCE(o.`spec`, '') AND i.`color` = COALESCE(o.`color`, '') WHERE o.`id` IN (%1) "
                         "ORDER BY i.`id`")
              .arg(ids.join(QLatin1Char(',')));
    lookingUpAside = true;
    // Kept by value to compare with the counter when the answer comes. If another select has run
    // by then, the answer is dropped without touching lookingUpAside, which by that time belongs
    // to the newer rows.
    const int select = selects;
    auto* self = const_cast<OutItemModel*>(this);
    const QList<QString> keys = asked.keys();
    pages->readAside(statement, [self, select, keys](const XSqlTabelModel::FirstPage& page) {
        // All materials asked for are first set to Unknown and those found then overwrite that, so
        // one without a stock item is not asked about at every painting.
        if (select != self->selects)
            return;
        self->lookingUpAside = false;
        // A failed read tints nothing and is not tried again until the next select.
        for (const QString& key : keys)
            self->stockKinds.insert(key, CutMeasure::Unknown);
        if (page.ok) {
            QSet<QString> first;
            for (int r = 0; r < page.rows; ++r) {
                // The values lie in one flat array, five to a row: column 3 of row 2 is at 2 * 5 +
                // 3 = 13.
                const auto value = [&page, r](int c) { return page.values[size_t(r) * 5 + size_t(c)].toString(); };
                const QString key = materialKey(value(0), value(1), value(2));
                // The first item of a material says how it is counted.
                if (first.contains(key))
                    continue;
                first.insert(key);
                self->stockKinds.insert(key, CutMeasure::kindOf(value(4), value(3)));
            }
        }
        // The kinds are in place before the tints are dropped and the repaint is asked for, so
        // repainting finds the answers in the cache.
        self->tints.clear();
        if (self->rowCount() > 0)
            emit self->dataChanged(
                self->index(0, 0), self->index(self->rowCount() - 1, self->columnCount() - 1), { Qt::BackgroundRole });
    });
    return true;
}

// Each entry of materials is color, spec, item name in that order, and handles runs parallel to
// it; surplus entries of the longer list are ignored. Call it before select, as the kinds take
// effect only there.
void OutItemModel::knowStockItems(
    const QList<QStringList>& materials, const MaterialStock& stock, const QList<int>& handles)
{
    for (int i = 0; i < materials.size() && i < handles.size(); ++i) {
        const QStringList& m = materials.at(i);
        stockItemsAhead.insert(materialKey(m.value(0), m.value(1), m.value(2)), stock.kind(handles.at(i)));
    }
}

QString OutItemModel::orderByClause() const
{
    // The list keeps the order the bulk loaders read in, by id.
    return QStringLiteral("ORDER BY `id` ASC");
}

void OutItemModel::describeColumns(RecordColumns& c)
{
    c("order_item_id", order_item_id)("name", name)("size", size)("area", area)("count", count)("total", total)(
        "note", note)("color", color)("spec", spec)("item_name", item_name)("stock_flag", stock_flag);
}

QString OutItemModel::columnCaption(const QString& column) const
{
    return caption(column);
}

QString OutItemModel::caption(const QString& column)
{
    for (const auto& c : kCaptions)
        if (column == QLatin1String(c.column))
            return trOut(c.caption);
    return column;
}

void OutItemModel::load(int id)
{
    this->id = id;
    loadRecord(id);
}

bool OutItemModel::save()
{
    return saveRecord();
}

// The stock goes back before the row is deleted, and the commit comes only when both worked; a
// failure of either leaves the guard uncommitted.
bool OutItemModel::remove()
{
    TransactionGuard guard;
    return releaseStock() && remove(id) && guard.commit();
}

bool OutItemModel::releaseStock()
{
    return StockOutItemModel::delByOutItem(id);
}

// True reports a shortage, with the text in message. False covers enough stock as well as
// automatic stock-out being switched off and a row that names no material, neither of which is
// tested at all.
bool OutItemModel::checkStock(QString& message) const
{
    if (!g_auto_inventory_stock_out)
        return false;
    const QString description = stockDescription(item_name, spec, color);
    if (description.isEmpty())
        return false;
    return stockMessage(description, InventoryModel::stockState(item_name, spec, color, total), message);
}

// The same test against stock read beforehand, so that many rows can share one read. The handle
// must be the one that this stock gave for this row's material.
bool OutItemModel::checkStock(QString& message, const MaterialStock& stock, int handle) const
{
    if (!g_auto_inventory_stock_out)
        return false;
    const QString description = stockDescription(item_name, spec, color);
    if (description.isEmpty())
        return false;
    return stockMessage(description, stock.stockState(handle, total), message);
}

// Size "600 * 400" with count 3 gives "600*400*3"; an empty size gives just "3", and a count of 0
// or less gives the size alone.
QString OutItemText::sizeText() const
{
    QString text = size;
    text.remove(QLatin1Char(' '));
    if (count <= 0)
        return text;
    if (text.isEmpty())
        return QString::number(count);
    return text + QLatin1Char('*') + QString::number(count);
}

QString OutItemModel::getSizeText() const
{
    return text().sizeText();
}

OutItemText OutItemModel::text() const
{
    return { name, size, area, count, total, note, color, spec, item_name };
}

// Deletes the row only; stock it took is given back by the member remove().
bool OutItemModel::remove(int id)
{
    return RecordSql::exec(QStringLiteral("DELETE FROM `out_item` WHERE `id` = ?"), { id });
}

// An empty list can also mean that the read failed; removeByOrderItem asks lastStatementFailed to
// tell the two apart.
QList<int> OutItemModel::getIdsByOrderItemId(int orderItemId)
{
    QList<int> out;
    for (const QVariant& v :
        RecordSql::values(
            QStringLiteral("SELECT `id` FROM `out_item` WHERE `order_item_id` = ? ORDER BY `id` ASC"), { orderItemId }))
        out << v.toInt();
    return out;
}

// The caller owns the returned records. An empty list stands for no rows as well as for a failed
// read; read tells which, when given.
QList<OutItemModel*> OutItemModel::loadByOrderItem(int orderItemId, bool* read)
{
    QList<OutItemModel*> out;
    QSqlQuery q;
    q.setForwardOnly(true);
    const bool ran = RecordSql::execBound(q,
        QStringLiteral("SELECT `id`, %1 FROM `out_item` WHERE `order_item_id` = ? ORDER BY `id` ASC").arg(Columns),
        { orderItemId });
    if (read)
        *read = ran;
    if (!ran) {
        qWarning("cutting-list rows not read: %s", qPrintable(q.lastError().text()));
        return out;
    }
    while (q.next()) {
        auto* row = new OutItemModel(-1);
        QVariantList values;
        // Value 0 is the id, so the 11 fields of Columns are at 1 to 11.
        for (int i = 1; i <= 11; ++i)
            values << q.value(i);
        row->takeRow(q.value(0).toInt(), values);
        out << row;
    }
    return out;
}

// Reads the rows of many order items with one statement. The caller owns the records. An order
// item without rows has no entry in the result, and repeated ids are asked for once.
QHash<int, QList<OutItemModel*>> OutItemModel::loadByOrderItems(const QList<int>& orderItemIds)
{
    QHash<int, QList<OutItemModel*>> out;
    const QVariantList ids = RecordSql::distinctIds(orderItemIds);
    if (ids.isEmpty())
        return out;
    // A blank record serves only to reach readRows; each row read gets a record of its own.
    OutItemModel reader(-1);
    reader.readRows(QStringLiteral("`order_item_id` IN (%1)").arg(RecordSql::marks(int(ids.size()))), ids,
        [&](int id, const QVariantList& row) {
            auto* r = new OutItemModel(-1);
            r->takeRow(id, row);
            out[r->order_item_id] << r;
        });
    return out;
}

// Fills plain texts instead of records, in the same field order as text(). An order item without
// rows has no entry. A failed read is only logged, so the caller cannot tell it from the result.
QHash<int, QList<OutItemText>> OutItemModel::readTexts(const QList<int>& orderItemIds)
{
    QHash<int, QList<OutItemText>> out;
    const QVariantList ids = RecordSql::distinctIds(orderItemIds);
    if (ids.isEmpty())
        return out;
    // Thousands of rows: their numbers come as text, read by RecordSql::number.
    const bool read = RecordSql::forEachRow(
        QStringLiteral("SELECT `order_item_id`, `name`, `size`, CAST(`area` AS CHAR), `count`, CAST(`total` AS CHAR), "
                       "`note`, `color`, `spec`, `item_name` FROM `out_item` WHERE `order_item_id` IN (%1) ORDER BY "
                       "`id`")
            .arg(RecordSql::marks(int(ids.size()))),
        ids, [&](const QSqlQuery& q) {
            out[q.value(0).toInt()] << OutItemText { q.value(1).toString(), q.value(2).toString(),
                RecordSql::number(q.value(3)), q.value(4).toInt(), RecordSql::number(q.value(5)), q.value(6).toString(),
                q.value(7).toString(), q.value(8).toString(), q.value(9).toString() };
        });
    if (!read)
        qWarning("cutting-list rows not read: %s", qPrintable(RecordSql::lastError()));
    return out;
}

// One statement stores all rows: 20 rows bind 220 values. No rows count as success, since an
// INSERT without a row group is not valid SQL. The new ids are not written back to the records.
bool OutItemModel::insertAll(const QList<const OutItemModel*>& rows)
{
    if (rows.isEmpty())
        return true;
    QVariantList values;
    values.reserve(rows.size() * 11);
    for (const OutItemModel* r : rows)
        values << r->order_item_id << r->name << r->size << r->area << r->count << r->total << r->note << r->color
               << r->spec << r->item_name << r->stock_flag;
    // On the road: a try that lost a lock (another workstation's gap lock over these ids) stored none of its
    // rows, and the next try stores them once.
    return RetryingTransaction::run([&] {
        return RecordSql::exec(
            QStringLiteral("INSERT INTO `out_item` (%1) VALUES %2").arg(Columns, rowMarks(int(rows.size()), 11)),
            values);
    });
}

// Notes "a" for id 5 and empty for id 7 give two WHEN ? THEN ? pairs with the values 5, "a", 7,
// NULL, followed by 5, 7 for the IN list. An empty note is stored as NULL. The IN list is
// essential: a CASE without a match yields NULL and would wipe the notes of all other rows.
bool OutItemModel::setNotes(const QHash<int, QString>& notes)
{
    if (notes.isEmpty())
        return true;
    QString cases = QStringLiteral("CASE `id`");
    QVariantList values;
    QVariantList ids;
    for (auto it = notes.cbegin(); it != notes.cend(); ++it) {
        cases += QStringLiteral(" WHEN ? THEN ?");
        values << it.key() << (it.value().isEmpty() ? QVariant() : QVariant(it.value()));
        ids << it.key();
    }
    QStringList marks;
    for (int i = 0; i < ids.size(); ++i)
        marks << QStringLiteral("?");
    // By the key, however large a share of the table the rows are: a scan would lock every line's rows.
    return RecordSql::exec(
        QStringLiteral("UPDATE `out_item` FORCE INDEX (PRIMARY) SET `note` = %1 END WHERE `id` IN (%2)")
            .arg(cases, marks.join(QStringLiteral(", "))),
        values + ids);
}

// Goes row by row instead of with one DELETE so that each row gives back its stock. A false from
// any row ends the try as failed, so the rows go together or not at all.
bool OutItemModel::removeByOrderItem(int orderItemId)
{
    return RetryingTransaction::run([orderItemId] {
        const QList<int> ids = getIdsByOrderItemId(orderItemId);
        if (ids.isEmpty())
            return !RecordSql::lastStatementFailed();
        for (int rowId : ids) {
            OutItemModel row(rowId);
            if (!row.remove())
                return false;
        }
        return true;
    });
}

// Works only for the negative ids of lines still being made; an id of 0 or more is refused without
// a statement. The named index keeps the delete to that line's rows.
bool OutItemModel::removeRowsBeingMade(int tempId)
{
    return tempId < 0
        && RecordSql::exec(
            QStringLiteral("DELETE `out_item` FROM `out_item` FORCE INDEX (`order_item_id`) WHERE `order_item_id` = ?"),
            { tempId });
}

// Takes the rows of all negative order item ids at once, whichever line being made they belong to,
// and does not touch stock.
bool OutItemModel::deleteTemporary()
{
    return RecordSql::exec(QStringLiteral("DELETE FROM `out_item` WHERE `order_item_id` < 0"));
}

// Collects the rows whose order line is gone, then removes each in a transaction of its own. A
// failure stops the run, but rows already removed stay removed.
bool OutItemModel::deleteOrphans()
{
    // Rows of a line being made (its temporary id below 0, or marked by a run that still works) stay.
    const QString entered = WorkstationSession::markedByLiveRunSql(QStringLiteral("o.`order_item_id`"));
    const QList<int> orphans = RecordSql::ids(
        QStringLiteral("SELECT o.`id` FROM `out_item` o LEFT JOIN `order_item` i ON i.`id` = o.`order_item_id` WHERE "
                       "o.`order_item_id` >= 0 AND i.`id` IS NULL AND NOT %1 ORDER BY o.`id`")
            .arg(entered));
    // An empty list is only good news when the statement itself worked.
    if (RecordSql::lastStatementFailed())
        return false;
    // Each as a removed row goes, the stock it took given back; a row that found its line meanwhile stays.
    for (int rowId : orphans) {
        const bool removed = RetryingTransaction::run([rowId, &entered] {
            // The list was read without locks, so the row is tested again and locked here before
            // it goes. The line's id is fetched at the same time because it is needed after the
            // row has been deleted.
            const QVariant line = RecordSql::value(
                QStringLiteral("SELECT o.`order_item_id` FROM `out_item` o WHERE o.`id` = ? AND o.`order_item_id` >= 0 "
                               "AND NOT EXISTS (SELECT 1 FROM `order_item` i WHERE i.`id` = o.`order_item_id`) AND NOT "
                               "%1 FOR UPDATE")
                    .arg(entered),
                { rowId });
            // No value means either that the row is no longer an orphan, which counts as done, or
            // that the read failed.
            if (!line.isValid())
                return !RecordSql::lastStatementFailed();
            // The gone line's document goes once it holds nothing.
            return OutItemModel(rowId).remove() && AutoStockOut::deleteDocumentsOf(line.toInt(), true);
        });
        if (!removed)
            return false;
    }
    return true;
}

// Returns 0 for an empty list, for a failed read and for ids without rows, where SUM yields NULL.
double OutItemModel::sumTotal(const QStringList& orderItemIds)
{
    if (orderItemIds.isEmpty())
        return 0;
    QStringList marks;
    QVariantList values;
    for (const QString& itemId : orderItemIds) {
        marks << QStringLiteral("?");
        values << itemId;
    }
    QVariantList row;
    if (!RecordSql::loadRow(
            QStringLiteral("SELECT SUM(`total`) FROM `out_item` WHERE `order_item_id` IN (%1)").arg(marks.join(',')),
            values, &row))
        return 0;
    return row.at(0).toDouble();
}

// -1 stands for a line that does not exist, could not be read or names no document.
int OutItemModel::stockOutIdOfLine(int stockOutItemId)
{
    QVariantList row;
    if (!RecordSql::loadRow(
            QStringLiteral("SELECT `stock_out_id` FROM `stock_out_item` WHERE `id` = ?"), { stockOutItemId }, &row)
        || row.at(0).isNull())
        return -1;
    return row.at(0).toInt();
}

int OutItemModel::stockOutIdByLines(const QList<OutItemModel*>& rows)
{
    for (const OutItemModel* r : rows) {
        const QVariantList lines = RecordSql::values(
            QStringLiteral("SELECT `id` FROM `stock_out_item` WHERE `out_item_id` = ? ORDER BY `id`"), { r->id });
        int last = -1;
        for (const QVariant& line : lines)
            if (line.toInt() > 0)
                last = line.toInt();
        if (last > 0)
            return stockOutIdOfLine(last);
    }
    return -1;
}

// A stock_flag above 0 is used as the id of a stock-out line. The first row with such a flag
// decides, even when its line leads to no document.
int OutItemModel::stockOutIdByFlags(const QList<OutItemModel*>& rows)
{
    for (const OutItemModel* r : rows)
        if (r->stock_flag > 0)
            return stockOutIdOfLine(r->stock_flag);
    return -1;
}
