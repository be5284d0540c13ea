#include "designbox.h"
#include "designdlg.h"
#include "globalparam.h"
#include "localsetting.h"
#include "orderform.h"
#include "orderformdriver.h"
#include "orderitemmodel.h"
#include "orderitemrow.h"
#include "orderitemservice.h"
#include "ordermodel.h"
#include "rowtest.h"
#include "statementlog.h"
#include "testsupport.h"
#include "xinfodlg.h"
#include "xquestiondlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

namespace {
using RowTest::query;
using RowTest::rows;
using RowTest::scalar;

// The whole content of the tables an order touches, to compare before and after.
QStringList snapshot()
{
    return RowTest::snapshot({ "order", "order_item", "door", "door_ext", "out_item", "step_item", "stock_out",
        "stock_out_item", "inventory", "inventory_left", "inventory_left_removed", "stock_code" });
}

// The stock a user reads: item quantities, then the lengths of the profile's pieces.
QString stock()
{
    return rows(QStringLiteral("SELECT `quantity` FROM `inventory` ORDER BY `id`")).join(QLatin1Char(' '))
        + QStringLiteral(" / ")
        + rows(QStringLiteral("SELECT `length_left` FROM `inventory_left` ORDER BY `length_left`"))
              .join(QLatin1Char(' '));
}

// The orders remove their lines through the order entry module, as the main window installs it.
class Lines : public OrderItemService {
public:
    bool removeByOrderId(int orderId) override { return OrderItemModel::removeByOrderId(orderId); }
    QHash<int, QString> doorCellsHtml(const QList<int>&) override { return {}; }
    QHash<int, QString> picHtml(const QList<int>&) override { return {}; }
    QHash<int, GlassText> glassText(const QList<int>&) override { return {}; }
};

const char* const Formula = "设置产品('平开门'); 设置款式('PK-1');\n"
                            "设置成品门尺寸(输入高, 输入宽, 门扇数);\n"
                            "设置单价(190);\n"
                            "输出型材('边框', 输入高, 2, '白', '60', '框料');\n"
                            "输出玻璃(1000, 600, 门扇数, '透明', '5', '玻璃');\n"
                            "输出配件('合页', 门扇数 * 2, '黑', 'A', '合页');\n"
                            "如果(询问('加锁吗?')) { 输出配件('锁', 1, '', 'S1', '锁'); }\n"
                            "设置加工描述('宽', 输入宽);\n";
}

// The main road on the real database, checked against values worked out by hand: a design picked from
// the catalogue runs its formula (profile, glass and accessory rows, a question), two lines are priced,
// saved, planned over leftovers and bars and taken out of stock by pieces, the order is saved with its
// code; then the order is opened again, a line re-saved, copied and deleted, and the order deleted.
//
// Stock: 框料 60 白, 6 m bars counted in bars (100, scrap below 0.3 m) with one leftover of 2.5 m; 玻璃 5
// 透明 in square metres (50); 合页 A 黑 in pieces (100). No stock item for the lock.
class TestOrderEntryRoad : public QObject, public OrderFormDriver {
    Q_OBJECT

    int designId = -1;
    Lines lines;

    int addItem(const QString& name, const QString& spec, const QString& color, const QString& warehouse,
        const QString& unit, double quantity, double priceIn)
    {
        QSqlQuery q = query(QStringLiteral("INSERT INTO `inventory` (`name`, `spec`, `color`, `warehouse`, `unit`, "
                                           "`length`, `quantity`, `trash`, `price_in`, `price_out`, `waring_quantity`, "
                                           "`money`, `use_rate`) VALUES (?, ?, ?, ?, ?, 6, ?, 0.3, ?, ?, 0, 0, 1)"),
            { name, spec, color, warehouse, unit, quantity, priceIn, priceIn });
        return q.lastInsertId().toInt();
    }

    // Picks the design in the form's catalogue, as a double click on its tile does.
    void pickDesign(int id)
    {
        form->selectDesign();
        auto* catalogue = form->findChild<DesignDlg*>();
        QVERIFY(catalogue);
        emit catalogue->designSelected(id);
    }

