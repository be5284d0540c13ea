/*
 * Serves the `order` table both as the order list and as single records, and renders orders as
 * HTML rows for forms. A list model reads through ListPages; a record is loaded with its lines in
 * `items` and saved through Record. Removing an order with its lines and changing its discount run
 * in a RetryingTransaction that locks the order's row first. The money columns are derived:
 * reCalculateMoney() and reCalculatePaid() write them from lines, extra costs and payments. Door
 * cells, glass texts and pictures come from the installed OrderItemService and are left out when
 * there is none.
 */
#include "ordermodel.h"

#include "extcostmodel.h"
#include "globalparam.h"
#include "listpages.h"
#include "manufacturermodel.h"
#include "moneytext.h"
#include "orderitemservice.h"
#include "ordersummary.h"
#include "recordsql.h"
#include "retryingtransaction.h"
#include "sqlfilter.h"
#include "transactionguard.h"
#include "xsqltabelmodel.h"

#include <QColor>
#include <QHash>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

namespace {

// A number of a print fragment in full, without an exponent (quantities, sizes).
QString num(double v)
{
    return MoneyText::text(v);
}

QString esc(const QString& text)
{
    return text.toHtmlEscaped();
}

// The value goes in as HTML, so plain text has to pass through esc() first.
QString cell(const QString& value)
{
    return QStringLiteral("<td>%1</td>\n").arg(value);
}

// The serial that follows the latest code of a date: the text after its last "-", plus one.
int serialAfter(const QString& latest)
{
    // A code ending in "-7" gives 8. Text without a dash gives 1, and so does a tail that is no
    // number, because toInt() then returns 0.
    const int dash = latest.lastIndexOf(QLatin1Char('-'));
    if (latest.isEmpty() || dash < 0)
        return 1;
    return latest.mid(dash + 1).toInt() + 1;
}

// The same progress as OrderModel::payProgress, over the columns of the row being updated.
QString payProgressSql(const QString& get, const QString& sum, const QString& cut)
{
    // With a sum of 120, a cut of 20 and 50 paid, the due amount is 100 and the result 0.5. Adding
    // 0.5 before FLOOR rounds to whole percents, so 1 paid of 3 gives 0.33. A due amount of 0 is
    // caught first because it would be the divisor. The sum has no COALESCE here, so callers wrap
    // a column that may be NULL.
    const QString due = QStringLiteral("(%1 - COALESCE(%2, 0))").arg(sum, cut);
    return QStringLiteral("CASE WHEN %1 = 0 THEN 0 ELSE FLOOR(COALESCE(%2, 0) * 100 / %1 + 0.5) * 0.01 END")
        .arg(due, get);
}

bool selected(const QList<int>& lineIds, int id)
{
    // An empty selection stands for all lines.
    return lineIds.isEmpty() || lineIds.contains(id);
}

// The start of a line's row on a form, naming the line.
QString lineRow(int lineId)
{
    return QStringLiteral("<tr %1=\"%2\">").arg(QLatin1String(OrderModel::lineAttribute), QString::number(lineId));
}

}

OrderModel::OrderModel(QObject* parent)
    : QSqlTableModel(parent)
    , pages(new ListPages(this))
{
    connect(pages, &ListPages::rowsRead, this, &OrderModel::rowsRead);
    // ORDER is a reserved word in SQL, hence the backticks. The table has to be set before
    // fieldIndex() can find the columns below.
    setTable(QStringLiteral("`order`"));
    const struct {
        const char* field;
        const char* caption;
    } captions[] = {
        { "code", QT_TR_NOOP("订单号") },
        { "customer", QT_TR_NOOP("客户") },
        { "order_content", QT_TR_NOOP("订单内容") },
        { "money_sum", QT_TR_NOOP("总金额") },
        { "money_get", QT_TR_NOOP("实收款") },
        { "pay_status", QT_TR_NOOP("付款进度") },
        { "process_status", QT_TR_NOOP("完成进度") },
        { "order_description", QT_TR_NOOP("加工备注") },
        { "order_date", QT_TR_NOOP("下单日期") },
        { "due_date", QT_TR_NOOP("交货日期") },
        { "priority", QT_TR_NOOP("优先级") },
        { "note", QT_TR_NOOP("客户备注") },
        { "user", QT_TR_NOOP("操作员") },
        { "print", QT_TR_NOOP("打印") },
        { "money_cut", QT_TR_NOOP("优惠") },
    };
    // Columns are found by name, so the captions do not depend on their positions. QT_TR_NOOP only
    // marks the texts; tr() translates them here, when the model is built.
    for (const auto& c : captions)
        setHeaderData(fieldIndex(QLatin1String(c.field)), Qt::Horizontal, tr(c.caption), Qt::EditRole);
}

