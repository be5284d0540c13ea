/*
 * Runs the item picker on a database that is filled once with six items, each chosen to tell
 * certain filters apart. Every test then builds its own panel, sets the panel's widgets, which it
 * finds by object name, and compares the names listed in the view with the expected ones. The rows
 * are not changed after the set-up, so the tests do not disturb each other. The pick test also
 * uses the ids noted while the items were inserted.
 */
#include "inventoryview.h"
#include "itemselectpanel.h"
#include "testsupport.h"
#include "usermodel.h"
#include "warehousemodel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

// The stock item picker against the real table: what each filter lists, and a pick.
class TestItemSelectPanel : public QObject {
    Q_OBJECT

    QHash<QString, int> ids;

    // Gives the listed names as one comma-separated string. The name column is found by its header
    // text, so the columns may move, and the names are sorted, so the order of the rows does not
    // matter.
    static QString listed(ItemSelectPanel& panel)
    {
        auto* view = panel.findChild<QTableView*>(QStringLiteral("view"));
        QAbstractItemModel* model = view->model();
        QStringList names;
        int nameColumn = -1;
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == QStringLiteral("名称"))
                nameColumn = c;
        for (int r = 0; r < model->rowCount(); ++r)
            names << model->index(r, nameColumn).data().toString();
        // Sorting goes by character code: 100%铝, 把手, 灰铝, 白铝, 窗纱, 螺丝. Expected lists have to be
        // written in that order, because they are compared as they stand.
        names.sort();
        return names.join(QLatin1Char(','));
    }
    // findChild gives null when type or object name does not match, and the callers use the result
    // at once. A widget renamed in the panel has to be renamed in these tests too.
    template <typename T> static T* child(ItemSelectPanel& panel, const char* name)
    {
        return panel.findChild<T*>(QString::fromLatin1(name));
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        // Clears the table so that the two warehouses inserted next are the only ones, which the
        // test of the opening warehouse relies on.
        QVERIFY(QSqlQuery().exec(QStringLiteral("DELETE FROM `warehouse`")));
        QVERIFY(QSqlQuery().exec(QStringLiteral("INSERT INTO `warehouse` (`name`) VALUES ('型材'), ('五金')")));
        // The blank before 灰 is deliberate: it is part of the stored colour, and the item 灰铝
        // carries it too.
        QVERIFY(QSqlQuery().exec(QStringLiteral("INSERT INTO `color` (`color`) VALUES ('白色'), (' 灰')")));
        QVERIFY(QSqlQuery().exec(QStringLiteral("INSERT INTO `design_group` (`name`) VALUES ('推拉门'), ('平开窗')")));
        // The values follow the column order of the INSERT below: name, warehouse, colour,
        // product, spec, note. 窗纱 lies in a warehouse that the warehouse table does not have, so
        // it shows up only when no warehouse is asked for. 100%铝 holds a LIKE wildcard, and M4 x
        // holds a blank inside the spec.
        const QList<QStringList> items { { "白铝", "型材", "白色", "推拉门", "", "" },
            { "灰铝", "型材", " 灰", "平开窗", "", "" }, { "把手", "五金", "白色", "", "", "带锁" },
            { "螺丝", "五金", "", "", "M4 x", "" }, { "100%铝", "型材", "", "", "", "" },
            { "窗纱", "纱网", "", "", "", "" } };
        for (const QStringList& item : items) {
            QSqlQuery q;
            q.prepare(
                QStringLiteral("INSERT INTO `inventory` (`name`, `warehouse`, `color`, `product`, `spec`, `note`) "
                               "VALUES (?, ?, ?, ?, ?, ?)"));
            for (const QString& v : item)
                q.addBindValue(v);
            QVERIFY(q.exec());
            // The database gives out the ids, so they are noted by name for the pick test.
            ids.insert(item.at(0), q.lastInsertId().toInt());
        }
    }
    void cleanupTestCase() { TestDb::tearDown(); }

    void filters_data()
    {
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<bool>("byColor");
        QTest::addColumn<QString>("color");
        QTest::addColumn<bool>("byProduct");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("a warehouse") << "五金" << false << "" << false << ""
                                     << "" << QStringList { "把手", "螺丝" };
        // Blanks around a warehouse name are ignored, in contrast to the colour row below, where
        // the blank counts.
        QTest::newRow("warehouse with blanks around") << " 五金 " << false << "" << false << ""
                                                      << "" << QStringList { "把手", "螺丝" };
        // Nothing is left of the text once trimmed, so there is no warehouse condition and all six
        // items appear, 窗纱 among them.
        QTest::newRow("warehouse of blanks: all")
            << "   " << false << "" << false << ""
            << "" << QStringList { "100%铝", "把手", "灰铝", "白铝", "窗纱", "螺丝" };
        QTest::newRow("colour") << "型材" << true << "白色" << false << ""
                                << "" << QStringList { "白铝" };
        QTest::newRow("colour not ticked") << "型材" << false << "白色" << false << ""
                                           << "" << QStringList { "100%铝", "灰铝", "白铝" };
        // A ticked box with an empty text sets no condition; it does not ask for items without a
        // colour, or 100%铝 would be the only one listed.
        QTest::newRow("colour ticked but empty") << "型材" << true << "" << false << ""
                                                 << "" << QStringList { "100%铝", "灰铝", "白铝" };
        // The colour is compared with its leading blank. Trimming it to 灰 would miss the stored
        // value.
        QTest::newRow("colour untrimmed") << "" << true << " 灰" << false << ""
                                          << "" << QStringList { "灰铝" };
        QTest::newRow("product") << "" << false << "" << true << "推拉门"
                                 << "" << QStringList { "白铝" };
        QTest::newRow("product of blanks") << "型材" << false << "" << true << "  "
                                           << "" << QStringList { "100%铝", "灰铝", "白铝" };
        QTest::newRow("keyword in the note") << "" << false << "" << false << ""
                                             << "锁" << QStringList { "把手" };
        // A single blank is a real keyword, found in the spec M4 x. 灰铝 has a blank in its colour
        // and is still not listed, so the keyword does not look at the colour.
        QTest::newRow("keyword of one blank") << "" << false << "" << false << ""
                                              << " " << QStringList { "螺丝" };
        // As a bare LIKE pattern the percent sign would match every item; here it finds just the
        // one that contains it.
        QTest::newRow("keyword percent matches itself") << "" << false << "" << false << ""
                                                        << "%" << QStringList { "100%铝" };
        // The quote has to reach the database as data, where it matches none of the items.
        QTest::newRow("keyword quote") << "" << false << "" << false << ""
                                       << "'" << QStringList();
        QTest::newRow("all four") << "五金" << true << "白色" << false << ""
                                  << "把" << QStringList { "把手" };
    }
    void filters()
    {
        QFETCH(QString, warehouse);
        QFETCH(bool, byColor);
        QFETCH(QString, color);
        QFETCH(bool, byProduct);
        QFETCH(QString, product);
        QFETCH(QString, keyword);
        QFETCH(QStringList, names);
        ItemSelectPanel panel;
        child<QComboBox>(panel, "cbWarehouse")->setEditText(warehouse);
        child<QCheckBox>(panel, "cboxColor")->setChecked(byColor);
        child<QComboBox>(panel, "cbColor")->setEditText(color);
        child<QCheckBox>(panel, "cboxProduct")->setChecked(byProduct);
        child<QComboBox>(panel, "cbProduct")->setEditText(product);
        child<QLineEdit>(panel, "leKeywords")->setText(keyword);
        // Called once all boxes are set, so that the list reflects the whole combination and not a
        // state in between.
        panel.filter();
        QCOMPARE(listed(panel), names.join(QLatin1Char(',')));
    }

    // The picker's list offers adding, editing and deleting items; the stock check, stock-in, stock-out,
    // export and import stay with the warehouse's own list.
    void pickerMenu_data()
    {
        QTest::addColumn<bool>("inPicker");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("warehouse list") << false
                                        << QStringList { "盘点(&C)", "入库(&I)", "出库(&O)", "添加(&A)", "编辑(&E)",
                                               "删除(&D)", "导出(&X)", "导入(&I)" };
        QTest::newRow("picker") << true
                                << QStringList { "盘点(&C)-", "入库(&I)-", "出库(&O)-", "添加(&A)", "编辑(&E)",
                                       "删除(&D)", "导出(&X)-", "导入(&I)-" };
    }
    void pickerMenu()
    {
        QFETCH(bool, inPicker);
        QFETCH(QStringList, entries);
        // The menu is read as the super user, for whom the warehouse's own list has all entries
        // enabled. Entries greyed out in the other row are thus due to the picker.
        UserModel::currentUser()->loadByName(UserModel::superUserName());
        ItemSelectPanel panel;
        InventoryView plain;
        InventoryView* view = inPicker ? panel.itemList() : &plain;
        QCOMPARE(view->inPicker, inPicker);
        QStringList texts;
        DialogScript menus;
        // The handler has to be in place before the event below opens the menu. It closes the menu
        // itself, so a menu that runs its own event loop does not hold up the test.
        menus.then<QMenu>([&texts](QMenu* menu) {
            for (QAction* action : menu->actions())
                if (!action->isSeparator())
                    texts << action->text() + (action->isEnabled() ? "" : "-");
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
        // The event goes to the viewport, as a real right click would; the scroll area passes it
        // on to the view's own handler.
        QApplication::sendEvent(view->viewport(), &event);
        QVERIFY(menus.finish());
        QCOMPARE(texts, entries);
    }

    void opensOnTheFirstWarehouseAndShowsAll()
    {
        ItemSelectPanel panel;
        QVERIFY(panel.isFloating());
        QCOMPARE(panel.windowTitle(), QStringLiteral("物料列表 双击选择 "));
        QVERIFY(!child<QComboBox>(panel, "cbColor")->isEnabled());
        // The list opens on the first warehouse in the order the database gives them.
        const QString first = WarehouseModel::getNames().value(0);
        QCOMPARE(child<QComboBox>(panel, "cbWarehouse")->currentText(), first);
        // The INSERT does not fix which warehouse the database names first, so the expected list
        // is chosen by that name.
        QCOMPARE(listed(panel),
            first == QStringLiteral("五金") ? QStringLiteral("把手,螺丝") : QStringLiteral("100%铝,灰铝,白铝"));
        child<QCheckBox>(panel, "cboxColor")->setChecked(true);
        QVERIFY(child<QComboBox>(panel, "cbColor")->isEnabled());

        // An unknown warehouse empties the box: every warehouse under the other conditions, the
        // colour ticked above among them.
        child<QLineEdit>(panel, "leKeywords")->setText(QStringLiteral("铝"));
        panel.setWarehouse(QStringLiteral("仓库X"));
        QCOMPARE(child<QComboBox>(panel, "cbWarehouse")->currentText(), QString());
        // Three names contain 铝, but 白铝 alone has the colour 白色. That one result shows that
        // keyword and colour still apply while the warehouse does not.
        QCOMPARE(listed(panel), QStringLiteral("白铝"));
        panel.setWarehouse(QStringLiteral("五金"));
        // 把手 has the right colour but no 铝, and 螺丝 has neither, so nothing is left in this
        // warehouse.
        QCOMPARE(listed(panel), QString());
        panel.showAllWarehouse();
        QCOMPARE(listed(panel), QStringLiteral("白铝"));
        panel.showAll();
        // Five commas mean six names, since no name contains a comma. showAll lists everything
        // although the keyword stays in its box.
        QCOMPARE(listed(panel).count(QLatin1Char(',')), 5);
        QCOMPARE(child<QLineEdit>(panel, "leKeywords")->text(), QStringLiteral("铝"));
    }

    void pickSendsTheIdAndHides()
    {
        QWidget owner;
        // Created with new because the owner deletes it: owner lives on the stack and takes the
        // panel with it when the test ends.
        auto* panel = new ItemSelectPanel(&owner);
        panel->setPlainMode();
        panel->setWarehouse(QStringLiteral("型材"));
        panel->show();
        // itemSelected is overloaded, so the int version has to be named for the spy.
        QSignalSpy picked(panel, qOverload<int>(&ItemSelectPanel::itemSelected));
        auto* view = child<QTableView>(*panel, "view");
        int row = -1;
        // Column 0 holds the id. The row is searched for by it, so the order of the list does not
        // matter.
        for (int r = 0; r < view->model()->rowCount(); ++r)
            if (view->model()->index(r, 0).data().toInt() == ids.value(QStringLiteral("灰铝")))
                row = r;
        QVERIFY(row >= 0);
        // visualRect is given in viewport coordinates, so the clicks have to be sent to the
        // viewport and not to the view.
        const QRect cell = view->visualRect(view->model()->index(row, 1));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        // The single click and the double click together must produce exactly one signal.
        QCOMPARE(picked.count(), 1);
        QCOMPARE(picked.at(0).at(0).toInt(), ids.value(QStringLiteral("灰铝")));
        QVERIFY(!panel->isVisible());

        // By id: one the list holds is picked; one it does not hold (another warehouse) is not.
        panel->selectRowById(ids.value(QStringLiteral("白铝")));
        // The pick by id works while the panel is hidden, and the count goes on from the double
        // click: 1 before, 2 now.
        QCOMPARE(picked.count(), 2);
        QCOMPARE(picked.at(1).at(0).toInt(), ids.value(QStringLiteral("白铝")));
        panel->selectRowById(ids.value(QStringLiteral("把手")));
        // The list still shows 型材, and 把手 lies in 五金, so no signal is added and the count stays at
        // 2.
        QCOMPARE(picked.count(), 2);
    }
};

// The generated main creates the application object that the widgets need, runs initTestCase
// before the tests and cleanupTestCase after the last one.
QTEST_MAIN(TestItemSelectPanel)
#include "tst_itemselectpanel.moc"
