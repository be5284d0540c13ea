/*
 * Serves order lines in two roles: as a table model over `order_item` that colours rows by their
 * last print, and as a single record that owns its door and cutting rows. load fills one record,
 * while loadWhere reads many lines and then their children together. save writes the line, its
 * door and, for a copy, its rows in one transaction, and puts the objects in memory back when that
 * fails. Removing a whole order or orphaned lines goes through removeWithChildren line by line, so
 * stock, steps and order totals follow.
 */
#include "orderitemmodel.h"

#include "autostockout.h"
#include "doorextmodel.h"
#include "doormodel.h"
#include "globalparam.h"
#include "moneytext.h"
#include "orderitemrow.h"
#include "ordermodel.h"
#include "ordersummary.h"
#include "outitemmodel.h"
#include "recordsql.h"
#include "retryingtransaction.h"
#include "stepitemmodel.h"
#include "stockoutmodel.h"
#include "systemparam.h"
#include "transactionguard.h"
#include "workstationsession.h"

#include <QColor>
#include <QCoreApplication>
#include <QSqlQuery>

namespace {

// SUM over no rows yields one row holding NULL, which reads as 0. A failed read gives 0 as well,
// so callers cannot tell the two apart.
double sumOf(const QString& sql, const QVariantList& values)
{
    QVariantList row;
    return RecordSql::loadRow(sql, values, &row) ? row.at(0).toDouble() : 0;
}
}

OrderItemModel::OrderItemModel(QObject* parent)
    : XSqlTabelModel(parent)
{
    setTable(QStringLiteral("order_item"));
    const struct {
        const char* column;
        const char* caption;
    } captions[] = { { "spec", "规格尺寸" }, { "description", "加工描述" }, { "unit", "单位" }, { "price", "单价" },
        { "money", "金额" }, { "cost", "成本" }, { "back", "返工" }, { "back_reason", "返工原因" },
        { "order_code", "订单号" }, { "customer", "客户" }, { "color", "颜色" }, { "last_print_type", "最近打印" },
        { "print_count", "打印次数" } };
    // A caption a user renamed stays: only empty caption cells get the built-in caption.
    const QString labelTable = labelTableName();
    QSqlQuery q;
    // Only the first row by id holds the captions. If the table cannot be read or is empty, every
    // column listed above gets its built-in caption.
    const bool haveLabels
        = q.exec(QStringLiteral("SELECT * FROM `%1` ORDER BY `id` LIMIT 1").arg(labelTable)) && q.next();
    for (const auto& c : captions) {
        const int section = fieldIndex(QLatin1String(c.column));
        if (section < 0)
            continue;
        // section is a position in this model but is used on the label table, so both tables must
        // have their columns in the same order.
        if (haveLabels && !q.value(section).toString().isEmpty())
            continue;
        setHeaderData(section, Qt::Horizontal, QCoreApplication::translate("OrderItemModel", c.caption));
    }
}

OrderItemModel::OrderItemModel(int id)
    : XSqlTabelModel(nullptr)
    , id(id)
{
    // A negative id reads nothing and gives an empty record, as used for new lines and for the
    // reader in loadWhere.
    if (id >= 0)
        load(id);
}

OrderItemModel::~OrderItemModel()
{
    // Door and rows belong to the line: pointers got from door() and outItems() end with it.
    deleteOutItems();
    delete m_door;
}

bool OrderItemModel::select()
{
    // Forgetting the looked-up colours lets a changed colour show after the next select.
    printColors.clear();
    return XSqlTabelModel::select();
}

QVariant OrderItemModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::BackgroundRole)
        return XSqlTabelModel::data(index, role);
    // The column is addressed by position: with `id` at 0, the order in describeColumns puts
    // last_print_type at 16. A column inserted before it in the table would make this read the
    // wrong one.
    const QString printName = XSqlTabelModel::data(this->index(index.row(), 16)).toString();
    // A line never printed has no print kind and no colour of its own to look up.
    if (printName.isEmpty())
        return QColor(Qt::white);
    auto known = printColors.constFind(printName);
    if (known == printColors.constEnd()) {
        const QColor c = SystemParam::getColor(printName);
        // White is remembered for a kind without a valid colour too, so painting its cells does
        // not repeat the lookup.
        known = printColors.insert(printName, c.isValid() ? c : QColor(Qt::white));
    }
    return *known;
}