OrderModel::OrderModel(int orderId)
    : QSqlTableModel(nullptr)
{
    // setNew() sets the id to -1, so the wanted id has to be assigned after it.
    setNew();
    id = orderId;
    if (orderId >= 0)
        load(orderId);
}

OrderModel::~OrderModel() = default;

// Ties the columns to the members for Record; a new order field needs its pair here to be loaded
// and saved with the others.
void OrderModel::describeColumns(RecordColumns& c)
{
    c("code", code)("customer", customer)("order_content", order_content)("money_sum", money_sum)(
        "money_get", money_get)("pay_status", pay_status)("process_status", process_status)(
        "order_description", order_description)("order_date", order_date)("due_date", due_date)("priority", priority)(
        "note", note)("user", user)("print", print)("money_cut", money_cut);
}

QVariant OrderModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::BackgroundRole) {
        // The mark sits in one column but the colour is asked for cell by cell, so the print cell
        // of the same row is read whichever column is painted. Rows without the mark keep the base
        // model's background.
        const QString mark = QSqlTableModel::data(this->index(index.row(), ColPrint), Qt::DisplayRole).toString();
        if (mark == releaseMark())
            return QColor(210, 230, 210);
    }
    return QSqlTableModel::data(index, role);
}

bool OrderModel::select()
{
    if (!inPages || !pages)
        return QSqlTableModel::select();
    // The pager gets the statement this model builds, with its current filter and the order from
    // orderByClause().
    return pages->select(selectStatement());
}

void OrderModel::filterInBackground(const QString& filter)
{
    if (!pages)
        XSqlTabelModel::refilter(this, filter);
    else
        pages->filterInBackground(filter);
}

bool OrderModel::isReadingRows() const
{
    return pages && pages->isReadingRows();
}

void OrderModel::fetchMore(const QModelIndex& parent)
{
    // The pager is asked first; when it declines, or paging is off, the base class fetches.
    if (!inPages || !pages || !pages->fetchMore(parent))
        QSqlTableModel::fetchMore(parent);
}

QString OrderModel::orderByClause() const
{
    // The id settles the sequence of orders from the same day, so that rows do not change places
    // between two reads.
    return QStringLiteral("ORDER BY `order_date` ASC,`id` ASC");
}

// Clears what belongs to one order: its code, content, sums and progress. Customer, dates, notes
// and `items` stay as they are.
void OrderModel::setNew()
{
    id = -1;
    code.clear();
    order_content.clear();
    money_sum = 0;
    money_get = 0;
    pay_status = 0;
    process_status = 0;
    priority = 0;
    money_cut = 0;
    // The next save inserts a new row with the fields kept from the loaded order.
    forgetStoredRow();
}

void OrderModel::load(int orderId)
{
    id = orderId;
    // After a failed read the id is set again, so that the object still names the requested order
    // and loadItems() looks for that order's lines.
    if (!loadRecord(orderId))
        id = orderId;
    loadItems();
}

// Uses one read for the orders and one for their lines, however many ids are given. Ids without a
// row are missing from the result, and its sequence need not be that of `ids`, so orders are best
// looked up by id, as getOrderListHtml() does.
std::vector<std::unique_ptr<OrderModel>> OrderModel::loadMany(const QList<int>& ids, Lines withLines)
{
    std::vector<std::unique_ptr<OrderModel>> orders;
    const QVariantList values = RecordSql::distinctIds(ids);
    if (values.isEmpty())
        return orders;
    OrderModel reader(-1);
    QList<int> found;
    reader.readRows(QStringLiteral("`id` IN (%1)").arg(RecordSql::marks(int(values.size()))), values,
        [&](int id, const QVariantList& row) {
            // The id -1 keeps the constructor from querying; takeRow() then fills in the row
            // already read.
            auto order = std::make_unique<OrderModel>(-1);
            order->takeRow(id, row);
            found << id;
            orders.push_back(std::move(order));
        });
    if (withLines == Lines::Skip)
        return orders;
    const QHash<int, QList<OrderItemRow>> lines = OrderItemRow::loadByOrders(found);
    for (auto& order : orders)
        order->items = lines.value(order->id);
    return orders;
}

