#include "../entry/orderformdriver.h"
#include "customerdlg.h"
#include "customerform.h"
#include "customermodel.h"
#include "customermodelfax.h"
#include "deliverypanel.h"
#include "designmodel.h"
#include "designview.h"
#include "faxconfirmdlg.h"
#include "faxengine.h"
#include "faxhandover.h"
#include "faxmessagebox.h"
#include "faxthread.h"
#include "faxwindow.h"
#include "globalparam.h"
#include "inventorycheckform.h"
#include "inventoryform.h"
#include "inventoryleftdlg.h"
#include "inventoryleftform.h"
#include "inventoryleftview.h"
#include "inventoryview.h"
#include "itemselectform.h"
#include "itemselectpanel.h"
#include "localsetting.h"
#include "mainwindow.h"
#include "makegivedlg.h"
#include "modemsetdlg.h"
#include "orderfilter.h"
#include "orderform.h"
#include "orderitemmodel.h"
#include "orderitemrow.h"
#include "orderitemservice.h"
#include "orderitemview.h"
#include "orderprintroad.h"
#include "orderview.h"
#include "paydlg.h"
#include "payform.h"
#include "phonebookmodel.h"
#include "printforms.h"
#include "printwizard.h"
#include "reportselectpanel.h"
#include "reportview.h"
#include "reportwindow.h"
#include "roledlg.h"
#include "roleform.h"
#include "rowtest.h"
#include "saleform.h"
#include "saleitemform.h"
#include "screenmainwindow.h"
#include "screenmodel.h"
#include "screenview.h"
#include "stamake.h"
#include "staorder.h"
#include "staorderitem.h"
#include "staoutitem.h"
#include "statisticwindow.h"
#include "stepitemform.h"
#include "stepitempanel.h"
#include "stockinform.h"
#include "systemparamdlg.h"
#include "testsupport.h"
#include "userform.h"
#include "usermodel.h"
#include "workerdlg.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <unistd.h>

#include "designdlg.h"

namespace {
using RowTest::rows;
using RowTest::scalar;

class Lines : public OrderItemService {
public:
    bool removeByOrderId(int orderId) override { return OrderItemModel::removeByOrderId(orderId); }
    QHash<int, QString> doorCellsHtml(const QList<int>&) override { return {}; }
    QHash<int, QString> picHtml(const QList<int>&) override { return {}; }
    QHash<int, GlassText> glassText(const QList<int>&) override { return {}; }
};

// The stock items the sample formulas link to, as the help page lists them: name, spec, colour, unit,
// bar length, and what the first stock-in brings.
struct FirstItem {
    const char* name;
    const char* spec;
    const char* color;
    const char* unit;
    const char* length;
    const char* stockIn;
};
const FirstItem kItems[] = { { "框料", "60", "白", "支", "6", "20" }, { "扇料", "60", "白", "支", "6", "20" },
    { "推拉料", "90", "白", "支", "6", "20" }, { "玻璃", "5", "透明", "平方", "", "30" },
    { "合页", "", "", "个", "", "50" }, { "滑轮", "", "", "个", "", "20" }, { "门锁", "", "", "把", "", "10" } };

// Picks that file in the next file dialog.
void answerFileDialog(const QString& path)
{
    DialogAnswer::handleNext<QFileDialog>([path](QFileDialog* dialog) {
        dialog->setDirectory(QFileInfo(path).absolutePath());
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(QFileInfo(path).fileName());
        static_cast<QDialog*>(dialog)->accept();
    });
}
}

// A firm's first day through the windows of a fresh program folder and database, each step on what the
// ones before left: the sample catalogue imported from the import's offer, the stock items its formulas
// link to typed in, a stock-in through the picker, a role, a user and a customer, an order of two lines
// whose formulas fill the cutting lists from that stock without a notice, a leftover piece kept, workers
// and a batch assignment,
// the workshop screen, a profile sale, a payment, a delivery, the statistics, the print console, a
// report, a fax through the simulated modem, a stock check that agrees with the books, and a backup
// restored. Each step checks what a user sees or what is stored.
class TestFirstDay : public QObject, public OrderFormDriver {
    Q_OBJECT

    Lines lines;

    static int itemId(const char* name)
    {
        return scalar(QStringLiteral("SELECT `id` FROM `inventory` WHERE `name` = ?"), { QString::fromUtf8(name) })
            .toInt();
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        // The folder's connection settings name the firm's database, for the programs that connect by them.
        QVERIFY(TestSupport::testDbConfig().save());
        OrderItemService::install(&lines);
        UserModel::currentUser()->loadByName(UserModel::superUserName());
        reloadGlobalParameters();
        LocalSetting::setValue(QStringLiteral("inventory_warning"), false);
        // A new desktop has not chosen the report system yet (an earlier run of this test has).
        LocalSetting::setValue(QStringLiteral("report_system"), QStringLiteral("false"));
    }
    void cleanupTestCase()
    {
        delete form;
        TestDb::tearDown();
    }
    void cleanup() { QVERIFY(DialogAnswer::settled()); }