void OrderItemModel::describeColumns(RecordColumns& c)
{
    c("order_id", order_id)("name", name)("code", code)("spec", spec)("description", description)("quantity", quantity)(
        "unit", unit)("price", price)("money", money)("cost", cost)("back", back)("back_reason", back_reason)(
        "order_code", order_code)("customer", customer)("color", color)("last_print_type", last_print_type)(
        "print_count", print_count);
}

QString OrderItemModel::columnCaption(const QString& column) const
{
    static const QHash<QString, const char*> captions { { "name", "产品名称" }, { "code", "产品编号" },
        { "spec", "规格尺寸" }, { "description", "加工描述" }, { "quantity", "数量" }, { "unit", "单位" },
        { "price", "单价" }, { "money", "金额" }, { "cost", "成本" }, { "back", "返工" }, { "back_reason", "返工原因" },
        { "order_code", "订单号" }, { "customer", "客户" }, { "color", "颜色" }, { "last_print_type", "最近打印" },
        { "print_count", "打印次数" } };
    const char* caption = captions.value(column);
    // A column not in the table above is shown under its own name.
    return caption ? QCoreApplication::translate("OrderItemModel", caption) : column;
}

void OrderItemModel::load(int id)
{
    this->id = id;
    // Fields keep their values when there is no such row.
    loadRecord(id);
    // A line without door data gets none: reading it must not give the next save one to store.
    delete m_door;
    m_door = nullptr;
    // A negative id means that no door is stored; m_door then stays null.
    const int doorId = DoorModel::getIdByOrderItemId(id);
    if (doorId >= 0)
        door()->load(doorId);
    deleteOutItems();
    loadOutItems();
    workSteps = StepItemModel::getNamesByOrderItemId(id);
}

OrderItemModel::List OrderItemModel::loadByIds(const QList<int>& ids)
{
    return loadWhere(QStringLiteral("id"), ids, Rows::WithLines);
}

OrderItemModel::List OrderItemModel::loadByOrders(const QList<int>& orderIds, Rows rows)
{
    return loadWhere(QStringLiteral("order_id"), orderIds, rows);
}

// One query reads the lines and the callback makes a record of each row, collecting its id. Doors
// and, if asked for, cutting rows are then read for all these ids together and handed out by line
// id, instead of line by line. The column name goes into the statement as text, so it must be a
// fixed name; the ids are bound as values.
OrderItemModel::List OrderItemModel::loadWhere(const QString& column, const QList<int>& ids, Rows rows)
{
    List lines;
    const QVariantList values = RecordSql::distinctIds(ids);
    // No ids means no lines; going on would build an empty IN list, which SQL refuses.
    if (values.isEmpty())
        return lines;
    OrderItemModel reader(-1);
    QList<int> lineIds;
    reader.readRows(QStringLiteral("`%1` IN (%2)").arg(column, RecordSql::marks(int(values.size()))), values,
        [&](int id, const QVariantList& row) {
            auto line = std::make_unique<OrderItemModel>(-1);
            line->takeRow(id, row);
            lineIds << id;
            lines.push_back(std::move(line));
        });
    const QHash<int, DoorModel*> doors = DoorModel::loadByOrderItems(lineIds);
    // Each line takes over its door and deletes it later. A line missing from the hash gets null,
    // which means no door.
    for (auto& line : lines)
        line->m_door = doors.value(line->id);
    // m_rowsRead stays false here, so each line fetches its own rows when outItems() is first
    // called.
    if (rows == Rows::OnDemand)
        return lines;
    const QHash<int, QList<OutItemModel*>> read = OutItemModel::loadByOrderItems(lineIds);
    for (auto& line : lines) {
        line->m_outItems = read.value(line->id);
        // Set for lines without rows as well, so that their empty list counts as read.
        line->m_rowsRead = true;
    }
    return lines;
}