void OrderModel::loadItems()
{
    items = OrderItemRow::loadByOrder(id);
}

// Moves the line from `items` to `removedItems` without touching the database; an index out of
// range is ignored.
void OrderModel::takeItem(int index)
{
    if (index < 0 || index >= items.size())
        return;
    removedItems << items.takeAt(index);
}

bool OrderModel::save()
{
    return saveRecord();
}

QString OrderModel::saveMessage() const
{
    if (saveError() == Duplicate)
        return tr("订单号 %1 已经存在,请换一个订单号。").arg(code);
    return saveErrorText();
}

// The row is copied to `order_delete` before it is deleted, and its summary goes with it; a
// failing step rolls the others back. SELECT * fits only while both tables have the same columns
// in the same order. newCode() looks into the copies, so the codes of removed orders stay taken.
bool OrderModel::remove(int orderId)
{
    TransactionGuard guard;
    if (!guard.isActive())
        return false;
    if (!RecordSql::exec(
            QStringLiteral("INSERT INTO `order_delete` SELECT * FROM `order` WHERE `order`.`id` = ?"), { orderId })) {
        qWarning("INSERT INTO order_delete ERROR");
        guard.rollback();
        return false;
    }
    if (!RecordSql::exec(QStringLiteral("DELETE FROM `order` WHERE `id` = ?"), { orderId })
        || !OrderSummary::remove(orderId)) {
        guard.rollback();
        return false;
    }
    return guard.commit();
}

bool OrderModel::removeWithItems()
{
    OrderItemService* lines = OrderItemService::instance();
    bool gone = false;
    const bool removed = RetryingTransaction::run([&] {
        // Reset at the start of each run: the transaction may run this block again, and a value
        // from an earlier try must not decide the error reported below.
        gone = false;
        if (!lock(id)) {
            // lock() returns false both for a missing row and for a failed statement; only the
            // first means that the order is gone.
            gone = !RecordSql::lastStatementFailed();
            return false;
        }
        if (!lines) {
            // Without the service nothing can clear what hangs on the lines, so only an order that
            // has no lines is removed.
            if (OrderModel::getItemCount(id) == 0)
                return remove(id);
            qWarning("order %d: no order line service to remove its lines", id);
            return false;
        }
        // The lines go first, and the order stays when their removal fails.
        return lines->removeByOrderId(id) && remove(id);
    });
    // A removal that found the order gone changed nothing.
    setSaveError(removed ? NoError : gone ? RowMissing : DatabaseError);
    return removed;
}

// FOR UPDATE holds the row until the surrounding transaction ends, so the caller needs to have one
// open. A negative id stands for an order not stored yet: there is no row to lock, and the call
// succeeds.
bool OrderModel::lock(int orderId)
{
    if (orderId < 0)
        return true;
    return RecordSql::value(QStringLiteral("SELECT `id` FROM `order` WHERE `id` = ? FOR UPDATE"), { orderId })
        .isValid();
}

QString OrderModel::goneText()
{
    return tr("这个订单已被其他用户删除。");
}

// A column name cannot be a bound value, so it becomes part of the text; dropping the backticks
// lets callers pass the name with or without them. An UPDATE that matches no row is not an error,
// so true does not prove that the order exists.
bool OrderModel::updateField(int orderId, const QString& column, const QVariant& value)
{
    QString name = column;
    name.remove(QLatin1Char('`'));
    return RecordSql::exec(QStringLiteral("UPDATE `order` SET `%1` = ? WHERE `id` = ?").arg(name), { value, orderId });
}

QString OrderModel::getCustomerById(int orderId)
{
    return RecordSql::value(QStringLiteral("SELECT `customer` FROM `order` WHERE `id` = ?"), { orderId }).toString();
}

QString OrderModel::getCodeById(int orderId)
{
    return RecordSql::value(QStringLiteral("SELECT `code` FROM `order` WHERE `id` = ?"), { orderId }).toString();
}

