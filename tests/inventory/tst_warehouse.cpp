/*
 * Drives the warehouse window, the item editor, the settings and the lists through QtTest against
 * a test database that is set up once for the whole run. Before each test or data row the
 * superuser is logged in and the items and stock documents are deleted, so a test inserts the rows
 * it needs by SQL first and builds its widgets afterwards. Commands run through buttons, actions
 * or slots called by name, and the outcome is read from the widgets and from the tables. Dialogs
 * block their caller, so the answer to a dialog is prepared before the call that opens it. Lookup
 * tables such as colours and warehouses are not reset between tests, so a test that changes them
 * cleans up after itself.
 */
#include "inventorycheckform.h"
#include "inventorycheckpanel.h"
#include "inventorycheckview.h"
#include "inventorydlg.h"
#include "inventoryform.h"
#include "inventoryleftview.h"
#include "inventorymodel.h"
#include "inventorysetting.h"
#include "inventorytest.h"
#include "inventoryview.h"
#include "inventorywindow.h"
#include "itemselectpanel.h"
#include "notejumppanel.h"
#include "rowtest.h"
#include "statementlog.h"
#include "stockinmore.h"
#include "stockinpanel.h"
#include "stockinsearchpanel.h"
#include "stockinview.h"
#include "stockoutform.h"
#include "stockoutpanel.h"
#include "stockoutview.h"
#include "usermodel.h"
#include "xinfodlg.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlTableModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

using namespace InventoryTest;

