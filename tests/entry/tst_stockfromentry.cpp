#include "designdlg.h"
#include "globalparam.h"
#include "inventorydlg.h"
#include "inventoryleftdlg.h"
#include "inventorywindow.h"
#include "localsetting.h"
#include "orderform.h"
#include "orderitemform.h"
#include "outitemmodel.h"
#include "outitemviewtemp.h"
#include "rowtest.h"
#include "testsupport.h"
#include "usermodel.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

using namespace RowTest;

namespace {
const char* const Formula = "设置产品('平开门'); 设置款式('PK-1');\n"
                            "设置成品门尺寸(输入高, 输入宽, 门扇数);\n"
                            "设置单价(190);\n"
                            "输出配件('合页', 门扇数 * 2, '黑', 'A', '合页');\n"
                            "输出配件('锁', 1, '', 'S1', '锁');\n"
                            "设置加工描述('宽', 输入宽);\n";

// "name|spec|colour" of the rows of a stock list, sorted; or of its selected rows only.
QStringList listed(QTableView* view, bool selectedOnly, const QList<int>& columns)
{
    QStringList out;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        if (selectedOnly && !view->selectionModel()->isRowSelected(row, QModelIndex()))
            continue;
        QStringList cells;
        for (int column : columns)
            cells << view->model()->index(row, column).data().toString();
        out << cells.join(QLatin1Char('|'));
    }
    out.sort();
    return out;
}
const QList<int> ItemColumns { 1, 2, 3 };
const QList<int> PieceColumns { 2, 3, 4 };
}

// Where order entry shows stock: the form's stock dialog of the line's materials, the line editor's
// browse button and the cutting list's warehouse and leftover entries.
//
// Stock: 合页 A 黑 (pieces) and the profile 框料 60 白 in two bar lengths, with two leftover pieces; no item
// for the lock the formula also outputs.
class TestStockFromEntry : public QObject {
    Q_OBJECT