// A code is the manufacturer's code, the date as yyyyMMdd, a dash and a serial. The serial starts
// after that of the date's latest order, the counter table then has the last word, and a candidate
// already found in `order` or `order_delete` is passed over. An empty string means that no code
// could be reserved.
QString OrderModel::newCode(const QDate& date, const QSqlDatabase& db)
{
    const QString prefix = ManufacturerModel::getCurrentCode() + date.toString(QStringLiteral("yyyyMMdd")) + "-";
    // Codes of deleted orders count too: printed papers may still carry them. A lookup that fails
    // (the server away) proves nothing: the code counts as taken and no code is proposed.
    bool failed = false;
    auto stored = [&db, &failed](const QString& code) {
        for (const char* table : { "order", "order_delete" }) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT 1 FROM `%1` WHERE `code` = ? LIMIT 1").arg(QLatin1String(table)));
            q.addBindValue(code);
            if (!q.exec()) {
                failed = true;
                return true;
            }
            if (q.next())
                return true;
        }
        return false;
    };
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT `code` FROM `order` WHERE `order_date` = ? ORDER BY `id` DESC LIMIT 1"));
    q.addBindValue(date);
    if (!q.exec()) {
        qWarning("order code: %s", qPrintable(q.lastError().text()));
        return QString();
    }
    int serial = q.next() ? serialAfter(q.value(0).toString()) : 1;

    // A form that asks again before saving (on start and on save) gets its reserved code back,
    // while that reservation still stands and nothing newer was stored. Kept by connection, and so by the
    // thread that owns it: a worker's reservations are neither read nor written under the window's.
    thread_local QHash<QString, QString> proposed;
    // The date is part of the key, so forms for different dates keep separate reservations.
    const QString key = db.connectionName() + QLatin1Char('|') + date.toString(Qt::ISODate);
    const QString kept = proposed.value(key);
    // An empty entry, or one made under another manufacturer code, fails this test and leads to a
    // new reservation.
    if (kept.startsWith(prefix)) {
        const int keptSerial = kept.mid(prefix.size()).toInt();
        QSqlQuery counter(db);
        counter.prepare(QStringLiteral("SELECT `serial` FROM `order_code_serial` WHERE `order_date` = ?"));
        counter.addBindValue(date);
        // A kept serial 5 is reused while the serial worked out above is at most 5, the counter
        // stands at 5 or more and the code is not stored. Once an order with serial 5 is the
        // date's latest, `serial` is 6 and a new code is reserved.
        if (keptSerial >= serial && counter.exec() && counter.next() && counter.value(0).toInt() >= keptSerial
            && !stored(kept))
            return kept;
    }

    for (int attempt = 0; attempt < 1000; ++attempt) {
        // The row lock of the date's counter, held to the end of the transaction, serialises
        // workstations asking at the same moment.
        TransactionGuard guard(db);
        QSqlQuery read(db);
        read.prepare(QStringLiteral("SELECT `serial` FROM `order_code_serial` WHERE `order_date` = ?"));
        read.addBindValue(date);
        // The first request for a date stores `serial` itself; later ones move the counter on by
        // at least one. With the counter at 5, a serial of 3 gives 6 and a serial of 9 gives 9.
        if (RecordSql::exec(db,
                QStringLiteral("INSERT INTO `order_code_serial` (`order_date`, `serial`) VALUES (?, ?) ON DUPLICATE "
                               "KEY UPDATE `serial` = GREATEST(`serial` + 1, VALUES(`serial`))"),
                { date, serial })
            && read.exec() && read.next() && guard.commit()) {
            // Read back because the counter may have gone beyond the serial asked for.
            serial = read.value(0).toInt();
        } else {
            qWarning("order code serial: %s", qPrintable(RecordSql::lastError()));
            return QString();
        }
        const QString candidate = prefix + QString::number(serial);
        if (!stored(candidate)) {
            proposed.insert(key, candidate);
            return candidate;
        }
        // stored() also answers true when its query failed; trying further serials would then only
        // use them up.
        if (failed)
            return QString();
        // The candidate's code is taken, so the next round asks the counter for a higher number;
        // after 1000 rounds the method gives up.
        ++serial;
    }
    return QString();
}

QStringList OrderModel::getAllCodes()
{
    return RecordSql::column(QStringLiteral("SELECT `code` FROM `order`"));
}

bool OrderModel::belongsTo(int orderId, const QString& userName)
{
    return RecordSql::value(QStringLiteral("SELECT `user` FROM `order` WHERE `id` = ?"), { orderId }).toString()
        == userName;
}

// Has to give the same figure as payProgressSql(): 50 paid on 120 with 20 off is 0.5. An overpaid
// order goes above 1, for instance 60 paid on 40 gives 1.5.
double OrderModel::payProgress(double moneyGet, double moneySum, double moneyCut)
{
    const double due = moneySum - moneyCut;
    if (due == 0)
        return 0;
    return std::floor(moneyGet * 100 / due + 0.5) * 0.01;
}

