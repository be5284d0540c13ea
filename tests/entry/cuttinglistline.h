#pragma once

#include "orderentrysave.h"
#include "orderitemmodel.h"
#include "ordermodel.h"
#include "rowtest.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

// A window's line in the order entry with a cutting list of its own, stored as the form stores it, and its list's
// cells opened as a clerk opens them.
namespace CuttingListLine {

struct Row {
    const char* name;
    const char* size;
    double area;
    int count;
    double total;
    const char* item;
};

// No orders, lines or stock left from an earlier case.
inline void clearLinesAndStock()
{
    for (const char* table : { "order", "order_item", "out_item", "door", "door_ext", "step_item", "stock_out",
             "stock_out_item", "inventory", "inventory_left", "inventory_left_removed", "stock_code", "order_summary" })
        RowTest::query(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(table)));
}

// A stock item of the lines' spec and colour, scrap below 0.3 m; its id.
inline int addStockItem(const char* name, const char* warehouse, const char* unit, double length, double quantity)
{
    return RowTest::insert(
        QStringLiteral("INSERT INTO `inventory` (`name`, `spec`, `color`, `warehouse`, `unit`, "
                       "`length`, `quantity`, `trash`, `price_in`, `price_out`, `waring_quantity`, "
                       "`money`, `use_rate`) VALUES (?, '60', '白', ?, ?, ?, ?, 0.3, 10, 12, 0, 0, 1)"),
        { name, warehouse, unit, length, quantity });
}

// A window 1500 x 1200 of those rows and its order, saved as the form saves a new line; the line's id, -1 when it
// was not saved.
template <typename Rows> int savedLine(const Rows& rows)
{
    const int temp = OrderEntrySave::newTempId();
    for (const Row& r : rows)
        RowTest::query(QStringLiteral("INSERT INTO `out_item` (`order_item_id`, `name`, `size`, `area`, `count`, "
                                      "`total`, `color`, `spec`, `item_name`, `stock_flag`) VALUES (?, ?, ?, ?, ?, ?, "
                                      "'白', '60', ?, -1)"),
            { temp, r.name, r.size, r.area, r.count, r.total, r.item });
    OrderItemModel line(-1);
    line.order_id = OrderEntrySave::newTempId();
    line.name = QStringLiteral("平开窗");
    line.code = QStringLiteral("C-1");
    line.quantity = 1;
    line.price = 100;
    line.money = 100;
    line.description = QStringLiteral("窗");
    line.door()->count = 1;
    line.door()->width = 1500;
    line.door()->height = 1200;
    line.door()->product_size = QStringLiteral("1500*1200");
    OrderEntrySave::LineSave save;
    save.item = &line;
    save.rowsId = temp;
    save.handler = QStringLiteral("王");
    QString error;
    if (!OrderEntrySave::saveLine(save, &error)) {
        qWarning("%s", qPrintable(error));
        return -1;
    }
    OrderModel order(-1);
    order.id = line.order_id;
    order.customer = QStringLiteral("张三");
    order.order_date = QDate::currentDate();
    OrderEntrySave::Order saveOrder;
    saveOrder.order = &order;
    saveOrder.handler = QStringLiteral("王");
    if (!OrderEntrySave::saveOrder(saveOrder, &error)) {
        qWarning("%s", qPrintable(error));
        return -1;
    }
    return line.id;
}

// The editor open in a cell of the list, if any.
inline QWidget* cellEditor(QTableView* list)
{
    if (auto* box = list->viewport()->findChild<QAbstractSpinBox*>())
        return box;
    return list->viewport()->findChild<QLineEdit*>();
}

// The click and double-click that open the cell's editor, its text selected to be typed over; nullptr when no
// editor opened.
inline QWidget* openCell(QTableView* list, const QModelIndex& cell)
{
    list->scrollTo(cell);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(cell).center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(cell).center());
    QWidget* editor = nullptr;
    if (!QTest::qWaitFor([&] { return (editor = cellEditor(list)) != nullptr; }))
        return nullptr;
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    return editor;
}

} // namespace CuttingListLine
