#include "autostockout.h"
#include "autostockutil.h"
#include "deliverymodel.h"
#include "lockholder.h"
#include "extcostmodel.h"
#include "materialstock.h"
#include "orderentrysave.h"
#include "orderitemmodel.h"
#include "orderitemmodelservice.h"
#include "ordermodel.h"
#include "paymodel.h"
#include "retryingtransaction.h"
#include "saleitemmodel.h"
#include "salemodel.h"
#include "salestest.h"
#include "statementlog.h"
#include "stepitemmodel.h"
#include "stockdocuments.h"
#include "usermodel.h"
#include "workassignment.h"

#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

using namespace SalesTest;

namespace {
int addOrder(const QString& code)
{
    return run("INSERT INTO `order` (`code`, `customer`, `order_date`, `money_cut`) VALUES (?, '张三', CURDATE(), 0)",
        { code })
        .lastInsertId()
        .toInt();
}

// The cutting-list rows of a line, a row of each material, under ownerId (the line, or the temporary id
// the order form makes a line's rows under), each planned over the stock as it stands.
void addRows(int ownerId, const QList<std::pair<Item, int>>& rows)
{
    for (const auto& [item, size] : rows)
        addCutRow(
            ownerId, item, size, 2, AutoStockUtil::materialPlan(item.name, item.spec, item.color, size * 0.001, 2));
}

int addLine(int orderId, const QString& code, const QList<std::pair<Item, int>>& rows)
{
    const int line
        = run("INSERT INTO `order_item` (`order_id`, `code`, `order_code`, `name`, `back`, `quantity`, `price`, "
              "`money`) VALUES (?, ?, (SELECT `code` FROM `order` WHERE `id` = ?), '平开门', 0, 1, 100, 100)",
            { orderId, code, orderId })
              .lastInsertId()
              .toInt();
    addRows(line, rows);
    return line;
}

// A line as the order form saves it: its rows made anew under a temporary id, then the line saved. A new
// line (lineId -1) goes under orderId.
std::function<bool(QString*)> lineSave(int lineId, int orderId, const QList<std::pair<Item, int>>& rows)
{
    auto line = std::make_shared<OrderItemModel>(lineId);
    if (lineId < 0) {
        line->order_id = orderId;
        line->name = QStringLiteral("平开门");
        line->code = QStringLiteral("P-9");
        line->quantity = 1;
        line->price = 100;
        line->money = 100;
        line->door()->count = 1;
    }
    auto save = std::make_shared<OrderEntrySave::LineSave>();
    save->item = line.get();
    save->rowsId = OrderEntrySave::newTempId();
    save->handler = QStringLiteral("王");
    addRows(save->rowsId, rows);
    return [line, save](QString* error) { return OrderEntrySave::saveLine(*save, error); };
}

std::function<bool(QString*)> orderSave(int orderId, const QString& code)
{
    auto order = std::make_shared<OrderModel>(orderId < 0 ? -1 : orderId);
    if (orderId < 0) {
        // A new order, its lines saved under its temporary id.
        order->id = orderId;
        order->customer = QStringLiteral("李四");
        order->order_date = QDate::currentDate();
    }
    order->code = code;
    order->note = QStringLiteral("改");
    return [order](QString* error) {
        OrderEntrySave::Order save;
        save.order = order.get();
        save.handler = QStringLiteral("王");
        return OrderEntrySave::saveOrder(save, error);
    };
}

// The stock as it stands: each item's quantity, each piece's length in stock or kept aside, by key.
QMap<QString, QString> stockNow()
{
    QMap<QString, QString> out;
    for (const char* sql : { "SELECT CONCAT('i', `id`), CONCAT_WS('|', `quantity`, `money`) FROM `inventory`",
             "SELECT CONCAT('p', `id`), CONCAT_WS('|', `length_left`, `trash`, `stock_out_item_id`) FROM "
             "`inventory_left`",
             "SELECT CONCAT('p', `piece_id`), CONCAT_WS('|', 'aside', `length_left`, `stock_out_item_id`) FROM "
             "`inventory_left_removed`" }) {
        QSqlQuery q = run(QLatin1String(sql));
        while (q.next())
            out[q.value(0).toString()] += q.value(1).toString() + QLatin1Char(';');
    }
    return out;
}

// No orders, lines, sales or stock, and a line's save taking its stock by pieces.
void clearForLineStock()
{
    clearSales();
    for (const char* table : { "order", "door", "door_ext", "step_item", "entry_temp_id" })
        run(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(table)));
    g_auto_inventory_stock_out = true;
    g_auto_stock_by_meter = false;
}