    void catalogueFromTheSample()
    {
        QCOMPARE(scalar("SELECT COUNT(*) FROM `design`").toInt(), 0);
        DesignView view;
        view.show();
        DialogAnswer::handleNext<QFileDialog>([](QFileDialog* d) { static_cast<QDialog*>(d)->accept(); });
        DialogAnswer::press(QStringLiteral("确定"));
        view.importData();
        QCOMPARE(DialogAnswer::lastText(), QStringLiteral("导入成功"));
        QCOMPARE(view.tiles().size(), 3);
    }

    void stockItemsTypedIn()
    {
        for (const FirstItem& i : kItems) {
            InventoryForm item;
            item.cbWarehouse->setEditText(QStringLiteral("仓库"));
            item.leName->setText(QString::fromUtf8(i.name));
            item.leSpec->setText(QString::fromUtf8(i.spec));
            item.cbColor->setEditText(QString::fromUtf8(i.color));
            item.cbUnit->setEditText(QString::fromUtf8(i.unit));
            item.leLength->setText(QString::fromUtf8(i.length));
            item.lePriceIn->setText(QStringLiteral("10"));
            item.lePriceOut->setText(QStringLiteral("12"));
            item.pbSave->click();
            QCOMPARE(item.result(), int(QDialog::Accepted));
        }
        QCOMPARE(scalar("SELECT COUNT(*) FROM `inventory`").toInt(), 7);
    }

    // From the item list: the document and the picker open, the quantity entry only for an item picked.
    void firstStockIn()
    {
        InventoryView list;
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        {
            DialogScript nothing;
            list.addStockIn();
            QCOMPARE(nothing.unexpected(), 0);
        }
        StockInForm* document = list.stockInEditor();
        ItemSelectPanel* picker = document->picker();
        QVERIFY(document->isVisible() && picker && picker->isVisible());
        QVERIFY(document->screen()->availableGeometry().contains(picker->frameGeometry()));
        for (const FirstItem& i : kItems) {
            const QString quantity = QString::fromUtf8(i.stockIn);
            DialogAnswer::handleNext<ItemSelectForm>([quantity](ItemSelectForm* f) {
                f->leQuantity->setText(quantity);
                f->pbOk->click();
            });
            picker->selectRowById(itemId(i.name));
            QVERIFY(DialogAnswer::settled());
        }
        // Three more tenths of glass, one by one.
        for (int n = 0; n < 3; ++n) {
            DialogAnswer::handleNext<ItemSelectForm>([](ItemSelectForm* f) {
                f->leQuantity->setText(QStringLiteral("0.1"));
                f->pbOk->click();
            });
            picker->selectRowById(itemId("玻璃"));
            QVERIFY(DialogAnswer::settled());
        }
        document->pbSave->click();
        QVERIFY(!document->isVisible());
        QCOMPARE(rows("SELECT `name`, `quantity` FROM `inventory` ORDER BY `id`"),
            QStringList({ "框料|20", "扇料|20", "推拉料|20", "玻璃|30.3", "合页|50", "滑轮|20", "门锁|10" }));
    }

    // The shop assistant's account and the first customer, through their forms.
    void userAndCustomer()
    {
        UserForm user;
        // A fresh firm has no roles yet: the first one is made from the form's role button.
        QCOMPARE(user.cbRoles->count(), 0);
        {
            DialogScript roles;
            roles
                .then<RoleDlg>([](RoleDlg* dlg) {
                    dlg->pbAdd->click();
                    dlg->pbClose->click();
                })
                .then<RoleForm>([](RoleForm* f) {
                    f->leRole->setText(QStringLiteral("店员"));
                    f->pbOk->click();
                });
            user.tbRole->click();
            QVERIFY(roles.finish());
        }
        user.leUsername->setText(QStringLiteral("小王"));
        user.lePassword->setText(QStringLiteral("wang1"));
        user.lePassword2->setText(QStringLiteral("wang1"));
        user.cbRoles->setCurrentText(QStringLiteral("店员"));
        DialogAnswer::press(QStringLiteral("确定"));
        user.pbOk->click();
        QCOMPARE(DialogAnswer::lastTitle(), QStringLiteral("成功"));
        UserModel stored(QStringLiteral("小王"));
        QCOMPARE(stored.role, QStringLiteral("店员"));
        QVERIFY(stored.checkPassword(QStringLiteral("wang1")));

        CustomerForm customer;
        customer.setName(QStringLiteral("张三"));
        customer.leTel->setText(QStringLiteral("13800000000"));
        customer.leFax->setText(QStringLiteral("0571-2222"));
        customer.pbSave->click();
        QCOMPARE(customer.result(), int(QDialog::Accepted));
        QCOMPARE(CustomerModel(QStringLiteral("张三")).telephone, QStringLiteral("13800000000"));
    }