    // A line through the form: sizes, the door or the hole, the pricing rule, the design and its question.
    void enterLine(
        const QString& height, const QString& width, const QString& leaves, bool door, const char* rule, bool lock)
    {
        type("leHeight", height);
        type("leWidth", width);
        type("leCount", leaves);
        field<QRadioButton>(door ? "rbDoor" : "rbDoorHole")->setChecked(true);
        field<QRadioButton>(rule)->setChecked(true);
        DialogScript dialogs;
        dialogs.then<XQuestionDlg>([lock](XQuestionDlg* d) { lock ? d->accept() : d->reject(); });
        // The lock is no stock item: the shortage is shown once, then only marked.
        if (lock)
            dialogs.then<XInfoDlg>([](XInfoDlg* d) {
                d->findChild<QCheckBox*>(QStringLiteral("cbNotShow"))->setChecked(true);
                d->accept();
            });
        pickDesign(designId);
        QVERIFY(dialogs.finish());
        if (lock) {
            QVERIFY(!field<QPushButton>("pbWarning")->isHidden());
            QCOMPARE(form->shortageMessages(),
                QStringList {
                    QStringLiteral("名称为【锁】规格为【S1】 的库存不存在\n必须颜色、规格、物料名称一一匹配") });
        }
    }

    QStringList cuttingList(int lineId) const
    {
        return rows(QStringLiteral("SELECT `name`, `size`, `area`, `count`, `total`, `note`, `color`, `spec`, "
                                   "`item_name` FROM `out_item` WHERE `order_item_id` = ? ORDER BY `id`"),
            { lineId });
    }

    QStringList line(int lineId) const
    {
        return rows(QStringLiteral("SELECT `name`, `code`, `spec`, `description`, `quantity`, `unit`, `price`, "
                                   "`money`, `color`, `order_code`, `customer` FROM `order_item` WHERE `id` = ?"),
            { lineId });
    }

    QStringList steps(int lineId) const
    {
        return rows(QStringLiteral("SELECT `name`, `quantity`, `money`, `order_code`, `customer` FROM `step_item` "
                                   "WHERE `order_item_id` = ? ORDER BY `name`"),
            { lineId });
    }

    // The processing documents: line, order, product, order code, money, number of lines.
    QStringList documents() const
    {
        return rows(QStringLiteral("SELECT s.`order_item_id`, s.`order_id`, s.`product`, s.`order_code`, s.`money`, "
                                   "(SELECT COUNT(*) FROM `stock_out_item` i WHERE i.`stock_out_id` = s.`id`) "
                                   "FROM `stock_out` s ORDER BY s.`order_item_id`"));
    }

    void newForm()
    {
        delete form;
        form = new OrderForm;
    }

    // A line and an order saved through the form; returns the order's id.
    int savedOrder(const QString& height = QStringLiteral("2000"))
    {
        enterLine(height, "1400", "2", false, "rbByDoorHole", false);
        click("pbSaveOrderItem");
        type("leCustomer", QStringLiteral("张三"));
        click("pbSave");
        return scalar(QStringLiteral("SELECT MAX(`id`) FROM `order`")).toInt();
    }

