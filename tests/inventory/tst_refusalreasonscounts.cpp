// What the stock count and the stock settings' lists say when a save or a deletion is refused through no fault of the
// clerk's: a restore running, the row held by another workstation, the row deleted by another, the server lost.

#include "inventorycheckform.h"
#include "inventorycheckmodel.h"
#include "inventorycheckview.h"
#include "inventorysetting.h"
#include "inventorytest.h"
#include "refusalroads.h"
#include "stockcheck.h"

#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace InventoryTest;
using namespace RefusalRoads;

namespace {

// A stored count of an item of 100, found 100.
int makeCheck()
{
    clearStock();
    const int item = addItem(Item());
    const StockCheck::Start start = StockCheck::start(item, QDate::currentDate());
    InventoryCheckModel check;
    check.inventory_id = item;
    check.this_date = QDate::currentDate();
    check.virtual_quantity = start.bookQuantity;
    check.actual_quantity = 100;
    return StockCheck::save(check, start.lastCheckId) == StockCheck::Saved ? check.id : -1;
}

// A row of one of the settings' lists (unit, color, warehouse), the last one.
int makeSetting(const QString& table, const QString& column)
{
    return run(QStringLiteral("INSERT INTO `%1` (`%2`) VALUES ('试')").arg(table, column)).lastInsertId().toInt();
}

// The settings' list of that table, its last row current.
QTableView* lastRowOf(InventorySetting& setting, const QString& view)
{
    auto* list = setting.findChild<QTableView*>(view);
    if (!list || list->model()->rowCount() == 0)
        return nullptr;
    list->setCurrentIndex(list->model()->index(list->model()->rowCount() - 1, 1));
    return list;
}

QMap<QString, Road> roads()
{
    QMap<QString, Road> r;
    r["盘点: 新建 保存"] = { [] {
                                clearStock();
                                return addItem(Item());
                            },
        "inventory",
        [](int item, const std::function<void()>& strike) {
            InventoryCheckForm form;
            form.newCheck(item);
            form.leActualQuantity->setText(QStringLiteral("90"));
            strike();
            return shownBy([&] { form.pbSave->click(); });
        } };
    r["盘点: 修改 保存"] = { makeCheck, "inventory_check", [](int id, const std::function<void()>& strike) {
                                InventoryCheckForm form;
                                form.loadCheck(id);
                                form.leActualQuantity->setText(QStringLiteral("80"));
                                strike();
                                return shownBy([&] { form.pbSave->click(); });
                            } };
    r["盘点: 删除"] = { makeCheck, "inventory_check", [](int, const std::function<void()>& strike) {
                           InventoryCheckView view;
                           if (view.model()->rowCount() != 1)
                               return QStringLiteral("<no count shown>");
                           view.selectRow(0);
                           strike();
                           return shownBy([&] { view.del(); });
                       } };
    const QList<std::tuple<QString, QString, QString, QString>> settings {
        { "单位", "unit", "unit", "Unit" },
        { "颜色", "color", "color", "Color" },
        { "仓库", "warehouse", "name", "Warehouse" },
    };
    for (const auto& [caption, table, column, button] : settings) {
        r[caption + ": 添加"] = { [] { return -1; }, table,
            [button = button](int, const std::function<void()>& strike) {
                InventorySetting setting;
                strike();
                return shownBy([&] { setting.findChild<QToolButton*>("tbAdd" + button)->click(); });
            },
            { Restore, Lost } };
        r[caption + ": 删除"] = { [table = table, column = column] { return makeSetting(table, column); }, table,
            [table = table, button = button](int, const std::function<void()>& strike) {
                InventorySetting setting;
                if (!lastRowOf(setting, table + "View"))
                    return QStringLiteral("<no row shown>");
                strike();
                return shownBy([&] { setting.findChild<QToolButton*>("tbDel" + button)->click(); });
            } };
        // A name typed over in its cell, stored at 确定.
        r[caption + ": 改名 确定"] = { [table = table, column = column] { return makeSetting(table, column); }, table,
            [table = table](int, const std::function<void()>& strike) {
                InventorySetting setting;
                setting.show();
                QTableView* list = lastRowOf(setting, table + "View");
                if (!list || !typeIntoCell(list, list->currentIndex(), QStringLiteral("改过")))
                    return QStringLiteral("<no cell to type into>");
                strike();
                return shownBy([&] { setting.findChild<QPushButton*>("pbOk")->click(); });
            } };
    }
    return r;
}

} // namespace

REFUSAL_ROADS_MAIN(roads, setParameters)