bool OrderModel::reCalculateMoney(int orderId)
{
    // One statement: the sums are read and written together, and no other column is touched. The totals
    // are rounded half up at the money precision, as every amount is, so 0.1 + 0.2 stores 0.3. The lines,
    // extra costs and payments are read through their order's index even where the table is small enough
    // to scan: the sums are read under a share lock, a scan locks the rows of every order, and two
    // workstations saving different orders then wait for and deadlock on each other's rows.
    const double scale = precisionScale(MoneyPrecision);
    // The derived table n holds the new sums, so the status is worked out from them and not from
    // the old columns. With a scale of 100, a sum of 0.3 becomes 30.5, is floored to 30 and
    // divided back to 0.3. The bound values follow the question marks: two order ids, the scale
    // twice, an order id, the scale twice, and the id of the row to update.
    const bool stored = RecordSql::exec(
        QStringLiteral(
            "UPDATE `order` o JOIN (SELECT FLOOR(("
            "(SELECT COALESCE(SUM(`money`), 0) FROM `order_item` FORCE INDEX (`order_id`) WHERE `order_id` = ?) "
            "+ (SELECT COALESCE(SUM(`money`), 0) FROM `ext_cost` FORCE INDEX (`idx_ext_cost_order_id`) "
            "WHERE `order_id` = ?)) * ? + 0.5) / ? AS s, "
            "FLOOR((SELECT COALESCE(SUM(`pay_money`), 0) FROM `pay` FORCE INDEX (`idx_pay_order`) "
            "WHERE `order_id` = ?) * ? + 0.5) / ? "
            "AS g) n "
            "SET o.`money_sum` = n.s, o.`money_get` = n.g, o.`pay_status` = %1 WHERE o.`id` = ?")
            .arg(payProgressSql(QStringLiteral("n.g"), QStringLiteral("n.s"), QStringLiteral("o.`money_cut`"))),
        { orderId, orderId, scale, scale, orderId, scale, scale, orderId });
    return stored;
}

bool OrderModel::reCalculatePaid(int orderId)
{
    // The payments through their order's index, as reCalculateMoney reads them; the status from the paid sum just
    // read, not from the column the same statement changes.
    const double scale = precisionScale(MoneyPrecision);
    // Leaves `money_sum` as stored and reads a NULL there as 0. It is enough when payments or the
    // discount change but lines and extra costs do not.
    return RecordSql::exec(
        QStringLiteral("UPDATE `order` o JOIN (SELECT FLOOR((SELECT COALESCE(SUM(`pay_money`), 0) FROM `pay` FORCE "
                       "INDEX (`idx_pay_order`) WHERE `order_id` = ?) * ? + 0.5) / ? AS g) n "
                       "SET o.`money_get` = n.g, o.`pay_status` = %1 WHERE o.`id` = ?")
            .arg(payProgressSql(
                QStringLiteral("n.g"), QStringLiteral("COALESCE(o.`money_sum`, 0)"), QStringLiteral("o.`money_cut`"))),
        { orderId, scale, scale, orderId });
}

bool OrderModel::updatePayStatus(int orderId, double value)
{
    // A positive value is stored as given; 0 or less asks for the status to be worked out again
    // from the stored sums.
    if (value > 0)
        return RecordSql::exec(
            QStringLiteral("UPDATE `order` SET `pay_status` = ? WHERE `id` = ?"), { value, orderId });
    return RecordSql::exec(QStringLiteral("UPDATE `order` SET `pay_status` = %1 WHERE `id` = ?")
                               .arg(payProgressSql(QStringLiteral("`money_get`"),
                                   QStringLiteral("COALESCE(`money_sum`, 0)"), QStringLiteral("`money_cut`"))),
        { orderId });
}

bool OrderModel::setMoneyCut(int orderId, double money)
{
    // lock() accepts a negative id and updateField() succeeds without a matching row, so the
    // SELECT between them makes sure that the order exists. The pay status depends on the discount
    // and is therefore recalculated in the same transaction.
    return RetryingTransaction::run([&] {
        return lock(orderId)
            && RecordSql::value(QStringLiteral("SELECT 1 FROM `order` WHERE `id` = ?"), { orderId }).isValid()
            && updateField(orderId, QStringLiteral("money_cut"), money) && reCalculatePaid(orderId);
    });
}