    // Two lines from the sample designs: their formulas fill the cutting lists, linked to the stock,
    // with no notice, and price the lines; the order is saved.
    void orderOfTwoLines()
    {
        form = new OrderForm;
        form->show();
        const struct {
            const char* design;
            const char* height;
            const char* width;
            const char* leaves;
            QStringList cuttingList;
        } lines[] = {
            { "平开窗", "1500", "1200", "2",
                { "外框|1200|2|白|60|框料", "外框|1500|2|白|60|框料", "扇框|560|4|白|60|扇料", "扇框|1420|4|白|60|扇料",
                    "玻璃|1320*460|2|透明|5|玻璃", "合页||4|||合页" } },
            { "平开门", "2100", "900", "1",
                { "门框|900|1|白|60|框料", "门框|2100|2|白|60|框料", "门扇|820|2|白|60|扇料", "门扇|2050|2|白|60|扇料",
                    "玻璃|1950*720|1|透明|5|玻璃", "合页||3|||合页", "门锁||1|||门锁" } },
        };
        for (const auto& line : lines) {
            type("leHeight", QString::fromUtf8(line.height));
            type("leWidth", QString::fromUtf8(line.width));
            type("leCount", QString::fromUtf8(line.leaves));
            field<QRadioButton>("rbDoorHole")->setChecked(true);
            // The tile opens the catalogue; the design is picked there.
            auto* tile = field<QPushButton>("designBox");
            QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
            DesignDlg* catalogue = form->findChild<DesignDlg*>();
            QVERIFY(catalogue && catalogue->isVisible());
            const int design = scalar(
                QStringLiteral("SELECT `id` FROM `design` WHERE `name` = ?"), { QString::fromUtf8(line.design) })
                                   .toInt();
            {
                DialogScript nothing;
                emit catalogue->designSelected(design);
                QCOMPARE(nothing.unexpected(), 0);
            }
            QVERIFY(field<QPushButton>("pbWarning")->isHidden());
            QCOMPARE(rows(QStringLiteral("SELECT `name`, `size`, `count`, `color`, `spec`, `item_name` FROM "
                                         "`out_item` WHERE `order_item_id` = ? ORDER BY `id`"),
                         { form->currentItemId() }),
                line.cuttingList);
            click("pbSaveOrderItem");
        }
        QCOMPARE(rows("SELECT `name`, `price` FROM `order_item` ORDER BY `id`"),
            QStringList({ "平开窗|320", "平开门|450" }));
        type("leCustomer", QStringLiteral("张三"));
        QSignalSpy saved(form, &OrderForm::saved);
        click("pbSave");
        QCOMPARE(saved.count(), 1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM `order`").toInt(), 1);
    }

    // A piece of frame profile left from the cutting, kept in the leftover list from its window.
    void leftoverKept()
    {
        InventoryLeftDlg leftovers;
        leftovers.show();
        const int frame = itemId("框料");
        DialogAnswer::handleNext<InventoryLeftForm>([frame](InventoryLeftForm* form) {
            form->tbBrowse->click();
            QVERIFY(form->picker() && form->picker()->isVisible());
            // The picker opens on the profile warehouse; the first day's items lie in another.
            form->picker()->findChild<QToolButton*>(QStringLiteral("tbAllWarehouse"))->click();
            form->picker()->selectRowById(frame);
            QCOMPARE(form->leName->text(), QStringLiteral("框料"));
            form->leQuantity->setText(QStringLiteral("1.2"));
            form->pbOk->click();
        });
        leftovers.pbAdd->click();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(rows("SELECT `name`, `spec`, `color`, `length`, `length_left` FROM `inventory_left`"),
            QStringList({ "框料|60|白|6|1.2" }));
        QCOMPARE(leftovers.view->model()->rowCount(), 1);
    }

    // Two workers typed into the worker list, a cutting step added to each line from its panel, and
    // both steps given to one worker in one batch from the assignment window.
    void workersAndBatch()
    {
        {
            WorkerDlg workers;
            workers.show();
            for (const QString& name : { QStringLiteral("老李"), QStringLiteral("老周") }) {
                workers.tbAdd->click();
                QAbstractItemModel* model = workers.view->model();
                QVERIFY(model->setData(model->index(model->rowCount() - 1, 1), name));
            }
            workers.pbOk->click();
            QCOMPARE(workers.result(), int(QDialog::Accepted));
        }
        QCOMPARE(rows("SELECT `name` FROM `worker` ORDER BY `id`"), QStringList({ "老李", "老周" }));

        StepItemPanel panel;
        panel.show();
        const QStringList lineIds = rows("SELECT `id` FROM `order_item` ORDER BY `id`");
        for (const QString& line : lineIds) {
            panel.populate(line.toInt());
            QVERIFY(TestSupport::waitForList(panel.view->model()));
            // The line's steps come from the dock's own thread: its + is on once they came.
            QTRY_VERIFY_WITH_TIMEOUT(panel.tbAdd->isEnabled(), 60000);
            DialogAnswer::handleNext<StepItemForm>([](StepItemForm* f) {
                f->cbStepName->setEditText(QStringLiteral("下料"));
                f->leQuantity->setText(QStringLiteral("1"));
                f->lePrice->setText(QStringLiteral("8.5"));
                f->pbSave->click();
            });
            panel.tbAdd->click();
            QVERIFY(DialogAnswer::settled());
        }
        QCOMPARE(rows("SELECT `name`, `money`, `status` FROM `step_item` ORDER BY `id`"),
            QStringList({ "下料|8.5|未分配", "下料|8.5|未分配" }));

        StaMake assignment;
        assignment.show();
        assignment.tbToday->click();
        QVERIFY(TestSupport::waitForList(assignment.view->model()));
        QCOMPARE(assignment.view->model()->rowCount(), 2);
        assignment.view->selectAll();
        assignment.doGiveStuff();
        MakeGiveDlg* give = assignment.findChild<MakeGiveDlg*>();
        QVERIFY(give && give->isVisible());
        QCOMPARE(give->twFrom->topLevelItemCount(), 2);
        DialogAnswer::handleNext<WorkerDlg>([](WorkerDlg* dlg) {
            const QModelIndex cell = dlg->view->model()->index(0, 1);
            QCOMPARE(cell.data().toString(), QStringLiteral("老李"));
            dlg->view->setCurrentIndex(cell);
            emit dlg->view->doubleClicked(cell);
        });
        give->tbGive->click();
        QVERIFY(DialogAnswer::settled());
        give->pbSave->click();
        QVERIFY(!give->isVisible());
        QCOMPARE(rows("SELECT `worker`, `step`, `price` FROM `make_log` ORDER BY `step_item_id`"),
            QStringList({ "老李|下料|8.5", "老李|下料|8.5" }));
        QCOMPARE(rows("SELECT `status`, `worker` FROM `step_item` ORDER BY `id`"),
            QStringList({ "已分配|老李", "已分配|老李" }));
    }

    // The workshop screen lists both lines of the order, each with its open cutting step marked.
    void workshopScreenShowsTheOrder()
    {
        workshop::MainWindow screen;
        QVERIFY(screen.findChild<QLabel*>("lConnection")->isHidden());
        QAbstractItemModel* shown = screen.view()->model();
        // A page is built on the screen's own thread: it is there once its turn has ended.
        QTRY_VERIFY_WITH_TIMEOUT(!screen.view()->isTurning() && shown->rowCount() > 0, 60000);
        int cutting = -1;
        for (int c = workshop::ScreenModel::ColExt1; c <= workshop::ScreenModel::ColExt9; ++c) {
            if (shown->headerData(c, Qt::Horizontal).toString() == QStringLiteral("下料"))
                cutting = c;
        }
        QVERIFY(cutting > 0);
        QStringList lines;
        for (int r = 0; r < shown->rowCount(); ++r) {
            QVERIFY(shown->index(r, cutting).data().toString() != workshop::ScreenModel::noStepMarker());
            lines << QStringList({ shown->index(r, workshop::ScreenModel::ColOrderCode).data().toString(),
                                     shown->index(r, workshop::ScreenModel::ColCustomer).data().toString(),
                                     shown->index(r, workshop::ScreenModel::ColProduct).data().toString() })
                         .join(QLatin1Char('|'));
        }
        lines.sort();
        const QString code = scalar("SELECT `code` FROM `order`").toString();
        QVERIFY(!code.isEmpty());
        QCOMPARE(lines, QStringList({ code + "|张三|平开窗", code + "|张三|平开门" }));
    }

    // Three bars of sliding profile sold over the counter: the line picked from the stock, the sale
    // stored with its money, the bars gone from the stock.
    void profileSale()
    {
        SaleForm sale;
        sale.show();
        const int profile = itemId("推拉料");
        DialogAnswer::handleNext<SaleItemForm>([profile](SaleItemForm* line) {
            line->tbBrowse->click();
            QVERIFY(line->picker() && line->picker()->isVisible());
            // The picker opens on the profile warehouse; the first day's items lie in another.
            line->picker()->findChild<QToolButton*>(QStringLiteral("tbAllWarehouse"))->click();
            line->picker()->selectRowById(profile);
            QCOMPARE(line->leName->text(), QStringLiteral("推拉料"));
            line->leCount->setText(QStringLiteral("3"));
            QCOMPARE(line->leMoney->text(), QStringLiteral("36.00"));
            line->pbSave->click();
        });
        sale.tbAdd->click();
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(sale.leMoneySum->text(), QStringLiteral("36.00"));
        sale.leCustomer->setText(QStringLiteral("张三"));
        sale.leMoneyGet->setText(QStringLiteral("36"));
        sale.pbOk->click();
        QCOMPARE(sale.result(), int(QDialog::Accepted));
        QCOMPARE(rows("SELECT `customer`, `money_sum`, `money_get` FROM `sale`"), QStringList({ "张三|36|36" }));
        QCOMPARE(
            scalar(QStringLiteral("SELECT `quantity` FROM `inventory` WHERE `id` = ?"), { profile }).toDouble(), 17.0);
    }

    // A deposit on the order from its payments dialog: what is left and the status follow.
    void payment()
    {
        const int order = scalar("SELECT `id` FROM `order`").toInt();
        // The lines are priced by their area: 1.8 m² at 320 and 1.89 m² at 450.
        QCOMPARE(rows("SELECT `money` FROM `order_item` ORDER BY `id`"), QStringList({ "576", "850.5" }));
        PayDlg payments;
        payments.populate(order);
        QVERIFY(TestSupport::waitForList(payments.view->model()));
        QCOMPARE(payments.leMoneySum->text(), QStringLiteral("1426.50"));
        DialogAnswer::handleNext<PayForm>([](PayForm* form) {
            QCOMPARE(form->leMoneyLeft->text(), QStringLiteral("1426.50"));
            form->lePayMoney->setText(QStringLiteral("500"));
            form->pbOk->click();
        });
        payments.pbAdd->click();
        QVERIFY(DialogAnswer::settled());
        QVERIFY(TestSupport::waitForList(payments.view->model()));
        QCOMPARE(payments.leMoneyLeft->text(), QStringLiteral("926.50"));
        QCOMPARE(payments.lStatus->text(), QStringLiteral("未付清"));
        QCOMPARE(rows("SELECT `pay_money`, `money_left` FROM `pay`"), QStringList({ "500|926.5" }));
    }

    // The order's delivery from the delivery dock: the customer's telephone proposed, the freight stored.
    void delivery()
    {
        const int order = scalar("SELECT `id` FROM `order`").toInt();
        DeliveryPanel panel;
        panel.show();
        panel.setOrder(order);
        QTRY_VERIFY(!panel.isReading());
        QCOMPARE(panel.deliveryId(), -1);
        panel.leCost->setText(QStringLiteral("30"));
        panel.leBillCode->setText(QStringLiteral("SF001"));
        panel.tbSave->click();
        QCOMPARE(panel.lStatus->text(), QStringLiteral("保存成功"));
        QCOMPARE(rows("SELECT `order_id`, `customer_tel`, `cost`, `biil_code` FROM `delivery`"),
            QStringList({ QStringLiteral("%1|13800000000|30|SF001").arg(order) }));
    }

    // The statistics of the day, asked from the order list's search dock: the order with its payment,
    // its lines and their cutting lists, summed as people count them.
    void statistics()
    {
        StatisticWindow window;
        window.show();
        window.findChild<StaOrder*>()->tbFilter->click();
        auto* search = window.findChild<StaOrder*>()->view->findChild<OrderFilter*>();
        QVERIFY(search && search->isVisible());
        search->pbFilter->click();
        QTRY_COMPARE_WITH_TIMEOUT(window.findChild<StaOrder*>()->view->model()->rowCount(), 1, 30000);
        QCOMPARE(window.findChild<StaOrder*>()->lMoneySum->text(), QStringLiteral("1426.50元"));
        QCOMPARE(window.findChild<StaOrder*>()->lMoneyGet->text(), QStringLiteral("500.00元"));
        QCOMPARE(window.findChild<StaOrder*>()->lMoneyLeft->text(), QStringLiteral("926.50元"));
        QTRY_COMPARE_WITH_TIMEOUT(window.findChild<StaOrderItem*>()->view->model()->rowCount(), 2, 30000);
        QCOMPARE(window.findChild<StaOrderItem*>()->lMoney->text(), QStringLiteral("1426.50元"));
        QCOMPARE(window.findChild<StaOrderItem*>()->lArea->text(), QStringLiteral("3.69平方"));
        // Pieces are the leaves the sizes carry in brackets: two and one.
        QCOMPARE(window.findChild<StaOrderItem*>()->lPdtCount->text(), QStringLiteral("3件"));
        QTRY_COMPARE_WITH_TIMEOUT(window.findChild<StaOutItem*>()->view->model()->rowCount(), 13, 30000);
        QCOMPARE(window.findChild<StaOutItem*>()->lCount->text(), QStringLiteral("30件"));
        // The rows' totals: millimetres of profile, square metres of glass, pieces of hardware.
        QCOMPARE(window.findChild<StaOutItem*>()->lQuantity->text(), QStringLiteral("24170.62"));
    }

    // The customer's confirmation from the print console: both lines with their money, the subtotal's
    // figures under their own columns, and a real print counted.
    void confirmationPrinted()
    {
        const int order = scalar("SELECT `id` FROM `order`").toInt();
        PrintWizard console;
        console.show();
        console.setOrderIds({ order });
        QAbstractButton* confirmation = console.formButtons->button(PrintForms::OrderConfirmForm);
        QVERIFY(confirmation && confirmation->isEnabled());
        confirmation->click();
        QCOMPARE(console.reportType, int(PrintForms::OrderConfirmForm));
        const QString html = console.view->currentHtml();
        const auto cells = [&html](const char* firstCell, const QString& tag) {
            const int at = html.indexOf(QStringLiteral("<%1>%2</%1>").arg(tag, QString::fromUtf8(firstCell)));
            const int start = html.lastIndexOf(QStringLiteral("<tr"), at);
            const QString row = html.mid(start, html.indexOf(QStringLiteral("</tr>"), at) - start);
            QStringList out;
            QRegularExpressionMatchIterator it
                = QRegularExpression(QStringLiteral("<%1>(.*?)</%1>").arg(tag)).globalMatch(row);
            while (it.hasNext())
                out << it.next().captured(1).replace(QStringLiteral("&nbsp;"), QString());
            return at < 0 ? QStringList() : out;
        };
        QCOMPARE(cells("产品名称", QStringLiteral("th")),
            QStringList({ "产品名称", "产品编号", "颜色", "描述", "规格", "扇数", "数量", "单价", "金额", "尺寸" }));
        QCOMPARE(cells("平开窗", QStringLiteral("td")).mid(5, 4), QStringList({ "2", "1.8", "320.00", "576.00" }));
        QCOMPARE(cells("平开门", QStringLiteral("td")).mid(5, 4), QStringList({ "1", "1.89", "450.00", "850.50" }));
        QCOMPARE(cells("小计", QStringLiteral("td")),
            QStringList({ "小计", "", "", "", "", "3", "3.69", "", "1426.50", "" }));
        QTemporaryDir out;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out.filePath(QStringLiteral("confirmation.pdf")));
        QVERIFY(console.print(&printer));
        QVERIFY(QFileInfo(printer.outputFileName()).size() > 0);
        QCOMPARE(
            scalar(QStringLiteral("SELECT `order_confirm_form` FROM `print` WHERE `order_id` = ?"), { order }).toInt(),
            1);
    }

