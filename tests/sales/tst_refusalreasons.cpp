// What the sales windows say when a save or a deletion is refused through no fault of the clerk's: a restore running,
// the row held by another workstation, the row deleted by another, the server lost.

#include "refusalroads.h"
#include "saleform.h"
#include "saleitemform.h"
#include "saleitemmodel.h"
#include "salemodel.h"
#include "salestest.h"
#include "saleview.h"

#include <QtTest>

using namespace RefusalRoads;
using namespace SalesTest;

namespace {

// A stored sale of one line of a stock item, its stock booked out: the sale's id.
int makeSale()
{
    clearSales();
    const int item = addItem(Item());
    const int sale = run("INSERT INTO `sale` (`code`, `customer`, `order_date`, `money_sum`) VALUES ('S-1', '张三', "
                         "CURDATE(), 24)")
                         .lastInsertId()
                         .toInt();
    addLine(sale, item, 2);
    return SaleModel::bookStockOut(sale) ? sale : -1;
}

int lineOf(int sale)
{
    return value("SELECT `id` FROM `sale_item` WHERE `sale_id` = ?", { sale }).toInt();
}

QMap<QString, Road> roads()
{
    QMap<QString, Road> r;
    r["型材销售: 保存"] = { makeSale, "sale", [](int id, const std::function<void()>& strike) {
                               SaleForm form;
                               form.loadSale(id);
                               form.teNote->setPlainText(QStringLiteral("改过"));
                               strike();
                               return shownBy([&] { form.pbOk->click(); });
                           } };
    // A new sale waits for the item it sells: held, it gives up over that lock.
    r["型材销售: 新建 保存"] = { [] {
                                    clearSales();
                                    return addItem(Item());
                                },
        "inventory",
        [](int item, const std::function<void()>& strike) {
            SaleForm form;
            addLine(form.sale(), item, 1);
            QMetaObject::invokeMethod(&form, "refreshItems");
            form.leCustomer->setText(QStringLiteral("李四"));
            strike();
            return shownBy([&] { form.pbOk->click(); });
        },
        { Restore, Held, Lost } };
    r["型材销售: 删除"] = { makeSale, "sale", [](int id, const std::function<void()>& strike) {
                               SaleView view;
                               view.filterByDate(QDate::currentDate());
                               if (!TestSupport::waitForList(view.model()) || view.model()->rowCount() != 1
                                   || view.model()->index(0, 0).data().toInt() != id)
                                   return QStringLiteral("<no sale shown>");
                               view.selectRow(0);
                               strike();
                               return shownBy([&] { view.del(); }, { "是(Y)" });
                           } };
    r["型材销售: 明细 删除"] = { [] { return lineOf(makeSale()); }, "sale_item",
        [](int, const std::function<void()>& strike) {
            SaleForm form;
            form.loadSale(value("SELECT `id` FROM `sale`").toInt());
            if (form.items()->rowCount() != 1)
                return QStringLiteral("<no line shown>");
            form.view->selectRow(0);
            strike();
            return shownBy([&] { form.tbDel->click(); }, { "是(Y)" });
        } };
    r["型材销售: 明细 修改 保存"] = { [] { return lineOf(makeSale()); }, "sale_item",
        [](int id, const std::function<void()>& strike) {
            SaleItemForm form;
            form.load(id);
            form.leCount->setText(QStringLiteral("3"));
            strike();
            return shownBy([&] { form.pbSave->click(); });
        } };
    return r;
}

// What the program sets up after the database.
void setUp()
{
    setParameters();
    QVERIFY(!TestSupport::makeProgramDir().isEmpty());
}

} // namespace

REFUSAL_ROADS_MAIN(roads, setUp)