// Adds up the payments whose usage contains the deposit word, unlike `money_get`, which covers
// every payment of the order.
double OrderModel::getPaidMoney() const
{
    return RecordSql::value(QStringLiteral("SELECT COALESCE(SUM(`pay_money`), 0) FROM `pay` WHERE `order_id` = ? AND "
                                           "`usage` LIKE ? ESCAPE '!'"),
        { id, QStringLiteral("%") + SqlFilter::likeEscaped(tr("订金")) + QStringLiteral("%") })
        .toDouble();
}

double OrderModel::getExtCostMoney() const
{
    return ExtCostModel::getMoneyByOrder(id);
}

QStringList OrderModel::getExtCostReasons() const
{
    return ExtCostModel::getReasons(id);
}

double OrderModel::getMoneySumByCustomers(const QStringList& customers) const
{
    return RecordSql::value(QStringLiteral("SELECT COALESCE(SUM(`money_sum`), 0) FROM `order` WHERE %1")
                                .arg(SqlFilter::inList(QStringLiteral("customer"), customers)))
        .toDouble();
}

int OrderModel::getItemCount(int orderId)
{
    return RecordSql::value(QStringLiteral("SELECT COUNT(*) FROM `order_item` WHERE `order_id` = ?"), { orderId })
        .toInt();
}

double OrderModel::getQuantitySum(int orderId)
{
    return RecordSql::value(
        QStringLiteral("SELECT COALESCE(SUM(`quantity`), 0) FROM `order_item` WHERE `order_id` = ?"), { orderId })
        .toDouble();
}

// Doors counted 2 and 3 and a third line without a door give 4. LIMIT 1 in id order takes a line's
// first door, the same one OrderItemRow reads.
int OrderModel::getDoorCountSum(int orderId)
{
    // A line without a door row counts -1.
    return RecordSql::value(QStringLiteral("SELECT COALESCE(SUM(COALESCE((SELECT d.`count` FROM `door` d WHERE "
                                           "d.`order_item_id` = i.`id` ORDER BY d.`id` LIMIT 1), -1)), 0) "
                                           "FROM `order_item` i WHERE i.`order_id` = ?"),
        { orderId })
        .toInt();
}

// This text is stored in the `print` column and compared by data(), isReleased() and OrderFilter.
// After a change of the text or its translation, orders marked before would no longer be
// recognised as released.
QString OrderModel::releaseMark()
{
    return tr("可以生产");
}

bool OrderModel::setCanProduce(int orderId, bool can)
{
    // Withdrawing the release writes empty text and not NULL; OrderFilter counts both as not
    // released.
    return updateField(orderId, QStringLiteral("print"), can ? releaseMark() : QStringLiteral(""));
}

bool OrderModel::isReleased(int orderId)
{
    return RecordSql::value(QStringLiteral("SELECT `print` FROM `order` WHERE `id` = ?"), { orderId }).toString()
        == releaseMark();
}

bool OrderModel::setProcessStatus(int orderId, double status)
{
    return updateField(orderId, QStringLiteral("process_status"), status);
}

bool OrderModel::setDescription(int orderId, const QString& text)
{
    return updateField(orderId, QStringLiteral("order_description"), text);
}

// Writes one table row for each glass row, in the sequence of `orderIds`. Ids without an order are
// passed over, and a line without glass rows adds nothing.
QString OrderModel::getOrderListHtml(const QList<int>& orderIds, const QList<int>& lineIds)
{
    const std::vector<std::unique_ptr<OrderModel>> orders = loadMany(orderIds);
    QHash<int, const OrderModel*> byId;
    QList<int> allLines;
    for (const auto& order : orders) {
        byId.insert(order->id, order.get());
        for (const OrderItemRow& line : order->items)
            if (selected(lineIds, line.id))
                allLines << line.id;
    }
    // The glass texts as the line records give them (OrderItemModel::getGlassText), read together.
    OrderItemService* service = OrderItemService::instance();
    const QHash<int, OrderItemService::GlassText> glass
        = service && !allLines.isEmpty() ? service->glassText(allLines) : QHash<int, OrderItemService::GlassText>();
    QString html;
    const QString blank = QStringLiteral("&nbsp;");
    for (int orderId : orderIds) {
        const OrderModel* order = byId.value(orderId);
        if (!order)
            continue;
        for (const OrderItemRow& line : order->items) {
            if (!selected(lineIds, line.id))
                continue;
            const OrderItemService::GlassText rows = glass.value(line.id);
            for (int j = 0; j < rows.names.size(); ++j) {
                html += lineRow(line.id) + QStringLiteral("\n");
                // Order and line data are written on a line's first glass row; a line with three
                // glass rows has blanks in these cells on the other two.
                html += cell(j == 0 ? esc(order->code) : blank);
                html += cell(j == 0 ? esc(order->customer) : blank);
                html += cell(j == 0 ? esc(line.name) : blank);
                html += cell(j == 0 ? esc(line.code) : blank);
                html += cell(j == 0 ? esc(line.plainDescription()) : blank);
                // Glass texts come ready for a page and are not escaped again. value() gives empty
                // text where one of the other lists is shorter than `names`.
                html += cell(rows.names.at(j));
                html += cell(rows.sizes.value(j));
                html += cell(rows.subtotals.value(j));
                html += cell(order->due_date.toString(QStringLiteral("yyyy-MM-dd")));
                html += cell(rows.notes.value(j));
                html += QStringLiteral("</tr>\n");
            }
        }
    }
    return html;
}