namespace {
// Builds an account whose role holds exactly the given privileges. Only the user row of that name
// is cleared beforehand, not the role, so each caller passes a name it has not used before.
void makeAccount(const QString& name, const QStringList& privileges)
{
    run("DELETE FROM `user` WHERE `username` = ?", { name });
    // The privilege rows point to the role by its id while the user row names it by text, so the
    // id has to be fetched here and both must come from the same name.
    const int role
        = run("INSERT INTO `role` (`role`, `note`) VALUES (?, '')", { name + "_role" }).lastInsertId().toInt();
    for (const QString& p : privileges)
        run("INSERT INTO `privilege` (`role_id`, `name`) VALUES (?, ?)", { role, p });
    run("INSERT INTO `user` (`username`, `password`, `pri`, `role`) VALUES (?, '', 0, ?)", { name, name + "_role" });
}

// Loads the account into the one shared current user. The tests call it before they build the
// window or dialog whose commands they check.
void loginAs(const QString& name)
{
    UserModel::currentUser()->loadByName(name);
}

// Writes the row straight into the table, past the checks of the item editor, so tests can make
// duplicates, odd names and warehouses that the warehouse table does not list.
int item(const QString& name, const QString& spec, const QString& color, double length,
    const QString& warehouse = QStringLiteral("型材"))
{
    return run("INSERT INTO `inventory` (`name`, `spec`, `color`, `length`, `warehouse`, `unit`, `quantity`) VALUES "
               "(?, ?, ?, ?, ?, '支', 10)",
        { name, spec, color, length, warehouse })
        .lastInsertId()
        .toInt();
}

// Gives the names a list shows, sorted, so that tests compare which items are listed and not their
// order. Sorting goes by character code: "扇" (U+6247) comes before "框" (U+6846), and expected
// lists must be written in that order.
QStringList names(QAbstractItemModel* model)
{
    QStringList out;
    // An SQL model may hold only its first batch of rows; without fetching the rest, rowCount()
    // would be too small and names would be lacking.
    while (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->index(row, 1).data().toString();
    out.sort();
    return out;
}
}

// The warehouse window and the item editor: one privilege gate per command however it is reached,
// items kept to the last digit, hostile filter texts, duplicates, and the settings lists.
class TestWarehouse : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first test. A failed set-up stops the run here with the error text.
    // The warehouse names are replaced, so exactly two exist, while colours and design groups are
    // added to what is there.
    void initTestCase()
    {
        QString error;
        QVERIFY2(setUp(&error), qPrintable(error));
        run("DELETE FROM `warehouse`");
        run("INSERT INTO `warehouse` (`name`) VALUES ('型材'), ('五金')");
        run("INSERT INTO `color` (`color`) VALUES ('白'), ('黑')");
        run("INSERT INTO `design_group` (`name`) VALUES ('推拉门'), ('平开窗')");
    }
    void cleanupTestCase() { TestDb::tearDown(); }
    // Runs before each test and each data row. Tests that need a weaker account log in again
    // themselves. Colours, warehouses, accounts and roles stay as the previous test left them.
    void init()
    {
        loginAs(UserModel::superUserName());
        run("DELETE FROM `inventory`");
        run("DELETE FROM `stock_in`");
        run("DELETE FROM `stock_out`");
    }
    // Runs after each test and data row, so a dialog answer that is still open is blamed on the
    // test that prepared it and does not reach the next one.
    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    // The privilege map: each command, the ways it is reached and the privilege it needs. Without the
    // privilege the ways are off and the command refuses when it runs all the same; with it they are on.
    void privilegeMap_data()
    {
        QTest::addColumn<QString>("target"); // the object whose slot runs the command
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QStringList>("ways"); // actions and buttons of the window
        QTest::addColumn<QString>("privilege");
        QTest::newRow("import") << "view"
                                << "fromExcel" << QStringList { "aImport" } << "仓库->添加物品";
        QTest::newRow("settings") << "window"
                                  << "inventorySetting" << QStringList { "aSetting" } << "仓库->基础信息";
        QTest::newRow("add") << "view"
                             << "add" << QStringList { "aAdd" } << "仓库->添加物品";
        QTest::newRow("edit") << "view"
                              << "edit" << QStringList { "aEdit" } << "仓库->编辑物品";
        QTest::newRow("delete") << "view"
                                << "del" << QStringList { "aDel" } << "仓库->删除物品";
        QTest::newRow("find") << "view"
                              << "showSearchPanel" << QStringList { "aFind" } << "仓库->查找物品";
        QTest::newRow("stock-out") << "view"
                                   << "addStockOut" << QStringList { "aStockOut", "pbStockOut" } << "仓库->出库";
        QTest::newRow("stock-in") << "view"
                                  << "addStockIn" << QStringList { "aStockIn", "pbStockIn" } << "仓库->入库";
        QTest::newRow("leftovers") << "window"
                                   << "showInventoryLeft" << QStringList { "aInventoryLeft", "pbLeft" }
                                   << "仓库->余料库存";
        QTest::newRow("check") << "view"
                               << "check" << QStringList { "aCheck", "pbCheck" } << "仓库->盘点记录";
        QTest::newRow("check records") << "window"
                                       << "showInventoryCheckPanel" << QStringList { "aCheckLog" } << "仓库->盘点记录";
        QTest::newRow("sales window") << "window"
                                      << "showSaleWindow" << QStringList { "aSale", "pbSale" } << "仓库->型材销售";
        QTest::newRow("stock-in records") << "window"
                                          << "showStockInPanel" << QStringList { "aStockInLog" } << "仓库->入库记录";
        QTest::newRow("stock-out records") << "window"
                                           << "showStockOutPanel" << QStringList { "aStockOutLog" } << "仓库->出库记录";
        // From here on the rows name no ways: these commands belong to the picker and the record
        // lists and not to a button of the window, so only the refusal is tested.
        QTest::newRow("add in the picker") << "picker"
                                           << "add" << QStringList {} << "仓库->添加物品";
        QTest::newRow("delete in the picker") << "picker"
                                              << "del" << QStringList {} << "仓库->删除物品";
        QTest::newRow("change a stock-in") << "stockIn"
                                           << "edit" << QStringList {} << "仓库->入库";
        QTest::newRow("delete a stock-out") << "stockOut"
                                            << "del" << QStringList {} << "仓库->出库";
    }
    // Each data row runs twice, first without the privilege, then with it. Both passes check that
    // the ways are on or off; only the pass without it also runs the command, which must answer
    // with the refusal and change nothing.
    void privilegeMap()
    {
        QFETCH(QString, target);
        QFETCH(QString, slot);
        QFETCH(QStringList, ways);
        QFETCH(QString, privilege);
        // One item and one document of each kind, dated today, give the edit and delete commands a
        // row to work on. The counts at the end compare against these single rows.
        item("框料", "60", "白", 6);
        run("INSERT INTO `stock_in` (`code`, `in_date`) VALUES ('A', ?)", { QDate::currentDate() });
        run("INSERT INTO `stock_out` (`code`, `out_date`) VALUES ('B', ?)", { QDate::currentDate() });
        // The counter outlives the data row, so account names never repeat: the first row uses
        // "without_1" and "with_1", the second "without_2" and "with_2".
        static int accounts = 0;
        const QString tag = QString::number(++accounts);
        for (bool granted : { false, true }) {
            const QString account = (granted ? "with_" : "without_") + tag;
            makeAccount(account, granted ? QStringList { privilege } : QStringList {});
            loginAs(account);
            InventoryWindow window;
            window.show();
            for (const QString& way : ways) {
                auto* widget = window.findChild<QObject*>(way);
                QVERIFY2(widget, qPrintable(way));
                // A way may be an action or a button, which share only QObject as their base, so
                // the state is read as a property by name.
                QCOMPARE(widget->property("enabled").toBool(), granted);
            }
            // With the privilege the command would really run and open its own dialogs, so this
            // pass ends with the check of the ways.
            if (granted)
                continue;
            QObject* receiver = nullptr;
            // The picker and both lists are children of the window yet live on the stack. They are
            // declared after the window and so destroyed before it; the other order would make the
            // window delete them as well.
            ItemSelectPanel picker(&window);
            StockInView stockIn(&window);
            StockOutView stockOut(&window);
            if (target == "view")
                receiver = window.itemView();
            else if (target == "window")
                receiver = &window;
            else if (target == "picker")
                receiver = picker.itemList();
            else if (target == "stockIn")
                receiver = &stockIn;
            else
                receiver = &stockOut;
            // A list command needs a current row, or it could stop for want of a selection and not
            // for the privilege. The window itself is no table and skips this.
            if (auto* table = qobject_cast<QTableView*>(receiver)) {
                // The stock-in and stock-out lists are set to today's date, which matches the
                // documents inserted above.
                if (auto* list = qobject_cast<StockInView*>(table))
                    list->filterByDate(QDate::currentDate());
                if (auto* list = qobject_cast<StockOutView*>(table))
                    list->filterByDate(QDate::currentDate());
                // The rows may arrive after the filter call has returned, so the list is waited
                // for before its first row is made current.
                QVERIFY(TestSupport::waitForList(table->model()));
                table->setCurrentIndex(table->model()->index(0, 1));
                // The picker's list is excused from having a current row; the other lists must
                // have one.
                QVERIFY(target == "picker" || table->currentIndex().isValid());
            }
            DialogAnswer::press("确定");
            // Calling the slot by name goes round the disabled button, which is the point of this
            // check. The call returns false when no such slot exists, so a renamed slot fails here
            // and does not pass unnoticed.
            QVERIFY(QMetaObject::invokeMethod(receiver, slot.toLatin1().constData()));
            // The message has to name the very privilege of the data row, for example “仓库->入库” for
            // the stock-in command.
            QCOMPARE(DialogAnswer::lastText(), QString("您没有“%1”的权限").arg(privilege));
        }
        // Still one row in each table: no refused command has inserted or deleted anything.
        QCOMPARE(count("stock_in"), 1);
        QCOMPARE(count("stock_out"), 1);
        QCOMPARE(count("inventory"), 1);
    }

    // The records buttons had their privileges swapped; the check commands need the check privilege, the
    // statistics none, the sales window is not there yet.
    void privilegeNamesOfRecordsAndChecks()
    {
        // The account may see the stock-out records but not the stock-in records, so a mix-up of
        // the two privileges turns both of the next checks around.
        makeAccount("records", { "仓库->出库记录", "仓库->盘点记录" });
        loginAs("records");
        InventoryWindow window;
        QVERIFY(window.findChild<QAction*>("aStockOutLog")->isEnabled());
        QVERIFY(!window.findChild<QAction*>("aStockInLog")->isEnabled());
        // aCheck and aCheckLog are on through the check privilege this account holds; the other
        // four must be on although the account holds nothing for them.
        for (const char* free : { "aExport", "aClose", "aDouble", "aCheck", "aCheckLog", "aStatistic" })
            QVERIFY(window.findChild<QAction*>(free)->isEnabled());
        QVERIFY(window.findChild<QPushButton*>("pbCheck")->isEnabled());
        QVERIFY(window.findChild<QPushButton*>("pbStatistic")->isEnabled());
    }

