// What the stock windows say when a save or a deletion is refused through no fault of the clerk's: a restore
// running, the row held by another workstation, the row deleted by another, the server lost.

#include "inventoryleftdlg.h"
#include "inventorytest.h"
#include "refusalroads.h"
#include "stockdocuments.h"
#include "stockinform.h"
#include "stockinitemmodel.h"
#include "stockinmodel.h"
#include "stockoutform.h"
#include "stockoutitemmodel.h"
#include "usermodel.h"

#include <QPushButton>
#include <QtTest>

using namespace InventoryTest;
using namespace RefusalRoads;

namespace {

// A leftover piece of today.
int makePiece()
{
    clearStock();
    const Item item;
    return run(
        QStringLiteral("INSERT INTO `inventory_left` (`inventory_id`, `name`, `spec`, `color`, `unit`, "
                       "`length`, `length_left`, `left_date`, `trash`) VALUES (?, ?, ?, ?, ?, ?, 2.5, CURDATE(), ?)"),
        { addItem(item), item.name, item.spec, item.color, item.unit, item.length, item.trash })
        .lastInsertId()
        .toInt();
}

// A stored stock-in of one line.
int makeStockIn()
{
    clearStock();
    const int item = addItem(Item());
    StockInModel document(-1);
    document.in_date = QDate::currentDate();
    auto* line = new StockInItemModel(static_cast<QObject*>(nullptr));
    line->inventory_id = item;
    line->name = QStringLiteral("框料");
    line->quantity = 2;
    line->price = 10;
    line->money = 20;
    QList<StockInItemModel*> lines { line };
    QList<StockInItemModel*> removed;
    QString error;
    const bool saved = StockDocuments::saveStockIn(document, lines, removed, true, &error);
    qDeleteAll(lines);
    return saved ? document.id : -1;
}

StockOutItemModel* outLine(int item, double quantity)
{
    auto* line = new StockOutItemModel(static_cast<QObject*>(nullptr));
    line->inventory_id = item;
    line->name = QStringLiteral("框料");
    line->quantity = quantity;
    line->price = 12;
    line->money = 12 * quantity;
    line->out_item_id = -1;
    return line;
}

QMap<QString, Road> roads()
{
    QMap<QString, Road> r;
    r["余料: 删除"] = { makePiece, "inventory_left", [](int, const std::function<void()>& strike) {
                           InventoryLeftDlg dlg;
                           if (!TestSupport::waitForList(dlg.view->model()) || dlg.view->model()->rowCount() != 1)
                               return QStringLiteral("<no piece shown>");
                           dlg.view->selectRow(0);
                           strike();
                           return shownBy([&] { dlg.pbDel->click(); }, { "是(Y)" });
                       } };
    r["入库单: 编辑 保存"] = { makeStockIn, "stock_in", [](int id, const std::function<void()>& strike) {
                                  StockInForm editor;
                                  editor.editStockIn(id);
                                  editor.leNote->setText(QStringLiteral("改过"));
                                  strike();
                                  return shownBy([&] { editor.pbSave->click(); });
                              } };
    // A new document's save waits for the item it takes from: held, it gives up over that lock.
    r["出库单: 新建 保存"] = { [] {
                                  clearStock();
                                  return addItem(Item());
                              },
        "inventory",
        [](int item, const std::function<void()>& strike) {
            StockOutForm editor;
            editor.newStockOut();
            editor.addStockOutItem(outLine(item, 1));
            strike();
            return shownBy([&] { editor.pbSave->click(); });
        },
        { Restore, Held, Lost } };
    return r;
}

} // namespace

class TestRefusalReasons : public Program {
    Q_OBJECT

public:
    TestRefusalReasons()
        : Program(roads)
    {
    }

protected:
    void prepare() override { setParameters(); }

private slots:
    // A stock-out whose first try gave up on the item another workstation held, and whose next try lost the server
    // while it waited for the item again: the clerk reads that the server cannot be reached, not what the first try
    // met.
    void lockGivenUpThenServerLost()
    {
        clearStock();
        const int item = addItem(Item());
        HeldThenKilled other(item);
        QVERIFY(other.holding());
        QString shown;
        {
            StockOutForm editor;
            editor.newStockOut();
            editor.addStockOutItem(outLine(item, 1));
            shown = shownBy([&] { editor.pbSave->click(); });
        }
        QVERIFY(other.finish());
        QVERIFY(other.killed());
        QVERIFY2(wrongReason(Lost, shown).isEmpty(), qPrintable(shown));
        QCOMPARE(count("stock_out"), 0);
        QCOMPARE(quantity(item), 100.0);
    }
};

QTEST_MAIN(TestRefusalReasons)
#include "tst_refusalreasons.moc"