QString OrderModel::getDoorRowsHtml(const QList<int>& orderIds, const QList<int>& lineIds, bool byColor)
{
    if (orderIds.isEmpty())
        return QString();
    struct Row {
        int lineId;
        QString orderCode, customer, name, code, color, description;
        int width, height;
    };
    QList<Row> rows;
    QList<int> shown;
    for (const OrderItemRow& line : OrderItemRow::loadWithDoorData(orderIds, byColor)) {
        if (!selected(lineIds, line.id))
            continue;
        rows << Row { line.id, line.order_code, line.customer, line.name, line.code, line.doorColor, line.description,
            line.width, line.height };
        shown << line.id;
    }
    OrderItemService* lines = OrderItemService::instance();
    // The door cells of the shown lines are fetched in one call before the rows are written.
    const QHash<int, QString> doorCells = lines ? lines->doorCellsHtml(shown) : QHash<int, QString>();
    QString html;
    int number = 0;
    QString previousCode;
    for (const Row& r : std::as_const(rows)) {
        html += lineRow(r.lineId) + QStringLiteral("\n");
        html += cell(QString::number(++number));
        // The customer is written when the order code differs from that of the row above. Sorted
        // by colour, the lines of one order may stand apart, and the customer then appears again.
        html += cell(r.orderCode == previousCode ? QStringLiteral("&nbsp;") : esc(r.customer));
        previousCode = r.orderCode;
        html += cell(esc(r.name));
        html += cell(esc(r.code));
        html += cell(esc(r.color));
        html += cell(QString::number(r.width));
        html += cell(QString::number(r.height));
        // These are finished cells with their own tags, so cell() is not put around them.
        html += doorCells.value(r.lineId);
        html += cell(esc(r.description));
        html += QStringLiteral("</tr>\n");
    }
    return html;
}

QString OrderModel::getItemsHtml() const
{
    if (g_order_confirm_pic_column < 1)
        return QString();
    // The ids come from the database and not from `items`, so lines that are not stored yet have
    // no picture here.
    const QList<int> lineIds
        = RecordSql::ids(QStringLiteral("SELECT `id` FROM `order_item` WHERE `order_id` = ? ORDER BY `id`"), { id });
    OrderItemService* lines = OrderItemService::instance();
    return picTableHtml(lineIds, lines && !lineIds.isEmpty() ? lines->picHtml(lineIds) : QHash<int, QString>());
}

QString OrderModel::picTableHtml(const QList<int>& lineIds, const QHash<int, QString>& pictures)
{
    // The column count is a divisor in the loop below, so a value under 1 has to leave before it.
    const int columns = g_order_confirm_pic_column;
    if (columns < 1 || lineIds.isEmpty())
        return QString();
    // A table of its own for each row of pictures: the engine moves a picture that does not fit to the next page
    // but leaves its cell's frame behind, and keeps only a whole table together. The last row is filled with
    // frameless cells so that its pictures stand in the columns of the rows above.
    const QString rowStart = QStringLiteral(
        "<table style=\"table-layout: fixed; break-inside: avoid; page-break-inside: avoid\">\n<tr>\n");
    const QString rowEnd = QStringLiteral("</tr>\n</table>\n");
    QString html;
    for (int k = 0; k < lineIds.size(); ++k) {
        // With 3 columns and 5 lines, tables open at k = 0 and k = 3, and the first closes after k
        // = 2; the second is still open when the loop ends.
        if (k % columns == 0)
            html += rowStart;
        html += cell(pictures.value(lineIds.at(k)));
        if (k % columns == columns - 1)
            html += rowEnd;
    }
    if (lineIds.size() % columns != 0) {
        // 5 lines in 3 columns leave a remainder of 2, so one frameless cell is added before the
        // table closes. With 6 lines the loop has already closed the last table.
        for (qsizetype k = lineIds.size() % columns; k < columns; ++k)
            html += QStringLiteral("<td style=\"border: none\"></td>\n");
        html += rowEnd;
    }
    return html;
}