    // The settings lists: looked at by anybody, changed only with either privilege.
    void settingsNeedAPrivilege_data()
    {
        QTest::addColumn<QStringList>("granted");
        QTest::addColumn<bool>("changes");
        QTest::newRow("nothing") << QStringList {} << false;
        QTest::newRow("basic data") << QStringList { "仓库->基础信息" } << true;
        QTest::newRow("stock parameters") << QStringList { "系统->库存参数设置" } << true;
    }
    // Adds a colour under each account and compares the row count, which must grow by one only
    // when one of the two privileges is there.
    void settingsNeedAPrivilege()
    {
        QFETCH(QStringList, granted);
        QFETCH(bool, changes);
        // Two data rows grant one privilege each, so the size alone would give them the same
        // account; the tag keeps them apart, as in "settings_1basic data" and "settings_1stock
        // parameters".
        const QString account = QStringLiteral("settings_") + QString::number(granted.size()) + QTest::currentDataTag();
        makeAccount(account, granted);
        loginAs(account);
        const int colours = count("color");
        InventorySetting setting;
        // An answer is prepared only when a refusal is expected. In the other cases no dialog may
        // come up, and an unused answer would be left for cleanup() to find.
        if (!changes)
            DialogAnswer::press("确定");
        setting.addColor();
        if (!changes)
            QVERIFY(DialogAnswer::lastText().contains("仓库->基础信息"));
        // The new row is counted in the database although the dialog was never confirmed: adding a
        // colour writes an empty row at once.
        QCOMPARE(count("color"), colours + (changes ? 1 : 0));
        // That empty row has no name and would otherwise stay in the colour list for the tests
        // that follow.
        run("DELETE FROM `color` WHERE `color` IS NULL");
    }

    // A submit the database refuses is reported and the dialog stays open; adding a row keeps what
    // was typed into that list.
    void settingsKeepTypedCells()
    {
        InventorySetting setting;
        auto* units = setting.findChild<QTableView*>("unitView");
        auto* colours = setting.findChild<QTableView*>("colorView");
        // The cell is typed over but not saved when the row is added below. If adding a row simply
        // read the list again, this text would be gone.
        colours->model()->setData(colours->model()->index(0, 1), QStringLiteral("银白"));
        setting.addColor();
        QCOMPARE(colours->model()->index(0, 1).data().toString(), QString("银白"));
        setting.addUnit();
        const int last = units->model()->rowCount() - 1;
        // Thirty characters are more than the database accepts as a unit, which makes the save
        // fail on purpose.
        units->model()->setData(units->model()->index(last, 1), QString(30, QChar(u'米')));
        // The dialog must be on screen first, or the later checks that it stays open and then
        // closes would mean nothing.
        setting.show();
        DialogAnswer::press("确定");
        setting.findChild<QPushButton*>("pbOk")->click();
        QVERIFY(DialogAnswer::lastText().contains("保存失败"));
        QVERIFY(setting.isVisible());
        // The same cell is corrected and saved again, which shows that the dialog can still be
        // used after a failed save.
        units->model()->setData(units->model()->index(last, 1), QStringLiteral("米"));
        setting.findChild<QPushButton*>("pbOk")->click();
        QVERIFY(!setting.isVisible());
        QCOMPARE(setting.result(), int(QDialog::Accepted));
        QCOMPARE(value("SELECT COUNT(*) FROM `color` WHERE `color` = '银白'").toInt(), 1);
        // Takes out both the empty row from addColor() and the renamed colour, since init() does
        // not reset this table.
        run("DELETE FROM `color` WHERE `color` IS NULL OR `color` = '银白'");
        // MySQL refuses an UPDATE whose subquery reads the updated table directly; the inner
        // SELECT wrapped as table c gets round that.
        run("UPDATE `color` SET `color` = '白' WHERE `id` = (SELECT MIN(`id`) FROM (SELECT `id` FROM `color`) c)");
    }