bool OrderItemModel::save()
{
    // What a failed save must give back: the records as they were before it.
    const State oldState = recordState();
    const State oldDoor = m_door ? m_door->recordState() : State();
    const State oldExt = m_door ? m_door->doorExt()->recordState() : State();
    QList<State> oldRows;
    for (OutItemModel* row : std::as_const(m_outItems))
        oldRows << row->recordState();
    // Puts the fields of the line, the door with its extension and the rows back, and returns
    // false so that each failure below can end in one statement.
    const auto undo = [&] {
        restoreRecordState(oldState);
        if (m_door) {
            m_door->restoreRecordState(oldDoor);
            m_door->doorExt()->restoreRecordState(oldExt);
        }
        for (int i = 0; i < oldRows.size() && i < m_outItems.size(); ++i)
            m_outItems.at(i)->restoreRecordState(oldRows.at(i));
        return false;
    };
    TransactionGuard guard;
    if (!saveRecord())
        return undo();
    if (m_door) {
        // A copy still carries the ids of the line it was taken from. With these kept, the save
        // would aim at that line's door instead of storing a new one.
        if (copyMark) {
            m_door->id = -1;
            m_door->doorExt()->id = -1;
        }
        // Taken after saveRecord, when id names the stored line; for a copy the rows below take it
        // for the same reason.
        m_door->order_item_id = id;
        if (!m_door->save()) {
            takeSaveError(*m_door);
            return undo();
        }
    }
    // Rows are written here only for a copy. Otherwise a changed row must be saved by itself, as
    // addOutItem does for a new one.
    if (copyMark) {
        for (OutItemModel* row : std::as_const(m_outItems)) {
            row->order_item_id = id;
            row->id = -1;
            if (!row->save()) {
                takeSaveError(*row);
                return undo();
            }
        }
    }
    if (!guard.commit()) {
        setSaveError(DatabaseError);
        return undo();
    }
    // Cleared only after the commit, so a copy whose save failed is still stored as a copy at the
    // next attempt.
    copyMark = false;
    return true;
}

// Makes an empty door if the line has none, and save stores whatever door is held. Calling this
// just to look would therefore add a door to the line.
DoorModel* OrderItemModel::door()
{
    if (!m_door)
        m_door = new DoorModel(-1);
    return m_door;
}

void OrderItemModel::loadOutItems()
{
    m_outItems = OutItemModel::loadByOrderItem(id);
}

void OrderItemModel::deleteOutItems()
{
    // The list is emptied at once, so no pointer to a deleted row stays in it. m_rowsRead is left
    // as it is.
    qDeleteAll(m_outItems);
    m_outItems.clear();
}

QList<OutItemModel*> OrderItemModel::outItems()
{
    // An empty list alone does not show whether the rows were read. m_rowsRead marks lines known
    // to have none and saves a query at each call.
    if (m_outItems.isEmpty() && !m_rowsRead)
        loadOutItems();
    return m_outItems;
}

bool OrderItemModel::clearOutItems()
{
    // The rows in memory go first and stay gone even if the DELETE fails, so false can mean that
    // the stored rows are still there.
    deleteOutItems();
    return OutItemModel::removeByOrderItem(id);
}

// The line takes ownership of the row and keeps it in its list even when the save fails. The line
// must have its stored id by now, as the row is saved under it.
bool OrderItemModel::addOutItem(OutItemModel* row)
{
    row->order_item_id = id;
    m_outItems << row;
    return row->save();
}

int OrderItemModel::addWorkSteps(const QStringList& names)
{
    for (const QString& n : names)
        if (!n.isEmpty())
            workSteps << n;
    // The result is the number of repeated names dropped, not of names added: A, B joined by B, C
    // returns 1 and leaves A, B, C. The first of equal names keeps its place.
    return int(workSteps.removeDuplicates());
}