    // The report system chosen in the system parameters, the order's standard report rendered from the
    // order list with the customer and both lines, and printed.
    void reportRendered()
    {
        {
            SystemParamDlg parameters;
            QVERIFY(!parameters.cbReport->isChecked());
            QTest::mouseClick(parameters.cbReport, Qt::LeftButton);
        }
        OrderView::Hooks hooks = OrderView::hooks();
        hooks.createPrinting = [](OrderView* list) -> OrderPrinting* { return new OrderPrintRoad(list); };
        OrderView::setHooks(hooks);
        ReportWizard::setFactory([](const QString& c, QWidget* p) { return new ReportWindow(c, p); });
        // The report connection a login opens beside the work connection.
        QVERIFY(QSqlDatabase::cloneDatabase(QSqlDatabase::database(), QStringLiteral("quarn")).open());

        OrderView list;
        list.show();
        list.filterByDate(QDate::currentDate());
        QVERIFY(TestSupport::waitForList(list.model()));
        QCOMPARE(list.model()->rowCount(), 1);
        list.selectRow(0);
        list.report();
        // The order statements go in slices on this thread; the window comes when they have ended.
        QTRY_VERIFY_WITH_TIMEOUT(!static_cast<OrderPrintRoad*>(list.printing())->isPreparing(), 120000);
        auto* window = qobject_cast<ReportWindow*>(static_cast<OrderPrintRoad*>(list.printing())->reportWizard());
        QVERIFY(window && window->isVisible());
        QVERIFY(window->selectPanel()->list->selectReport(QStringLiteral("std")));
        window->selectPanel()->list->doSelected();
        QTRY_VERIFY_WITH_TIMEOUT(!window->engine().isRunning(), 120000);
        QVERIFY(window->engine().output());
        const QString text = window->engine().output()->plainText();
        for (const char* shown : { "客户: 张三", "平开窗", "平开门", "576.00", "850.50", "1426.50" })
            QVERIFY2(text.contains(QString::fromUtf8(shown)), shown);

        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("report.pdf"));
        DialogAnswer::handleNext<QPrintDialog>([&pdf](QPrintDialog* d) {
            d->printer()->setOutputFormat(QPrinter::PdfFormat);
            d->printer()->setOutputFileName(pdf);
            d->done(QDialog::Accepted);
        });
        window->printReport();
        QVERIFY(DialogAnswer::settled());
        QVERIFY(QFileInfo(pdf).size() > 0);
        QCOMPARE(rows("SELECT `last_print_type`, `print_count` FROM `order_item` ORDER BY `id`"),
            QStringList({ "std|1", "std|1" }));
    }

    // The confirmation faxed to the customer through the simulated modem: a fresh folder has no modem
    // until a port is chosen in the device settings; then the console's fax goes out and is filed.
    void confirmationFaxed()
    {
        // What the main window sets up for the fax module at its start.
        CustomerModelFax phoneBook(static_cast<QObject*>(nullptr));
        PhoneBookModel::setDefaultModel(&phoneBook);
        FaxHandOver::setButtonFactory([](QWidget* parent) { return new FaxMessageBox(parent); });
        auto restore = qScopeGuard([] {
            FaxThread::shutdown();
            FaxHandOver::setButtonFactory({});
            PhoneBookModel::setDefaultModel(nullptr);
        });
        QVERIFY(!QFileInfo::exists(FaxEngine::spoolFolder(QStringLiteral("COM1"))));

        FaxWindow faxes;
        faxes.show();
        faxes.setupFax();
        QTRY_VERIFY_WITH_TIMEOUT(FaxThread::instance()->scanFinished(), 30000);
        QVERIFY(!FaxThread::instance()->modemFound());
        DialogAnswer::handleNext<ModemSetDlg>([](ModemSetDlg* d) {
            d->cbPort->setCurrentIndex(d->cbPort->findText(QStringLiteral("COM1")));
            d->pbOk->click();
        });
        faxes.aDevice->trigger();
        QVERIFY(DialogAnswer::settled());
        QTRY_VERIFY_WITH_TIMEOUT(FaxThread::instance()->modemFound(), 30000);

        const int order = scalar("SELECT `id` FROM `order`").toInt();
        PrintWizard console;
        auto* button = qobject_cast<FaxMessageBox*>(console.faxMessageBox);
        QVERIFY(button && console.pbFax->isEnabled());
        console.show();
        console.setOrderIds({ order });
        console.formButtons->button(PrintForms::OrderConfirmForm)->click();
        console.pbFax->click();
        FaxConfirmDlg* confirm = button->confirmDialog();
        QTRY_VERIFY_WITH_TIMEOUT(confirm->isVisible(), 60000);
        QCOMPARE(confirm->leFaxNum->text(), QStringLiteral("0571-2222"));
        QCOMPARE(confirm->leCustomer->text(), QStringLiteral("张三"));
        confirm->pbOk->click();
        QTRY_COMPARE_WITH_TIMEOUT(rows("SELECT `fax_num`, `customer`, `message_type` FROM `message`"),
            QStringList({ "0571-2222|张三|发件" }), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(QDir(FaxEngine::spoolFolder(QStringLiteral("COM1")) + QStringLiteral("/sent"))
                                      .entryList({ QStringLiteral("*.tiff") }, QDir::Files)
                                      .size(),
            1, 60000);
        QCOMPARE(
            scalar(QStringLiteral("SELECT `order_confirm_form` FROM `print` WHERE `order_id` = ?"), { order }).toInt(),
            2);
    }

    // The count of the glass matches the books: a rate of 1 and no reason proposed.
    void stockCheckAgrees()
    {
        const int glass = itemId("玻璃");
        const QString book
            = scalar(QStringLiteral("SELECT `quantity` FROM `inventory` WHERE `id` = ?"), { glass }).toString();
        InventoryCheckForm check;
        check.newCheck(glass);
        check.show();
        QCOMPARE(check.leVirtualQuantity->text(), book);
        check.leActualQuantity->setText(book);
        QCOMPARE(check.leDifference->text(), QStringLiteral("0"));
        QVERIFY(check.cbDifferenceReason->currentText().isEmpty());
        check.pbSave->click();
        QCOMPARE(check.result(), int(QDialog::Accepted));
    }

    // The day backed up from the main window's menu; a customer typed in by mistake afterwards goes with
    // the restore, and the whole day comes back as it was backed up.
    void backupAndRestore()
    {
        const QStringList dayTables
            = { "order", "order_item", "out_item", "door", "inventory", "stock_in", "stock_in_item", "stock_out",
                  "stock_out_item", "inventory_check", "sale", "sale_item", "pay", "delivery", "inventory_left",
                  "step_item", "make_log", "worker", "customer", "user", "role", "message", "print", "design" };
        const QStringList day = RowTest::snapshot(dayTables);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("firstday.bkz"));
        MainWindow window;
        answerFileDialog(file);
        DialogAnswer::press(QStringLiteral("确定"), 60000);
        window.aBackup->trigger();
        QVERIFY(DialogAnswer::lastText().contains(QStringLiteral("备份成功")));

        CustomerForm mistake;
        mistake.setName(QStringLiteral("误录客户"));
        mistake.pbSave->click();
        QCOMPARE(mistake.result(), int(QDialog::Accepted));
        QVERIFY(RowTest::snapshot(dayTables) != day);

        answerFileDialog(file);
        DialogAnswer::press(QStringLiteral("是(Y)"));
        DialogAnswer::press(QStringLiteral("确定"), 60000);
        window.aRecover->trigger();
        QVERIFY(DialogAnswer::lastText().contains(QStringLiteral("还原成功")));
        QCOMPARE(RowTest::snapshot(dayTables), day);
    }

    // The firm's customers grow past the first page of the list: a search for a floor finds every one
    // of them as the user scrolls down. The order's lines in the line list show their money as money.
    void longListAndMoneyAsShown()
    {
        const int upstairs = 400;
        QStringList customers;
        for (int i = 0; i < upstairs + 200; ++i)
            customers << QStringLiteral("('老客户%1%2', '城西%3')")
                             .arg(QString(QChar(u'a' + i / 26 % 26)), QString(QChar(u'a' + i % 26)),
                                 i < upstairs ? QStringLiteral("2楼") : QStringLiteral("平房"));
        QVERIFY(
            RowTest::exec(QStringLiteral("INSERT INTO `customer` (`name`, `address`) VALUES ") + customers.join(',')));
        CustomerDlg list;
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        auto* found = static_cast<QSqlQueryModel*>(list.view->model());
        const int address = found->record().indexOf(QStringLiteral("address"));
        list.leKeywords->setText(QStringLiteral("2楼"));
        QTRY_VERIFY_WITH_TIMEOUT(found->index(0, address).data().toString() == QStringLiteral("城西2楼"), 30000);
        // Later pages come on the list's own thread as the view scrolls to them.
        QTRY_VERIFY_WITH_TIMEOUT((list.view->scrollToBottom(), TestSupport::waitForList(found))
                && !found->canFetchMore(QModelIndex()) && found->rowCount() == upstairs,
            60000);

        OrderItemView lines;
        lines.filterByOrder(scalar("SELECT `id` FROM `order`").toInt());
        QSqlQueryModel* items = lines.itemModel();
        QCOMPARE(items->rowCount(), 2);
        QStringList money;
        for (int row = 0; row < 2; ++row)
            for (const char* field : { "price", "money" })
                money << TestSupport::shownText(&lines, items->index(row, items->record().indexOf(field)));
        QCOMPARE(money, QStringList({ "320.00", "576.00", "450.00", "850.50" }));
    }

    // The report printed again from the main window after its window was closed, and after switching to
    // the print console and back: the window comes back and paints the last pages while the queries run.
    void reportPrintedAgainFromTheMainWindow()
    {
        QVERIFY(LocalSetting::value(QStringLiteral("report_system")).toBool());
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.orderView->filterByDate(QDate::currentDate());
        QVERIFY(TestSupport::waitForList(window.orderView->model()));
        QCOMPARE(window.orderView->model()->rowCount(), 1);
        window.orderView->selectRow(0);
        window.actionPrint->trigger();
        auto* road = static_cast<OrderPrintRoad*>(window.orderView->printing());
        QTRY_VERIFY_WITH_TIMEOUT(!road->isPreparing(), 120000);
        auto* report = qobject_cast<ReportWindow*>(road->reportWizard());
        QVERIFY(report && report->isVisible());
        QVERIFY(report->selectPanel()->list->selectReport(QStringLiteral("std")));
        report->selectPanel()->list->doSelected();
        QTRY_VERIFY_WITH_TIMEOUT(!report->engine().isRunning(), 120000);
        QVERIFY(report->preview->output());

        // Right after the new run starts (its order statements have ended, the rest goes on off the window's
        // thread), the preview paints the last pages, which the engine has already dropped.
        const auto shownWhileRunning = [&](const std::function<void()>& command) {
            QString shown;
            bool ended = false;
            const QMetaObject::Connection c = connect(road, &OrderPrintRoad::preparationFinished, road, [&] {
                ended = true;
                if (!report->engine().isRunning() || report->engine().output() || !report->preview->output())
                    return;
                report->preview->grab();
                shown = report->preview->output()->plainText();
            });
            command();
            const bool done = QTest::qWaitFor([&] { return ended; }, 120000);
            disconnect(c);
            return done ? shown : QString();
        };
        report->actionClose->trigger();
        QVERIFY(!report->isVisible());
        const QString afterPrint = shownWhileRunning([&] { window.actionPrint->trigger(); });
        QVERIFY2(afterPrint.contains(QStringLiteral("平开窗")), qPrintable(afterPrint));
        QVERIFY(report->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!report->engine().isRunning(), 120000);
        QVERIFY(report->engine().output());
        QCOMPARE(report->preview->output(), report->engine().output());

        report->actionSwitch->trigger();
        QVERIFY(road->printWizard() && road->printWizard()->isVisible());
        const QString afterSwitch = shownWhileRunning([&] { road->printWizard()->pbSwitch->click(); });
        QVERIFY2(afterSwitch.contains(QStringLiteral("平开门")), qPrintable(afterSwitch));
        QVERIFY(report->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!report->engine().isRunning(), 120000);
        QCOMPARE(report->preview->output(), report->engine().output());
        QVERIFY(report->engine().output()->plainText().contains(QStringLiteral("1426.50")));
    }
};

int main(int argc, char** argv)
{
    // The print console's browser engine refuses to run as root with its sandbox on.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestFirstDay test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_firstday.moc"