    // The profile warehouse is told by its stored name, whatever has been typed over the name cell.
    void profileWarehouseKeptByStoredName_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("removed");
        // The stored name is 型材 and the cell reads 铝材: deletion must still be refused. The next
        // row is the reverse, where a cell that merely reads 型材 must not protect another
        // warehouse.
        QTest::newRow("profiles typed over") << "型材"
                                             << "铝材" << false;
        QTest::newRow("another typed as profiles") << "临时"
                                                   << "型材" << true;
        // A null text stands for "nothing typed", and the test then leaves the cell alone.
        QTest::newRow("profiles untouched") << "型材" << QString() << false;
    }
    // Types over the name cell, asks for the deletion without saving and checks the table by the
    // stored name: one row left when refused, none when deleted.
    void profileWarehouseKeptByStoredName()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, removed);
        // The extra warehouse goes in before the dialog is built, so that its list contains it,
        // and is deleted again at the end.
        run("INSERT INTO `warehouse` (`name`) VALUES ('临时')");
        InventorySetting setting;
        auto* view = setting.findChild<QTableView*>("warehouseView");
        QAbstractItemModel* model = view->model();
        int row = 0;
        // The row is looked up before anything is typed, while the cell still shows the stored
        // name. A name that is not found leaves row equal to the row count, which the next check
        // catches.
        while (row < model->rowCount() && model->index(row, 1).data().toString() != stored)
            ++row;
        QVERIFY(row < model->rowCount());
        if (!typed.isNull())
            model->setData(model->index(row, 1), typed);
        // delWarehouse() takes no argument and works on the current row, so the row has to be
        // chosen first.
        view->setCurrentIndex(model->index(row, 1));
        if (!removed)
            DialogAnswer::press("确定");
        setting.delWarehouse();
        if (!removed)
            QCOMPARE(DialogAnswer::lastText(), QString("型材仓库关联自动出库，不能删除"));
        QCOMPARE(value("SELECT COUNT(*) FROM `warehouse` WHERE `name` = ?", { stored }).toInt(), removed ? 0 : 1);
        run("DELETE FROM `warehouse` WHERE `name` = '临时'");
    }

    // An unchanged save writes every value back as loaded, however many digits it has; a change writes
    // only its field, and never the stock quantity.
    void itemRoundTrip()
    {
        // The values have more digits than a default number format keeps: with six significant
        // digits 1234567.891 would become 1.23457e+06. Any loss on the way through the form
        // therefore shows in the comparison.
        const int id = run("INSERT INTO `inventory` (`name`, `spec`, `color`, `warehouse`, `unit`, `length`, `trash`, "
                           "`weight_rate`, `use_rate`, `quantity`, `waring_quantity`, `price_in`, `price_out`) VALUES "
                           "('框料', '60', '白', '型材', '支', 6.0005, 0.1234567, 12.3456789, 0.987654321, "
                           "9876543.21, 1234567.5, 1234567.891, 7654321.123)")
                           .lastInsertId()
                           .toInt();
        const QString columns = "`length`, `trash`, `weight_rate`, `use_rate`, `quantity`, `waring_quantity`, "
                                "`price_in`, `price_out`";
        // Both sides of the comparison are read from the database by the same query, so the format
        // of the numbers cannot cause a difference.
        const QStringList before = RowTest::rows("SELECT " + columns + " FROM `inventory`");
        {
            InventoryForm form;
            form.setEdit(id);
            QCOMPARE(form.lePriceIn->text(), QString("1234567.891"));
            QCOMPARE(form.lePriceOut->text(), QString("7654321.123"));
            form.pbSave->click();
            QCOMPARE(form.result(), int(QDialog::Accepted));
        }
        QCOMPARE(RowTest::rows("SELECT " + columns + " FROM `inventory`"), before);
        // Another workstation books stock meanwhile: the editor's save keeps it.
        InventoryForm form;
        // The form loads the item while the stock is 9876543.21, and the booking on the next line
        // makes it 9876544.21. If the save wrote the loaded quantity back, that one piece would be
        // lost.
        form.setEdit(id);
        run("UPDATE `inventory` SET `quantity` = `quantity` + 1 WHERE `id` = ?", { id });
        form.leName->setText(QStringLiteral("扇料"));
        form.pbSave->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(value("SELECT `name` FROM `inventory`").toString(), QString("扇料"));
        QCOMPARE(quantity(id), 9876544.21);
        QCOMPARE(value("SELECT `price_in` FROM `inventory`").toDouble(), 1234567.891);
    }

    // Saves a new item with only a warehouse, a unit and prices filled in, and checks what the
    // table gets for the rest.
    void newItemDefaults()
    {
        InventoryForm form;
        form.setWarehouse(QStringLiteral("五金"));
        form.cbUnit->setEditText(QStringLiteral("个"));
        // Entering the buying price fills the selling price with the same number. The selling
        // price typed afterwards is kept, so 12.5 and 13 are what gets saved.
        form.lePriceIn->setText(QStringLiteral("12.5"));
        QCOMPARE(form.lePriceOut->text(), QString("12.5"));
        form.lePriceOut->setText(QStringLiteral("13"));
        form.pbSave->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        // The fields stand in the order of the query, parted by "|". Colour and product are empty,
        // the use rate is 1, the quantity 0, and the empty end is the name, which may be blank.
        QCOMPARE(RowTest::rows("SELECT `warehouse`, `unit`, `color`, `product`, `use_rate`, `quantity`, `price_in`, "
                               "`price_out`, `name` FROM `inventory`"),
            // No colour or product that nobody chose.
            QStringList { "五金|个|||1|0|12.5|13|" });
    }

    // Goes through the reasons for which the editor does not save: no warehouse, no unit, a field
    // that is not a number, an item that is gone. The table must stay empty throughout.
    void itemEditorRefusals()
    {
        InventoryForm form;
        // A lacking warehouse or unit is only marked with the background colour; no dialog comes
        // up, so no answer is prepared for these two saves.
        form.pbSave->click();
        QVERIFY(form.cbWarehouse->styleSheet().contains("255, 176, 178"));
        form.cbWarehouse->setEditText(QStringLiteral("五金"));
        form.cbUnit->setEditText(QString());
        form.pbSave->click();
        QVERIFY(form.cbUnit->styleSheet().contains("255, 176, 178"));
        QCOMPARE(count("inventory"), 0);
        // Every number field holding no number stops the save, marked and named.
        form.cbUnit->setEditText(QStringLiteral("个"));
        for (QLineEdit* field : { form.leLength, form.leWeightRate, form.leUserRate, form.leWarning, form.lePriceIn,
                 form.lePriceOut, form.leTrash }) {
            // The old text is put back at the end of each round, so only the field under test is
            // wrong and the message cannot come from an earlier one.
            const QString shown = field->text();
            // Two decimal points make the text no number. The refusal must quote it, mark this
            // field and leave the table empty.
            field->setText(QStringLiteral("1.2.3"));
            DialogAnswer::press("确定");
            form.pbSave->click();
            QVERIFY2(DialogAnswer::lastText().contains(QStringLiteral("不是数字:1.2.3")),
                qPrintable(DialogAnswer::lastText()));
            QVERIFY2(field->styleSheet().contains("255, 176, 178"), qPrintable(field->objectName()));
            QCOMPARE(count("inventory"), 0);
            field->setText(shown);
        }
        // The table is empty, so no item has this id. The save must report that and must not
        // insert a new item in its place.
        form.setEdit(987654);
        // Warehouse and unit are filled in so that the save gets past those two checks and reaches
        // the one for the lost item.
        form.cbWarehouse->setEditText(QStringLiteral("五金"));
        form.cbUnit->setEditText(QStringLiteral("个"));
        DialogAnswer::press("确定");
        form.pbSave->click();
        QVERIFY(DialogAnswer::lastText().contains("不存在"));
        QCOMPARE(count("inventory"), 0);
        // The form still points to the lost item, yet the message is about the number: the fields
        // are checked before the item is looked for.
        form.lePriceIn->setText(QStringLiteral("1.2.3"));
        DialogAnswer::press("确定");
        form.pbSave->click();
        QVERIFY(DialogAnswer::lastText().contains(QStringLiteral("不是数字:1.2.3")));
        QVERIFY(form.lePriceIn->styleSheet().contains("255, 176, 178"));
        // Escape does not close the editor.
        form.show();
        // A plain QDialog closes on Escape, which would throw away what was typed.
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(form.isVisible());
        // The list's edit without a current item says so.
        InventoryView view;
        // The table is empty and the superuser is logged in, so neither a row nor a lacking
        // privilege can hide the expected message.
        DialogAnswer::press("确定");
        view.edit();
        QCOMPARE(DialogAnswer::lastText(), QString("请选择要编辑的物品"));
    }

    // A picture comes only from an image file, re-encoded within the size limit.
    void pictures()
    {
        QTemporaryDir dir;
        // The name ends in ".png" but the content is plain text, so a check of the file name alone
        // would let it through.
        const QString notImage = dir.filePath("note.png");
        QFile text(notImage);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not an image");
        text.close();
        // At four bytes a pixel this picture takes 36,000,000 bytes in memory, so it has to be
        // reduced or compressed before it is kept.
        QImage big(3000, 3000, QImage::Format_RGB32);
        for (int y = 0; y < big.height(); ++y)
            for (int x = 0; x < big.width(); ++x)
                big.setPixel(x, y, qRgb((x * 7 + y * 13) % 256, (x * y) % 256, (x ^ y) % 256));
        const QString picture = dir.filePath("big.bmp");
        QVERIFY(big.save(picture));
        InventoryForm form;
        QVERIFY(!form.takePicture(notImage));
        QVERIFY(form.item()->picture.isEmpty());
        // What is kept must be within the limit and must also still decode as an image, so cutting
        // the data short would not pass.
        QVERIFY(form.takePicture(picture));
        QVERIFY(form.item()->picture.size() <= InventoryForm::PictureLimit);
        QVERIFY(!QImage::fromData(form.item()->picture).isNull());
        // A refused file leaves the picture taken before in place.
        QVERIFY(!form.takePicture(notImage));
        QVERIFY(!form.item()->picture.isEmpty());
    }

    // The import offers the ".xml" a spreadsheet program saves this format as, and a blank row of the
    // sheet becomes no item.
    void importOffersXmlAndSkipsBlankRows()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("物品.xml");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The sheet has a heading row, one row with the name 铝材 and one row whose only cell is an
        // empty one in column 22. Just the middle row may become an item.
        file.write("<?xml version=\"1.0\"?><Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                   "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet><Table>"
                   "<Row><Cell><Data ss:Type=\"String\">名称</Data></Cell></Row>"
                   "<Row><Cell><Data ss:Type=\"String\">铝材</Data></Cell></Row>"
                   "<Row><Cell ss:Index=\"22\"/></Row></Table></Worksheet></Workbook>");
        file.close();
        InventoryWindow window;
        // Two dialogs follow each other in one call, first the file choice and then the message,
        // so both answers are lined up in that order before the import starts.
        DialogScript dialogs;
        dialogs.then<QFileDialog>([&](QFileDialog* d) {
            QVERIFY2(d->nameFilters().join(';').contains("*.xml"), qPrintable(d->nameFilters().join(';')));
            d->selectFile(path);
            // accept() is protected in QFileDialog but public in QDialog. It is virtual, so the
            // file dialog's own version still runs.
            static_cast<QDialog*>(d)->accept();
        });
        dialogs.press("确定");
        QVERIFY(QMetaObject::invokeMethod(window.itemView(), "fromExcel"));
        QVERIFY(dialogs.finish());
        QCOMPARE(dialogs.lastText(), QString("导入数据成功"));
        QCOMPARE(count("inventory"), 1);
        QCOMPARE(value("SELECT `name` FROM `inventory`").toString(), QString("铝材"));
    }

    // Typed filter texts are literals: quotes, backslashes, wildcards and Chinese match themselves.
    void hostileFilters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("quote") << "'" << QStringList { "O'Neil", "x\\'y" };
        QTest::newRow("backslash") << "\\" << QStringList { "a\\b", "x\\'y" };
        // Read as a wildcard, "%" would find all six items and "_" likewise; taken literally, each
        // finds the one name that contains it.
        QTest::newRow("percent") << "%" << QStringList { "100%铝" };
        QTest::newRow("underscore") << "_" << QStringList { "a_b" };
        QTest::newRow("chinese") << "铝" << QStringList { "100%铝" };
        QTest::newRow("injection") << "' OR 1=1 -- " << QStringList {};
        QTest::newRow("quote and backslash") << "\\'" << QStringList { "x\\'y" };
    }
    // Puts the same text through three filters: the picker's keyword, which matches part of a
    // name, and the warehouse choice and order material, which match only the whole value.
    void hostileFilters()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        // Each item gets a warehouse of the same name, so the same odd texts can also serve as
        // warehouse choices further down.
        for (const char* name : { "O'Neil", "a\\b", "100%铝", "a_b", "plain", "x\\'y" })
            item(QString::fromUtf8(name), "1", "白", 6, QString::fromUtf8(name));
        ItemSelectPanel picker;
        picker.findChild<QLineEdit*>("leKeywords")->setText(text);
        picker.showAllWarehouse();
        QCOMPARE(names(picker.itemList()->model()), found);
        // The warehouse choice and the materials of an order take the whole text as one value.
        InventoryView view;
        // No text in the data equals a whole warehouse name, so nothing is listed, even where the
        // keyword search found items that contain it.
        view.filterByWarehouse(text);
        QCOMPARE(names(view.model()), QStringList {});
        for (const QString& name : found) {
            view.filterByWarehouse(name);
            QCOMPARE(names(view.model()), QStringList { name });
        }
        InventoryDlg dlg;
        // The arguments are colour, spec and name. Colour and spec fit every item made above, so
        // the name alone decides whether the material is found.
        dlg.addMaterial("白", "1", text);
        dlg.filter();
        QCOMPARE(dlg.missingMaterials().size(), 1);
        QCOMPARE(names(dlg.view->model()), QStringList {});
        if (!found.isEmpty()) {
            // Without this the material from the first round would stay in the list and still
            // count as missing.
            dlg.clearItems();
            dlg.addMaterial("白", "1", found.first());
            dlg.filter();
            QCOMPARE(dlg.missingMaterials().size(), 0);
            QCOMPARE(names(dlg.view->model()), QStringList { found.first() });
        }
    }

    // Every command shows its picture, in every window of the warehouse; the pictures are read once for the
    // program, not again by each window opened.
    void commandPictures()
    {
        InventoryWindow first;
        InventoryWindow second;
        const QStringList plain { "aImport", "aExport" };
        int pictures = 0;
        // Only the window's own actions count; those that belong to widgets inside it would change
        // the total.
        for (QAction* action : first.findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (action->objectName().isEmpty() || action->isSeparator())
                continue;
            QAction* again = second.findChild<QAction*>(action->objectName(), Qt::FindDirectChildrenOnly);
            QVERIFY2(again, qPrintable(action->objectName()));
            // The icon must be lacking for the two actions named in plain and for no other, so a
            // picture that fails to load is caught.
            QCOMPARE(action->icon().isNull(), plain.contains(action->objectName()));
            if (!action->icon().isNull()) {
                ++pictures;
                QVERIFY2(!action->icon().pixmap(16, 16).isNull(), qPrintable(action->objectName()));
                QCOMPARE(again->icon().cacheKey(), action->icon().cacheKey());
            }
        }
        // The total catches an action that has vanished or lost its name, which the loop would
        // pass over.
        QCOMPARE(pictures, 16);
        for (const char* name : { "pbStockIn", "pbStockOut", "pbCheck", "pbStatistic", "tbNote", "pbCheckDouble" }) {
            auto* button = first.findChild<QAbstractButton*>(name);
            QVERIFY2(button && !button->icon().pixmap(16, 16).isNull(), name);
            QCOMPARE(second.findChild<QAbstractButton*>(name)->icon().cacheKey(), button->icon().cacheKey());
        }
        // The stock-in action and the stock-in button show two pictures of their own.
        QVERIFY(first.findChild<QAction*>("aStockIn")->icon().cacheKey()
            != first.findChild<QPushButton*>("pbStockIn")->icon().cacheKey());
    }

    // Duplicates and the hint use one key; a "|" in a text neither makes nor moves a duplicate.
    void duplicates()
    {
        // Joined with "|", the first two items would both read A|B|C; joined without a separator,
        // the last two would both read ABC. Compared field by field, all four differ.
        item("A|B", "C", "白", 6);
        item("A", "B|C", "白", 6);
        item("AB", "C", "白", 6);
        item("A", "BC", "白", 6);
        InventoryWindow window;
        window.show();
        InventoryView* view = window.itemView();
        QVERIFY(!view->hasDuplicates());
        QList<QStringList> keys;
        QList<int> rows;
        view->duplicates(keys, rows);
        QVERIFY(keys.isEmpty());
        QVERIFY(!window.findChild<QToolButton*>("tbNote")->isVisible());
        auto* hint = window.findChild<QLabel*>("lMovie");
        QVERIFY(!hint->isVisible());
        QVERIFY(!hint->movie() || hint->movie()->state() != QMovie::Running);

        // The first of these equals the first item once its spaces are trimmed. The second has
        // another length, 6.5, and must not count.
        item(" A|B ", "C", "白", 6);
        item("A|B", "C", "白", 6.5);
        // The rows went in behind the window's back; showing it again makes it read the list and
        // test for duplicates anew.
        window.hide();
        window.show();
        QVERIFY(view->hasDuplicates());
        QVERIFY(window.findChild<QToolButton*>("tbNote")->isVisible());
        // The moving hint is made when first needed, and moves while it is shown.
        QVERIFY(hint->isVisible());
        QVERIFY(hint->movie() && hint->movie()->isValid());
        QCOMPARE(hint->movie()->state(), QMovie::Running);
        window.hide();
        QVERIFY(hint->movie()->state() != QMovie::Running);
        window.show();
        QCOMPARE(hint->movie()->state(), QMovie::Running);
        view->duplicates(keys, rows);
        // One key is reported for the pair, with trimmed texts and the length written as "6".
        QCOMPARE(keys, (QList<QStringList> { { "A|B", "C", "白", "6" } }));
        QCOMPARE(rows.size(), 1);
        // The second of the two rows of that item, in the list's order.
        QList<int> same;
        // Finds the rows of the item independently of duplicates(): column 1 is the name and
        // column 4 the length, so the bar of 6.5 is left out.
        for (int r = 0; r < view->model()->rowCount(); ++r)
            if (view->model()->index(r, 1).data().toString().trimmed() == "A|B"
                && view->model()->index(r, 4).data().toDouble() == 6)
                same << r;
        QCOMPARE(same.size(), 2);
        const int row = rows.first();
        QCOMPARE(row, same.last());

        window.findChild<QToolButton*>("tbNote")->click();
        NoteJumpPanel* panel = window.duplicatePanel();
        QVERIFY(panel && panel->isVisible());
        QTreeWidget* list = panel->list();
        QCOMPARE(list->topLevelItemCount(), 1);
        // The panel shows row numbers counted from 1, while the jump signal and the list count
        // from 0.
        QCOMPARE(list->topLevelItem(0)->text(4), QString::number(row + 1));
        QSignalSpy jumps(panel, &NoteJumpPanel::jump);
        list->setCurrentItem(list->topLevelItem(0));
        panel->findChild<QPushButton*>("pbJump")->click();
        QCOMPARE(jumps.size(), 1);
        QCOMPARE(jumps.first().first().toInt(), row);
        QCOMPARE(view->currentIndex().row(), row);
    }

    // The hint shows when two listed items are one item (texts alike once trimmed, case counted, and the
    // same bar length), and only then; the items found twice agree with it.
    void duplicateHint_data()
    {
        QTest::addColumn<QList<QStringList>>("items");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<bool>("hint");
        // A braced list cannot stand directly after the << operator, so this small function turns
        // it into the column's type.
        const auto rows = [](std::initializer_list<QStringList> list) { return QList<QStringList>(list); };
        QTest::newRow("all different") << rows({ { "框", "60", "白", "6" }, { "扇", "60", "白", "6" },
            { "框", "70", "白", "6" }, { "框", "60", "黑", "6" } })
                                       << QString() << false;
        QTest::newRow("spaces around") << rows({ { "框", "60", "白", "6" }, { " 框 ", "60 ", " 白", "6" } })
                                       << QString() << true;
        QTest::newRow("case counted") << rows({ { "ab", "60", "白", "6" }, { "AB", "60", "白", "6" } }) << QString()
                                      << false;
        QTest::newRow("another bar length")
            << rows({ { "框", "60", "白", "6" }, { "框", "60", "白", "6.5" } }) << QString() << false;
        // Empty fields are stored as NULL, and in SQL one NULL does not equal another. Two items
        // without any texts or length must count as the same all the same.
        QTest::newRow("no texts, no length, twice")
            << rows({ { "", "", "", "" }, { "", "", "", "" }, { "框", "60", "白", "6" } }) << QString() << true;
        // Once the list is limited to 型材 a single row is left, so the pair in 五金 must not raise
        // the hint.
        QTest::newRow("twice in other warehouses only")
            << rows({ { "框", "60", "白", "6", "五金" }, { "框", "60", "白", "6", "五金" }, { "框", "60", "白", "6" } })
            << "型材" << false;
        // The warehouse is no part of what makes two items the same: one row in each of two
        // warehouses is a duplicate when both are listed.
        QTest::newRow("twice across warehouses, all listed")
            << rows({ { "框", "60", "白", "6", "五金" }, { "框", "60", "白", "6" } }) << QString() << true;
    }
    void duplicateHint()
    {
        QFETCH(QList<QStringList>, items);
        QFETCH(QString, warehouse);
        QFETCH(bool, hint);
        for (const QStringList& i : items) {
            // Turns an empty text into a null value, so that the row stores NULL and not an empty
            // string.
            const auto text = [](const QString& t) { return t.isEmpty() ? QVariant() : QVariant(t); };
            run("INSERT INTO `inventory` (`name`, `spec`, `color`, `length`, `warehouse`, `unit`, `quantity`) VALUES "
                "(?, ?, ?, ?, ?, '支', 10)",
                { text(i.at(0)), text(i.at(1)), text(i.at(2)),
                    i.at(3).isEmpty() ? QVariant() : QVariant(i.at(3).toDouble()),
                    i.size() > 4 ? i.at(4) : QStringLiteral("型材") });
        }
        InventoryWindow window;
        window.show();
        InventoryView* view = window.itemView();
        if (!warehouse.isEmpty())
            view->filterByWarehouse(warehouse);
        QCOMPARE(view->hasDuplicates(), hint);
        QList<QStringList> keys;
        QList<int> rows;
        // The yes-or-no test and the list of duplicates are two separate calls, so both are held
        // against the same expected value.
        view->duplicates(keys, rows);
        QCOMPARE(!keys.isEmpty(), hint);
    }

    // The item list reads its rows once as it is built.
    void listReadOnceWhenBuilt()
    {
        item("框", "60", "白", 6);
        item("扇", "60", "白", 6);
        const qlonglong before = TestSupport::statementsSent();
        InventoryView view;
        // The table's columns (asked twice by the toolkit) and its key, then the rows.
        QCOMPARE(TestSupport::statementsSent() - before, 4);
        QCOMPARE(names(view.model()), (QStringList { "扇", "框" }));
    }

    // The program keeps the window it built and shows it again at each later opening: the warehouse names,
    // the list and the duplicate test are read anew, each once, and the list shows what changed meanwhile.
    void shownAgainReadsOnce()
    {
        item("框", "60", "白", 6);
        InventoryWindow window;
        window.show();
        // Waits until the first showing is complete, so that its reads do not end up in the log of
        // the second.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.hide();
        item("扇", "60", "白", 6);
        // The log starts after the insert and stops before names() reads the list, so it holds
        // only what showing the window sends.
        StatementLog log;
        window.show();
        log.stop();
        QStringList reads;
        // Keeps the table name after FROM up to the next space: "SELECT ... FROM `inventory` WHERE
        // ..." gives "`inventory`". The query with COUNT(DISTINCT is labelled as the duplicate
        // test, and statements other than SELECT are left out.
        for (const QString& sql : log.statements())
            if (sql.startsWith(QLatin1String("SELECT")))
                reads << sql.section(QLatin1String(" FROM "), 1).section(QLatin1Char(' '), 0, 0)
                        + (sql.contains(QLatin1String("COUNT(DISTINCT")) ? QStringLiteral(" duplicates") : QString());
        // The order is compared too: warehouse names first, then the list, then the duplicate
        // test.
        QCOMPARE(reads, (QStringList { "`warehouse`", "`inventory`", "`inventory` duplicates" }));
        QCOMPARE(names(window.itemView()->model()), (QStringList { "扇", "框" }));
    }

    // A stock list whose filter changes reads its rows once: the model reads the rows it holds again itself
    // as its filter is set. The leftovers read theirs on the list's own thread: nothing on the window's
    // connection.
    void filterReadsOnce_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("reads");
        QTest::newRow("items by warehouse") << "inventory" << 1;
        QTest::newRow("checks by date") << "inventory_check" << 1;
        QTest::newRow("leftovers by keyword") << "inventory_left" << 0;
    }
    void filterReadsOnce()
    {
        QFETCH(QString, list);
        QFETCH(int, reads);
        item("框", "60", "白", 6);
        // Building the list and changing its filter are kept apart, so the log below covers the
        // change alone.
        std::function<void()> filter;
        // Owns the list for the length of the test. The filter function holds only a plain pointer
        // to it, so it must not be called after the list is gone.
        std::unique_ptr<QWidget> view;
        if (list == QLatin1String("inventory")) {
            auto* items = new InventoryView;
            view.reset(items);
            filter = [items] { items->filterByWarehouse(QStringLiteral("型材")); };
        } else if (list == QLatin1String("inventory_check")) {
            auto* checks = new InventoryCheckView;
            view.reset(checks);
            filter = [checks] { checks->filterByDate(QDate(2026, 3, 1)); };
        } else {
            auto* leftovers = new InventoryLeftView;
            view.reset(leftovers);
            leftovers->search(QDate(), QDate(), QString());
            // The first search has to finish before the log starts, so that the second one is
            // measured by itself.
            QVERIFY(TestSupport::waitForList(leftovers->model()));
            filter = [leftovers] { leftovers->search(QDate(), QDate(), QStringLiteral("框")); };
        }
        StatementLog log;
        filter();
        log.stop();
        // The closing backtick keeps similar names apart: a search for FROM `inventory` does not
        // match FROM `inventory_check`.
        const QStringList sent = log.statements().filter(QStringLiteral("FROM `%1`").arg(list));
        QVERIFY2(sent.size() == reads, qPrintable(sent.join(QLatin1Char('\n'))));
    }

    // The stock-out button opens one document, also once the stock-out records exist.
    void oneEditorPerStockOutClick()
    {
        InventoryWindow window;
        window.show();
        window.findChild<QAction*>("aStockOutLog")->trigger();
        QVERIFY(window.stockOutRecords()->isVisible());
        window.findChild<QPushButton*>("pbStockOut")->click();
        // Once the records panel is open the window holds two stock-out forms. The click may show
        // only one, the editor of the item list.
        QCOMPARE(window.findChildren<StockOutForm*>().size(), 2);
        int shown = 0;
        for (StockOutForm* form : window.findChildren<StockOutForm*>())
            shown += form->isVisible() ? 1 : 0;
        QCOMPARE(shown, 1);
        QVERIFY(window.itemView()->stockOutEditor()->isVisible());
    }

    // Closing the check log, or the check form's history panels, only hides them: the window shows the
    // same panel again, with what it was showing.
    void closedPanelsComeBack()
    {
        InventoryWindow window;
        window.show();
        QAction* log = window.findChild<QAction*>("aCheckLog");
        log->trigger();
        InventoryCheckPanel* panel = window.checkHistory();
        QVERIFY(panel && panel->isVisible());
        // A guarded pointer turns null when its object is deleted, so it tells a hidden panel from
        // one that was destroyed on closing.
        QPointer<InventoryCheckPanel> alive(panel);
        QVERIFY(panel->close());
        QVERIFY(alive && !panel->isVisible());
        log->trigger();
        // The same address shows that the old panel was brought back and no second one was made.
        QCOMPARE(window.checkHistory(), panel);
        QVERIFY(panel->isVisible());

        InventoryCheckForm form;
        form.show();
        QMetaObject::invokeMethod(&form, "showStockHistory");
        QMetaObject::invokeMethod(&form, "showUseRateHistory");
        const QList<QDockWidget*> docks = form.findChildren<QDockWidget*>();
        QCOMPARE(docks.size(), 2);
        for (QDockWidget* dock : docks) {
            QPointer<QDockWidget> kept(dock);
            QVERIFY(dock->isVisible());
            QVERIFY(dock->close());
            QVERIFY(kept && !dock->isVisible());
        }
        QMetaObject::invokeMethod(&form, "showStockHistory");
        QMetaObject::invokeMethod(&form, "showUseRateHistory");
        // Calling both commands again must add no docks: the form has the same two as before, now
        // visible again.
        QCOMPARE(form.findChildren<QDockWidget*>(), docks);
        for (QDockWidget* dock : docks)
            QVERIFY(dock->isVisible());
    }

    // A day step in the stock-in and stock-out records reads that day's documents on the list's own thread, and
    // nothing on the window's connection: the item list beside them has not changed.
    void recordDocksStepOneStatementADay()
    {
        addItem(Item());
        InventoryWindow window;
        window.show();
        window.findChild<QAction*>("aStockInLog")->trigger();
        window.findChild<QAction*>("aStockOutLog")->trigger();
        const QList<QDockWidget*> docks { window.stockInRecords(), window.stockOutRecords() };
        for (QDockWidget* dock : docks) {
            QVERIFY(dock->isVisible());
            for (const char* button : { "tbPrev", "tbNext" }) {
                // The count is taken right before and after each click, so a statement is blamed
                // on the one button of the one panel that sent it.
                const qlonglong before = TestSupport::statementsSent();
                dock->findChild<QToolButton*>(button)->click();
                const qlonglong sent = TestSupport::statementsSent() - before;
                QVERIFY2(sent == 0,
                    qPrintable(
                        QStringLiteral("%1 %2: %3 statements")
                            .arg(QString::fromLatin1(dock->metaObject()->className()), QString::fromLatin1(button))
                            .arg(sent)));
            }
        }
    }

    // The order material dialog's "录入..." opens the new-item form with the missing material.
    void enterMissingMaterial()
    {
        InventoryDlg dlg;
        dlg.addMaterial("黑", "70", "扇料");
        dlg.filter();
        auto* missing = dlg.findChild<QTreeWidget*>("viewExt");
        QCOMPARE(missing->topLevelItemCount(), 1);
        missing->topLevelItem(0)->setSelected(true);
        // The handler is set before the click, because the form blocks until it is closed. Saving
        // inside the handler is what closes it and lets the click return.
        DialogAnswer::handleNext<InventoryForm>([](InventoryForm* form) {
            QCOMPARE(form->leName->text(), QString("扇料"));
            QCOMPARE(form->cbColor->currentText(), QString("黑"));
            QCOMPARE(form->leSpec->text(), QString("70"));
            form->cbWarehouse->setEditText(QStringLiteral("型材"));
            form->cbUnit->setEditText(QStringLiteral("支"));
            form->pbSave->click();
        });
        dlg.findChild<QToolButton*>("tbLogItem")->click();
        QVERIFY(DialogAnswer::settled());
        dlg.warehouseWindow()->hide();
        // The test does not call filter() again: the dialog has to look for its materials anew by
        // itself once the item is saved.
        QCOMPARE(dlg.missingMaterials().size(), 0);
        QCOMPARE(count("inventory"), 1);
    }

    // The two spare stock-in docks: empty frames whose contents live and die with the dock, and whose
    // title survives a language change.
    void spareStockInDocks()
    {
        // The docks have no parent, so nothing else would free them; each is deleted at the end of
        // its round.
        const QList<QDockWidget*> docks { new StockInMore, new StockInSearchPanel };
        for (QDockWidget* dock : docks) {
            QCOMPARE(dock->objectName(), QString::fromLatin1(dock->metaObject()->className()));
            QCOMPARE(dock->size(), QSize(400, 300));
            QVERIFY(dock->widget());
            QCOMPARE(dock->widget()->objectName(), QString("dockWidgetContents"));
            QVERIFY(dock->widget()->children().isEmpty());
            // The title is set to something else first, to show that a font change leaves it alone
            // while a language change writes the dock's own title again.
            dock->setWindowTitle("x");
            QEvent other(QEvent::FontChange);
            QCoreApplication::sendEvent(dock, &other);
            QCOMPARE(dock->windowTitle(), QString("x"));
            QEvent language(QEvent::LanguageChange);
            QCoreApplication::sendEvent(dock, &language);
            QCOMPARE(dock->windowTitle(), QString("DockWidget"));
            // The contents are watched through a guarded pointer, which is null after the delete
            // only if the dock owned them.
            QPointer<QWidget> contents = dock->widget();
            delete dock;
            QVERIFY(contents.isNull());
        }
    }
};

// Widgets need a QApplication, so it is created before the test object. The arguments go on to
// QtTest, so one test or data row can be run alone, as with "duplicateHint:case counted". The
// result is 0 when all tests pass.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestWarehouse test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_warehouse.moc"