void OrderItemModel::setMoney(double money)
{
    moneyFixed = true;
    fixedMoney = money;
}

// Needs a loaded record, as order_id tells which order's progress and totals to refresh. Each step
// runs only if the one before succeeded, and the commit comes last, so a failure anywhere leaves
// the removal uncommitted.
bool OrderItemModel::removeWithChildren()
{
    TransactionGuard guard;
    if (!StepItemModel::removeByOrderItemId(id))
        return false;
    // Everything the line took, by pieces or by metres, goes back with its documents and the leftovers
    // its bars left.
    if (!AutoStockOut::releaseOrderItem(id))
        return false;
    int marker = -1;
    for (int rowId : OutItemModel::getIdsByOrderItemId(id)) {
        OutItemModel row(rowId);
        // The first row with a flag of 0 or more decides for the whole line, and its document is
        // removed once. With flags 12, 12, 12 the first row removes the document found for 12 and
        // the others only themselves; a first flag of 0 removes none.
        if (marker < 0) {
            marker = row.stock_flag;
            if (marker > 0 && !StockOutModel::remove(OutItemModel::stockOutIdOfLine(marker)))
                return false;
        }
        if (!row.remove())
            return false;
    }
    const QVariantList key { id };
    // The extension goes before the door, because the join finds it through the door's row. The
    // line itself goes before progress and summary are worked out, so that they no longer count
    // it.
    return RecordSql::exec(QStringLiteral("DELETE e FROM `door_ext` e JOIN `door` d ON e.`door_id` = d.`id` "
                                          "WHERE d.`order_item_id` = ?"),
               key)
        && RecordSql::exec(QStringLiteral("DELETE FROM `door` WHERE `order_item_id` = ?"), key)
        && deleteOutItemLabels(id) && remove(id) && StepItemModel::updateProgressOfOrder(order_id)
        && OrderSummary::refresh(order_id) && guard.commit();
}

int OrderItemModel::getDoorCount()
{
    return readDoor([](DoorModel& d) { return d.count; });
}

QString OrderItemModel::getProductSize()
{
    return readDoor([](DoorModel& d) { return d.product_size; });
}

QByteArray OrderItemModel::getPicData()
{
    return readDoor([](DoorModel& d) { return d.getPicData(); });
}

QByteArray OrderItemModel::getDesignPicture()
{
    return readDoor([](DoorModel& d) { return d.getDesignPicture(); });
}

QString OrderItemModel::getDesignPicPath()
{
    return readDoor([](DoorModel& d) { return d.getDesignPicPath(); });
}

QString OrderItemModel::openWayPicPath()
{
    return readDoor([](DoorModel& d) { return d.openWayPicPath(); });
}

QString OrderItemModel::getPicHtml()
{
    return readDoor([](DoorModel& d) { return d.getPicHtml(); });
}

// Gathers what the work steps need as plain values from the record, its door and its cutting rows
// as they are in memory, unsaved changes included.
StepSource OrderItemModel::stepSource()
{
    StepSource s;
    s.orderItemId = id;
    s.orderId = order_id;
    s.name = name;
    s.code = code;
    s.spec = spec;
    s.quantity = quantity;
    s.orderCode = order_code;
    s.customer = customer;
    s.color = color;
    s.leaves = readDoor([](DoorModel& d) { return d.count; });
    s.suits = readDoor([](DoorModel& d) { return d.doorExt()->suit_count; });
    getOutItemTotalFor(s.glassArea, s.glassPanes);
    s.glassList = getOutItemList();
    s.glassSizeList = getOutItemSizeList();
    s.boardArea = getOutItemTotal();
    s.boardList = getOutItemList2();
    s.boardSizeList = getOutItemSizeList2();
    return s;
}

StepSource OrderItemModel::storedStepSource()
{
    StepSource s;
    storedStepSource(&s, nullptr);
    return s;
}