// A sale of one piece of the item and of typed lines, with the lines the sale form stores under the
// sale's temporary id.
int sell(int itemId, QString* error, int typed = 0)
{
    const int temp = OrderEntrySave::newTempId();
    SalesTest::addLine(temp, itemId, 1);
    for (int n = 0; n < typed; ++n)
        SalesTest::addLine(temp, -1, 1, 5, QStringLiteral("配件"));
    SaleModel sale(-1);
    sale.customer = QStringLiteral("客户");
    sale.order_date = QDate::currentDate();
    if (sale.saveWithItems(temp))
        return sale.id;
    *error = sale.saveMessage();
    return -1;
}
}

// Every save road the windows take that moves stock, money, progress or codes, on a small database where
// the server scans a table whenever it may: each statement of the save that locks what it reads (as the
// server's general log has it, subqueries included) reads through a key, so that it locks only its own
// order's and materials' rows, never those of every order or material.
class TestSaveLocks : public QObject {
    Q_OBJECT

    OrderItemModelService lineService;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(setUp(&error), qPrintable(error));
        OrderItemService::install(&lineService);
        UserModel::currentUser()->loginWithoutAccount(UserModel::superUserName());
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    void savesLockOnlyTheirRows_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("byMetres");
        QTest::newRow("new line by pieces") << "new line" << false;
        QTest::newRow("line saved again by pieces") << "line again" << false;
        QTest::newRow("line given back by pieces") << "line given back" << false;
        QTest::newRow("order saved again by metres") << "order again" << true;
        QTest::newRow("order given back by metres") << "order given back" << true;
        QTest::newRow("new line by the order form, by pieces") << "form new line" << false;
        QTest::newRow("new line by the order form, by metres") << "form new line" << true;
        QTest::newRow("line saved again by the order form, by pieces") << "form line again" << false;
        QTest::newRow("line saved again by the order form, by metres") << "form line again" << true;
        QTest::newRow("line copied, by pieces") << "line copied" << false;
        QTest::newRow("line removed, by pieces") << "line removed" << false;
        QTest::newRow("line removed, by metres") << "line removed" << true;
        QTest::newRow("line's fields saved") << "line fields" << false;
        QTest::newRow("cutting-list row added") << "row added" << false;
        QTest::newRow("cutting-list row removed, by pieces") << "row removed" << false;
        QTest::newRow("order saved by the order form, by pieces") << "form order" << false;
        QTest::newRow("order saved by the order form, by metres") << "form order" << true;
        QTest::newRow("new order saved by the order form, by pieces") << "form new order" << false;
        QTest::newRow("new order saved by the order form, by metres") << "form new order" << true;
        QTest::newRow("order removed, by pieces") << "order removed" << false;
        QTest::newRow("order removed, by metres") << "order removed" << true;
        QTest::newRow("order's money") << "money" << false;
        QTest::newRow("order's discount") << "discount" << false;
        QTest::newRow("extra cost saved") << "cost saved" << false;
        QTest::newRow("extra costs saved together") << "costs saved" << false;
        QTest::newRow("extra cost removed") << "cost removed" << false;
        QTest::newRow("payment entered") << "payment entered" << false;
        QTest::newRow("payment changed") << "payment changed" << false;
        QTest::newRow("payment removed") << "payment removed" << false;
        QTest::newRow("delivery saved") << "delivery" << false;
        QTest::newRow("sale saved") << "sale" << false;
        QTest::newRow("sale saved again") << "sale again" << false;
        QTest::newRow("sale's lines removed") << "sale lines removed" << false;
        QTest::newRow("sale removed") << "sale removed" << false;
        QTest::newRow("stock-out document") << "stock-out document" << false;
        QTest::newRow("stock-out document of leftover pieces") << "stock-out pieces" << false;
        QTest::newRow("stock-in document") << "stock-in document" << false;
        QTest::newRow("stock-out document removed") << "stock-out removed" << false;
        QTest::newRow("stock-in document removed") << "stock-in removed" << false;
        QTest::newRow("steps assigned") << "steps assigned" << false;
        QTest::newRow("step finished") << "step finished" << false;
    }

    void savesLockOnlyTheirRows()
    {
        QFETCH(QString, road);
        QFETCH(bool, byMetres);
        clearSales();
        for (const char* table : { "order", "door", "door_ext", "step_item", "pay", "ext_cost", "make_log", "delivery",
                 "order_summary", "entry_temp_id" })
            run(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(table)));
        g_auto_inventory_stock_out = true;
        g_auto_stock_by_meter = byMetres;

        // Two materials with pieces in stock and kept aside, two orders with lines over both, their
        // payments, extra costs, steps and deliveries, a sale and stock documents of each material.
        Item a;
        a.quantity = 1000;
        const int itemA = addItem(a);
        Item b;
        b.name = QStringLiteral("中梃");
        b.spec = QStringLiteral("70");
        b.quantity = 1000;
        const int itemB = addItem(b);
        for (double left : { 2.5, 1.8, 0.9 })
            addPiece(itemA, a, left);
        for (double left : { 2.0, 1.5 })
            addPiece(itemB, b, left);
        for (const auto& [item, material] : { std::pair(itemA, a), std::pair(itemB, b) })
            for (int n = 0; n < 2; ++n)
                run("INSERT INTO `inventory_left_removed` (`piece_id`, `inventory_id`, `name`, `spec`, `color`, "
                    "`unit`, `length`, `length_left`, `trash`, `removed_by`) VALUES (?, ?, ?, ?, ?, '支', 6, 0.1, "
                    "0.3, 0)",
                    { 9000 + item * 10 + n, item, material.name, material.spec, material.color });
        const int orderA = addOrder("A-1");
        const int orderB = addOrder("B-1");
        // The order saved holds most of the lines, payments and extra costs, and its line most cutting-list
        // rows, as a small firm's first large order does: read by anything but their parent's key, they are
        // read by a scan that takes the other order's rows with them.
        const int lineB = addLine(orderB, "P-2", { { b, 1200 }, { a, 700 } });
        const int lineA = addLine(orderA, "P-1", { { a, 1200 }, { b, 800 }, { a, 300 }, { b, 300 } });
        for (const char* code : { "P-5", "P-6", "P-7", "P-8" })
            addLine(orderA, code, {});
        QString error;
        if (byMetres) {
            QVERIFY2(AutoStockOut::stockOutOrder(orderB, "王", &error), qPrintable(error));
            QVERIFY2(AutoStockOut::stockOutOrder(orderA, "王", &error), qPrintable(error));
        } else {
            QVERIFY2(AutoStockOut::stockOutOrderItem(lineB, "王", &error), qPrintable(error));
            QVERIFY2(AutoStockOut::stockOutOrderItem(lineA, "王", &error), qPrintable(error));
        }
        QList<int> steps;
        QList<int> payments;
        QList<int> costs;
        for (const auto& [order, line] : { std::pair(orderA, lineA), std::pair(orderB, lineB) }) {
            for (int n = order == orderA ? 4 : 1; n > 0; --n) {
                payments << run("INSERT INTO `pay` (`order_id`, `pay_money`) VALUES (?, 10)", { order })
                                .lastInsertId()
                                .toInt();
                costs << run("INSERT INTO `ext_cost` (`order_id`, `money`, `reason`) VALUES (?, 5, '安装')", { order })
                             .lastInsertId()
                             .toInt();
            }
            run("INSERT INTO `delivery` (`order_id`, `order_code`, `customer`) VALUES (?, 'A-1', '张三')", { order });
            for (const char* name : { "下料", "组装" })
                steps << run("INSERT INTO `step_item` (`order_item_id`, `name`, `order_code`, `status`, "
                             "`finish_flag`) VALUES (?, ?, 'A-1', '未分配', -1)",
                    { line, QString(name) })
                             .lastInsertId()
                             .toInt();
        }
        // The sale saved holds most sale lines.
        const int saleA = sell(itemA, &error, 3);
        QVERIFY2(saleA > 0 && sell(itemB, &error) > 0, qPrintable(error));
        const int stockOutA = stockOutDocument(a, itemA, &error);
        const int stockInA = stockInDocument(a, itemA, &error);
        QVERIFY2(stockOutA > 0 && stockInA > 0 && stockOutDocument(b, itemB, &error) > 0
                && stockInDocument(b, itemB, &error) > 0,
            qPrintable(error));
        run("ANALYZE TABLE `inventory`, `inventory_left`, `inventory_left_removed`, `stock_out`, `stock_out_item`, "
            "`stock_in`, `stock_in_item`, `order`, `order_item`, `out_item`, `pay`, `ext_cost`, `step_item`, "
            "`make_log`, `delivery`, `sale`, `sale_item`, `door`, `door_ext`, `order_summary`");

        // What the road's window has made before the save: a new line's rows, a new order's lines.
        std::function<bool(QString*)> save;
        const QList<std::pair<Item, int>> rows { { a, 600 }, { b, 500 } };
        if (road == "new line") {
            const int newLine = addLine(orderA, "P-3", rows);
            save = [=](QString* why) { return AutoStockOut::stockOutOrderItem(newLine, "王", why, true); };
        } else if (road == "line again") {
            save = [=](QString* why) { return AutoStockOut::stockOutOrderItem(lineA, "王", why); };
        } else if (road == "line given back") {
            save = [=](QString* why) { return AutoStockOut::releaseOrderItem(lineA, why); };
        } else if (road == "order again") {
            save = [=](QString* why) { return AutoStockOut::stockOutOrder(orderA, "王", why); };
        } else if (road == "order given back") {
            save = [=](QString* why) { return AutoStockOut::releaseOrder(orderA, why); };
        } else if (road == "form new line") {
            save = lineSave(-1, orderA, rows);
        } else if (road == "form line again") {
            save = lineSave(lineA, orderA, rows);
        } else if (road == "line copied") {
            save = [=](QString* why) { return OrderEntrySave::copyLine(lineA, "王", why) > 0; };
        } else if (road == "line removed") {
            save = [=](QString* why) { return OrderEntrySave::removeLine(lineA, why); };
        } else if (road == "line fields") {
            save = [=](QString* why) {
                OrderItemModel line(lineA);
                line.price = 120;
                line.money = 120;
                return OrderEntrySave::saveLineFields(line, why);
            };
        } else if (road == "row added") {
            save = [=](QString* why) { return OrderEntrySave::addRow(lineA, why) > 0; };
        } else if (road == "row removed") {
            const int row = value("SELECT MIN(`id`) FROM `out_item` WHERE `order_item_id` = ?", { lineA }).toInt();
            save = [=](QString* why) { return OrderEntrySave::removeRow(row, why); };
        } else if (road == "form order") {
            save = orderSave(orderA, QStringLiteral("A-2"));
        } else if (road == "form new order") {
            const int temp = OrderEntrySave::newTempId();
            QVERIFY2(lineSave(-1, temp, rows)(&error), qPrintable(error));
            save = orderSave(temp, QStringLiteral("C-1"));
        } else if (road == "order removed") {
            save = [=](QString*) {
                OrderModel order(orderA);
                return order.removeWithItems();
            };
        } else if (road == "money") {
            save = [=](QString*) {
                return RetryingTransaction::run([&] { return OrderModel::reCalculateMoney(orderA); });
            };
        } else if (road == "discount") {
            save = [=](QString*) { return OrderModel::setMoneyCut(orderA, 3); };
        } else if (road == "cost saved") {
            save = [=](QString*) {
                ExtCostModel cost(-1);
                cost.order_id = orderA;
                cost.money = 7;
                cost.reason = QStringLiteral("搬运");
                return cost.save();
            };
        } else if (road == "costs saved") {
            save = [=](QString*) {
                ExtCostModel stored(costs.first());
                stored.money = 8;
                ExtCostModel added(-1);
                added.order_id = orderA;
                added.money = 9;
                return ExtCostModel::saveAll(orderA, { &stored, &added });
            };
        } else if (road == "cost removed") {
            save = [=](QString*) { return ExtCostModel::remove(costs.first()); };
        } else if (road == "payment entered") {
            save = [=](QString*) {
                PayModel pay(-1);
                pay.order_id = orderA;
                pay.pay_money = 15;
                return pay.enter();
            };
        } else if (road == "payment changed") {
            save = [=](QString*) {
                PayModel pay(payments.first());
                pay.pay_money = 12;
                return pay.save();
            };
        } else if (road == "payment removed") {
            save = [=](QString*) { return PayModel::remove(payments.first()); };
        } else if (road == "delivery") {
            save = [=](QString*) {
                DeliveryModel delivery(-1);
                delivery.loadByOrderId(orderA);
                delivery.package = QStringLiteral("木箱");
                return delivery.save();
            };
        } else if (road == "sale") {
            save = [=](QString* why) { return sell(itemA, why) > 0; };
        } else if (road == "sale again") {
            run("UPDATE `sale_item` SET `count` = 3 WHERE `sale_id` = ?", { saleA });
            save = [=](QString* why) {
                SaleModel sale(saleA);
                if (sale.saveWithItems(-1))
                    return true;
                *why = sale.saveMessage();
                return false;
            };
        } else if (road == "sale lines removed") {
            save = [=](QString*) { return SaleItemModel::removeLines(SaleItemModel::idsBySaleId(saleA)); };
        } else if (road == "sale removed") {
            save = [=](QString*) { return SaleModel::remove(saleA); };
        } else if (road == "stock-out document") {
            save = [=](QString* why) { return stockOutDocument(a, itemA, why) > 0; };
        } else if (road == "stock-out pieces") {
            // A stored document taking a piece of each material: one line changed, the other removed.
            const QList<int> taken { addPiece(itemA, a, 2.0), addPiece(itemB, b, 2.0) };
            auto document = std::make_shared<StockOutModel>(-1);
            document->out_date = QDate::currentDate();
            auto lines = std::make_shared<QList<StockOutItemModel*>>(
                QList<StockOutItemModel*> { pieceLine(a, taken.at(0), 0.2), pieceLine(b, taken.at(1), 0.2) });
            QList<StockOutItemModel*> none;
            QVERIFY2(StockDocuments::saveStockOut(*document, *lines, none, true, &error), qPrintable(error));
            save = [=](QString* why) {
                QList<StockOutItemModel*> removed { lines->takeLast() };
                lines->first()->quantity = 0.3;
                const bool saved = StockDocuments::saveStockOut(*document, *lines, removed, false, why);
                qDeleteAll(*lines);
                qDeleteAll(removed);
                lines->clear();
                return saved;
            };
        } else if (road == "stock-in document") {
            save = [=](QString* why) { return stockInDocument(a, itemA, why) > 0; };
        } else if (road == "stock-out removed") {
            save = [=](QString*) { return StockDocuments::removeStockOut(stockOutA) == StockDocuments::Removed; };
        } else if (road == "stock-in removed") {
            save = [=](QString*) { return StockDocuments::removeStockIn(stockInA) == StockDocuments::Removed; };
        } else if (road == "steps assigned") {
            save = [=](QString* why) {
                WorkAssignment::Group group { QStringLiteral("李四"), QStringLiteral("下料"), {} };
                WorkAssignment::Row row;
                row.stepItemId = steps.first();
                row.listedStatus = QStringLiteral("未分配");
                group.rows << row;
                return WorkAssignment::save({ group }, QDate::currentDate(), why);
            };
        } else if (road == "step finished") {
            save = [=](QString*) { return StepItemModel::setFinished(steps.first(), true); };
        }
        QVERIFY2(save, qPrintable(road));

        StatementLog log;
        const bool stored = save(&error);
        log.stop();
        QVERIFY2(stored, qPrintable(error));
        int locking = 0;
        const QStringList wrong = log.scanningLocks(&locking);
        QVERIFY2(locking > 0, "no locking statement logged");
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1String("\n"))));
    }
    // The roads that give stock back, and those that give back and take anew in one save: every stock row
    // they move is locked before the first one moves (what the line takes next with what it gives back),
    // and each statement locks its ids in ascending order, as every stock road does, so that two stations
    // moving the same materials wait for each other instead of deadlocking.
    // Another workstation shortens the one piece a line's row was planned from, and commits while the save here
    // waits for that piece: the save reads the piece as it stands once it holds it, so it cuts the row from a
    // bar and leaves the piece as the other left it. A save that read the piece before it held it (or read it
    // plainly after, from the moment its transaction first looked) would cut the row from the length the
    // piece no longer has.
    void stockReadAsItStandsOnceHeld_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("new line") << "new line";
        QTest::newRow("line saved again, its rows of another material") << "line again";
        QTest::newRow("line saved again by the order form") << "form line again";
    }
    void stockReadAsItStandsOnceHeld()
    {
        QFETCH(QString, road);
        clearForLineStock();

        Item a;
        a.quantity = 10;
        const int itemA = addItem(a);
        Item c;
        c.name = QStringLiteral("扇料");
        c.quantity = 10;
        const int itemC = addItem(c);
        const int piece = addPiece(itemC, c, 2.5);
        const int order = addOrder("A-1");
        QString error;
        std::function<bool(QString*)> save;
        const QList<std::pair<Item, int>> fromPiece { { c, 1000 } };
        if (road == "new line") {
            const int line = addLine(order, "P-1", fromPiece);
            save = [=](QString* why) { return AutoStockOut::stockOutOrderItem(line, "王", why, true); };
        } else {
            const int line = addLine(order, "P-1", { { a, 1200 } });
            QVERIFY2(AutoStockOut::stockOutOrderItem(line, "王", &error), qPrintable(error));
            if (road == "line again") {
                run("DELETE FROM `out_item` WHERE `order_item_id` = ?", { line });
                addRows(line, fromPiece);
                save = [=](QString* why) { return AutoStockOut::stockOutOrderItem(line, "王", why); };
            } else {
                save = lineSave(line, order, fromPiece);
            }
        }
        // The row's plan names the piece as it stood.
        QVERIFY2(value("SELECT `note` FROM `out_item` WHERE `item_name` = ? ORDER BY `id` DESC LIMIT 1", { c.name })
                     .toString()
                     .startsWith(QStringLiteral("余2.5*1")),
            "the row was not planned from the piece");
        const double barsBefore = value("SELECT `quantity` FROM `inventory` WHERE `id` = ?", { itemC }).toDouble();

        LockHolder other;
        QVERIFY(other.changeOnceWaitedFor(
            QStringLiteral("UPDATE `inventory_left` SET `length_left` = 0.5 WHERE `id` = %1").arg(piece),
            value("SELECT CONNECTION_ID()").toLongLong()));
        const bool saved = save(&error);
        other.finish();
        QVERIFY2(saved, qPrintable(error));

        QCOMPARE(value("SELECT `length_left` FROM `inventory_left` WHERE `id` = ?", { piece }).toDouble(), 0.5);
        QCOMPARE(value("SELECT COUNT(*) FROM `stock_out_item` WHERE `inventory_type` = 1 AND `inventory_id` = ?",
                     { piece })
                     .toInt(),
            0);
        QCOMPARE(value("SELECT `quantity` FROM `inventory` WHERE `id` = ?", { itemC }).toDouble(), barsBefore - 1);
        QCOMPARE(value("SELECT `quantity` FROM `inventory` WHERE `id` = ?", { itemA }).toDouble(), 10.0);
    }

    void stockLockedFirstInIdOrder_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("line given back") << "line given back";
        QTest::newRow("order given back") << "order given back";
        QTest::newRow("line saved again, its rows of another material") << "line again";
        QTest::newRow("line saved again by the order form, of another material") << "form line again";
        QTest::newRow("line saved again, its rows longer") << "line longer";
        // More pieces than one locking statement names: every batch locks all of its ids.
        QTest::newRow("document of 1,001 pieces removed") << "many pieces";
        QTest::newRow("line saved again over a material of 1,001 pieces") << "many pieces taken";
        QTest::newRow("order given back, its two lines cut from one piece") << "shared piece";
    }
    void stockLockedFirstInIdOrder()
    {
        QFETCH(QString, road);
        clearForLineStock();

        // The material the line takes first has the higher ids, of items and of pieces: what the line
        // took, in the order it took it, is not in id order.
        Item a;
        a.quantity = 1000;
        Item b;
        b.name = QStringLiteral("中梃");
        b.spec = QStringLiteral("70");
        b.quantity = 1000;
        const int itemB = addItem(b);
        const int itemA = addItem(a);
        for (double left : { 2.0, 1.5, 1.3 })
            addPiece(itemB, b, left);
        for (double left : { 0.9, 2.5, 1.8, 1.1 })
            addPiece(itemA, a, left);
        const int order = addOrder("A-1");
        const int line = addLine(order, "P-1", { { a, 1200 }, { a, 700 }, { b, 400 } });
        const int other = addLine(order, "P-2", { { a, 500 }, { b, 600 } });
        const QMap<QString, QString> untaken = stockNow();
        QString error;
        QVERIFY2(AutoStockOut::stockOutOrderItem(line, "王", &error), qPrintable(error));
        QVERIFY2(AutoStockOut::stockOutOrderItem(other, "王", &error), qPrintable(error));
        run("ANALYZE TABLE `inventory`, `inventory_left`, `inventory_left_removed`, `stock_out`, `stock_out_item`");

        std::function<bool(QString*)> save;
        const QList<std::pair<Item, int>> rows { { b, 900 }, { b, 300 } };
        QString sharedPiece;
        QString untakenShared;
        if (road == "line given back") {
            save = [=](QString* why) { return AutoStockOut::releaseOrderItem(line, why); };
        } else if (road == "order given back") {
            save = [=](QString* why) { return AutoStockOut::releaseOrder(order, why); };
        } else if (road == "line again") {
            run("DELETE FROM `out_item` WHERE `order_item_id` = ?", { line });
            addRows(line, rows);
            save = [=](QString* why) { return AutoStockOut::stockOutOrderItem(line, "王", why); };
        } else if (road == "form line again") {
            save = lineSave(line, order, rows);
        } else if (road == "line longer") {
            run("DELETE FROM `out_item` WHERE `order_item_id` = ?", { line });
            addRows(line, { { a, 1300 }, { a, 800 }, { b, 450 } });
            save = [=](QString* why) { return AutoStockOut::stockOutOrderItem(line, "王", why); };
        } else if (road == "many pieces") {
            const int document = run("INSERT INTO `stock_out` (`code`, `out_date`, `out_type`) VALUES ('C-1', "
                                     "CURDATE(), '领料出库')")
                                     .lastInsertId()
                                     .toInt();
            for (int n = 0; n < 1001; ++n) {
                const int piece = addPiece(itemB, b, 1.0);
                run("INSERT INTO `stock_out_item` (`stock_out_id`, `inventory_id`, `name`, `spec`, `color`, "
                    "`length`, `quantity`, `unit`, `price`, `money`, `inventory_type`) VALUES (?, ?, ?, ?, ?, 6, "
                    "0.2, '支', 0, 0, 1)",
                    { document, piece, b.name, b.spec, b.color });
            }
            save = [=](QString*) { return StockDocuments::removeStockOut(document) == StockDocuments::Removed; };
        } else if (road == "many pieces taken") {
            // The line gives back its pieces and the pieces its bars made, and takes the one piece of a
            // material of 1,001 that is long enough: the 500th the give-back locks in stock, the last of its
            // first batch.
            const int givenBack = value(
                "SELECT COUNT(*) FROM `inventory_left` WHERE `id` IN (SELECT s.`inventory_id` FROM `stock_out_item` s "
                "JOIN `stock_out` d ON d.`id` = s.`stock_out_id` WHERE d.`order_item_id` = ? AND s.`inventory_type` = "
                "1) OR `stock_out_item_id` IN (SELECT s.`id` FROM `stock_out_item` s JOIN `stock_out` d ON d.`id` = "
                "s.`stock_out_id` WHERE d.`order_item_id` = ?)",
                { line, line })
                                      .toInt();
            Item c;
            c.name = QStringLiteral("扇料");
            c.quantity = 0;
            const int itemC = addItem(c);
            for (int n = 0; n < 1001; ++n)
                addPiece(itemC, c, n == 499 - givenBack ? 1.0 : 0.5);
            run("DELETE FROM `out_item` WHERE `order_item_id` = ?", { line });
            run("INSERT INTO `out_item` (`order_item_id`, `name`, `size`, `count`, `total`, `note`, `color`, `spec`, "
                "`item_name`, `stock_flag`) VALUES (?, '边框', '900', 1, 900, '', ?, ?, ?, -1)",
                { line, c.color, c.spec, c.name });
            save = [=](QString* why) { return AutoStockOut::stockOutOrderItem(line, "王", why); };
        } else if (road == "shared piece") {
            // A material of no bars and one piece: both lines of the order cut from that piece.
            Item d;
            d.name = QStringLiteral("压线");
            d.quantity = 0;
            const int piece = addPiece(addItem(d), d, 3.0);
            sharedPiece = QStringLiteral("p%1").arg(piece);
            untakenShared = stockNow().value(sharedPiece);
            const int shared = addOrder("S-1");
            for (const char* code : { "S-1", "S-2" })
                QVERIFY2(AutoStockOut::stockOutOrderItem(addLine(shared, code, { { d, 500 } }), "王", &error),
                    qPrintable(error));
            QCOMPARE(value("SELECT COUNT(DISTINCT s.`stock_out_id`) FROM `stock_out_item` s WHERE s.`inventory_type` "
                           "= 1 AND s.`inventory_id` = ?",
                         { piece })
                         .toInt(),
                2);
            save = [=](QString* why) { return AutoStockOut::releaseOrder(shared, why); };
        }
        QVERIFY(save);

        const QMap<QString, QString> before = stockNow();
        StatementLog log;
        QVERIFY2(save(&error), qPrintable(error));
        log.stop();
        const QMap<QString, QString> after = stockNow();
        QSet<QString> moved;
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            if (after.value(it.key()) != it.value())
                moved.insert(it.key());
        // Pieces the save cut anew are its own rows: none to lock.
        QVERIFY2(!moved.isEmpty(), "the save moved no stock");
        // Both lines cut from the same pieces and bars: an order given back whole leaves the stock as it was
        // before either took, each piece with every line's take back.
        if (road == "order given back")
            QCOMPARE(after, untaken);
        if (road == "shared piece")
            QCOMPARE(after.value(sharedPiece), untakenShared);

        // Items by their key, pieces by theirs in stock or where they are kept aside.
        static const QRegularExpression lockIn(
            QStringLiteral(R"(FROM\s+`(inventory|inventory_left|inventory_left_removed)`.*?WHERE\s+`(id|piece_id)`\s+)"
                           R"((?:IN\s*\(([0-9,\s]+)\)|=\s*'?([0-9]+)'?).*\bFOR\s+UPDATE\b)"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression change(
            QStringLiteral(R"(^\s*(UPDATE|INSERT\s+INTO|DELETE\s+FROM|REPLACE\s+INTO)\s+`(inventory|inventory_left|)"
                           R"(inventory_left_removed)`)"),
            QRegularExpression::CaseInsensitiveOption);
        QSet<QString> locked;
        QSet<QString> everLocked;
        QStringList unordered;
        bool changing = false;
        QString firstChange;
        for (const QString& sql : log.statements()) {
            if (change.match(sql).hasMatch() && !changing) {
                changing = true;
                firstChange = sql.simplified();
            }
            const QRegularExpressionMatch m = lockIn.match(sql);
            if (!m.hasMatch())
                continue;
            const QString table = m.captured(1);
            if (table == QLatin1String("inventory_left_removed") && m.captured(2) != QLatin1String("piece_id"))
                continue;
            const QString prefix = table == QLatin1String("inventory") ? QStringLiteral("i") : QStringLiteral("p");
            QList<int> ids;
            const QString list = m.captured(3).isEmpty() ? m.captured(4) : m.captured(3);
            for (const QString& id : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
                ids << id.trimmed().toInt();
            // The ids this statement locks first: a statement that looks again at rows locked already takes
            // no lock and may name them in any order.
            QList<int> first;
            for (int id : std::as_const(ids))
                if (!everLocked.contains(prefix + QString::number(id)))
                    first << id;
            if (!std::is_sorted(first.cbegin(), first.cend()))
                unordered << sql.simplified();
            for (int id : std::as_const(ids)) {
                everLocked.insert(prefix + QString::number(id));
                if (!changing)
                    locked.insert(prefix + QString::number(id));
            }
        }
        QVERIFY2(unordered.isEmpty(), qPrintable(unordered.join(QLatin1String("\n"))));
        QStringList unlocked;
        for (const QString& key : std::as_const(moved))
            if (!locked.contains(key))
                unlocked << key;
        unlocked.sort();
        QVERIFY2(unlocked.isEmpty(),
            qPrintable(QStringLiteral("moved before locked: %1 (first change: %2)")
                           .arg(unlocked.join(QLatin1String(", ")), firstChange)));
    }
};

QTEST_GUILESS_MAIN(TestSaveLocks)
#include "tst_savelocks.moc"