    int designId = -1;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        UserModel::currentUser()->loadByName(UserModel::superUserName());
        g_area_precision = 2;
        g_money_precision = 2;
        g_length_precision = 2;
        designId = insert("INSERT INTO `design` (`name`, `script`, `group`) VALUES ('平开门', ?, '门')",
            { QString::fromUtf8(Formula) });
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }
    void init()
    {
        g_auto_inventory_stock_out = false;
        for (const char* t : { "order_item", "door", "door_ext", "out_item", "inventory", "inventory_left" })
            QVERIFY(exec(QString("DELETE FROM `%1`").arg(t)));
        insert("INSERT INTO `inventory` (`name`, `spec`, `color`, `unit`, `quantity`, `warehouse`) VALUES "
               "('合页', 'A', '黑', '个', 100, '五金'), ('框料', '60', '白', '支', 10, '型材'), "
               "('框料', '60', '白', '支', 5, '型材'), ('玻璃', '5', '透明', '平方', 50, '玻璃')");
        insert("INSERT INTO `inventory_left` (`name`, `spec`, `color`, `unit`, `length`, `length_left`, `left_date`, "
               "`trash`) VALUES ('框料', '60', '白', '支', 6, 2.5, '2026-01-05', 0.3), "
               "('框料', '60', '白', '支', 6, 1.5, CURDATE(), 0.3), ('框料', '70', '白', '支', 6, 3, CURDATE(), 0.3)");
        // The shortage of the lock is marked, not shown in a message of its own.
        LocalSetting::setValue(QStringLiteral("inventory_warning"), true);
    }

    // "查看库存" and the shortage button show one dialog, not modal, with the stock of the cutting list's
    // materials, the material without an item, and the shortage messages of the formula run.
    void formShowsTheLinesStock()
    {
        // Rows are tested against stock only when stock is taken out automatically.
        g_auto_inventory_stock_out = true;
        OrderForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.findChild<QLineEdit*>(QStringLiteral("leHeight"))->setText(QStringLiteral("2000"));
        form.findChild<QLineEdit*>(QStringLiteral("leWidth"))->setText(QStringLiteral("1400"));
        form.findChild<QLineEdit*>(QStringLiteral("leCount"))->setText(QStringLiteral("2"));
        form.findChild<QRadioButton*>(QStringLiteral("rbDoorHole"))->setChecked(true);
        form.selectDesign();
        emit form.findChild<DesignDlg*>()->designSelected(designId);
        QCOMPARE(form.outItemModel()->rowCount(), 2);
        auto* warning = form.findChild<QPushButton*>(QStringLiteral("pbWarning"));
        QVERIFY(!warning->isHidden());
        QCOMPARE(form.shortageMessages().size(), 1);

        form.findChild<QPushButton*>(QStringLiteral("pbInventory"))->click();
        InventoryDlg* dlg = form.stockDialog();
        QVERIFY(dlg);
        QVERIFY(dlg->isVisible());
        QVERIFY(!dlg->isModal());
        QCOMPARE(listed(dlg->view, false, ItemColumns), QStringList { "合页|A|黑" });
        QCOMPARE(dlg->viewExt->topLevelItemCount(), 1);
        QCOMPARE(dlg->viewExt->topLevelItem(0)->text(0), QStringLiteral("锁"));
        QCOMPARE(dlg->teMessage->toPlainText(), form.shortageMessages().join(QLatin1Char('\n')));

        dlg->pbClose->click();
        QVERIFY(!dlg->isVisible());
        warning->click();
        QCOMPARE(form.stockDialog(), dlg);
        QVERIFY(dlg->isVisible());
        QCOMPARE(dlg->viewExt->topLevelItemCount(), 1);
    }

    // The line editor's browse button runs the dialog modally with every item and nothing missing.
    void lineEditorBrowsesEveryItem()
    {
        OrderItemForm form;
        form.show();
        QStringList items;
        int missing = -1;
        DialogAnswer::handleNext<InventoryDlg>([&](InventoryDlg* dlg) {
            items = listed(dlg->view, false, ItemColumns);
            missing = dlg->viewExt->topLevelItemCount();
            dlg->pbClose->click();
        });
        form.tbBrowse->click();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(items, (QStringList { "合页|A|黑", "框料|60|白", "框料|60|白", "玻璃|5|透明" }));
        QCOMPARE(missing, 0);
        QVERIFY(form.isVisible());
    }

    // The cutting list's stock entry shows the row's material in one warehouse window, all its bar
    // lengths selected; the leftover entry, offered only when pieces exist, selects that profile's pieces.
    void cuttingListOpensWarehouseAndLeftovers()
    {
        const int line = insert("INSERT INTO `order_item` (`order_id`, `name`) VALUES (1, '门')");
        for (const char* spec : { " 60 ", "A" })
            insert("INSERT INTO `out_item` (`order_item_id`, `name`, `color`, `spec`, `item_name`) VALUES (?, '边框', "
                   "?, ?, ?)",
                { line, QString::fromUtf8(spec) == "A" ? "黑" : "白", QString::fromUtf8(spec),
                    QString::fromUtf8(spec) == "A" ? "合页" : "框料" });
        OutItemModel model(nullptr);
        model.setEditStrategy(QSqlTableModel::OnManualSubmit);
        model.setFilter(QString("order_item_id = %1").arg(line));
        model.setSort(0, Qt::AscendingOrder);
        model.select();
        OutItemViewTemp view;
        view.setModel(&model);

        view.setCurrentIndex(model.index(0, 2));
        view.viewInventoryAction->trigger();
        InventoryWindow* window = view.warehouseWindow();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(listed(window->itemView(), true, ItemColumns), (QStringList { "框料|60|白", "框料|60|白" }));
        window->close();
        view.setCurrentIndex(model.index(1, 2));
        view.viewInventoryAction->trigger();
        QCOMPARE(view.warehouseWindow(), window);
        QVERIFY(window->isVisible());
        QCOMPARE(listed(window->itemView(), true, ItemColumns), QStringList { "合页|A|黑" });

        view.setCurrentIndex(model.index(0, 2));
        view.viewInventoryLeftAction->trigger();
        InventoryLeftDlg* leftovers = view.leftoverWindow();
        QVERIFY(leftovers);
        QVERIFY(leftovers->isVisible());
        QVERIFY(!leftovers->isModal());
        QVERIFY(TestSupport::waitForList(leftovers->view->model()));
        QCOMPARE(listed(leftovers->view, false, PieceColumns).size(), 3);
        QCOMPARE(listed(leftovers->view, true, PieceColumns), (QStringList { "框料|60|白", "框料|60|白" }));
    }
};

QTEST_MAIN(TestStockFromEntry)
#include "tst_stockfromentry.moc"