    // The server refuses every statement of that kind on the table from now on, until allowed again.
    static bool refuse(const char* table, const char* statement)
    {
        return query(QStringLiteral("CREATE TRIGGER `refuse_%1_%2` BEFORE %2 ON `%1` FOR EACH ROW SIGNAL SQLSTATE "
                                    "'45000' SET MESSAGE_TEXT = 'refused'")
                         .arg(QLatin1String(table), QLatin1String(statement)))
            .isActive();
    }
    static void allow(const char* table, const char* statement)
    {
        query(QStringLiteral("DROP TRIGGER IF EXISTS `refuse_%1_%2`")
                  .arg(QLatin1String(table), QLatin1String(statement)));
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(TestDb::setUp(&error), qPrintable(error));
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        OrderItemService::install(&lines);
        g_area_precision = 2;
        g_money_precision = 2;
        g_length_precision = 2;
        query(QStringLiteral("INSERT INTO `color` (`color`) VALUES ('白'), ('黑')"));
        query(QStringLiteral("INSERT INTO `step_define` (`step_name`, `measure`, `unit`, `price`) VALUES "
                             "('下料', '按门扇数', '扇', 5), ('安装', '按门洞面积', '平方', 10)"));
        QSqlQuery q
            = query(QStringLiteral("INSERT INTO `design` (`name`, `script`, `group`) VALUES ('平开门', ?, '门')"),
                { QString::fromUtf8(Formula) });
        designId = q.lastInsertId().toInt();
    }
    void cleanupTestCase()
    {
        delete form;
        TestDb::tearDown();
    }
    void init()
    {
        g_auto_inventory_stock_out = true;
        g_auto_stock_by_meter = false;
        LocalSetting::setValue(QStringLiteral("inventory_warning"), false);
        for (const char* table : { "order", "order_item", "door", "door_ext", "out_item", "step_item", "stock_out",
                 "stock_out_item", "inventory", "inventory_left", "inventory_left_removed" })
            query(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(table)));
        const int profile = addItem("框料", "60", "白", "型材", "支", 100, 10);
        addItem("玻璃", "5", "透明", "玻璃", "平方", 50, 30);
        addItem("合页", "A", "黑", "五金", "个", 100, 2);
        query(QStringLiteral("INSERT INTO `inventory_left` (`inventory_id`, `name`, `spec`, `color`, `unit`, `length`, "
                             "`length_left`, `left_date`, `trash`) VALUES (?, '框料', '60', '白', '支', 6, 2.5, "
                             "'2026-01-05', 0.3)"),
            { profile });
        newForm();
    }

    // A calculation whose rows all miss their stock tells it once: every missing material on a line of
    // its own and the matching rule once, while each row stays marked.
    void oneShortageNoticePerCalculation()
    {
        query(QStringLiteral("DELETE FROM `inventory`"));
        type("leHeight", "2000");
        type("leWidth", "1400");
        type("leCount", "2");
        DialogScript dialogs;
        dialogs.then<XQuestionDlg>([](XQuestionDlg* d) { d->accept(); });
        dialogs.then<XInfoDlg>([](XInfoDlg* d) { d->accept(); });
        pickDesign(designId);
        QVERIFY(dialogs.finish());
        QCOMPARE(dialogs.unexpected(), 0);
        QCOMPARE(dialogs.lastText().split(QLatin1Char('\n')).filter(QStringLiteral("一一匹配")).size(), 1);
        for (const char* name : { "【框料】", "【玻璃】", "【合页】", "【锁】" })
            QVERIFY2(dialogs.lastText().contains(QString::fromUtf8(name)), qPrintable(dialogs.lastText()));
        QCOMPARE(form->shortageMessages().size(), 4);
    }

    void mainRoadByPieces()
    {
        const QString untouched = stock();
        QCOMPARE(untouched, QStringLiteral("100 50 100 / 2.5"));

        // Line 1: door hole 2000 x 1400, two leaves, priced by the hole's area, with the lock.
        enterLine("2000", "1400", "2", false, "rbByDoorHole", true);
        const int rows1 = form->currentItemId();
        // 2 pieces of 2 m: one from the 2.5 m leftover, one from a bar.
        QCOMPARE(cuttingList(rows1),
            QStringList({ "边框|2000|0|2|4000|余2.5*1整6*1|白|60|框料", "玻璃|1000*600|0.6|2|1.2||透明|5|玻璃",
                "合页||0|4|4||黑|A|合页", "锁||0|1|1|||S1|锁" }));
        QCOMPARE(field<QComboBox>("cbPdtName")->currentText(), QStringLiteral("平开门"));
        QCOMPARE(field<QLineEdit>("lePdtSize")->text(), QStringLiteral("2000*1400*2"));
        QCOMPARE(stock(), untouched);
        click("pbSaveOrderItem");
        const int line1 = scalar(QStringLiteral("SELECT MAX(`id`) FROM `order_item`")).toInt();
        QCOMPARE(line(line1), QStringList { "平开门|PK-1|2000x1400(2)|[宽:1400]|2.8|平方|190|532| ||" });
        QCOMPARE(cuttingList(line1).size(), 4);
        QCOMPARE(cuttingList(rows1), QStringList());
        // Leaves 2 x 5; the hole's 2.8 m² x 10.
        QCOMPARE(steps(line1), QStringList({ "下料|2|10||", "安装|2.8|28||" }));
        // The leftover keeps 0.5 m, the bar leaves 4 m; 1.2 m² of glass, 4 hinges.
        QCOMPARE(stock(), QStringLiteral("99 48.8 96 / 0.5 4"));
        // Glass 1.2 x 30 + hinges 4 x 2 + one bar at 10; the lock is no stock item.
        QCOMPARE(documents(), QStringList { QStringLiteral("%1|%2|PK-1||54|5").arg(line1).arg(form->orderId()) });
        QVERIFY(form->isWindowModified());
        QVERIFY(field<QLineEdit>("leHeight")->text().isEmpty());

        // Line 2: door 2100 x 900, one leaf, priced by the finished door's perimeter, no lock.
        enterLine("2100", "900", "1", true, "rbByOther", false);
        // The 2.1 m pieces: one from the 4 m leftover the first line left, one from a bar.
        QCOMPARE(cuttingList(form->currentItemId()),
            QStringList({ "边框|2100|0|2|4200|余4*1整6*1|白|60|框料", "玻璃|1000*600|0.6|1|0.6||透明|5|玻璃",
                "合页||0|2|2||黑|A|合页" }));
        click("pbSaveOrderItem");
        const int line2 = scalar(QStringLiteral("SELECT MAX(`id`) FROM `order_item`")).toInt();
        // (2100 + 900) x 2 x 1 mm = 6 m at 190.
        QCOMPARE(line(line2), QStringList { "平开门|PK-1|2100x900(1)|[宽:900]|6|米|190|1140| ||" });
        QCOMPARE(steps(line2), QStringList({ "下料|1|5||", "安装|6|60||" }));
        QCOMPARE(stock(), QStringLiteral("98 48.2 94 / 0.5 1.9 3.9"));

        // The order: the proposed code, the customer, the lines' money.
        const QString code = field<QLineEdit>("leOrderCode")->text();
        QVERIFY(!code.isEmpty());
        type("leCustomer", QStringLiteral("张三"));
        const int tempOrder = form->orderId();
        QSignalSpy saved(form, &OrderForm::saved);
        click("pbSave");
        QCOMPARE(saved.count(), 1);
        QCOMPARE(form->result(), int(QDialog::Accepted));
        const int orderId = scalar(QStringLiteral("SELECT `id` FROM `order` WHERE `code` = ?"), { code }).toInt();
        QVERIFY(orderId > 0);
        QCOMPARE(rows(QStringLiteral("SELECT `customer`, `money_sum`, `user`, `order_date` FROM `order`")),
            QStringList { QStringLiteral("张三|1672|%1|%2")
                              .arg(scalar(QStringLiteral("SELECT `user` FROM `order`")).toString(),
                                  QDate::currentDate().toString(Qt::ISODate)) });
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM `order_item` WHERE `order_id` = ? AND `order_code` = ? "
                                       "AND `customer` = '张三'"),
                     { orderId, code })
                     .toInt(),
            2);
        QCOMPARE(
            scalar(QStringLiteral("SELECT COUNT(*) FROM `order_item` WHERE `order_id` = ?"), { tempOrder }).toInt(), 0);
        QCOMPARE(steps(line1),
            QStringList(
                { QStringLiteral("下料|2|10|%1|张三").arg(code), QStringLiteral("安装|2.8|28|%1|张三").arg(code) }));
        QCOMPARE(documents(),
            QStringList({ QStringLiteral("%1|%2|PK-1|%3|54|5").arg(line1).arg(orderId).arg(code),
                QStringLiteral("%1|%2|PK-1|%3|32|4").arg(line2).arg(orderId).arg(code) }));
        QCOMPARE(stock(), QStringLiteral("98 48.2 94 / 0.5 1.9 3.9"));

        // Opened again: the order's fields and lines; the first line re-saved unchanged changes nothing.
        newForm();
        form->loadOrder(orderId);
        QCOMPARE(form->windowTitle(), QStringLiteral("编辑订单[*]"));
        QCOMPARE(field<QLineEdit>("leCustomer")->text(), QStringLiteral("张三"));
        QCOMPARE(field<QLineEdit>("leOrderCode")->text(), code);
        QCOMPARE(form->findChild<QTableView*>(QStringLiteral("orderItemView"))->model()->rowCount(), 2);
        form->selectItemRow(0);
        QCOMPARE(form->currentLineId(), line1);
        QCOMPARE(field<QLineEdit>("leWidth")->text(), QStringLiteral("1400"));
        QCOMPARE(form->findChild<DesignBox*>(QStringLiteral("designBox"))->designId(), designId);
        QCOMPARE(form->findChild<QTableView*>(QStringLiteral("outItemView"))->model()->rowCount(), 4);
        const QStringList before = snapshot();
        click("pbSaveOrderItem");
        QCOMPARE(snapshot(), before);

        // A new price for the first line: its money changes, its stock stays.
        form->selectItemRow(0);
        type("lePrice", QStringLiteral("200"));
        click("pbSaveOrderItem");
        QCOMPARE(line(line1).value(0).section(QLatin1Char('|'), 6, 7), QStringLiteral("200|560"));
        QCOMPARE(stock(), QStringLiteral("98 48.2 94 / 0.5 1.9 3.9"));

        // A copy of the second line: the same line and rows, its own steps, its own stock, planned anew
        // (the 3.9 m leftover, then a bar leaving 3.9 m).
        auto* items = form->findChild<QTableView*>(QStringLiteral("orderItemView"));
        items->setCurrentIndex(items->model()->index(1, 2));
        click("tbCopyOrderItem");
        const int copy = scalar(QStringLiteral("SELECT MAX(`id`) FROM `order_item`")).toInt();
        QVERIFY(copy > line2);
        QCOMPARE(line(copy), line(line2));
        QCOMPARE(cuttingList(copy),
            QStringList({ "边框|2100|0|2|4200|余3.9*1整6*1|白|60|框料", "玻璃|1000*600|0.6|1|0.6||透明|5|玻璃",
                "合页||0|2|2||黑|A|合页" }));
        QCOMPARE(cuttingList(line2).size(), 3);
        QCOMPARE(steps(copy).size(), 2);
        QCOMPARE(stock(), QStringLiteral("97 47.6 92 / 0.5 1.8 1.9 3.9"));
        QCOMPARE(items->model()->rowCount(), 3);

        // Deleting the copy, once confirmed, gives its stock back.
        items->selectRow(2);
        DialogAnswer::handleNext<XQuestionDlg>([](XQuestionDlg* d) { d->accept(); });
        click("tbDelOrderItem");
        QVERIFY(DialogAnswer::settled());
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM `order_item` WHERE `id` = ?"), { copy }).toInt(), 0);
        QCOMPARE(cuttingList(copy), QStringList());
        QCOMPARE(steps(copy), QStringList());
        QCOMPARE(stock(), QStringLiteral("98 48.2 94 / 0.5 1.9 3.9"));

        // Saving the edited order asks nothing about the code and keeps it.
        click("pbSave");
        QCOMPARE(
            scalar(QStringLiteral("SELECT `money_sum` FROM `order` WHERE `id` = ?"), { orderId }).toDouble(), 1700.0);
        QCOMPARE(scalar(QStringLiteral("SELECT `code` FROM `order` WHERE `id` = ?"), { orderId }).toString(), code);

        // Deleting the order gives every piece and item back.
        OrderModel order(orderId);
        QVERIFY(order.removeWithItems());
        QCOMPARE(stock(), untouched);
        for (const char* table : { "order_item", "out_item", "step_item", "stock_out", "stock_out_item", "door" })
            QCOMPARE(TestSupport::rowCount(QString::fromLatin1(table)), 0);
    }

    // Removing the lines of an order gives back every piece and item they took; the order row stays.
    // A new line's save reads the cutting list it stores once: the steps and the stock-out take the same
    // rows, which the save's transaction holds, and the stock moves as on the main road.
    void newLineReadsItsRowsOnce()
    {
        enterLine("2000", "1400", "2", false, "rbByDoorHole", false);
        StatementLog log;
        click("pbSaveOrderItem");
        log.stop();
        const int lineId = scalar(QStringLiteral("SELECT MAX(`id`) FROM `order_item`")).toInt();
        const QString ofLine = QStringLiteral("FROM `out_item` WHERE `order_item_id` = %1 ").arg(lineId);
        QStringList reads;
        for (const QString& sql : log.statements())
            if (sql.startsWith(QLatin1String("SELECT")) && sql.contains(ofLine))
                reads << sql;
        QCOMPARE(reads.size(), 1);
        QCOMPARE(cuttingList(lineId).size(), 3);
        QCOMPARE(stock(), QStringLiteral("99 48.8 96 / 0.5 4"));
        QCOMPARE(documents(), QStringList { QStringLiteral("%1|%2|PK-1||54|4").arg(lineId).arg(form->orderId()) });
    }

    // A new line's save costs as many statements for a cutting list of many profile materials, each cut
    // from bars that leave a leftover, as for one, and reads nothing twice: the materials' stock is read,
    // locked, taken and given its leftovers by statements over all of them. Each leftover is its own
    // item's, as the item's row reads, and names the stock-out line of its bars.
    void lineSaveDoesNotGrowWithItsMaterials_data()
    {
        QTest::addColumn<int>("materials");
        QTest::newRow("two") << 2;
        QTest::newRow("six") << 6;
    }
    void lineSaveDoesNotGrowWithItsMaterials()
    {
        QFETCH(int, materials);
        // Each material of its own spec and scrap length; its pieces of 1.1 m, 1.2 m, ... two from a 6 m bar.
        const auto lineOf = [this](int first, int count) {
            QString formula = QStringLiteral("设置产品('多料门'); 设置款式('DL-1'); 设置成品门尺寸(输入高, 输入宽, "
                                             "门扇数); 设置单价(190);\n");
            for (int k = first; k < first + count; ++k) {
                addItem(QStringLiteral("多料%1").arg(k), QString::number(60 + k), QStringLiteral("白"),
                    QStringLiteral("型材"), QStringLiteral("支"), 100, 10);
                query(QStringLiteral("UPDATE `inventory` SET `trash` = ? WHERE `name` = ?"),
                    { 0.3 + k * 0.01, QStringLiteral("多料%1").arg(k) });
                formula += QStringLiteral("输出型材('料%1', %2, 2, '白', '%3', '多料%1');\n")
                               .arg(k)
                               .arg(1000 + 100 * k)
                               .arg(60 + k);
            }
            formula += QStringLiteral("设置加工描述('宽', 输入宽);\n");
            // Design names are unique: one of its own for each line of each row.
            const int design
                = query(QStringLiteral("INSERT INTO `design` (`name`, `script`, `group`) VALUES (?, ?, '门')"),
                    { QStringLiteral("多料门%1-%2").arg(first).arg(QTest::currentDataTag()), formula })
                      .lastInsertId()
                      .toInt();
            if (design < 1)
                return std::make_pair(QStringList(), QStringList { QStringLiteral("design not stored") });
            type("leHeight", "2000");
            type("leWidth", "900");
            type("leCount", "2");
            field<QRadioButton>("rbDoorHole")->setChecked(true);
            pickDesign(design);
            StatementLog log;
            click("pbSaveOrderItem");
            log.stop();
            // What the save sent, and its locking statements that scan a table.
            return std::make_pair(log.statements(), log.scanningLocks());
        };
        const QStringList one = lineOf(0, 1).first;
        const auto [many, scanning] = lineOf(1, materials);
        QCOMPARE(many.size(), one.size());
        // Reads of the data; whether a restore runs is asked before each change sent alone and at each commit.
        QStringList reads = many.filter(QRegularExpression(QStringLiteral("^\\s*SELECT")));
        reads.removeIf([](const QString& sql) { return sql.contains(QLatin1String("IS_USED_LOCK")); });
        QStringList distinct = reads;
        distinct.removeDuplicates();
        QCOMPARE(distinct, reads);
        QVERIFY2(scanning.isEmpty(), qPrintable(scanning.join(QLatin1Char('\n'))));

        QStringList expected;
        for (int k = 1; k <= materials; ++k)
            expected << QStringLiteral("多料%1|%2|白|支|6|%3|%4|1")
                            .arg(k)
                            .arg(60 + k)
                            .arg(QString::number(0.3 + k * 0.01))
                            .arg(QString::number(6 - 2 * (1 + 0.1 * k)));
        QCOMPARE(rows(QStringLiteral("SELECT l.`name`, l.`spec`, l.`color`, l.`unit`, l.`length`, l.`trash`, "
                                     "l.`length_left`, s.`inventory_id` = l.`inventory_id` FROM `inventory_left` l "
                                     "LEFT JOIN `stock_out_item` s ON s.`id` = l.`stock_out_item_id` WHERE l.`name` "
                                     "LIKE '多料%' AND l.`name` <> '多料0' ORDER BY l.`inventory_id`")),
            expected);
    }

    // A line added to a stored order brings the order's share of finished steps down by its new steps.
    void orderProgressFollowsItsLines()
    {
        const int orderId = savedOrder();
        const QString progress = QStringLiteral("SELECT `process_status` FROM `order` WHERE `id` = ?");
        query(QStringLiteral("UPDATE `step_item` SET `finish_flag` = 1"));
        query(QStringLiteral("UPDATE `order` SET `process_status` = 1 WHERE `id` = ?"), { orderId });
        newForm();
        form->loadOrder(orderId);
        enterLine("2000", "1400", "2", false, "rbByDoorHole", false);
        click("pbSaveOrderItem");
        QCOMPARE(
            scalar(QStringLiteral("SELECT COUNT(*) FROM `order_item` WHERE `order_id` = ?"), { orderId }).toInt(), 2);
        QCOMPARE(scalar(progress, { orderId }).toDouble(), 0.5);
    }

    void removingTheLinesOfAnOrderGivesTheirStockBack()
    {
        const QString untouched = stock();
        const int orderId = savedOrder();
        QVERIFY(stock() != untouched);
        QVERIFY(OrderItemModel::removeByOrderId(orderId));
        QCOMPARE(stock(), untouched);
        for (const char* table : { "order_item", "out_item", "step_item", "stock_out", "stock_out_item", "door" })
            QCOMPARE(TestSupport::rowCount(QString::fromLatin1(table)), 0);
        QCOMPARE(TestSupport::rowCount(QStringLiteral("order")), 1);
    }

    // A line save refused half-way (its steps) stores nothing and the form keeps all that was typed, so
    // that saving again once the server accepts stores the line.
    void refusedLineSaveStoresNothing_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("statement");
        QTest::newRow("steps") << "step_item"
                               << "INSERT";
        QTest::newRow("stock-out lines") << "stock_out_item"
                                         << "INSERT";
        QTest::newRow("rows handed to the line") << "out_item"
                                                 << "UPDATE";
    }
    void refusedLineSaveStoresNothing()
    {
        QFETCH(QString, table);
        QFETCH(QString, statement);
        enterLine("2000", "1400", "2", false, "rbByDoorHole", false);
        const int rowsId = form->currentItemId();
        const QStringList before = snapshot();
        QVERIFY(refuse(table.toLatin1().constData(), statement.toLatin1().constData()));
        DialogScript dialogs;
        dialogs.then<XInfoDlg>([](XInfoDlg* d) { d->accept(); });
        click("pbSaveOrderItem");
        allow(table.toLatin1().constData(), statement.toLatin1().constData());
        QVERIFY(dialogs.finish());
        QVERIFY2(dialogs.lastText().contains(QStringLiteral("产品没有保存")), qPrintable(dialogs.lastText()));
        QCOMPARE(snapshot(), before);
        QCOMPARE(form->currentItemId(), rowsId);
        QVERIFY(form->currentLineId() < 0);
        QCOMPARE(field<QLineEdit>("leHeight")->text(), QStringLiteral("2000"));
        QCOMPARE(field<QLineEdit>("lePdtCode")->text(), QStringLiteral("PK-1"));
        QCOMPARE(form->findChild<QTableView*>(QStringLiteral("outItemView"))->model()->rowCount(), 3);

        click("pbSaveOrderItem");
        QCOMPARE(TestSupport::rowCount(QStringLiteral("order_item")), 1);
        QCOMPARE(stock(), QStringLiteral("99 48.8 96 / 0.5 4"));
    }

    // An order save refused at its last step stores nothing: no order, the lines still under the form's
    // temporary order; the form stays open and saves the order once the server accepts.
    void refusedOrderSaveStoresNothing()
    {
        enterLine("2000", "1400", "2", false, "rbByDoorHole", false);
        click("pbSaveOrderItem");
        type("leCustomer", QStringLiteral("张三"));
        const int tempOrder = form->orderId();
        const QStringList before = snapshot();
        QVERIFY(refuse("step_item", "UPDATE"));
        DialogScript dialogs;
        dialogs.then<XInfoDlg>([](XInfoDlg* d) { d->accept(); });
        click("pbSave");
        allow("step_item", "UPDATE");
        QVERIFY(dialogs.finish());
        QVERIFY2(dialogs.lastText().contains(QStringLiteral("订单没有保存")), qPrintable(dialogs.lastText()));
        QCOMPARE(snapshot(), before);
        QCOMPARE(form->orderId(), tempOrder);
        QCOMPARE(form->result(), 0);
        QCOMPARE(field<QLineEdit>("leCustomer")->text(), QStringLiteral("张三"));

        click("pbSave");
        QCOMPARE(form->result(), int(QDialog::Accepted));
        QCOMPARE(TestSupport::rowCount(QStringLiteral("order")), 1);
        QCOMPARE(
            scalar(QStringLiteral("SELECT COUNT(*) FROM `order_item` WHERE `order_id` = (SELECT `id` FROM `order`)"))
                .toInt(),
            1);
    }

    // Running a stored line's formula again makes new rows beside the stored ones; cancelling the form
    // leaves the line, its rows and its stock as they were and drops the new rows; saving the line puts the new rows in
    // their place and takes their stock anew.
    void rerunOfStoredLine()
    {
        const int orderId = savedOrder();
        const int lineId = scalar(QStringLiteral("SELECT `id` FROM `order_item`")).toInt();
        const QStringList stored = cuttingList(lineId);
        const QStringList before = snapshot();
        QCOMPARE(stock(), QStringLiteral("99 48.8 96 / 0.5 4"));

        newForm();
        form->loadOrder(orderId);
        form->selectItemRow(0);
        type("leHeight", "1800");
        DialogAnswer::handleNext<XQuestionDlg>([](XQuestionDlg* d) { d->reject(); });
        click("tbAutoFill");
        QVERIFY(DialogAnswer::settled());
        QVERIFY(form->currentItemId() < 0);
        QCOMPARE(
            cuttingList(form->currentItemId()).value(0).section(QLatin1Char('|'), 0, 1), QStringLiteral("边框|1800"));
        QCOMPARE(cuttingList(lineId), stored);
        form->reject();
        newForm();
        // The rows made for the cancelled run go with the form.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM `out_item` WHERE `order_item_id` < 0")).toInt(), 0);
        QCOMPARE(snapshot(), before);

        form->loadOrder(orderId);
        form->selectItemRow(0);
        type("leHeight", "1800");
        DialogAnswer::handleNext<XQuestionDlg>([](XQuestionDlg* d) { d->reject(); });
        click("tbAutoFill");
        QVERIFY(DialogAnswer::settled());
        click("pbSaveOrderItem");
        // Given back first: 2 pieces of 1.8 m from the 2.5 m leftover (one; 0.7 m stays) and a bar (4.2 m).
        QCOMPARE(cuttingList(lineId),
            QStringList({ "边框|1800|0|2|3600|余2.5*1整6*1|白|60|框料", "玻璃|1000*600|0.6|2|1.2||透明|5|玻璃",
                "合页||0|4|4||黑|A|合页" }));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM `out_item`")).toInt(), 3);
        QCOMPARE(stock(), QStringLiteral("99 48.8 96 / 0.7 4.2"));
        QCOMPARE(line(lineId).value(0).section(QLatin1Char('|'), 2, 2), QStringLiteral("1800x1400(2)"));
        QCOMPARE(documents().size(), 1);
    }

    // By metres the order save takes each row's material out as one stock-out line per row, and every
    // later save updates those lines; a rework line gives its stock back and gets no document.
    void byMetres()
    {
        g_auto_stock_by_meter = true;
        query(QStringLiteral("UPDATE `inventory` SET `unit` = '米' WHERE `name` = '框料'"));
        enterLine("2000", "1400", "2", false, "rbByDoorHole", true);
        // No cutting plans by metres.
        QCOMPARE(cuttingList(form->currentItemId()).value(0), QStringLiteral("边框|2000|0|2|4000||白|60|框料"));
        click("pbSaveOrderItem");
        QCOMPARE(stock(), QStringLiteral("100 50 100 / 2.5"));
        QCOMPARE(TestSupport::rowCount(QStringLiteral("stock_out")), 0);
        type("leCustomer", QStringLiteral("张三"));
        click("pbSave");
        const int orderId = scalar(QStringLiteral("SELECT `id` FROM `order`")).toInt();
        const int lineId = scalar(QStringLiteral("SELECT `id` FROM `order_item`")).toInt();
        // 4 m of profile, 1.2 m² of glass, 4 hinges; the lock is no stock item.
        QCOMPARE(stock(), QStringLiteral("96 48.8 96 / 2.5"));
        const QStringList flags = rows(QStringLiteral("SELECT `stock_flag` FROM `out_item` ORDER BY `id`"));
        QCOMPARE(flags.size(), 4);
        QCOMPARE(flags.value(3), QStringLiteral("-1"));
        QCOMPARE(TestSupport::rowCount(QStringLiteral("stock_out_item")), 3);

        // Saved again: the same lines, the same stock.
        newForm();
        form->loadOrder(orderId);
        click("pbSave");
        QCOMPARE(stock(), QStringLiteral("96 48.8 96 / 2.5"));
        QCOMPARE(rows(QStringLiteral("SELECT `stock_flag` FROM `out_item` ORDER BY `id`")), flags);
        QCOMPARE(TestSupport::rowCount(QStringLiteral("stock_out_item")), 3);
        QCOMPARE(TestSupport::rowCount(QStringLiteral("stock_out")), 1);

        // New rows for the line keep the lines of their materials, which the order save updates.
        newForm();
        form->loadOrder(orderId);
        form->selectItemRow(0);
        type("leHeight", "1800");
        DialogAnswer::handleNext<XQuestionDlg>([](XQuestionDlg* d) { d->reject(); });
        click("tbAutoFill");
        QVERIFY(DialogAnswer::settled());
        click("pbSaveOrderItem");
        click("pbSave");
        const QStringList newFlags = rows(QStringLiteral("SELECT `stock_flag` FROM `out_item` ORDER BY `id`"));
        QCOMPARE(newFlags, flags.mid(0, 3));
        QCOMPARE(stock(), QStringLiteral("96.4 48.8 96 / 2.5"));
        QCOMPARE(TestSupport::rowCount(QStringLiteral("stock_out_item")), 3);

        // Marked as rework: the line takes nothing.
        newForm();
        form->loadOrder(orderId);
        form->selectItemRow(0);
        field<QCheckBox>("cbBack")->setChecked(true);
        DialogAnswer::handleNext<QInputDialog>([](QInputDialog* d) { d->accept(); });
        click("pbSaveOrderItem");
        click("pbSave");
        QCOMPARE(stock(), QStringLiteral("100 50 100 / 2.5"));
        QCOMPARE(TestSupport::rowCount(QStringLiteral("stock_out")), 0);
        QCOMPARE(scalar(QStringLiteral("SELECT `back` FROM `order_item` WHERE `id` = ?"), { lineId }).toInt(), 1);
    }
};

QTEST_MAIN(TestOrderEntryRoad)
#include "tst_orderentryroad.moc"