// stepSource works on m_outItems, so the rows in memory are set aside while the stored ones take
// their place. The line's fields and its door still come from memory. False means that the rows
// could not be read, and the figures in steps are then not to be relied on.
bool OrderItemModel::storedStepSource(StepSource* steps, QList<CutItem>* rows)
{
    QList<OutItemModel*> held;
    held.swap(m_outItems);
    bool read = false;
    m_outItems = OutItemModel::loadByOrderItem(id, &read);
    *steps = stepSource();
    // The caller may pass null for rows. They are copied as values because the objects behind them
    // are deleted just below.
    if (rows) {
        rows->clear();
        for (const OutItemModel* r : std::as_const(m_outItems))
            *rows << CutItem { r->id, r->item_name, r->size, r->area, r->count, r->total, r->note, r->spec, r->color,
                r->stock_flag };
    }
    // Frees only the rows read here, then gives the old list back. With two rows in memory and
    // three stored, the three are deleted and the same two objects return, so pointers to them
    // stay valid.
    deleteOutItems();
    m_outItems.swap(held);
    return read;
}

// Deletes the bare line and nothing that hangs on it; removeWithChildren calls it once the rest is
// gone.
bool OrderItemModel::remove(int id)
{
    return RecordSql::exec(QStringLiteral("DELETE FROM `order_item` WHERE `id` = ?"), { id });
}

bool OrderItemModel::removeByOrderId(int orderId)
{
    // The order row first, so that no line joins the order while its lines go; then each line leaves
    // with its stock, steps, rows and door as the order form removes one. An order already gone is
    // refused: its lines went with it.
    return RetryingTransaction::run([orderId] {
        if (!OrderModel::lock(orderId))
            return false;
        const QList<int> lineIds = RecordSql::ids(
            QStringLiteral("SELECT `id` FROM `order_item` WHERE `order_id` = ? ORDER BY `id`"), { orderId });
        // A failed read gives an empty list just as an order without lines does. Without this test
        // it would count as a finished removal.
        if (RecordSql::lastStatementFailed())
            return false;
        for (int lineId : lineIds)
            if (!OrderItemModel(lineId).removeWithChildren())
                return false;
        return true;
    });
}

bool OrderItemModel::deleteTemporary()
{
    return RecordSql::exec(QStringLiteral("DELETE FROM `order_item` WHERE `order_id` < 0"));
}

bool OrderItemModel::deleteOrphans()
{
    // Lines of stored orders that are gone. Those under temporary ids belong to order entries that may still be
    // working, and go when their run is found gone: an id below 0, or one a run that still works marked as its
    // order in the making, whatever the id looks like.
    const QString entered = WorkstationSession::markedByLiveRunSql(QStringLiteral("i.`order_id`"));
    // The left join gives a null `order` id for a line whose order does not exist, and such lines
    // are picked.
    const QList<int> orphans = RecordSql::ids(
        QStringLiteral("SELECT i.`id` FROM `order_item` i LEFT JOIN `order` o ON o.`id` = i.`order_id` WHERE "
                       "i.`order_id` >= 0 AND o.`id` IS NULL AND NOT %1 ORDER BY i.`id`")
            .arg(entered));
    if (RecordSql::lastStatementFailed())
        return false;
    // Each goes as a removed line does, with its steps, rows and door, its stock given back.
    for (int lineId : orphans) {
        // Every line has its own transaction, so lines removed before a failure stay removed. The
        // conditions are tested again inside it, with the row locked, since the order may have
        // been stored or the line removed after the list was read.
        const bool removed = RetryingTransaction::run([lineId, &entered] {
            const QVariant still = RecordSql::value(
                QStringLiteral("SELECT i.`id` FROM `order_item` i WHERE i.`id` = ? AND NOT EXISTS (SELECT 1 FROM "
                               "`order` o WHERE o.`id` = i.`order_id`) AND NOT %1 FOR UPDATE")
                    .arg(entered),
                { lineId });
            // A line that no longer fits the conditions is no failure and is passed over; only a
            // failed statement stops the run.
            if (!still.isValid())
                return !RecordSql::lastStatementFailed();
            return OrderItemModel(lineId).removeWithChildren();
        });
        if (!removed)
            return false;
    }
    return true;
}