// Line rows have ten cells, and the subtotal row has to keep the same number when a column is
// added or removed. The sums cover the selected lines, so a form with part of an order shows the
// totals of that part.
QString OrderModel::getItemRowsHtml(const QList<int>& lineIds) const
{
    int doors = 0;
    double quantity = 0;
    double money = 0;
    QString html;
    auto td = [](const QString& v) { return QStringLiteral("<td>") + v + QStringLiteral("</td>"); };
    for (const OrderItemRow& line : items) {
        if (!selected(lineIds, line.id))
            continue;
        html += lineRow(line.id) + td(esc(line.name)) + td(esc(line.code)) + td(esc(line.doorColor))
            + td(esc(line.plainDescription())) + td(esc(line.spec)) + td(QString::number(line.doorCount))
            + td(num(line.quantity)) + td(MoneyText::amount(line.price)) + td(MoneyText::amount(line.money))
            + td(esc(line.productSize)) + QStringLiteral("</tr>");
        doors += line.doorCount;
        quantity += line.quantity;
        money += line.money;
    }
    const QString blank = QStringLiteral("<td>&nbsp;</td>");
    // Each sum under its own column: the door count under the doors, beside the quantity.
    html += QStringLiteral("<tr>") + td(tr("小计")) + blank + blank + blank + blank + td(QString::number(doors))
        + td(num(quantity)) + blank + td(MoneyText::amount(money)) + blank + QStringLiteral("</tr>");
    return html;
}

// Returns bare rows of nine cells that start with the order's code, without a subtotal or a table
// element around them.
QString OrderModel::getItemTableHtml(const QList<int>& lineIds) const
{
    QString html;
    auto td = [](const QString& v) { return QStringLiteral("<td>") + v + QStringLiteral("</td>"); };
    for (const OrderItemRow& line : items) {
        if (!selected(lineIds, line.id))
            continue;
        html += lineRow(line.id) + td(esc(code)) + td(esc(line.name)) + td(esc(line.code)) + td(esc(line.doorColor))
            + td(esc(line.plainDescription())) + td(esc(line.spec)) + td(num(line.quantity))
            + td(MoneyText::amount(line.price)) + td(MoneyText::amount(line.money)) + QStringLiteral("</tr>");
    }
    return html;
}

QString OrderModel::getExtCostTableHtml() const
{
    const QList<int> ids = ExtCostModel::getIdsByOrderId(id);
    // An order without extra costs gets no table at all, not even a heading.
    if (ids.isEmpty())
        return QString();
    QString rows = QStringLiteral("<tr>\n") + cell(tr("名称")) + cell(tr("单价")) + cell(tr("数量")) + cell(tr("单位"))
        + cell(tr("金额")) + cell(tr("原因")) + QStringLiteral("</tr>\n");
    double total = 0;
    for (int costId : ids) {
        const ExtCostModel cost(costId);
        rows += QStringLiteral("<tr>\n") + cell(esc(cost.name)) + cell(MoneyText::amount(cost.price))
            + cell(num(cost.quantity)) + cell(esc(cost.unit)) + cell(MoneyText::amount(cost.money))
            + cell(esc(cost.reason)) + QStringLiteral("</tr>\n");
        total += cost.money;
    }
    const QString blank = QStringLiteral("<td>&nbsp;</td>\n");
    // Six cells as in the heading row, so that the total stands under the amounts.
    rows += QStringLiteral("<tr>") + cell(tr("小计")) + blank + blank + blank + cell(MoneyText::amount(total)) + blank
        + QStringLiteral("</tr>");
    return QStringLiteral("<table id=\"extcost\" border=\"1\" >\n") + rows + QStringLiteral("</table>\n");
}