QList<int> OrderItemModel::getIdsByOrderId(int orderId)
{
    QList<int> out;
    for (const QVariant& v : RecordSql::values(
             QStringLiteral("SELECT `id` FROM `order_item` WHERE `order_id` = ? ORDER BY `id`"), { orderId }))
        out << v.toInt();
    return out;
}

QList<int> OrderItemModel::getIdsByOrders(const QList<int>& orderIds, bool byColor)
{
    QList<int> out;
    for (const OrderItemRow& line : OrderItemRow::loadWithDoorData(orderIds, byColor))
        out << line.id;
    return out;
}

double OrderItemModel::getQuantitySum(int orderId)
{
    return sumOf(QStringLiteral("SELECT SUM(`quantity`) FROM `order_item` WHERE `order_id` = ?"), { orderId });
}

double OrderItemModel::getMoneySum(int orderId)
{
    return sumOf(QStringLiteral("SELECT SUM(`money`) FROM `order_item` WHERE `order_id` = ?"), { orderId });
}

double OrderItemModel::getMoneySumByOrders(const QStringList& orderIds)
{
    // Each order counted once, however often it is named; a text that is no id names no order.
    QList<int> orders;
    // The texts "12", " 12 " and "x" give the single order 12.
    for (const QString& text : orderIds) {
        bool isId = false;
        const int id = text.trimmed().toInt(&isId);
        if (isId && !orders.contains(id))
            orders << id;
    }
    double sum = 0;
    for (int order : std::as_const(orders))
        sum += getMoneySum(order);
    // Rounded once after adding, so that rounding differences of single orders do not pile up.
    return roundByPrecision(sum, MoneyPrecision);
}

int OrderItemModel::getDoorCountSum(int orderId)
{
    // Each line's leaves as its door answers for it; a line without a door row (-1) adds nothing.
    int sum = 0;
    for (int lineId : getIdsByOrderId(orderId)) {
        // Lines answering 2, -1 and 3 make 5; adding the -1 as well would make 4.
        const int leaves = DoorModel::getCountByOrderItemId(lineId);
        if (leaves >= 0)
            sum += leaves;
    }
    return sum;
}

int OrderItemModel::getOrderIdByItemId(int itemId)
{
    QVariantList row;
    // -1 stands for a line that was not found as well as for a failed read.
    if (!RecordSql::loadRow(QStringLiteral("SELECT `order_id` FROM `order_item` WHERE `id` = ?"), { itemId }, &row))
        return -1;
    return row.at(0).toInt();
}

// Reads the customer from the order, not the copy kept in the line. The inner join finds nothing
// for a line whose order is gone, and the answer is then empty.
QString OrderItemModel::getCustomerByItemId(int itemId)
{
    QVariantList row;
    if (!RecordSql::loadRow(QStringLiteral("SELECT o.`customer` FROM `order` o JOIN `order_item` i ON "
                                           "i.`order_id` = o.`id` WHERE i.`id` = ?"),
            { itemId }, &row))
        return QString();
    return row.at(0).toString();
}

QString OrderItemModel::getOrderCodeByItemId(int itemId)
{
    QVariantList row;
    if (!RecordSql::loadRow(QStringLiteral("SELECT o.`code` FROM `order` o JOIN `order_item` i ON "
                                           "i.`order_id` = o.`id` WHERE i.`id` = ?"),
            { itemId }, &row))
        return QString();
    return row.at(0).toString();
}

QStringList OrderItemModel::getPriceList()
{
    QStringList out;
    for (const QVariant& v :
        RecordSql::values(QStringLiteral("SELECT `price` FROM `order_item` GROUP BY `price` ORDER BY `price`")))
        out << MoneyText::money(v.toDouble());
    // GROUP BY compares the stored numbers, but different prices can format to the same text.
    // Dropping the later ones keeps the rising order.
    out.removeDuplicates();
    return out;
}
